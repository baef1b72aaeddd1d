// How long the UI thread stops answering when a large GIF becomes the big screen: a 1920 x 1080
// GIF of 1000 frames (about 33 MB) is measured, given to a sprite description and added to a
// 450 x 800 room window at the room's width, as the big screen display does, and then plays for
// three seconds. /0 hands over bytes already in memory; /1 picks the GIF as a file, as the
// controller does: the file's size is read from its start and its path handed to the
// description. A
// thread pings the UI thread every 2 ms; longest_block_ms is the longest a ping waited from the
// moment the GIF was handed over to the end (at most one display frame, 16 ms, keeps the room
// answering), add_ms how long the handing over itself took, shown_after_ms when the big screen
// first had its picture, and gif_mib the file's size.
//
// Run: ./big_gif_block_bench   (offscreen by default)

#include "platform/controls/control_internal.h"
#include "platform/core/clock.h"
#include "platform/drawing/picture.h"
#include "platform/forms/win_form.h"
#include "platform/media/animation_canvas.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "bench/bench_support.h"
#include "bench/ping_watch.h"
#include "room_form.h"
#include "tests/support/solid_gif.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using CBytes = std::vector<std::uint8_t>;

// One full first frame, then a 240 x 240 patch a frame walking over the screen.
CBytes FullHdGif() {
    constexpr int width = 1920;
    constexpr int height = 1080;
    constexpr int patch = 240;
    std::vector<gifmake::CSolidFrame> frames = {{3, 40}};
    for (int i = 1; i < 1000; ++i)
        frames.push_back({i % 3, 40, (i % (width / patch)) * patch,
                          ((i / (width / patch)) % (height / patch)) * patch, patch, patch});
    return gifmake::MakeSolidGif(width, height, frames);
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void BM_FullHdGifBecomesTheBigScreen(benchmark::State& state) {
    for (auto _ : state) {
        CRoomForm form;
        form.Open();
        CAnimationCanvas canvas;
        canvas.Create(form, 0, 0, ROOM_WIDTH, ROOM_HEIGHT);
        canvas.SetDefaultBackground();
        CBytes gif = FullHdGif();
        const double gifMib = static_cast<double>(gif.size()) / (1024.0 * 1024.0);
        const bool fromFile = state.range(0) == 1;
        QTemporaryDir folder;
        const std::string path = folder.filePath("big.gif").toStdString();
        if (fromFile) {
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(gif.data()),
                       static_cast<std::streamsize>(gif.size()));
            gif.clear();
        }
        CPingWatch watch;
        RunLoopFor(300);
        watch.Start();
        const auto start = std::chrono::steady_clock::now();
        const int width = fromFile ? GetPictureFileSize(path).width : GetPictureSize(gif).width;
        const int scale = ROOM_WIDTH * 1000 / width;
        CSpriteSpec spec;
        if (fromFile)
            spec.SetPictureFile(path);
        else
            spec.SetPicture(std::move(gif));
        spec.SetLayer(100);
        spec.SetAnimate(true);
        spec.SetScale(scale);
        const int id = canvas.AddSprite(spec, 0, 100, 0, "big");
        const double addMs = MsSince(start);
        double shownAfterMs = -1;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const auto record = canvas.FindSprite(id);
            if (shownAfterMs < 0 && record && record->hasPicture)
                shownAfterMs = MsSince(start);
        });
        poll.start(1);
        RunLoopFor(3000);
        poll.stop();
        state.counters["longest_block_ms"] = watch.Stop();
        state.counters["add_ms"] = addMs;
        state.counters["shown_after_ms"] = shownAfterMs;
        state.counters["gif_mib"] = gifMib;
        form.Destroy();
    }
}
BENCHMARK(BM_FullHdGifBecomesTheBigScreen)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInApplication(argc, argv);
}
