#include "platform/media/engine/sound_engine.h"
#include "platform/media/engine/sound_output_internal.h"
#include "platform/media/engine/sound_pipe_internal.h"
#include "platform/testing/platform_test.h"
#include "real_time_loop.h"
#include "tone_wav.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The output calls this first (the test program's own definitions come before the library's). A
// stream sent to a sink that is gone fails to open, as one does when the device goes at the wrong
// moment.
struct pa_stream;
struct pa_buffer_attr;
struct pa_cvolume;

namespace {
std::atomic<int> g_streamsToFail{0}; // above 0: the next streams are sent to a sink that is gone
} // namespace

extern "C" int pa_stream_connect_playback(pa_stream* stream, const char* device,
                                          const pa_buffer_attr* buffer, int flags,
                                          const pa_cvolume* volume, pa_stream* sync) {
    static const auto real = reinterpret_cast<int (*)(
        pa_stream*, const char*, const pa_buffer_attr*, int, const pa_cvolume*, pa_stream*)>(
        dlsym(RTLD_NEXT, "pa_stream_connect_playback"));
    if (g_streamsToFail.load() > 0 && g_streamsToFail-- > 0)
        device = "plumvane-gone";
    return real(stream, device, buffer, flags, volume, sync);
}

// The decoder reads its file through this (it too comes before the library's). A run that sets
// it up holds the decoding thread's reads, or stalls one as a loaded machine does (a disk that
// keeps a read waiting, a thread not run).
namespace {
std::atomic<bool> g_holdReads{false};    // reads wait until it is false again
std::atomic<bool> g_aReadHeld{false};    // a read is waiting
std::atomic<long> g_stallAfterBytes{-1}; // at or above 0: the read past this many bytes stalls
std::atomic<int> g_stallMs{0};           // for this long
std::atomic<long> g_bytesRead{0};
std::atomic<bool> g_holdEnd{false}; // the read that finds the file's end waits until it is false
std::atomic<bool> g_endHeld{false}; // that read is waiting

bool OnTheDecodingThread() {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return std::strcmp(name, "plumvane-sound") == 0;
}
} // namespace

extern "C" int av_read_frame(AVFormatContext* container, AVPacket* packet) {
    static const auto real =
        reinterpret_cast<int (*)(AVFormatContext*, AVPacket*)>(dlsym(RTLD_NEXT, "av_read_frame"));
    if (!OnTheDecodingThread())
        return real(container, packet);
    while (g_holdReads.load()) {
        g_aReadHeld = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (const long after = g_stallAfterBytes.load(); after >= 0 && g_bytesRead.load() >= after) {
        g_stallAfterBytes = -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(g_stallMs.load()));
    }
    const int result = real(container, packet);
    if (result >= 0)
        g_bytesRead += packet->size;
    while (result == AVERROR_EOF && g_holdEnd.load()) {
        g_endHeld = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return result;
}

namespace {

using namespace realtime;
using namespace tonewav;

// Set in a sound-server run: the folder its private server lives in.
constexpr const char* ENV_SOUND_SERVER_RUN = "PLUMVANE_SOUND_SERVER_RUN";
// What the output says on stderr when it is lost and when it is back.
constexpr const char* LINE_LOST = "plumvane: no sound output";
constexpr const char* LINE_BACK = "plumvane: the sound output is back";
constexpr const char* LINE_RUN_ENDS = "the run ends";
// Where a run that leaves its server hung past its end says which process that is.
constexpr const char* FILE_LEFT_SERVER = "left-server.pid";
// The monitor is recorded at this rate, one channel, 16-bit; the tone is looked for in windows
// of 10 ms, so lengths and onsets below are in the server's time.
constexpr int MONITOR_RATE = 48000;
constexpr int WINDOW_FRAMES = MONITOR_RATE / 100;

CSoundSource FromMemory(const std::vector<std::uint8_t>& bytes) {
    return {{}, std::make_shared<const std::vector<std::uint8_t>>(bytes)};
}

// The answers the engine gives, in the order the UI thread hears them, by the name of the sound.
struct CAnswers {
    struct CAnswer {
        std::string name;
        bool taken;
        std::string reason;
    };
    std::vector<CAnswer> heard;
    CSoundEngine::CAnswered For(const std::string& name) {
        return [this, name](bool taken, const std::string& reason) {
            heard.push_back({name, taken, reason});
        };
    }
};

// The samples the output takes are the ones decoded, in order, however the ring's ends fall
// across many wraps (a wrong wrap garbles every sound longer than the ring). The producer
// refills only when the ring wakes it, as the decoding thread sleeps: a wake lost or never
// made starves the output.
TEST(SoundEngine, SamplesComeOutOfTheRingAsTheyWentIn) {
    constexpr std::size_t capacity = 4093;
    constexpr std::size_t wantedRoom = capacity / 4;
    int wakes = 0;
    bool woken = true;
    CSamplePipe pipe(capacity, wantedRoom, [&] {
        ++wakes;
        woken = true;
    });
    std::mt19937 random(7);
    std::vector<std::uint8_t> in(capacity * 200);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    std::vector<std::uint8_t> out;
    std::size_t put = 0;
    std::vector<char> period;
    while (out.size() < in.size()) {
        if (std::exchange(woken, false)) {
            while (put < in.size() && pipe.GetRoom() > 0) {
                const std::size_t step =
                    std::min<std::size_t>(1 + random() % 1500, in.size() - put);
                const std::size_t room = std::min(step, pipe.GetRoom());
                pipe.Put(in.data() + put, room);
                put += room;
            }
            if (put == in.size())
                pipe.Finish();
        }
        period.resize(1 + random() % 700);
        const std::size_t got = pipe.Take(period.data(), period.size());
        if (got == 0)
            break;
        out.insert(out.end(), period.begin(), period.begin() + static_cast<std::ptrdiff_t>(got));
    }
    ASSERT_EQ(out.size(), in.size()) << "the output ran dry";
    EXPECT_TRUE(out == in) << "the samples came out garbled";
    EXPECT_TRUE(pipe.IsDrained());
    // Woken once a refill's worth, not at each of the output's takes.
    EXPECT_LE(wakes, static_cast<int>(in.size() / wantedRoom) + 1);
}

// The pipe is drained (the output's cue to play out and end) only once it is finished and
// empty; one that ran dry before its end is told to the decoding thread, so it feeds the output
// again rather than the sound ending there.
TEST(SoundEngine, APipeEndsOnlyWhenFinishedAndEmpty) {
    struct CCase {
        const char* name;
        bool finished;
        bool samplesHeld;
        bool ended;
    };
    const CCase cases[] = {
        {"finished and drained", true, false, true},
        {"finished with samples held", true, true, false},
        {"run dry before the end", false, false, false},
        {"samples held", false, true, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSamplePipe pipe(64, 16, nullptr);
        const std::uint8_t samples[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        pipe.Put(samples, sizeof samples);
        char out[8];
        pipe.Take(out, c.samplesHeld ? 4 : 8);
        // The output asks again: with nothing held, it has run dry.
        const std::size_t more = c.samplesHeld ? 0 : pipe.Take(out, 8);
        EXPECT_EQ(more, 0u);
        const bool told = c.finished ? pipe.Finish() : pipe.Put(samples, 0);
        // The next Put (or Finish) says whether the output ran dry.
        EXPECT_EQ(told, !c.samplesHeld);
        EXPECT_EQ(pipe.IsDrained(), c.ended);
    }
}

// --- The sound-server runs -----------------------------------------------------------------
// Each runs in a process of its own (the output is one per process, and its first connection is
// part of what is tested) with a private PulseAudio server in a folder of its own, which the run
// starts, stops, hangs and kills itself. The server's sink discards what it plays; its monitor
// is recorded to hear what played, in the server's time.

// A process a test starts ends with the one that started it, also when that one is killed at its
// time-out: no private server (a stopped one included), recorder or player is left running.
void EndWithParent(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

QProcessEnvironment ServerEnvironment(const QString& folder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", folder);
    env.insert("XDG_RUNTIME_DIR", folder);
    env.insert("XDG_CONFIG_HOME", folder + "/config");
    env.insert("PULSE_SERVER", "unix:" + folder + "/pulse/native");
    return env;
}

// The private server of a run, in the run's folder.
class CPrivateServer {
public:
    CPrivateServer() : m_folder(qEnvironmentVariable(ENV_SOUND_SERVER_RUN)) {}
    // The output's lines after this are of the run's end, not of what it tested.
    ~CPrivateServer() {
        std::printf("%s\n", LINE_RUN_ENDS);
        std::fflush(stdout);
        Kill();
    }

    // Starts it and waits until it answers.
    bool Start() {
        const QString socket = m_folder + "/pulse/native";
        QFile::remove(socket);
        m_server = std::make_unique<QProcess>();
        EndWithParent(*m_server);
        m_server->setProcessEnvironment(ServerEnvironment(m_folder));
        m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server->setStandardOutputFile(QProcess::nullDevice());
        m_server->start("pulseaudio",
                        {"-n", "--daemonize=no", "--exit-idle-time=-1", "--log-target=stderr",
                         "--log-level=error", "--load=module-null-sink sink_name=discard",
                         "--load=module-native-protocol-unix",
                         // For dropping a client, as a server that ends connections does.
                         "--load=module-cli-protocol-unix"});
        if (!m_server->waitForStarted(30000))
            return false;
        return WaitFor([&] { return QFileInfo::exists(socket) && Ask({"info"}).has_value(); },
                       30000);
    }
    void Stop() {
        if (!m_server)
            return;
        m_server->terminate();
        if (!m_server->waitForFinished(30000))
            Kill();
        m_server.reset();
    }
    void Hang() { ::kill(static_cast<pid_t>(m_server->processId()), SIGSTOP); }
    // Leaves the server hung past the run's end, for the caller to kill once the run is over
    // (its pid in FILE_LEFT_SERVER in the run's folder).
    void LeaveHung() {
        Hang();
        QFile file(m_folder + "/" + FILE_LEFT_SERVER);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::number(m_server->processId()));
        // Never destroyed, which would end the server as the process ends.
        static auto* left = new std::vector<std::unique_ptr<QProcess>>;
        left->push_back(std::move(m_server));
    }
    void Kill() {
        if (!m_server)
            return;
        m_server->kill();
        m_server->waitForFinished(30000);
        m_server.reset();
    }

    // What the server's tool says; nothing where it fails.
    static std::optional<QByteArray> Ask(const QStringList& arguments) {
        QProcess pactl;
        EndWithParent(pactl);
        pactl.start("pactl", arguments);
        if (!pactl.waitForFinished(30000) || pactl.exitCode() != 0)
            return std::nullopt;
        return pactl.readAllStandardOutput();
    }
    // The streams playing on the server; -1 where it does not answer.
    static int CountStreams() {
        const std::optional<QByteArray> list = Ask({"list", "short", "sink-inputs"});
        return list ? static_cast<int>(list->count('\n')) : -1;
    }
    // Whether the program's output is connected, as the server sees it.
    static bool HasOurClient() { return !FindOurClients().empty(); }
    // The server's numbers of the program's connections.
    static std::vector<int> FindOurClients() {
        std::vector<int> ours;
        const std::optional<QByteArray> list = Ask({"list", "clients"});
        if (!list)
            return ours;
        for (const QByteArray& client : list->split('#'))
            if (client.contains("application.name = \"Plumvane\""))
                ours.push_back(client.left(client.indexOf('\n')).trimmed().toInt());
        return ours;
    }
    QString GetSocket() const { return m_folder + "/pulse/native"; }
    // Gives the server a command through its command-line socket, and waits until it is done.
    void Say(const std::string& command) const {
        const std::string path = (m_folder + "/pulse/cli").toStdString();
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const std::string line = command + "\n";
            [[maybe_unused]] const ssize_t sent = ::write(fd, line.data(), line.size());
            // The server ends the session once it has read it all.
            ::shutdown(fd, SHUT_WR);
            char reply[256];
            pollfd wait{fd, POLLIN, 0};
            while (::poll(&wait, 1, 30000) > 0 && ::read(fd, reply, sizeof reply) > 0) {
            }
        }
        if (fd >= 0)
            ::close(fd);
    }

private:
    QString m_folder;
    std::unique_ptr<QProcess> m_server;
};

// What the server's sink played, recorded from its monitor.
class CMonitor {
public:
    // Returns once the recording runs (its first samples have come), so that a sound that
    // starts at once is recorded from its start.
    bool Start() {
        EndWithParent(m_recorder);
        m_recorder.start("parec", {"--device=discard.monitor", "--raw", "--format=s16le",
                                   "--rate=48000", "--channels=1", "--latency-msec=20"});
        return m_recorder.waitForStarted(30000) && m_recorder.waitForReadyRead(30000);
    }
    // Every 10-ms window recorded so far, loud (the tone) or not.
    std::vector<bool> Read() {
        m_recorder.waitForReadyRead(0);
        m_recorded += m_recorder.readAllStandardOutput();
        return ToWindows(m_recorded);
    }
    // Stops recording; every 10-ms window of what was recorded, loud (the tone) or not.
    std::vector<bool> Stop() {
        m_recorder.terminate();
        m_recorder.waitForFinished(30000);
        m_recorded += m_recorder.readAllStandardOutput();
        return ToWindows(m_recorded);
    }

private:
    static std::vector<bool> ToWindows(const QByteArray& bytes) {
        std::vector<bool> windows;
        const auto frames = static_cast<std::size_t>(bytes.size()) / 2;
        for (std::size_t at = 0; at + WINDOW_FRAMES <= frames; at += WINDOW_FRAMES) {
            double sum = 0;
            for (std::size_t i = at; i < at + WINDOW_FRAMES; ++i) {
                std::int16_t sample = 0;
                std::memcpy(&sample, bytes.constData() + 2 * i, 2);
                sum += static_cast<double>(sample) * sample;
            }
            // The tone's RMS is about a third of full scale.
            windows.push_back(std::sqrt(sum / WINDOW_FRAMES) > 3000);
        }
        return windows;
    }

    QProcess m_recorder;
    QByteArray m_recorded;
};

// Milliseconds of tone in what the monitor recorded.
int ToneMs(const std::vector<bool>& windows) {
    return 10 * static_cast<int>(std::count(windows.begin(), windows.end(), true));
}
// Milliseconds from the start of the recording to the tone; -1 where none played.
int ToneOnsetMs(const std::vector<bool>& windows) {
    const auto first = std::find(windows.begin(), windows.end(), true);
    return first == windows.end() ? -1 : 10 * static_cast<int>(first - windows.begin());
}

// Plays `sound`, waits for its answer and (when taken) for its stream to end.
CAnswers::CAnswer PlayToTheEnd(const std::vector<std::uint8_t>& sound) {
    CAnswers answers;
    CSoundEngine::Play(FromMemory(sound), answers.For("sound"));
    EXPECT_TRUE(WaitFor([&] { return !answers.heard.empty(); }, 60000));
    if (answers.heard.empty())
        return {"sound", false, "never answered"};
    const bool ended = !answers.heard[0].taken ||
                       WaitFor([] { return CPrivateServer::CountStreams() == 0; }, 60000);
    EXPECT_TRUE(ended);
    return answers.heard[0];
}

// Without a server every sound is answered, and not taken: a sound that would play with the
// reason that there is no output, one that never could with its own; a sound replaced or
// stopped before its answer is never answered.
void AnswersWithoutAServer() {
    const std::vector<std::uint8_t> tone = MakeToneWav({.bits = 24, .channels = 2});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("tone.wav");
    ASSERT_TRUE(WriteToneWavFile(file, {.bits = 16, .channels = 2}));
    const std::uint8_t noise[] = {1, 2, 3};
    struct CCase {
        const char* name;
        CSoundSource source;
        const char* reason;
    };
    const CCase cases[] = {
        {"memory", FromMemory(tone), "no sound output"},
        {"file", {file.toStdString(), nullptr}, "no sound output"},
        {"noise", FromMemory({std::begin(noise), std::end(noise)}), ""},
        {"nothing", {}, "no sound given"},
        {"missing", {dir.filePath("missing.wav").toStdString(), nullptr}, "No such file"},
        {"a folder", {dir.path().toStdString(), nullptr}, "not a regular file"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CAnswers answers;
        CSoundEngine::Play(FromMemory(tone), answers.For("replaced"));
        CSoundEngine::Play(c.source, answers.For(c.name));
        ASSERT_TRUE(WaitFor([&] { return !answers.heard.empty(); }, 60000));
        TurnLoopFor(50);
        ASSERT_EQ(answers.heard.size(), 1u);
        EXPECT_EQ(answers.heard[0].name, c.name);
        EXPECT_FALSE(answers.heard[0].taken);
        EXPECT_NE(answers.heard[0].reason.find(c.reason), std::string::npos)
            << answers.heard[0].reason;
        EXPECT_FALSE(answers.heard[0].reason.empty());
    }
    CAnswers stopped;
    CSoundEngine::Play(FromMemory(tone), stopped.For("stopped"));
    CSoundEngine::Stop();
    TurnLoopFor(300);
    EXPECT_TRUE(stopped.heard.empty());
}

// A sound starts on the server once its first samples decode, at the WAV's own rate and layout
// where the server takes them; a stop ends it; a sound stopped before it started never starts;
// a sound plays its whole length, fed as it plays, and gives its stream back; a file cut while it
// plays ends its sound.
void SoundsStartStopAndEndOnTheServer() {
    CPrivateServer server;
    ASSERT_TRUE(server.Start());
    CAnswers answers;
    const std::vector<std::uint8_t> surround = MakeToneWav({.formatTag = TAG_EXTENSIBLE,
                                                            .bits = 24,
                                                            .channels = 6,
                                                            .sampleRate = 44100,
                                                            .channelMask = 0x60F,
                                                            .seconds = 2.0});
    CSoundEngine::Play(FromMemory(surround), answers.For("surround"));
    ASSERT_TRUE(WaitFor([&] { return !answers.heard.empty(); }, 60000));
    EXPECT_TRUE(answers.heard[0].taken) << answers.heard[0].reason;
    const std::optional<QByteArray> streams = CPrivateServer::Ask({"list", "sink-inputs"});
    ASSERT_TRUE(streams.has_value());
    EXPECT_TRUE(streams->contains("s32le 6ch 44100Hz")) << streams->constData();
    EXPECT_TRUE(streams->contains("front-left,front-right,front-center,lfe,side-left,side-right"))
        << streams->constData();
    CSoundEngine::Stop();
    EXPECT_TRUE(WaitFor([] { return CPrivateServer::CountStreams() == 0; }, 60000));

    // Stopped before its first samples were ready, and just after.
    const std::vector<std::uint8_t> slow =
        MakeToneWav({.bits = 24, .channels = 2, .sampleRate = 96000, .seconds = 10});
    for (const int decodingMs : {0, 5}) {
        SCOPED_TRACE(decodingMs);
        CSoundEngine::Play(FromMemory(slow), answers.For("slow"));
        TurnLoopFor(decodingMs);
        CSoundEngine::Stop();
        TurnLoopFor(500);
        EXPECT_EQ(CPrivateServer::CountStreams(), 0);
    }

    // A sound longer than what the engine decodes ahead is fed as it plays, to its end.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString whole = dir.filePath("whole.wav");
    ASSERT_TRUE(WriteToneWavFile(whole, {.channels = 2, .sampleRate = 44100, .seconds = 3}));
    CMonitor monitor;
    ASSERT_TRUE(monitor.Start());
    CSoundEngine::Play({whole.toStdString(), nullptr}, answers.For("whole"));
    EXPECT_TRUE(WaitFor([] { return CPrivateServer::CountStreams() == 1; }, 60000));
    EXPECT_TRUE(WaitFor([] { return CPrivateServer::CountStreams() == 0; }, 60000));
    const int wholeMs = ToneMs(monitor.Stop());
    EXPECT_GE(wholeMs, 2950);
    EXPECT_LE(wholeMs, 3050);

    // A minute-long file plays from the file; cut to its header while it plays, its sound ends
    // within what the engine and the output hold ahead.
    const QString file = dir.filePath("minute.wav");
    ASSERT_TRUE(WriteToneWavFile(file, {.channels = 2, .sampleRate = 44100, .seconds = 60}));
    CMonitor cut;
    ASSERT_TRUE(cut.Start());
    CSoundEngine::Play({file.toStdString(), nullptr}, answers.For("minute"));
    EXPECT_TRUE(WaitFor([] { return CPrivateServer::CountStreams() == 1; }, 60000));
    ASSERT_TRUE(QFile::resize(file, 44));
    EXPECT_TRUE(WaitFor([] { return CPrivateServer::CountStreams() == 0; }, 60000));
    EXPECT_LT(ToneMs(cut.Stop()), 5000);
    // A slow sound may have started in the 5 ms before its stop; the others all did.
    std::vector<std::string> taken;
    for (const auto& answer : answers.heard)
        if (answer.name != "slow" && answer.taken)
            taken.push_back(answer.name);
    EXPECT_EQ(taken, (std::vector<std::string>{"surround", "whole", "minute"}));
}

// The server is not there when the program starts, and a sound is played (silence, with the
// reason); the server starts: the output finds it without another sound, and the next sound
// plays at once.
void FindsAServerThatStartsLate() {
    const std::vector<std::uint8_t> tone = MakeToneWav({.channels = 2, .seconds = 1.0});
    const CAnswers::CAnswer early = PlayToTheEnd(tone);
    EXPECT_FALSE(early.taken);
    EXPECT_NE(early.reason.find("no sound output"), std::string::npos) << early.reason;
    CPrivateServer server;
    ASSERT_TRUE(server.Start());
    CMonitor monitor;
    ASSERT_TRUE(monitor.Start());
    ASSERT_TRUE(WaitFor(&CPrivateServer::HasOurClient, 60000));
    const CAnswers::CAnswer late = PlayToTheEnd(tone);
    EXPECT_TRUE(late.taken) << late.reason;
    const std::vector<bool> played = monitor.Stop();
    EXPECT_GE(ToneMs(played), 950);
    // Found within the output's longest back-off of the server's start, the sound played after.
    EXPECT_GE(ToneOnsetMs(played), 0);
    EXPECT_LE(ToneOnsetMs(played), 5000);
}

// The server stops for 5 s and starts again: the next sound is heard.
void ComesBackAfterAnOutage() {
    const std::vector<std::uint8_t> tone = MakeToneWav({.channels = 2, .seconds = 0.5});
    CPrivateServer server;
    ASSERT_TRUE(server.Start());
    EXPECT_TRUE(PlayToTheEnd(tone).taken);
    server.Stop();
    TurnLoopFor(5000);
    EXPECT_FALSE(PlayToTheEnd(tone).taken);
    ASSERT_TRUE(server.Start());
    CMonitor monitor;
    ASSERT_TRUE(monitor.Start());
    ASSERT_TRUE(WaitFor(&CPrivateServer::HasOurClient, 60000));
    const CAnswers::CAnswer after = PlayToTheEnd(tone);
    EXPECT_TRUE(after.taken) << after.reason;
    EXPECT_GE(ToneMs(monitor.Stop()), 450);
}

// The server hangs, a sound is played (answered, not taken, rather than left starting), the
// server is killed and started again: the next sound is heard.
void ComesBackAfterAHungServerIsKilled() {
    const std::vector<std::uint8_t> tone = MakeToneWav({.channels = 2, .seconds = 0.5});
    CPrivateServer server;
    ASSERT_TRUE(server.Start());
    EXPECT_TRUE(PlayToTheEnd(tone).taken);
    server.Hang();
    const CAnswers::CAnswer hung = PlayToTheEnd(tone);
    EXPECT_FALSE(hung.taken);
    server.Kill();
    ASSERT_TRUE(server.Start());
    CMonitor monitor;
    ASSERT_TRUE(monitor.Start());
    ASSERT_TRUE(WaitFor(&CPrivateServer::HasOurClient, 60000));
    const CAnswers::CAnswer after = PlayToTheEnd(tone);
    EXPECT_TRUE(after.taken) << after.reason;
    EXPECT_GE(ToneMs(monitor.Stop()), 450);
}

// A source that stalls once mid-way (a slow disk, a busy machine): the server runs dry, and the
// sound plays on when the samples come, to its full length.
void AStallMidWayPlaysToTheEnd() {
    CPrivateServer server;
    ASSERT_TRUE(server.Start());
    // The output connects once it is first asked for.
    CSoundOutput& output = CSoundOutput::Get();
    ASSERT_TRUE(WaitFor(&CPrivateServer::HasOurClient, 60000));
    const CSoundFormat format{MONITOR_RATE, 1, ESampleType::INT16, 0};
    std::vector<std::uint8_t> tone(MONITOR_RATE * 2 * 3 / 2); // 1.5 s
    for (std::size_t i = 0; i < tone.size() / 2; ++i) {
        const auto sample = static_cast<std::int16_t>(std::lround(
            16000 * std::sin(2 * 3.14159265358979 * 1000 * static_cast<double>(i) / MONITOR_RATE)));
        std::memcpy(tone.data() + 2 * i, &sample, 2);
    }
    const std::size_t before = tone.size() / 3; // 0.5 s, then the stall
    auto pipe = std::make_shared<CSamplePipe>(tone.size(), tone.size(), nullptr);
    pipe->Put(tone.data(), before);
    CMonitor monitor;
    ASSERT_TRUE(monitor.Start());
    std::atomic<int> answer{-1};
    output.Start(
        pipe, format, [&](bool taken, const std::string&) { answer = taken ? 1 : 0; });
    ASSERT_TRUE(WaitFor([&] { return answer.load() >= 0; }, 60000));
    EXPECT_EQ(answer.load(), 1);
    ASSERT_TRUE(WaitFor([&] { return pipe->GetHeld() == 0; }, 60000));
    // Long past what the server held: it has run dry.
    TurnLoopFor(800);
    EXPECT_EQ(CPrivateServer::CountStreams(), 1) << "the stall ended the sound";
    const bool ranDry = pipe->Put(tone.data() + before, tone.size() - before);
    EXPECT_TRUE(ranDry);
    pipe->Finish();
    output.Feed(pipe);
    EXPECT_TRUE(WaitFor([] { return CPrivateServer::CountStreams() == 0; }, 60000));
    const int playedMs = ToneMs(monitor.Stop());
    EXPECT_GE(playedMs, 1450);
    EXPECT_LE(playedMs, 1550);
}

// A stream the server fails to make is answered with the reason, and the next sounds play.
void SoundsPlayOnAfterAStreamFailsToOpen() {
    CPrivateServer server;
    ASSERT_TRUE(server.Start());
    const std::vector<std::uint8_t> tone = MakeToneWav({.channels = 2, .seconds = 0.3});
    g_streamsToFail = 1;
    const CAnswers::CAnswer failed = PlayToTheEnd(tone);
    EXPECT_FALSE(failed.taken);
    EXPECT_FALSE(failed.reason.empty());
    EXPECT_EQ(g_streamsToFail.load(), 0);
    EXPECT_TRUE(PlayToTheEnd(tone).taken);
}

// Short sounds ended, replaced and stopped just as they run dry, while another client plays on
// the same server, each give their stream back. The table runs PLUMVANE_SOUND_STRESS_ROUNDS
// times (once unless set).
void ShortSoundsAtTheirEndGiveTheirStreamsBack() {
    CPrivateServer server;
    ASSERT_TRUE(server.Start());
    std::vector<std::unique_ptr<QProcess>> others;
    for (int i = 0; i < 2; ++i) {
        auto& other = others.emplace_back(std::make_unique<QProcess>());
        EndWithParent(*other);
        other->setStandardInputFile("/dev/zero");
        other->start("pacat", {"--playback", "--raw", "--format=s16le", "--rate=44100",
                               "--channels=2", "--latency-msec=20"});
    }
    const int otherStreams = static_cast<int>(others.size());
    ASSERT_TRUE(WaitFor([&] { return CPrivateServer::CountStreams() == otherStreams; }, 60000));
    enum class EAtTheEnd { END, REPLACE, STOP };
    const double lengths[] = {0.03, 0.08, 0.2};
    const CToneWav formats[] = {{.bits = 8},
                                {.bits = 16, .channels = 2},
                                {.bits = 24, .sampleRate = 44100},
                                {.formatTag = TAG_FLOAT, .bits = 32, .channels = 2}};
    const int offsetsMs[] = {-10, 10, 30};
    const int rounds = std::max(1, qEnvironmentVariableIntValue("PLUMVANE_SOUND_STRESS_ROUNDS"));
    const std::vector<std::uint8_t> next = MakeToneWav({.seconds = 0.03});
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
                            FromMemory(sound),
                            [&](bool taken, const std::string& reason) {
                                EXPECT_TRUE(taken) << reason;
                                answered = true;
                            });
                        ASSERT_TRUE(WaitFor([&] { return answered; }, 60000));
                        TurnLoopFor(static_cast<int>(seconds * 1000) + offsetMs);
                        if (atTheEnd == EAtTheEnd::REPLACE)
                            CSoundEngine::Play(FromMemory(next), nullptr);
                        else if (atTheEnd == EAtTheEnd::STOP)
                            CSoundEngine::Stop();
                        else
                            EXPECT_TRUE(WaitFor(
                                [&] { return CPrivateServer::CountStreams() == otherStreams; },
                                60000));
                    }
                }
            }
        }
    }
    EXPECT_TRUE(WaitFor([&] { return CPrivateServer::CountStreams() == otherStreams; }, 60000));
    for (auto& other : others) {
        other->kill();
        other->waitForFinished(30000);
    }
}

// The server hangs with one sound playing on it and the next one starting: the process still
// ends at once, through its exit with exit code 0, the server hung until after it has.
void EndsCleanlyWhileTheServerHangs() {
    const std::vector<std::uint8_t> tone = MakeToneWav({.channels = 2, .seconds = 30});
    CPrivateServer server;
    ASSERT_TRUE(server.Start());
    CAnswers answers;
    CSoundEngine::Play(FromMemory(tone), answers.For("playing"));
    ASSERT_TRUE(WaitFor([&] { return !answers.heard.empty(); }, 60000));
    EXPECT_TRUE(answers.heard[0].taken) << answers.heard[0].reason;
    ASSERT_EQ(CPrivateServer::CountStreams(), 1);
    server.LeaveHung();
    CSoundEngine::Play(FromMemory(tone), answers.For("starting"));
    // Time for the next sound to reach the output and ask the hung server for its stream.
    TurnLoopFor(300);
}

// Stands in a server's socket while the server is away: takes each connection and closes it at
// once, counting them. What the output tries while there is no server is counted there.
class CDroppingListener {
public:
    explicit CDroppingListener(const QString& socket) : m_path(socket.toStdString()) {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_path.c_str(), sizeof address.sun_path - 1);
        ::unlink(m_path.c_str());
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 ||
            ::listen(m_fd, 16) < 0)
            return;
        m_thread = std::thread([this] {
            while (!m_stop) {
                pollfd wait{m_fd, POLLIN, 0};
                if (::poll(&wait, 1, 20) <= 0)
                    continue;
                const int client = ::accept(m_fd, nullptr, nullptr);
                if (client >= 0) {
                    ++m_taken;
                    ::close(client);
                }
            }
        });
    }
    ~CDroppingListener() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    bool IsListening() const { return m_thread.joinable(); }
    int GetTaken() const { return m_taken; }

private:
    std::string m_path;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_taken{0};
    std::thread m_thread;
};

// Plays `sound` with the monitor recording: the milliseconds of it the server played.
int PlayedMs(const std::vector<std::uint8_t>& sound) {
    CMonitor monitor;
    EXPECT_TRUE(monitor.Start());
    const CAnswers::CAnswer answer = PlayToTheEnd(sound);
    EXPECT_TRUE(answer.taken) << answer.reason;
    return ToneMs(monitor.Stop());
}

// The first sound half a second after the server answers again is heard, between the output's
// own tries: after a late start, and after outages of 3 s and 17 s. Through the long one the
// output keeps trying at least every 2 s (the back-off's longest), counted on a socket that
// drops each connection at once where the server was.
enum class EAway { LATE_START, OUTAGE_3_S, OUTAGE_17_S };
void HearsTheFirstSoundAfterTheServerIsBack(EAway away) {
    const std::vector<std::uint8_t> tone = MakeToneWav({.channels = 2, .seconds = 0.5});
    CPrivateServer server;
    if (away == EAway::LATE_START) {
        // The output is made, and tries, with no server there.
        CSoundOutput::Get();
        TurnLoopFor(4000);
    } else {
        ASSERT_TRUE(server.Start());
        EXPECT_TRUE(PlayToTheEnd(tone).taken);
        server.Stop();
        if (away == EAway::OUTAGE_3_S) {
            TurnLoopFor(3000);
        } else {
            CDroppingListener listener(server.GetSocket());
            ASSERT_TRUE(listener.IsListening());
            TurnLoopFor(17000);
            // Every 2 s at the longest: about 10 tries; doubling on without a cap, 6.
            EXPECT_GE(listener.GetTaken(), 8);
        }
    }
    ASSERT_TRUE(server.Start());
    CMonitor monitor;
    ASSERT_TRUE(monitor.Start());
    TurnLoopFor(500);
    const CAnswers::CAnswer first = PlayToTheEnd(tone);
    EXPECT_TRUE(first.taken) << first.reason;
    EXPECT_GE(ToneMs(monitor.Stop()), 450);
}

// The server is hung before the process's first sound: the sound is answered, not taken, once
// the connection's limit is up (the output's one "lost" line), and once the server is killed and
// started again, the next sound is heard.
void AnswersAServerHungBeforeTheFirstSound() {
    const std::vector<std::uint8_t> tone = MakeToneWav({.channels = 2, .seconds = 0.5});
    CPrivateServer server;
    ASSERT_TRUE(server.Start());
    server.Hang();
    const CAnswers::CAnswer hung = PlayToTheEnd(tone);
    EXPECT_FALSE(hung.taken);
    EXPECT_NE(hung.reason.find("does not answer"), std::string::npos) << hung.reason;
    server.Kill();
    ASSERT_TRUE(server.Start());
    EXPECT_GE(PlayedMs(tone), 450);
}

// A server that drops the program's connection as soon as it is made: the output tries again at
// the back-off's pace, not at its first step each time, with one "lost" line for it all; once the
// connection holds, one "back" line, and sounds play.
void KeepsTheBackOffWhenEachConnectionIsDropped() {
    CPrivateServer server;
    ASSERT_TRUE(server.Start());
    CSoundOutput::Get();
    std::set<int> dropped;
    // Over 6 s the back-off tries about 5 times; starting again at 250 ms, about 24.
    const QDeadlineTimer over(6000);
    while (!over.hasExpired()) {
        for (const int client : CPrivateServer::FindOurClients()) {
            server.Say("kill-client " + std::to_string(client));
            dropped.insert(client);
        }
        TurnLoopFor(10);
    }
    EXPECT_GE(dropped.size(), 2u);
    EXPECT_LE(dropped.size(), 8u);
    EXPECT_GE(PlayedMs(MakeToneWav({.channels = 2, .seconds = 0.5})), 450);
}

// A stop made while the decoder reads the sound's first samples: nothing plays, and no stream of
// the program's stays on the server.
void AStopWhileTheFirstSamplesAreReadPlaysNothing() {
    CPrivateServer server;
    ASSERT_TRUE(server.Start());
    const std::vector<std::uint8_t> tone = MakeToneWav({.channels = 2, .seconds = 1.0});
    // Connected first, so the stopped sound would start at once.
    EXPECT_GE(PlayedMs(MakeToneWav({.seconds = 0.1})), 50);
    CMonitor monitor;
    ASSERT_TRUE(monitor.Start());
    CAnswers answers;
    g_aReadHeld = false;
    g_holdReads = true;
    CSoundEngine::Play(FromMemory(tone), answers.For("stopped"));
    ASSERT_TRUE(WaitFor([] { return g_aReadHeld.load(); }, 60000));
    CSoundEngine::Stop();
    g_holdReads = false;
    // Longer than the stopped sound.
    TurnLoopFor(1500);
    EXPECT_EQ(CPrivateServer::CountStreams(), 0);
    EXPECT_EQ(ToneMs(monitor.Stop()), 0);
    EXPECT_TRUE(answers.heard.empty());
}

// Short sounds end on the server: once each has played, the server lists no stream of the
// program's, with nothing else asked of it. Most short sounds are decoded to their end before
// their voice starts. 0.2 s at 40960 Hz is 32768 bytes: just what the server first asks for,
// and whole decoding steps, so the voice starts before the decoder looks past its last sample.
// That look (the file's end) is held back until the server has played every sample it was given
// and asks for nothing more: the pipe closes after the server's last request.
void AShortSoundLeavesNoStream() {
    CPrivateServer server;
    ASSERT_TRUE(server.Start());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct CCase {
        double seconds;
        int sampleRate;
        bool endAfterTheLastRequest;
    };
    for (const CCase& c :
         {CCase{0.08, 44100, false}, CCase{0.2, 44100, false}, CCase{0.2, 40960, true}}) {
        SCOPED_TRACE(std::to_string(c.seconds) + " s at " + std::to_string(c.sampleRate) + " Hz");
        const int ms = static_cast<int>(c.seconds * 1000);
        const QString file = dir.filePath("short.wav");
        ASSERT_TRUE(WriteToneWavFile(
            file, {.channels = 2, .sampleRate = c.sampleRate, .seconds = c.seconds}));
        CMonitor monitor;
        ASSERT_TRUE(monitor.Start());
        CAnswers answers;
        g_endHeld = false;
        g_holdEnd = c.endAfterTheLastRequest;
        CSoundEngine::Play({file.toStdString(), nullptr}, answers.For("short"));
        const bool answered = WaitFor([&] { return !answers.heard.empty(); }, 60000);
        if (c.endAfterTheLastRequest) {
            // The whole sound played, and then some silence: the server holds nothing of ours.
            const bool played = WaitFor(
                [&] {
                    const std::vector<bool> windows = monitor.Read();
                    return ToneMs(windows) >= ms - 20 && windows.size() >= 10 &&
                           std::none_of(windows.end() - 10, windows.end(), std::identity());
                },
                60000);
            EXPECT_TRUE(played) << "the sound did not play while its end was held: "
                                << ToneMs(monitor.Read()) << " ms heard";
            EXPECT_TRUE(g_endHeld.load()) << "the end was found before the voice started";
        }
        g_holdEnd = false;
        ASSERT_TRUE(answered);
        EXPECT_TRUE(answers.heard[0].taken) << answers.heard[0].reason;
        EXPECT_TRUE(WaitFor([] { return CPrivateServer::CountStreams() == 0; }, 20000))
            << "the sound's stream stayed on the server";
        EXPECT_GE(ToneMs(monitor.Stop()), ms - 20);
    }
}

// A long sound whose decoding is held up for 1.5 s once (a loaded machine's disk or scheduler),
// early in the sound: it plays on without a gap, from what the engine decoded ahead.
void ALongSoundRidesOutASlowDecoder() {
    CPrivateServer server;
    ASSERT_TRUE(server.Start());
    EXPECT_GE(PlayedMs(MakeToneWav({.seconds = 0.1})), 50);
    const std::vector<std::uint8_t> tone =
        MakeToneWav({.channels = 2, .sampleRate = 44100, .seconds = 5});
    g_bytesRead = 0;
    g_stallMs = 1500;
    g_stallAfterBytes = 44100 * 4 * 18 / 10; // 1.8 s into the sound
    CMonitor monitor;
    ASSERT_TRUE(monitor.Start());
    const CAnswers::CAnswer answer = PlayToTheEnd(tone);
    EXPECT_TRUE(answer.taken) << answer.reason;
    EXPECT_EQ(g_stallAfterBytes.load(), -1) << "the decoder never stalled";
    const std::vector<bool> played = monitor.Stop();
    const auto first = std::find(played.begin(), played.end(), true);
    const auto last = std::find(played.rbegin(), played.rend(), true).base();
    ASSERT_LT(first, last);
    EXPECT_EQ(std::count(first, last, false), 0) << "the sound gapped";
    EXPECT_GE(ToneMs(played), 4950);
}

struct CServerRun {
    const char* name;
    void (*body)();
    // The lines the output writes on stderr: when it is lost, when it is back.
    int linesLost;
    int linesBack;
};

const CServerRun SERVER_RUNS[] = {
    {"AnswersWithoutAServer", &AnswersWithoutAServer, 1, 0},
    {"SoundsStartStopAndEndOnTheServer", &SoundsStartStopAndEndOnTheServer, 0, 0},
    {"FindsAServerThatStartsLate", &FindsAServerThatStartsLate, 1, 1},
    {"ComesBackAfterAnOutage", &ComesBackAfterAnOutage, 1, 1},
    {"ComesBackAfterAHungServerIsKilled", &ComesBackAfterAHungServerIsKilled, 1, 1},
    {"AStallMidWayPlaysToTheEnd", &AStallMidWayPlaysToTheEnd, 0, 0},
    {"SoundsPlayOnAfterAStreamFailsToOpen", &SoundsPlayOnAfterAStreamFailsToOpen, 0, 0},
    {"ShortSoundsAtTheirEndGiveTheirStreamsBack", &ShortSoundsAtTheirEndGiveTheirStreamsBack, 0, 0},
    {"EndsCleanlyWhileTheServerHangs", &EndsCleanlyWhileTheServerHangs, 0, 0},
    {"HearsTheFirstSoundAfterALateStart",
     [] { HearsTheFirstSoundAfterTheServerIsBack(EAway::LATE_START); }, 1, 1},
    {"HearsTheFirstSoundAfterA3SecondOutage",
     [] { HearsTheFirstSoundAfterTheServerIsBack(EAway::OUTAGE_3_S); }, 1, 1},
    {"HearsTheFirstSoundAfterA17SecondOutage",
     [] { HearsTheFirstSoundAfterTheServerIsBack(EAway::OUTAGE_17_S); }, 1, 1},
    {"AnswersAServerHungBeforeTheFirstSound", &AnswersAServerHungBeforeTheFirstSound, 1, 1},
    {"KeepsTheBackOffWhenEachConnectionIsDropped", &KeepsTheBackOffWhenEachConnectionIsDropped, 1,
     1},
    {"AStopWhileTheFirstSamplesAreReadPlaysNothing", &AStopWhileTheFirstSamplesAreReadPlaysNothing,
     0, 0},
    {"AShortSoundLeavesNoStream", &AShortSoundLeavesNoStream, 0, 0},
    {"ALongSoundRidesOutASlowDecoder", &ALongSoundRidesOutASlowDecoder, 0, 0},
};

// Runs every sound-server run at once, each in its own process with its own server, and reads
// what each said. Skips where PulseAudio or its tools are not installed.
TEST(SoundEngine, PlaysOnARealAudioOutput) {
    if (qEnvironmentVariableIsSet(ENV_SOUND_SERVER_RUN))
        GTEST_SKIP() << "this is a sound-server run";
    for (const char* tool : {"pulseaudio", "pactl", "parec", "pacat"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << "PulseAudio and its tools are not installed";
    struct CRunning {
        const CServerRun& run;
        std::unique_ptr<QTemporaryDir> folder;
        std::unique_ptr<QProcess> process;
    };
    std::vector<CRunning> running;
    // PLUMVANE_SOUND_RUNS, where set, names the runs to make (a part of their names).
    const QString only = qEnvironmentVariable("PLUMVANE_SOUND_RUNS");
    for (const CServerRun& run : SERVER_RUNS) {
        if (!only.isEmpty() && !QString(run.name).contains(QRegularExpression(only)))
            continue;
        auto folder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(folder->isValid());
        QProcessEnvironment env = ServerEnvironment(folder->path());
        env.insert(ENV_SOUND_SERVER_RUN, folder->path());
        // The run makes its own offscreen screen.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        auto process = std::make_unique<QProcess>();
        EndWithParent(*process);
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QCoreApplication::applicationFilePath(),
                       {QString("--gtest_filter=SoundServerRun.") + run.name});
        running.push_back({run, std::move(folder), std::move(process)});
    }
    for (CRunning& r : running) {
        SCOPED_TRACE(r.run.name);
        // A guard against a run that hangs, not a timing.
        EXPECT_TRUE(r.process->waitForFinished(300000));
        QFile left(r.folder->filePath(FILE_LEFT_SERVER));
        if (const qint64 pid = left.open(QIODevice::ReadOnly) ? left.readAll().toLongLong() : 0;
            pid > 0)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        const QByteArray output = r.process->readAll();
        const qsizetype ends = output.indexOf(LINE_RUN_ENDS);
        const QByteArray tested = ends < 0 ? output : output.left(ends);
        EXPECT_EQ(r.process->exitCode(), 0) << output.constData();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
        EXPECT_EQ(tested.count(LINE_LOST), r.run.linesLost) << output.constData();
        EXPECT_EQ(tested.count(LINE_BACK), r.run.linesBack) << output.constData();
    }
}

class CSoundServerCase : public ::testing::Test {
public:
    explicit CSoundServerCase(void (*body)()) : m_body(body) {}
    void TestBody() override { m_body(); }

private:
    void (*m_body)();
};

// Registered before main runs, in a sound-server run only.
const bool s_registered = [] {
    if (!qEnvironmentVariableIsSet(ENV_SOUND_SERVER_RUN))
        return false;
    for (const CServerRun& run : SERVER_RUNS) {
        void (*body)() = run.body;
        ::testing::RegisterTest(
            "SoundServerRun", run.name, nullptr, nullptr, __FILE__, __LINE__,
            [body]() -> ::testing::Test* { return new CSoundServerCase(body); });
    }
    return true;
}();

} // namespace
