#include "platform/media/engine/sound_engine.h"
#include "platform/testing/platform_test.h"
#include "real_time_loop.h"
#include "tone_wav.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace realtime;
using namespace tonewav;

// The streams playing on the sound server this process plays to, as its own tool lists them;
// -1 where the tool cannot ask.
int CountServerStreams() {
    QProcess pactl;
    pactl.start("pactl", {"list", "short", "sink-inputs"});
    if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0)
        return -1;
    return static_cast<int>(pactl.readAllStandardOutput().count('\n'));
}

constexpr const char* ENV_SOUND_SERVER_RUN = "PLUMVANE_SOUND_SERVER_RUN";

// The real voice, on a machine without an audio output: each sound is taken or refused as on a
// streamer's machine, a new one replaces the one playing, and nothing is heard or crashes.
TEST(SoundEngine, PlaysWithoutAnOutputInSilence) {
    const std::vector<std::uint8_t> first = MakeToneWav({.bits = 24, .channels = 2});
    const std::vector<std::uint8_t> second = MakeToneWav({.formatTag = TAG_FLOAT, .bits = 32});
    EXPECT_TRUE(CSoundEngine::Play(first.data(), first.size()));
    EXPECT_TRUE(CSoundEngine::Play(second.data(), second.size()));
    ptest::RunUntilIdle();
    const std::uint8_t noise[] = {1, 2, 3};
    EXPECT_FALSE(CSoundEngine::Play(noise, sizeof noise));
    EXPECT_FALSE(CSoundEngine::Play(nullptr, 0));
    EXPECT_TRUE(CSoundEngine::Play(first.data(), first.size()));
    CSoundEngine::Stop();
    CSoundEngine::Stop();
    ptest::RunUntilIdle();
}

// Sounds are decoded on the engine's own thread from a copy of the bytes: the caller's buffer
// may go the moment Play returns, and a sound stopped or replaced while it decodes never starts,
// whatever the order in which the decoding ends and the UI thread hears of it.
TEST(SoundEngine, SoundsDecodingWhenReplacedOrStoppedLeaveNothingBehind) {
    for (int round = 0; round < 3; ++round) {
        auto longSound = std::make_unique<std::vector<std::uint8_t>>(
            MakeToneWav({.bits = 24, .channels = 2, .sampleRate = 96000, .seconds = 4}));
        EXPECT_TRUE(CSoundEngine::Play(longSound->data(), longSound->size()));
        longSound.reset(); // the caller's bytes are gone while they decode
        const std::vector<std::uint8_t> shortSound = MakeToneWav({.seconds = 0.05});
        EXPECT_TRUE(CSoundEngine::Play(shortSound.data(), shortSound.size()));
        if (round == 1)
            CSoundEngine::Stop();
        TurnLoopFor(round * 40);
    }
    CSoundEngine::Stop();
    TurnLoopFor(200);
}

// The voice on a real output: a private PulseAudio server with a sink that discards what it
// plays, which this executable's sound-server run plays to (see below). Skips where PulseAudio
// or its tool is not installed.
TEST(SoundEngine, PlaysOnARealAudioOutput) {
    if (qEnvironmentVariableIsSet(ENV_SOUND_SERVER_RUN))
        GTEST_SKIP() << "this is the sound-server run";
    const QString daemon = QStandardPaths::findExecutable("pulseaudio");
    if (daemon.isEmpty() || QStandardPaths::findExecutable("pactl").isEmpty())
        GTEST_SKIP() << "PulseAudio and pactl are not installed";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString socket = home.filePath("pulse/native");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("PULSE_SERVER", "unix:" + socket);
    QProcess server;
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(daemon, {"-n", "--daemonize=no", "--exit-idle-time=-1", "--log-target=stderr",
                          "--load=module-null-sink sink_name=discard",
                          "--load=module-native-protocol-unix"});
    ASSERT_TRUE(server.waitForStarted(5000));
    const bool listening = WaitFor([&] { return QFileInfo::exists(socket); });
    if (listening) {
        QProcess run;
        env.insert(ENV_SOUND_SERVER_RUN, "1");
        // The run makes its own offscreen screen; this process's is gone by now.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SoundServerRun.*"});
        EXPECT_TRUE(run.waitForFinished(60000));
        const QByteArray output = run.readAll();
        EXPECT_EQ(run.exitCode(), 0) << output.constData();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
    }
    server.terminate();
    if (!server.waitForFinished(5000))
        server.kill();
    ASSERT_TRUE(listening) << "the server did not start: " << server.readAll().constData();
}

// Inside that run only: a sound starts on the server once decoded, a stop ends it, a sound
// stopped before its decoding ended never starts, and a sound that ends gives its stream back.
void SoundsStartStopAndEndOnTheServer() {
    ASSERT_EQ(CountServerStreams(), 0);
    const std::vector<std::uint8_t> second = MakeToneWav({.channels = 2, .seconds = 1.0});
    ASSERT_TRUE(CSoundEngine::Play(second.data(), second.size()));
    EXPECT_TRUE(WaitFor([] { return CountServerStreams() == 1; }));
    CSoundEngine::Stop();
    EXPECT_TRUE(WaitFor([] { return CountServerStreams() == 0; }));

    // Stopped before its decoding began, and while it decodes (ten seconds at 96 kHz take
    // tens of milliseconds to convert).
    const std::vector<std::uint8_t> slow =
        MakeToneWav({.bits = 24, .channels = 2, .sampleRate = 96000, .seconds = 10});
    for (const int decodingMs : {0, 5}) {
        SCOPED_TRACE(decodingMs);
        ASSERT_TRUE(CSoundEngine::Play(slow.data(), slow.size()));
        TurnLoopFor(decodingMs);
        CSoundEngine::Stop();
        TurnLoopFor(500);
        EXPECT_EQ(CountServerStreams(), 0);
    }

    const std::vector<std::uint8_t> blip = MakeToneWav({.bits = 24, .seconds = 0.2});
    ASSERT_TRUE(CSoundEngine::Play(blip.data(), blip.size()));
    EXPECT_TRUE(WaitFor([] { return CountServerStreams() == 1; }));
    EXPECT_TRUE(WaitFor([] { return CountServerStreams() == 0; }));
}

class CSoundServerCase : public ::testing::Test {
public:
    void TestBody() override { SoundsStartStopAndEndOnTheServer(); }
};

// Registered before main runs, in the sound-server run only.
const bool s_registered = [] {
    if (qEnvironmentVariableIsSet(ENV_SOUND_SERVER_RUN))
        ::testing::RegisterTest("SoundServerRun", "SoundsStartStopAndEndOnTheServer", nullptr,
                                nullptr, __FILE__, __LINE__,
                                []() -> ::testing::Test* { return new CSoundServerCase; });
    return true;
}();

} // namespace
