// What a capture of the live room sees of its animations: a probe thread with an X connection of
// its own reads one pixel of each GIF from the window every 0.6 ms, as a capture reads the screen,
// and times every frame from the moment it reached the X server to the moment the next one did.
// A 20-ms GIF (the big screen, 450 x 253) beside a 30-ms elf, beside a 70-ms emoticon, and beside
// both; the yardstick, in the same run: the same GIFs as QMovies (CacheAll) in a bare Qt window.
//
// Run under X only: xvfb-run -s "-screen 0 1024x900x24" env QT_QPA_PLATFORM=xcb
// ./screen_probe_bench (PLUMVANE_PROBE_SECONDS sets how long each case runs, 10 by default).
//
// Counters, for each GIF by its frame time (_20, _30, _70): short_pct, the share of the frames it
// moved through that were on screen under 10 ms (a frame never seen counts); missed60_pct, the
// share a 60-fps capture misses (no capture instant falls while it is on screen; averaged over
// 17 phases of the capture); shortest_ms; pace, frames moved through over those its own clock
// gives in the time between the first and the last change seen (1 is on pace).

#include "platform/controls/control_internal.h"
#include "platform/forms/win_form.h"
#include "platform/media/animation_canvas.h"

#include <QApplication>
#include <QGuiApplication>
#include <QRect>
#include <QWidget>

#include "bench/bare_room.h"
#include "bench/bench_support.h"
#include "room_form.h"
#include "tests/support/solid_gif.h"

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using CBytes = std::vector<std::uint8_t>;
using CClock = std::chrono::steady_clock;

constexpr auto PROBE_INTERVAL = std::chrono::microseconds(600);
constexpr double CAPTURE_FRAME_MS = 1000.0 / 60.0;
constexpr double SHORT_FRAME_MS = 10.0;

struct CGif {
    int frameMs;
    QRect box;
};
const CGif GIF_20{20, QRect(0, 60, 450, 253)};
const CGif GIF_30{30, QRect(300, 560, 120, 120)};
const CGif GIF_70{70, QRect(40, 400, 200, 200)};

int RunSeconds() {
    const char* text = std::getenv("PLUMVANE_PROBE_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 10;
}

// Red, green, blue, black in turn, opaque: each frame differs from the one before and after it,
// so a frame never shown shows as a step of more than one.
CBytes CyclingGif(const CGif& gif) {
    std::vector<gifmake::CSolidFrame> frames;
    for (int f = 0; f < 8; ++f)
        frames.push_back({f % 4, gif.frameMs});
    return gifmake::MakeSolidGif(gif.box.width(), gif.box.height(), frames);
}

// The palette entry (0 to 3) nearest a pixel read from the server.
int EntryOf(std::uint32_t pixel) {
    const int r = static_cast<int>((pixel >> 16) & 0xFF);
    const int g = static_cast<int>((pixel >> 8) & 0xFF);
    const int b = static_cast<int>(pixel & 0xFF);
    if (r > 128 && g < 128 && b < 128)
        return 0;
    if (g > 128 && r < 128 && b < 128)
        return 1;
    if (b > 128 && r < 128 && g < 128)
        return 2;
    if (r < 64 && g < 64 && b < 64)
        return 3;
    return -1;
}

// A change seen by the probe: when (ms from the probe's start) and to which entry.
struct CChange {
    double atMs;
    int entry;
};

// Reads the middle pixel of each box of the window every PROBE_INTERVAL on its own connection,
// until stopped, and keeps every change of each.
class CScreenProbe {
public:
    CScreenProbe(std::uint32_t window, std::vector<QRect> boxes)
        : m_window(window), m_boxes(std::move(boxes)), m_changes(m_boxes.size()) {
        m_thread = std::thread([this] { Run(); });
    }
    ~CScreenProbe() { Stop(); }

    void Stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    const std::vector<CChange>& Changes(std::size_t i) const { return m_changes[i]; }
    bool Failed() const { return m_failed; }

private:
    void Run() {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) {
            m_failed = true;
            xcb_disconnect(connection);
            return;
        }
        const auto start = CClock::now();
        auto next = start;
        std::vector<int> last(m_boxes.size(), -1);
        std::vector<xcb_get_image_cookie_t> cookies(m_boxes.size());
        while (!m_stop) {
            for (std::size_t i = 0; i < m_boxes.size(); ++i) {
                const QPoint at = m_boxes[i].center();
                cookies[i] = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window,
                                           static_cast<std::int16_t>(at.x()),
                                           static_cast<std::int16_t>(at.y()), 1, 1, ~0u);
            }
            for (std::size_t i = 0; i < m_boxes.size(); ++i) {
                xcb_get_image_reply_t* reply = xcb_get_image_reply(connection, cookies[i], nullptr);
                if (!reply) {
                    m_failed = true;
                    continue;
                }
                std::uint32_t pixel = 0;
                const int length = xcb_get_image_data_length(reply);
                const std::uint8_t* data = xcb_get_image_data(reply);
                for (int b = 0; b < std::min(length, 4); ++b)
                    pixel |= static_cast<std::uint32_t>(data[b]) << (8 * b);
                free(reply);
                const int entry = EntryOf(pixel);
                if (entry >= 0 && entry != last[i]) {
                    last[i] = entry;
                    const double ms =
                        std::chrono::duration<double, std::milli>(CClock::now() - start).count();
                    m_changes[i].push_back({ms, entry});
                }
            }
            next += PROBE_INTERVAL;
            std::this_thread::sleep_until(next);
        }
        xcb_disconnect(connection);
    }

    std::uint32_t m_window;
    std::vector<QRect> m_boxes;
    std::vector<std::vector<CChange>> m_changes;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};

// One GIF's figures from the changes the probe saw.
void ReportGif(benchmark::State& state, const std::vector<CChange>& changes, int frameMs) {
    const std::string key = "_" + std::to_string(frameMs);
    if (changes.size() < 3) {
        state.SkipWithError("the probe saw no animation");
        return;
    }
    // Each frame moved through, with its time on screen (0 for one never seen); the first change
    // seen starts the count, the last ends it.
    std::vector<std::pair<double, double>> shown; // begin, end
    std::int64_t moved = 0;
    for (std::size_t i = 1; i < changes.size(); ++i) {
        const int step = (changes[i].entry - changes[i - 1].entry + 4) % 4;
        for (int s = 1; s < step; ++s)
            shown.emplace_back(changes[i].atMs, changes[i].atMs);
        moved += step;
        if (i + 1 < changes.size())
            shown.emplace_back(changes[i].atMs, changes[i + 1].atMs);
    }
    int shortFrames = 0;
    double shortest = 1e9;
    for (const auto& [begin, end] : shown) {
        shortFrames += end - begin < SHORT_FRAME_MS ? 1 : 0;
        shortest = std::min(shortest, end - begin);
    }
    double missed = 0;
    constexpr int PHASES = 17;
    for (int p = 0; p < PHASES; ++p) {
        const double phase = p * CAPTURE_FRAME_MS / PHASES;
        for (const auto& [begin, end] : shown) {
            // The first capture instant at or after the frame came.
            const double first = std::ceil((begin - phase) / CAPTURE_FRAME_MS) * CAPTURE_FRAME_MS;
            missed += first + phase >= end ? 1 : 0;
        }
    }
    const double frames = static_cast<double>(shown.size());
    state.counters["short_pct" + key] = 100.0 * shortFrames / frames;
    state.counters["missed60_pct" + key] = 100.0 * missed / PHASES / frames;
    state.counters["shortest_ms" + key] = shortest;
    const double spanMs = changes.back().atMs - changes.front().atMs;
    state.counters["pace" + key] = static_cast<double>(moved) / (spanMs / frameMs);
}

std::vector<CGif> CaseGifs(const benchmark::State& state) {
    std::vector<CGif> gifs = {GIF_20};
    if (state.range(0) == 30 || state.range(0) == 0)
        gifs.push_back(GIF_30);
    if (state.range(0) == 70 || state.range(0) == 0)
        gifs.push_back(GIF_70);
    return gifs;
}

// Probes the shown window for the run's time and reports each GIF.
void ProbeWindow(benchmark::State& state, QWidget* window, const std::vector<CGif>& gifs) {
    RunLoopFor(1000); // mapped, first paints done
    std::vector<QRect> boxes;
    for (const CGif& gif : gifs)
        boxes.push_back(gif.box);
    CScreenProbe probe(static_cast<std::uint32_t>(window->winId()), boxes);
    RunLoopFor(RunSeconds() * 1000);
    probe.Stop();
    if (probe.Failed()) {
        state.SkipWithError("the probe cannot read the window");
        return;
    }
    for (std::size_t i = 0; i < gifs.size(); ++i)
        ReportGif(state, probe.Changes(i), gifs[i].frameMs);
}

// Arg: the frame time of the GIF beside the 20-ms one (0: both).
void BM_RoomProbe(benchmark::State& state) {
    for (auto _ : state) {
        CRoomForm form;
        form.Open();
        CAnimationCanvas canvas;
        canvas.Create(form, 0, 0, ROOM_WIDTH, ROOM_HEIGHT);
        canvas.SetDefaultBackground();
        const std::vector<CGif> gifs = CaseGifs(state);
        for (const CGif& gif : gifs) {
            CSpriteSpec spec;
            spec.SetPicture(CyclingGif(gif));
            spec.SetLayer(100);
            spec.SetAnimate(true);
            canvas.AddSprite(spec, gif.box.x(), gif.box.y(), 0, "");
            RunLoopFor(7); // started apart, as the controller shows them
        }
        ProbeWindow(state, form.GetCore().widget.data()->window(), gifs);
        form.Destroy();
    }
}
BENCHMARK(BM_RoomProbe)->Arg(30)->Arg(70)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BareQMovieProbe(benchmark::State& state) {
    for (auto _ : state) {
        CBareBackground window;
        window.show();
        const std::vector<CGif> gifs = CaseGifs(state);
        for (const CGif& gif : gifs) {
            window.AddMovie(gif.box, CyclingGif(gif));
            RunLoopFor(7);
        }
        ProbeWindow(state, &window, gifs);
    }
}
BENCHMARK(BM_BareQMovieProbe)
    ->Arg(30)
    ->Arg(70)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (QString(qgetenv("QT_QPA_PLATFORM")) != "xcb") {
        std::fprintf(stderr,
                     "screen_probe_bench reads an X server: run it with QT_QPA_PLATFORM=xcb "
                     "under Xvfb\n");
        return 2;
    }
    return RunBenchmarksInApplication(argc, argv);
}
