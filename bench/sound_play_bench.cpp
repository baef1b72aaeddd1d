// How long the UI thread is held when an emoticon's sound starts: CSoundEngine::Play, which
// takes or refuses the bytes and hands them to the engine's decoding thread, against decoding
// the same bytes in full (what starting a sound used to cost the UI thread). The sounds are the
// kinds streamers download, made with ffmpeg in a temporary folder:
//   ui_ms      Play's wall time on the UI thread, per sound; the goal is at most 8 ms, one
//              display frame's share, for every kind;
//   decode_ms  DecodeSound's wall time for the same bytes and output format, off the UI thread.
//
// Run: ./sound_play_bench (offscreen; the machine's audio output, if any, plays the sounds).

#include "platform/media/engine/sound_decoder.h"
#include "platform/media/engine/sound_engine.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/bench_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using CClock = std::chrono::steady_clock;

double MillisecondsSince(CClock::time_point start) {
    return std::chrono::duration<double, std::milli>(CClock::now() - start).count();
}

// A sound of `seconds` at `rate`, stereo, in the codec given, as a WAV file's bytes.
std::vector<std::uint8_t> MakeSound(int seconds, int rate, const char* codec) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sound.wav");
    const QString source =
        QString("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds);
    if (QProcess::execute("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", source, "-ac",
                                     "2", "-c:a", codec, path}) != 0)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}

void BM_StartSound(benchmark::State& state, int seconds, int rate, const char* codec) {
    const std::vector<std::uint8_t> sound = MakeSound(seconds, rate, codec);
    if (sound.empty()) {
        state.SkipWithError("no test sound (is ffmpeg installed?)");
        return;
    }
    double uiMs = 0;
    double decodeMs = 0;
    for (auto _ : state) {
        const auto started = CClock::now();
        const bool taken = CSoundEngine::Play(sound.data(), sound.size());
        uiMs += MillisecondsSince(started);
        if (!taken) {
            state.SkipWithError("the sound was refused");
            return;
        }
        const auto decoding = CClock::now();
        benchmark::DoNotOptimize(DecodeSound(sound.data(), sound.size(), CSoundFormat{}));
        const double decodedMs = MillisecondsSince(decoding);
        decodeMs += decodedMs;
        // The sound's own decoding finishes, and it starts, before the next.
        RunLoopFor(static_cast<int>(decodedMs) + 50);
    }
    CSoundEngine::Stop();
    const auto runs = static_cast<double>(state.iterations());
    state.counters["ui_ms"] = uiMs / runs;
    state.counters["decode_ms"] = decodeMs / runs;
}

BENCHMARK_CAPTURE(BM_StartSound, pcm16_44100_3s, 3, 44100, "pcm_s16le")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StartSound, pcm24_96000_10s, 10, 96000, "pcm_s24le")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StartSound, float_48000_30s, 30, 48000, "pcm_f32le")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StartSound, mp3_44100_60s, 60, 44100, "libmp3lame")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInApplication(argc, argv);
}
