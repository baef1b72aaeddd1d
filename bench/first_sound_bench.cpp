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

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>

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
