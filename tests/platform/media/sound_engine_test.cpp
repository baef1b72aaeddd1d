#include "platform/media/engine/sound_engine.h"
#include "platform/media/engine/sound_pipe_internal.h"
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

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Qt's PulseAudio sink calls these first (the test program's own definitions come before the
// library's). Drains that name a receiver for their answer are counted: the answer may come after
// the receiver is deleted. A stream sent to a sink that is gone fails to open, as one does when
// the device goes at the wrong moment.
struct pa_stream;
struct pa_operation;
struct pa_buffer_attr;
struct pa_cvolume;
using CDrainAnswered = void (*)(pa_stream*, int, void*);

namespace {
std::atomic<int> g_drainsNamingReceiver{0};
std::atomic<int> g_streamsToFail{0}; // above 0: the next streams are sent to a sink that is gone
std::atomic<int> g_writesToFail{0};  // above 0: the next writes fail

template <typename CFunction> CFunction FindNext(const char* name) {
    return reinterpret_cast<CFunction>(dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" pa_operation* pa_stream_drain(pa_stream* stream, CDrainAnswered answered,
                                         void* receiver) {
    static const auto real =
        FindNext<pa_operation* (*)(pa_stream*, CDrainAnswered, void*)>("pa_stream_drain");
    if (receiver != nullptr)
        ++g_drainsNamingReceiver;
    return real(stream, answered, receiver);
}

extern "C" int pa_stream_connect_playback(pa_stream* stream, const char* device,
                                          const pa_buffer_attr* buffer, int flags,
                                          const pa_cvolume* volume, pa_stream* sync) {
    static const auto real =
        FindNext<int (*)(pa_stream*, const char*, const pa_buffer_attr*, int, const pa_cvolume*,
                         pa_stream*)>("pa_stream_connect_playback");
    if (g_streamsToFail.load() > 0 && g_streamsToFail-- > 0)
        device = "plumvane-gone";
    return real(stream, device, buffer, flags, volume, sync);
}

extern "C" int pa_stream_begin_write(pa_stream* stream, void** data, std::size_t* size) {
    static const auto real =
        FindNext<int (*)(pa_stream*, void**, std::size_t*)>("pa_stream_begin_write");
    if (g_writesToFail.load() > 0 && g_writesToFail-- > 0)
        return -1;
    return real(stream, data, size);
}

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

// The output is never told that its source ended, whatever the pipe holds (told so, Qt 6.4's
// PulseAudio sink asks the server for a drain whose answer may come after the sink is deleted);
// the engine's own end check sees the end only once a finished sound's every sample went out.
TEST(SoundEngine, TheOutputIsNeverToldItsSourceEnded) {
    struct CCase {
        const char* name;
        bool finished;
        bool samplesHeld;
        bool closed;
        bool ended;
    };
    const CCase cases[] = {
        {"finished and drained", true, false, false, true},
        {"finished with samples held", true, true, false, false},
        {"empty but not finished", false, false, false, false},
        {"closed", false, true, true, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto pipe = std::make_shared<CSamplePipe>(64, 16, nullptr);
        CPipeDevice device(pipe);
        const std::uint8_t samples[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        pipe->Put(samples, sizeof samples);
        char out[4];
        device.read(out, sizeof out);
        if (!c.samplesHeld)
            device.read(out, sizeof out);
        if (c.finished)
            pipe->Finish();
        if (c.closed)
            pipe->Close();
        EXPECT_FALSE(device.atEnd());
        EXPECT_EQ(pipe->IsDrained(), c.ended);
    }
}

// The samples the output pulls are the ones decoded, in order, however the ring's ends fall
// across many wraps (a wrong wrap garbles every sound longer than the ring). The producer
// refills only when the ring wakes it, as the decoding thread sleeps: a wake lost or never
// made starves the output.
TEST(SoundEngine, SamplesComeOutOfTheRingAsTheyWentIn) {
    constexpr std::size_t capacity = 4093;
    constexpr std::size_t wantedRoom = capacity / 4;
    int wakes = 0;
    bool woken = true;
    auto pipe = std::make_shared<CSamplePipe>(capacity, wantedRoom, [&] {
        ++wakes;
        woken = true;
    });
    CPipeDevice device(pipe);
    std::mt19937 random(7);
    std::vector<std::uint8_t> in(capacity * 200);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    std::vector<std::uint8_t> out;
    std::size_t put = 0;
    std::vector<char> period;
    while (out.size() < in.size()) {
        if (std::exchange(woken, false)) {
            while (put < in.size() && pipe->GetRoom() > 0) {
                const std::size_t step =
                    std::min<std::size_t>(1 + random() % 1500, in.size() - put);
                const std::size_t room = std::min(step, pipe->GetRoom());
                pipe->Put(in.data() + put, room);
                put += room;
            }
            if (put == in.size())
                pipe->Finish();
        }
        period.resize(1 + random() % 700);
        const qint64 got = device.read(period.data(), static_cast<qint64>(period.size()));
        ASSERT_GE(got, 0);
        if (got == 0)
            break;
        out.insert(out.end(), period.begin(), period.begin() + got);
    }
    ASSERT_EQ(out.size(), in.size()) << "the output ran dry";
    EXPECT_TRUE(out == in) << "the samples came out garbled";
    EXPECT_TRUE(pipe->IsDrained());
    // Woken once a refill's worth, not at each of the output's pulls.
    EXPECT_LE(wakes, static_cast<int>(in.size() / wantedRoom) + 1);
}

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
        env.insert(ENV_SOUND_SERVER_RUN, "1");
        // The run makes its own offscreen screen; this process's is gone by now.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Each run whose stream fails ends on its own, so that the others end as usual (with the
        // leak check of a sanitized build).
        const std::pair<const char*, const char*> runs[] = {
            {"SoundServerRun.*:-*Fails*", "[  PASSED  ] 2 tests"},
            {"SoundServerRun.*FailsToOpen", "[  PASSED  ] 1 test"},
            {"SoundServerRun.*WriteFails", "[  PASSED  ] 1 test"},
        };
        for (const auto& [filter, passed] : runs) {
            QProcess run;
            run.setProcessEnvironment(env);
            run.setProcessChannelMode(QProcess::MergedChannels);
            run.start(QCoreApplication::applicationFilePath(),
                      {QString("--gtest_filter=") + filter});
            EXPECT_TRUE(run.waitForFinished(100000));
            const QByteArray output = run.readAll();
            EXPECT_EQ(run.exitCode(), 0) << output.constData();
            EXPECT_TRUE(output.contains(passed)) << output.constData();
        }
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

// Inside that run only: short sounds ended, replaced and stopped just as they run dry, while
// another client plays on the same server, each give their stream back, and the output is never
// asked for a drain whose answer names it (the answer may come after it is deleted). The table
// runs PLUMVANE_SOUND_STRESS_ROUNDS times (once unless set).
void ShortSoundsAtTheirEndGiveTheirStreamsBack() {
    std::vector<std::unique_ptr<QProcess>> others;
    for (int i = 0; i < 2; ++i) {
        auto& other = others.emplace_back(std::make_unique<QProcess>());
        other->setStandardInputFile("/dev/zero");
        other->start("pacat", {"--playback", "--raw", "--format=s16le", "--rate=44100",
                               "--channels=2", "--latency-msec=20"});
    }
    const int otherStreams = static_cast<int>(others.size());
    ASSERT_TRUE(WaitFor([&] { return CountServerStreams() == otherStreams; }));
    g_drainsNamingReceiver = 0;
    enum class EAtTheEnd { END, REPLACE, STOP };
    const double lengths[] = {0.03, 0.08, 0.2};
    const CToneWav formats[] = {{.bits = 8},
                                {.bits = 16, .channels = 2},
                                {.bits = 24, .sampleRate = 44100},
                                {.formatTag = TAG_FLOAT, .bits = 32, .channels = 2}};
    const int offsetsMs[] = {-10, 10, 30};
    const int rounds = std::max(1, qEnvironmentVariableIntValue("PLUMVANE_SOUND_STRESS_ROUNDS"));
    const std::vector<std::uint8_t> next = MakeToneWav({.seconds = 0.03});
    int ran = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const double seconds : lengths) {
            for (CToneWav format : formats) {
                format.seconds = seconds;
                const std::vector<std::uint8_t> sound = MakeToneWav(format);
                for (const EAtTheEnd atTheEnd :
                     {EAtTheEnd::END, EAtTheEnd::REPLACE, EAtTheEnd::STOP}) {
                    for (const int offsetMs : offsetsMs) {
                        SCOPED_TRACE(testing::Message()
                                     << seconds << " s, " << format.bits << " bits, action "
                                     << int(atTheEnd) << ", " << offsetMs << " ms");
                        bool answered = false;
                        CSoundEngine::Play(
                            FromMemory(sound), [&](bool) { answered = true; });
                        ASSERT_TRUE(WaitFor([&] { return answered; }));
                        TurnLoopFor(static_cast<int>(seconds * 1000) + offsetMs);
                        if (atTheEnd == EAtTheEnd::REPLACE)
                            CSoundEngine::Play(FromMemory(next), nullptr);
                        else if (atTheEnd == EAtTheEnd::STOP)
                            CSoundEngine::Stop();
                        else
                            EXPECT_TRUE(WaitFor(
                                [&] { return CountServerStreams() == otherStreams; }, 5000));
                        ++ran;
                    }
                }
            }
        }
    }
    EXPECT_TRUE(WaitFor([&] { return CountServerStreams() == otherStreams; }));
    EXPECT_EQ(g_drainsNamingReceiver.load(), 0);
    std::printf("short sounds ended, replaced or stopped at their end: %d\n", ran);
    for (auto& other : others) {
        other->kill();
        other->waitForFinished(5000);
    }
}

// Inside a run of its own each: a stream that fails to open or to write (Qt 6.4's sink then
// waits without end, or keeps the server's lock) holds up neither the next sounds, which are
// answered and play where the server still can, nor the program's end (the run must still end,
// with its status, for its test to pass).
void SoundsGoOnAfterAStreamFails(std::atomic<int>& toFail, bool nextPlays) {
    ASSERT_EQ(CountServerStreams(), 0);
    const std::vector<std::uint8_t> sound = MakeToneWav({.channels = 2, .seconds = 2});
    toFail = 1;
    CAnswers answers;
    CSoundEngine::Play(FromMemory(sound), answers.For("failing"));
    EXPECT_TRUE(WaitFor([&] { return answers.heard.size() == 1; }));
    EXPECT_TRUE(WaitFor([&] { return toFail.load() == 0; }));
    for (const char* name : {"next", "last"})
        CSoundEngine::Play(FromMemory(sound), answers.For(name));
    EXPECT_TRUE(WaitFor([&] { return answers.heard.size() == 2; }, 30000));
    if (nextPlays) {
        EXPECT_TRUE(WaitFor([] { return CountServerStreams() == 1; }, 30000));
        CSoundEngine::Stop();
        EXPECT_TRUE(WaitFor([] { return CountServerStreams() == 0; }));
    }
}

void SoundsPlayOnAfterAStreamFailsToOpen() {
    SoundsGoOnAfterAStreamFails(g_streamsToFail, true);
}

void SoundsGoOnAfterAWriteFails() {
    SoundsGoOnAfterAStreamFails(g_writesToFail, false);
}

class CSoundServerCase : public ::testing::Test {
public:
    explicit CSoundServerCase(void (*body)()) : m_body(body) {}
    void TestBody() override { m_body(); }

private:
    void (*m_body)();
};

// Registered before main runs, in the sound-server run only.
const bool s_registered = [] {
    if (!qEnvironmentVariableIsSet(ENV_SOUND_SERVER_RUN))
        return false;
    const std::pair<const char*, void (*)()> bodies[] = {
        {"SoundsStartStopAndEndOnTheServer", &SoundsStartStopAndEndOnTheServer},
        {"ShortSoundsAtTheirEndGiveTheirStreamsBack", &ShortSoundsAtTheirEndGiveTheirStreamsBack},
        {"SoundsPlayOnAfterAStreamFailsToOpen", &SoundsPlayOnAfterAStreamFailsToOpen},
        {"SoundsGoOnAfterAWriteFails", &SoundsGoOnAfterAWriteFails},
    };
    for (const auto& [name, body] : bodies)
        ::testing::RegisterTest(
            "SoundServerRun", name, nullptr, nullptr, __FILE__, __LINE__,
            [body]() -> ::testing::Test* { return new CSoundServerCase(body); });
    return true;
}();

} // namespace
