// The HDR to SDR conversion of a picture of the live room's size (450 x 800), as the video engine
// runs it on each shown frame of an HLG or PQ video, single-threaded:
//   mpix_per_s    pixels converted a second;
//   room60_pct    what converting a 450 x 800 picture 60 times a second costs, in percent of
//                 one core.
// Two pictures: "scene", as a phone films a street by day: smooth gradients with a little grain
// below reference white, under a bright sky (the top quarter) whose highlights reach close to
// the peak; "noise", every channel random over the whole signal range, the worst case for the
// tables' cache lines and for the roll-off, which nearly every pixel needs.
// Goal: room60_pct <= 15 on the scene picture, a small share beside the decoding it follows
// (several cores for 4K HEVC).
//
// Run: ./hdr_to_sdr_bench

#include "platform/media/engine/hdr_to_sdr.h"

#include "bench/bench_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int ROOM_WIDTH = 450;
constexpr int ROOM_HEIGHT = 800;
constexpr double ROOM_FPS = 60.0;

enum class EPicture { SCENE, NOISE };

std::vector<std::uint16_t> MakePicture(EPicture kind) {
    std::vector<std::uint16_t> rgb(static_cast<std::size_t>(ROOM_WIDTH) * ROOM_HEIGHT * 3);
    std::mt19937 random(27);
    std::uniform_int_distribution<int> any(0, 65535);
    std::uniform_int_distribution<int> grain(-300, 300);
    std::size_t i = 0;
    for (int y = 0; y < ROOM_HEIGHT; ++y) {
        for (int x = 0; x < ROOM_WIDTH; ++x) {
            for (int c = 0; c < 3; ++c) {
                int value = any(random);
                if (kind == EPicture::SCENE) {
                    const int base = y < ROOM_HEIGHT / 4
                                         ? 44000 + c * 3000 + x * 30
                                         : 8000 + c * 5000 + (y * 25 + x * 40) % 30000;
                    value = std::clamp(base + grain(random), 0, 65535);
                }
                rgb[i++] = static_cast<std::uint16_t>(value);
            }
        }
    }
    return rgb;
}

void BM_ConvertRoomPicture(benchmark::State& state, CHdrTransfer transfer, EPicture kind) {
    const CHdrToSdr converter(transfer);
    const std::vector<std::uint16_t> rgb = MakePicture(kind);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(ROOM_WIDTH) * ROOM_HEIGHT);
    for (auto _ : state) {
        converter.Convert(rgb.data(), ROOM_WIDTH * 3, out.data(), ROOM_WIDTH, ROOM_WIDTH,
                          ROOM_HEIGHT);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const double pixels = static_cast<double>(state.iterations()) * ROOM_WIDTH * ROOM_HEIGHT;
    state.counters["mpix_per_s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
    state.counters["room60_pct"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / (ROOM_FPS * 100.0),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(BM_ConvertRoomPicture, hlg_scene, CHdrTransfer::HLG, EPicture::SCENE)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertRoomPicture, pq_scene, CHdrTransfer::PQ, EPicture::SCENE)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertRoomPicture, hlg_noise, CHdrTransfer::HLG, EPicture::NOISE)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertRoomPicture, pq_noise, CHdrTransfer::PQ, EPicture::NOISE)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInApplication(argc, argv);
}
