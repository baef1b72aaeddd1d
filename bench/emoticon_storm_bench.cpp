// An emoticon storm as a streamer's audience makes one: the same emoticon (a 200 x 200 GIF of 10
// frames of 100 ms) fired 20 times, 0.4 s apart, each landing in the middle of the 450 x 800 room
// over the built-in background and looping there, in a real window for a while of real time
// (from the first fire until 4 s after the last). Each fire goes through a queued call, as the
// controller's notice does, and gives the canvas a fresh description of the emoticon's bytes.
// The yardstick, run in the same process right after it: the plainest Qt program that shows the
// same, a QMovie per emoticon (CacheAll) in a QLabel added at the same moments over the same
// background.
//
// Run: QT_QPA_PLATFORM=offscreen ./emoticon_storm_bench
// (under Xvfb, with QT_QPA_PLATFORM=xcb, the window's pixels also travel to the X server.)
//
// Counters, each per second of the run: cpu_ms (processor time of the whole process), repaints
// (update passes that painted anything into the window) and painted_kpx (thousands of window
// pixels painted). The bare Qt run also prints cpu_ratio and repaint_ratio: the room's figure
// over its own.

#include "platform/controls/control_internal.h"
#include "platform/drawing/resources.h"
#include "platform/forms/win_form.h"
#include "platform/media/animation_canvas.h"
#include "platform/media/media_player.h"

#include <QApplication>
#include <QBuffer>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMetaObject>
#include <QMovie>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "bench/after_video.h"
#include "bench/bare_room.h"
#include "bench/bench_support.h"
#include "bench/paint_counter.h"
#include "room_form.h"
#include "tests/support/solid_gif.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using CBytes = std::vector<std::uint8_t>;

constexpr int EMOTICON_SIDE = 200;
constexpr int FIRES = 20;
constexpr int FIRE_INTERVAL_MS = 400;
constexpr int SETTLE_MS = 4000;
// Where the room puts an emoticon no larger than its limit: the middle of the canvas.
const QRect BOX_EMOTICON((ROOM_WIDTH - EMOTICON_SIDE) / 2, (ROOM_HEIGHT - EMOTICON_SIDE) / 2,
                         EMOTICON_SIDE, EMOTICON_SIDE);

// Ten frames of 100 ms in colours in turn, the last of every four transparent.
CBytes EmoticonGif() {
    std::vector<gifmake::CSolidFrame> frames;
    for (int f = 0; f < 10; ++f)
        frames.push_back({f % 4, 100});
    return gifmake::MakeSolidGif(EMOTICON_SIDE, EMOTICON_SIDE, frames, true);
}

// Fires `fire` FIRES times, FIRE_INTERVAL_MS apart, each through a queued call, and reports the
// window's figures from the first fire until SETTLE_MS after the last.
void MeasureStorm(benchmark::State& state, QWidget* window, const std::function<void()>& fire) {
    RunLoopFor(1000); // the window's first paints are not the storm's
    CPaintCounter counter(window);
    const double cpuBefore = ProcessCpuSeconds();
    int fired = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (fired == FIRES)
            return;
        ++fired;
        QMetaObject::invokeMethod(QApplication::instance(), fire, Qt::QueuedConnection);
    });
    timer.start(FIRE_INTERVAL_MS);
    QMetaObject::invokeMethod(QApplication::instance(), fire, Qt::QueuedConnection);
    ++fired;
    const int runMs = (FIRES - 1) * FIRE_INTERVAL_MS + SETTLE_MS;
    RunLoopFor(runMs);
    timer.stop();
    const double seconds = runMs / 1000.0;
    state.counters["cpu_ms"] = (ProcessCpuSeconds() - cpuBefore) * 1000.0 / seconds;
    state.counters["repaints"] = static_cast<double>(counter.Repaints()) / seconds;
    state.counters["painted_kpx"] = counter.PaintedPixels() / 1000.0 / seconds;
}

// The room's figures, for the bare Qt run after it to print its ratios.
std::map<std::string, double> g_roomFigures;

void BM_EmoticonStormInTheRoom(benchmark::State& state) {
    for (auto _ : state) {
        CRoomForm form;
        form.Open();
        CAnimationCanvas canvas;
        canvas.Create(form, 0, 0, ROOM_WIDTH, ROOM_HEIGHT);
        canvas.SetDefaultBackground();
        const CBytes gif = EmoticonGif();
        MeasureStorm(state, form.GetCore().widget.data(), [&] {
            CSpriteSpec spec;
            spec.SetPicture(gif);
            spec.SetLayer(1000000);
            spec.SetAnimate(true);
            canvas.AddSprite(spec, BOX_EMOTICON.x(), BOX_EMOTICON.y(), 0, "");
        });
        g_roomFigures["cpu_ms"] = state.counters["cpu_ms"];
        g_roomFigures["repaints"] = state.counters["repaints"];
        form.Destroy();
    }
}
BENCHMARK(BM_EmoticonStormInTheRoom)->Iterations(1)->Unit(benchmark::kMillisecond);

// The room's background in a bare Qt window, with a QLabel playing a QMovie per emoticon.
class CBareStorm : public CBareBackground {
public:
    void AddMovie(const CBytes& gif) { CBareBackground::AddMovie(BOX_EMOTICON, gif); }
};

void BM_BareQtEmoticonStorm(benchmark::State& state) {
    for (auto _ : state) {
        CBareStorm storm;
        storm.show();
        const CBytes gif = EmoticonGif();
        MeasureStorm(state, &storm, [&] { storm.AddMovie(gif); });
        for (const char* key : {"cpu_ms", "repaints"}) {
            const double bare = state.counters[key];
            const std::string name =
                std::string(key == std::string("cpu_ms") ? "cpu" : "repaint") + "_ratio";
            state.counters[name] = bare > 0 ? g_roomFigures[key] / bare : 0;
        }
    }
}
BENCHMARK(BM_BareQtEmoticonStorm)->Iterations(1)->Unit(benchmark::kMillisecond);

// A storm of 400 x 400 emoticons in a fresh room, then the same again after a video was checked
// and played in the process (its player gone, as the controller closed and opened again), each
// in a room of its own: after_over_fresh is the CPU of the second over the first (goal: 1).
// Counters of each: cpu_ms, repaints and painted_kpx per second, fresh_ and after_. Argument 0:
// one emoticon fired 20 times (its loop decoded once and shared); 1: 20 emoticons, each of bytes
// of its own (20 frames each, more than the loops kept whole hold, so most stream their frames).
constexpr int BIG_EMOTICON_SIDE = 400;

void BM_BigEmoticonStormAfterAVideo(benchmark::State& state) {
    const bool own = state.range(0) != 0;
    std::vector<gifmake::CSolidFrame> frames;
    for (int f = 0; f < (own ? 20 : 10); ++f)
        frames.push_back({f % 4, 100});
    std::vector<CBytes> gifs;
    for (int n = 0; n < (own ? FIRES : 1); ++n) {
        // The transparent entry's colour told apart: the same picture, other bytes.
        std::array<std::uint8_t, 12> palette = gifmake::PALETTE_RGB_BLACK;
        palette[11] = static_cast<std::uint8_t>(n);
        gifs.push_back(
            gifmake::MakeSolidGif(BIG_EMOTICON_SIDE, BIG_EMOTICON_SIDE, frames, true, palette));
    }
    const QRect box((ROOM_WIDTH - BIG_EMOTICON_SIDE) / 2, (ROOM_HEIGHT - BIG_EMOTICON_SIDE) / 2,
                    BIG_EMOTICON_SIDE, BIG_EMOTICON_SIDE);
    const auto storm = [&](benchmark::State& into) {
        CRoomForm form;
        form.Open();
        CAnimationCanvas canvas;
        canvas.Create(form, 0, 0, ROOM_WIDTH, ROOM_HEIGHT);
        canvas.SetDefaultBackground();
        std::size_t fired = 0;
        MeasureStorm(into, form.GetCore().widget.data(), [&] {
            CSpriteSpec spec;
            spec.SetPicture(gifs[fired++ % gifs.size()]);
            spec.SetLayer(1000000);
            spec.SetAnimate(true);
            canvas.AddSprite(spec, box.x(), box.y(), 0, "");
        });
        form.Destroy();
    };
    for (auto _ : state) {
        storm(state);
        std::map<std::string, double> fresh;
        for (const char* key : {"cpu_ms", "repaints", "painted_kpx"})
            fresh[key] = state.counters[key];
        QTemporaryDir dir;
        const QString clip = aftervideo::MakePickedVideo(dir);
        if (!aftervideo::CheckAndPlay(clip)) {
            state.SkipWithError("no video played (is ffmpeg installed?)");
            return;
        }
        {
            // And in a shown player, as the custom-module panel's preview plays it.
            CRoomForm form;
            form.Open();
            form.Show();
            CMediaPlayer preview;
            preview.Create(form, 0, 0, 200, 113);
            preview.SetStretchToFit(true);
            preview.SetMute(true);
            preview.SetAutoStart(true);
            preview.Show();
            preview.SetUrl(clip.toStdString());
            RunLoopFor(2500);
            preview.Close();
            form.Destroy();
        }
        storm(state);
        for (const char* key : {"cpu_ms", "repaints", "painted_kpx"}) {
            state.counters[std::string("fresh_") + key] = fresh[key];
            state.counters[std::string("after_") + key] = state.counters[key];
            state.counters.erase(key);
        }
        state.counters["after_over_fresh"] =
            fresh["cpu_ms"] > 0 ? state.counters["after_cpu_ms"] / fresh["cpu_ms"] : 0;
    }
}
BENCHMARK(BM_BigEmoticonStormAfterAVideo)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInApplication(argc, argv);
}
