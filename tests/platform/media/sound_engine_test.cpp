#include "platform/media/engine/sound_engine.h"
#include "platform/testing/platform_test.h"
#include "real_time_loop.h"
#include "tone_wav.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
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

CSoundSource FromMemory(const std::vector<std::uint8_t>& bytes) {
    return {{}, std::make_shared<const std::vector<std::uint8_t>>(bytes)};
}

// The answers the engine gives, in the order the UI thread hears them, by the name of the sound.
struct CAnswers {
    std::vector<std::pair<std::string, bool>> heard;
    std::function<void(bool)> For(const std::string& name) {
        return [this, name](bool taken) { heard.emplace_back(name, taken); };
    }
};

// The real voice, on a machine without an audio output: each sound is taken or refused as on a
// streamer's machine, once its first samples decode off the UI thread; a new one replaces the
// one still opening, which is then never answered; nothing is heard or crashes.
TEST(SoundEngine, AnswersEachSoundWithoutAnOutput) {
    const std::vector<std::uint8_t> first = MakeToneWav({.bits = 24, .channels = 2});
    const std::vector<std::uint8_t> second = MakeToneWav({.formatTag = TAG_FLOAT, .bits = 32});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("tone.wav");
    ASSERT_TRUE(WriteToneWavFile(file, {.bits = 16, .channels = 2}));
    CAnswers answers;
    CSoundEngine::Play(FromMemory(first), answers.For("first"));
    CSoundEngine::Play(FromMemory(second), answers.For("second"));
    EXPECT_TRUE(WaitFor([&] { return answers.heard.size() == 1; }));
    const std::uint8_t noise[] = {1, 2, 3};
    CSoundEngine::Play(FromMemory({std::begin(noise), std::end(noise)}), answers.For("noise"));
    EXPECT_TRUE(WaitFor([&] { return answers.heard.size() == 2; }));
    CSoundEngine::Play({}, answers.For("nothing"));
    EXPECT_TRUE(WaitFor([&] { return answers.heard.size() == 3; }));
    CSoundEngine::Play({file.toStdString(), nullptr}, answers.For("file"));
    EXPECT_TRUE(WaitFor([&] { return answers.heard.size() == 4; }));
    CSoundEngine::Play({dir.filePath("missing.wav").toStdString(), nullptr},
                       answers.For("missing"));
    EXPECT_TRUE(WaitFor([&] { return answers.heard.size() == 5; }));
    CSoundEngine::Play({dir.path().toStdString(), nullptr}, answers.For("a folder"));
    EXPECT_TRUE(WaitFor([&] { return answers.heard.size() == 6; }));
    CSoundEngine::Play(FromMemory(first), answers.For("stopped"));
    CSoundEngine::Stop();
    CSoundEngine::Stop();
    TurnLoopFor(100);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"second", true}, {"noise", false},   {"nothing", false},
        {"file", true},   {"missing", false}, {"a folder", false},
    };
    EXPECT_EQ(answers.heard, expected);
}

// Sounds are decoded on the engine's own thread from the source's bytes: the caller's buffer
// may go the moment Play returns, and a sound stopped or replaced while it opens or plays never
// starts, whatever the order in which the decoding ends and the UI thread hears of it.
TEST(SoundEngine, SoundsDecodingWhenReplacedOrStoppedLeaveNothingBehind) {
    CAnswers answers;
    for (int round = 0; round < 3; ++round) {
        auto longSound = std::make_unique<std::vector<std::uint8_t>>(
            MakeToneWav({.bits = 24, .channels = 2, .sampleRate = 96000, .seconds = 4}));
        CSoundEngine::Play(FromMemory(*longSound), answers.For("long"));
        longSound.reset(); // the caller's bytes are gone while they decode
        const std::vector<std::uint8_t> shortSound = MakeToneWav({.seconds = 0.05});
        CSoundEngine::Play(FromMemory(shortSound), answers.For("short"));
        if (round == 1)
            CSoundEngine::Stop();
        TurnLoopFor(round * 40);
    }
    CSoundEngine::Stop();
    TurnLoopFor(200);
    for (const auto& [name, taken] : answers.heard) {
        EXPECT_EQ(name, "short");
        EXPECT_TRUE(taken);
    }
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

// Inside that run only: a sound starts on the server once its first samples decode, a stop
// ends it, a sound stopped before it started never starts, a sound that ends gives its stream
// back, and a file cut while it plays ends its sound.
void SoundsStartStopAndEndOnTheServer() {
    ASSERT_EQ(CountServerStreams(), 0);
    const std::vector<std::uint8_t> second = MakeToneWav({.channels = 2, .seconds = 1.0});
    CAnswers answers;
    CSoundEngine::Play(FromMemory(second), answers.For("second"));
    EXPECT_TRUE(WaitFor([] { return CountServerStreams() == 1; }));
    EXPECT_TRUE(WaitFor([&] { return answers.heard.size() == 1; }));
    CSoundEngine::Stop();
    EXPECT_TRUE(WaitFor([] { return CountServerStreams() == 0; }));

    // Stopped before its first samples were ready, and just after.
    const std::vector<std::uint8_t> slow =
        MakeToneWav({.bits = 24, .channels = 2, .sampleRate = 96000, .seconds = 10});
    for (const int decodingMs : {0, 5}) {
        SCOPED_TRACE(decodingMs);
        CSoundEngine::Play(FromMemory(slow), answers.For("slow"));
        TurnLoopFor(decodingMs);
        CSoundEngine::Stop();
        TurnLoopFor(500);
        EXPECT_EQ(CountServerStreams(), 0);
    }

    const std::vector<std::uint8_t> blip = MakeToneWav({.bits = 24, .seconds = 0.2});
    CSoundEngine::Play(FromMemory(blip), answers.For("blip"));
    EXPECT_TRUE(WaitFor([] { return CountServerStreams() == 1; }));
    EXPECT_TRUE(WaitFor([] { return CountServerStreams() == 0; }));

    // A sound longer than what the engine decodes ahead is fed as it plays, to its end: its
    // stream lasts as long as the sound.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString whole = dir.filePath("whole.wav");
    ASSERT_TRUE(WriteToneWavFile(whole, {.channels = 2, .sampleRate = 44100, .seconds = 3}));
    CSoundEngine::Play({whole.toStdString(), nullptr}, answers.For("whole"));
    EXPECT_TRUE(WaitFor([] { return CountServerStreams() == 1; }));
    QElapsedTimer playing;
    playing.start();
    EXPECT_TRUE(WaitFor([] { return CountServerStreams() == 0; }));
    EXPECT_GT(playing.elapsed(), 2700);
    EXPECT_LT(playing.elapsed(), 5000);

    // A minute-long file plays from the file; cut to its header while it plays, its sound ends
    // within what the engine and the output hold ahead.
    const QString file = dir.filePath("minute.wav");
    ASSERT_TRUE(WriteToneWavFile(file, {.channels = 2, .sampleRate = 44100, .seconds = 60}));
    CSoundEngine::Play({file.toStdString(), nullptr}, answers.For("minute"));
    EXPECT_TRUE(WaitFor([] { return CountServerStreams() == 1; }));
    TurnLoopFor(1500);
    EXPECT_EQ(CountServerStreams(), 1);
    ASSERT_TRUE(QFile::resize(file, 44));
    EXPECT_TRUE(WaitFor([] { return CountServerStreams() == 0; }, 6000));
    // A slow sound may have started in the 5 ms before its stop; the others all did.
    std::erase_if(answers.heard, [](const auto& answer) { return answer.first == "slow"; });
    const std::vector<std::pair<std::string, bool>> expected = {
        {"second", true}, {"blip", true}, {"whole", true}, {"minute", true}};
    EXPECT_EQ(answers.heard, expected);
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
