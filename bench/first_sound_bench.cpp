// The first emoticon sound after the program starts: the media module (FFmpeg and the audio
// output) is not loaded yet. Each run is a fresh process of this benchmark, which does not link
// the module, as the program does not:
//   ui_block_ms       the longest a ping posted to the UI thread every 2 ms waited, from just
//                     before CSoundPlayer::PlayFile until the sound was answered and 300 ms more,
//                     the module opened off the UI thread as the program opens it; goal <= 8;
//   load_on_ui_ms     the same with the module opened on the UI thread first (LoadMediaModule),
//                     as it was opened before, for comparison;
//   answer_ms         from PlayFile to the sound's answer (module opened, first samples decoded);
//   idle_block_ms     the same watch over the same time with no sound at all: what the machine's
//                     scheduling alone costs the ping, for reading the others.
// Each figure is the largest of the runs (the mean for answer_ms).
//   BM_SoundOnset/N  on a private PulseAudio server of the benchmark's own (a null sink, its
//                  monitor read by parec asking N ms: 5 drives the sink fast, 100 leaves it slow,
//                  as a desktop's sink that nothing asks to hurry), how long after the click the
//                  sound is heard: from just before the call until its first loud 2-ms window
//                  comes out of the monitor. The same 1-s WAV file, in turns, after one paplay
//                  (the first stream on a new null sink starts up to 2 s late, whoever plays it):
//     paplay_ms    paplay started as a process on the file;
//     ours_ms      CSoundPlayer::PlayFile in this process once its output is connected (a
//                  click in the running program); goal <= paplay_ms + 20;
//     first_ms     this process's first sound (the module opened and connected by it; in the
//                  first run only), and
//     first_answer_ms  until it was answered;
//     ours_max_ms, paplay_max_ms  the largest of the turns.
//                  Skipped where PulseAudio or its tools are not installed.
//
// Run: ./first_sound_bench (offscreen).

#include "platform/media/media_module.h"
#include "platform/media/sound_player.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "bench/bench_support.h"
#include "bench/ping_watch.h"
#include "tests/platform/media/tone_wav.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using CClock = std::chrono::steady_clock;

constexpr const char* ENV_MODE = "PLUMVANE_FIRST_SOUND_MODE";

double MillisecondsSince(CClock::time_point start) {
    return std::chrono::duration<double, std::milli>(CClock::now() - start).count();
}

// One second of a tone, 44.1 kHz stereo 16-bit.
bool WriteTone(const QString& path) {
    return tonewav::WriteToneWavFile(path, {.channels = 2, .sampleRate = 44100, .seconds = 1.0});
}

enum class ERunMode { REQUEST, LOAD, IDLE };

// The measured run, in its own process: prints "block_ms answer_ms".
int RunFirstSound(int argc, char** argv, ERunMode mode) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath("first.wav");
    if (!WriteTone(path))
        return 1;
    CPingWatch watch;
    RunLoopFor(200);
    watch.Start();
    const auto started = CClock::now();
    if (mode == ERunMode::IDLE) {
        RunLoopFor(400);
        std::printf("%.3f 0\n", watch.Stop());
        return 0;
    }
    if (mode == ERunMode::LOAD)
        LoadMediaModule();
    CSoundPlayer::PlayFile(path.toStdString());
    while (CSoundPlayer::IsStarting())
        RunLoopFor(1);
    const double answerMs = MillisecondsSince(started);
    RunLoopFor(300);
    const double blockMs = watch.Stop();
    CSoundPlayer::Stop();
    std::printf("%.3f %.3f\n", blockMs, answerMs);
    return FindLoadedMediaModule() != nullptr ? 0 : 2;
}

void BM_FirstSound(benchmark::State& state) {
    double block = 0;
    double loadOnUi = 0;
    double idle = 0;
    double answer = 0;
    for (auto _ : state) {
        for (const char* mode : {"request", "load", "idle"}) {
            QProcess run;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(ENV_MODE, mode);
            run.setProcessEnvironment(env);
            run.start(QCoreApplication::applicationFilePath(), {});
            double blockMs = 0;
            double answerMs = 0;
            if (!run.waitForFinished(30000) || run.exitCode() != 0 ||
                std::sscanf(run.readAllStandardOutput().constData(), "%lf %lf", &blockMs,
                            &answerMs) != 2) {
                state.SkipWithError("a run could not play its sound");
                return;
            }
            if (mode[0] == 'r') {
                block = std::max(block, blockMs);
                answer += answerMs;
            } else if (mode[0] == 'l') {
                loadOnUi = std::max(loadOnUi, blockMs);
            } else {
                idle = std::max(idle, blockMs);
            }
        }
    }
    state.counters["ui_block_ms"] = block;
    state.counters["load_on_ui_ms"] = loadOnUi;
    state.counters["idle_block_ms"] = idle;
    state.counters["answer_ms"] = answer / static_cast<double>(state.iterations());
}

// Starts a program with the process's environment, ended with the benchmark; its stdout to
// `out` where given.
pid_t Spawn(std::vector<std::string> args, int out = -1) {
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (out >= 0)
            dup2(out, STDOUT_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return child;
}
void End(pid_t child) {
    if (child <= 0)
        return;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// The sink's monitor, read as it comes: the time the first loud window came after Arm.
class CMonitorOnset {
public:
    bool Start(int latencyMs) {
        int ends[2];
        if (pipe(ends) < 0)
            return false;
        m_recorder =
            Spawn({"parec", "--device=discard.monitor", "--raw", "--format=s16le", "--rate=48000",
                   "--channels=1", "--latency-msec=" + std::to_string(latencyMs)},
                  ends[1]);
        close(ends[1]);
        m_fd = ends[0];
        m_reader = std::thread([this] { Read(); });
        return m_recorder > 0;
    }
    ~CMonitorOnset() {
        End(m_recorder);
        if (m_reader.joinable())
            m_reader.join();
        if (m_fd >= 0)
            close(m_fd);
    }
    void Arm() {
        std::lock_guard guard(m_lock);
        m_armedAt = CClock::now();
        m_heardAt.reset();
        m_armed = true;
    }
    // Milliseconds from Arm to the first loud window; -1 where none came within `waitMs`.
    double WaitOnset(int waitMs) {
        const auto until = CClock::now() + std::chrono::milliseconds(waitMs);
        while (CClock::now() < until) {
            {
                std::lock_guard guard(m_lock);
                if (m_heardAt)
                    return std::chrono::duration<double, std::milli>(*m_heardAt - m_armedAt)
                        .count();
            }
            RunLoopFor(1);
        }
        return -1;
    }
    // Whether the last `ms` of the monitor were quiet.
    bool IsQuietFor(int ms) {
        std::lock_guard guard(m_lock);
        return CClock::now() - m_loudAt > std::chrono::milliseconds(ms);
    }

private:
    void Read() {
        constexpr int WINDOW = 96; // 2 ms at 48 kHz
        std::vector<std::int16_t> samples;
        char chunk[4096];
        std::string pending;
        for (;;) {
            const ssize_t got = read(m_fd, chunk, sizeof chunk);
            if (got <= 0)
                return;
            const auto now = CClock::now();
            pending.append(chunk, static_cast<std::size_t>(got));
            bool loud = false;
            while (pending.size() >= WINDOW * 2) {
                double sum = 0;
                for (int i = 0; i < WINDOW; ++i) {
                    std::int16_t sample = 0;
                    std::memcpy(&sample, pending.data() + 2 * i, 2);
                    sum += static_cast<double>(sample) * sample;
                }
                pending.erase(0, WINDOW * 2);
                loud = loud || std::sqrt(sum / WINDOW) > 1000;
            }
            if (!loud)
                continue;
            std::lock_guard guard(m_lock);
            m_loudAt = now;
            if (m_armed && !m_heardAt)
                m_heardAt = now;
        }
    }

    pid_t m_recorder = -1;
    int m_fd = -1;
    std::thread m_reader;
    std::mutex m_lock;
    bool m_armed = false;
    CClock::time_point m_armedAt;
    CClock::time_point m_loudAt;
    std::optional<CClock::time_point> m_heardAt;
};

bool AskServer() {
    return std::system("pactl info >/dev/null 2>&1") == 0;
}

void BM_SoundOnset(benchmark::State& state) {
    for (const char* tool : {"pulseaudio", "pactl", "parec", "paplay"})
        if (std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) != 0) {
            state.SkipWithError("PulseAudio and its tools are not installed");
            return;
        }
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString path = dir.filePath("onset.wav");
    if (!WriteTone(path)) {
        state.SkipWithError("no tone");
        return;
    }
    // The process's own output connects to this server, as paplay does.
    qputenv("HOME", folder.toUtf8());
    qputenv("XDG_RUNTIME_DIR", folder.toUtf8());
    qputenv("XDG_CONFIG_HOME", (folder + "/config").toUtf8());
    qputenv("PULSE_SERVER", ("unix:" + folder + "/pulse/native").toUtf8());
    const pid_t server =
        Spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--log-target=stderr",
               "--log-level=error", "--load=module-null-sink sink_name=discard",
               "--load=module-native-protocol-unix"});
    for (int i = 0; i < 3000 && !AskServer(); ++i)
        RunLoopFor(10);
    CMonitorOnset monitor;
    if (!AskServer() || !monitor.Start(static_cast<int>(state.range(0)))) {
        End(server);
        state.SkipWithError("the private server did not start");
        return;
    }
    RunLoopFor(500);
    const auto waitQuiet = [&] {
        for (int i = 0; i < 500 && !monitor.IsQuietFor(300); ++i)
            RunLoopFor(10);
    };
    // The first stream a new null sink plays starts up to 2 s late, whoever plays it.
    const pid_t opener = Spawn({"paplay", path.toStdString()});
    waitpid(opener, nullptr, 0);
    waitQuiet();
    monitor.Arm();
    const auto started = CClock::now();
    CSoundPlayer::PlayFile(path.toStdString());
    while (CSoundPlayer::IsStarting())
        RunLoopFor(1);
    const double firstAnswer = MillisecondsSince(started);
    const double first = monitor.WaitOnset(10000);
    RunLoopFor(1200);
    std::vector<double> ours;
    std::vector<double> paplay;
    for (auto _ : state) {
        waitQuiet();
        monitor.Arm();
        const pid_t player = Spawn({"paplay", path.toStdString()});
        paplay.push_back(monitor.WaitOnset(10000));
        waitpid(player, nullptr, 0);
        waitQuiet();
        monitor.Arm();
        CSoundPlayer::PlayFile(path.toStdString());
        ours.push_back(monitor.WaitOnset(10000));
        RunLoopFor(1100);
    }
    CSoundPlayer::Stop();
    RunLoopFor(100);
    End(server);
    const auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (const double x : v)
            sum += x;
        return v.empty() ? 0 : sum / static_cast<double>(v.size());
    };
    if (std::min(*std::min_element(ours.begin(), ours.end()),
                 *std::min_element(paplay.begin(), paplay.end())) < 0 ||
        first < 0) {
        state.SkipWithError("a sound was never heard");
        return;
    }
    state.counters["paplay_ms"] = mean(paplay);
    state.counters["ours_ms"] = mean(ours);
    state.counters["first_ms"] = first;
    state.counters["first_answer_ms"] = firstAnswer;
    state.counters["paplay_max_ms"] = *std::max_element(paplay.begin(), paplay.end());
    state.counters["ours_max_ms"] = *std::max_element(ours.begin(), ours.end());
}

BENCHMARK(BM_SoundOnset)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime()
    ->Arg(5)
    ->Arg(100);

BENCHMARK(BM_FirstSound)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (const QByteArray mode = qgetenv(ENV_MODE); !mode.isEmpty())
        return RunFirstSound(argc, argv,
                             mode == "load"   ? ERunMode::LOAD
                             : mode == "idle" ? ERunMode::IDLE
                                              : ERunMode::REQUEST);
    return RunBenchmarksInApplication(argc, argv);
}
