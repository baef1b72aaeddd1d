// How the media module's engine loops, on the steady clock, with files made by ffmpeg in a
// temporary folder (640 x 360 at 25 frames a second, shown at 450 x 800):
//   screen_recording  a screen recording whose repeated frames were dropped (mpdecimate,
//                     -fps_mode vfr): 4 s of motion with, in its middle, one picture whose MP4
//                     sample lasts 6.04 s (10 s a pass),
//                     looped 3 times; still_error_frames is the largest difference between the
//                     still's time on screen and its 6 s, in frame intervals (goal: <= 1),
//                     pass_s the mean time of a pass (goal: 10);
//   one_key_ts        a 2-s clip of one key frame (x264's default under 10 s), its first picture
//                     red, looped 10 times in MPEG-TS and in MP4: first_shown_ts counts the
//                     passes that began with the red picture (goal: 10), cpu_ratio is the
//                     process's CPU for the TS loops over the MP4 loops (goal: <= 1.1);
//   loop_gap          a 1-s clip looped 20 times, the thread that plays it (the UI thread of a
//                     player) busy 50 ms at each end: worst_gap_frames is the longest time from
//                     the last picture of a pass to the first of the next, in frame intervals
//                     (goal: <= 2; 1 is a picture's own time).
// Built against a module of the last round's interface as well (which looped only when its
// player played it again at the end), so figures can be taken side by side.
// Run: ./video_loop_bench

#include "platform/media/engine/video_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/bench_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using CClock = std::chrono::steady_clock;
constexpr double FRAME_SECONDS = 0.04;

double Between(CClock::time_point from, CClock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The time and centre colour of each picture, and the events, handed to the playing thread.
class CLoopListener : public CVideoEngineListener {
public:
    struct CShown {
        CClock::time_point at;
        std::uint32_t centre = 0;
    };

    bool ChooseSize(std::uint64_t, int, int, int& width, int& height) override {
        width = 450;
        height = 800;
        return true;
    }
    void Present(std::uint64_t, const CVideoPicture& picture) override {
        std::lock_guard guard(m_lock);
        shown.push_back(
            {CClock::now(),
             picture.pixels[picture.height / 2 * picture.stride + picture.width / 2] & 0xFFFFFF});
    }
    void OnEvent(std::uint64_t, CMediaEvent event) override {
        {
            std::lock_guard guard(m_lock);
            if (event == CMediaEvent::ENDED)
                ended.push_back(CClock::now());
            m_events.push_back(event);
        }
        m_changed.notify_all();
    }
    // The next event, in order; FAILED after a minute without one.
    CMediaEvent Next() {
        std::unique_lock guard(m_lock);
        if (!m_changed.wait_for(guard, std::chrono::minutes(1), [&] { return !m_events.empty(); }))
            return CMediaEvent::FAILED;
        const CMediaEvent event = m_events.front();
        m_events.pop_front();
        return event;
    }
    std::vector<CShown> Shown() {
        std::lock_guard guard(m_lock);
        return shown;
    }
    std::vector<CClock::time_point> Ended() {
        std::lock_guard guard(m_lock);
        return ended;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<CMediaEvent> m_events;
    std::vector<CShown> shown;
    std::vector<CClock::time_point> ended;
};

// Opens the media to loop, where the engine can loop by itself.
template <typename CEngine> void OpenLooped(CEngine& engine, const char* path) {
    if constexpr (requires { engine.Open(path, true); })
        engine.Open(path, true);
    else
        engine.Open(path);
}

// Plays the file until `passes` ends, as a player does: this thread (the player's UI thread)
// hears each event in turn, is busy `busyMs` at each end, and (for an engine that does not loop
// by itself) plays it again then. False where the media failed.
bool PlayLooped(CLoopListener& listener, const QString& file, int passes, int busyMs = 0) {
    std::unique_ptr<CVideoEngine> engine = MakeFfmpegVideoEngine(listener);
    OpenLooped(*engine, file.toUtf8().constData());
    engine->Play();
    for (int ends = 0; ends < passes;) {
        const CMediaEvent event = listener.Next();
        if (event == CMediaEvent::FAILED)
            return false;
        if (event != CMediaEvent::ENDED)
            continue;
        ++ends;
        if (busyMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(busyMs));
        engine->Play();
    }
    return true;
}

void BM_ScreenRecordingStill(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("recording.mp4");
    // 2 s of motion, a still of 6 s, 2 s of motion; the repeated frames dropped as a screen
    // recorder drops them: the still is one picture whose MP4 sample lasts 6 s.
    if (!RunFfmpegQuietly({"-filter_complex",
                           "testsrc2=s=640x360:r=25:d=2,tpad=stop_mode=clone:stop_duration=6[a];"
                           "testsrc2=s=640x360:r=25:d=2[b];[a][b]concat=n=2,mpdecimate[out]",
                           "-map", "[out]", "-fps_mode", "vfr", "-c:v", "libx264", "-pix_fmt",
                           "yuv420p", file})) {
        state.SkipWithError("no test video (is ffmpeg installed?)");
        return;
    }
    constexpr int PASSES = 3;
    double worst = 0, passes = 0;
    for (auto _ : state) {
        CLoopListener listener;
        if (!PlayLooped(listener, file, PASSES)) {
            state.SkipWithError("the recording did not play");
            return;
        }
        const std::vector<CLoopListener::CShown> shown = listener.Shown();
        const std::vector<CClock::time_point> ended = listener.Ended();
        // Each pass's still: its longest picture (6.04 s: its frame's own time and the 6 s).
        std::size_t from = 0;
        for (int pass = 0; pass < PASSES; ++pass) {
            double longest = 0;
            for (std::size_t i = std::max<std::size_t>(from, 1); i < shown.size(); ++i) {
                if (shown[i].at > ended[static_cast<std::size_t>(pass)])
                    break;
                longest = std::max(longest, Between(shown[i - 1].at, shown[i].at));
                from = i + 1;
            }
            worst = std::max(worst, std::fabs(longest - 6.04) / FRAME_SECONDS);
        }
        passes += Between(ended.front(), ended.back()) / (PASSES - 1);
    }
    state.counters["still_error_frames"] = worst;
    state.counters["pass_s"] = passes / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ScreenRecordingStill)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// A clip whose first picture is red, then 2 s of motion, x264 with one key frame.
QString MakeOneKeyClip(const QTemporaryDir& dir, const QString& name) {
    const QString path = QDir(dir.path()).filePath(name);
    return RunFfmpegQuietly({"-filter_complex",
                             "color=c=red:s=640x360:r=25:d=0.04[a];"
                             "testsrc2=size=640x360:rate=25:duration=1.96[b];[a][b]concat=n=2[out]",
                             "-map", "[out]", "-c:v", "libx264", "-pix_fmt", "yuv420p", path})
               ? path
               : QString();
}

bool IsRed(std::uint32_t rgb) {
    return (rgb >> 16 & 0xFF) > 200 && (rgb >> 8 & 0xFF) < 60 && (rgb & 0xFF) < 60;
}

void BM_OneKeyFrameTs(benchmark::State& state) {
    QTemporaryDir dir;
    const QString ts = MakeOneKeyClip(dir, "one-key.ts");
    const QString mp4 = MakeOneKeyClip(dir, "one-key.mp4");
    if (ts.isEmpty() || mp4.isEmpty()) {
        state.SkipWithError("no test video (is ffmpeg installed?)");
        return;
    }
    constexpr int PASSES = 10;
    double cpu[2] = {0, 0}; // TS, MP4
    double firstShown = 0;
    for (auto _ : state) {
        for (const int n : {0, 1}) {
            CLoopListener listener;
            const double cpu0 = ProcessCpuSeconds();
            if (!PlayLooped(listener, n == 0 ? ts : mp4, PASSES)) {
                state.SkipWithError("a clip did not play");
                return;
            }
            cpu[n] += ProcessCpuSeconds() - cpu0;
            if (n == 1)
                continue;
            // The first pass's first picture came with the open; each later one after an end.
            const std::vector<CLoopListener::CShown> shown = listener.Shown();
            const std::vector<CClock::time_point> ended = listener.Ended();
            if (!shown.empty() && IsRed(shown.front().centre))
                ++firstShown;
            for (std::size_t pass = 0; pass + 1 < ended.size(); ++pass) {
                auto next = std::find_if(shown.begin(), shown.end(),
                                         [&](const auto& s) { return s.at > ended[pass]; });
                if (next != shown.end() && IsRed(next->centre))
                    ++firstShown;
            }
        }
    }
    state.counters["first_shown_ts"] = firstShown / static_cast<double>(state.iterations());
    state.counters["cpu_ratio"] = cpu[0] / std::max(cpu[1], 1e-6);
}
BENCHMARK(BM_OneKeyFrameTs)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_LoopGap(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("clip.mp4");
    if (!RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25:duration=1", "-c:v",
                           "libx264", "-pix_fmt", "yuv420p", file})) {
        state.SkipWithError("no test video (is ffmpeg installed?)");
        return;
    }
    constexpr int PASSES = 20;
    double worst = 0;
    for (auto _ : state) {
        CLoopListener listener;
        if (!PlayLooped(listener, file, PASSES, 50)) {
            state.SkipWithError("the clip did not play");
            return;
        }
        const std::vector<CLoopListener::CShown> shown = listener.Shown();
        for (const CClock::time_point end : listener.Ended()) {
            auto next =
                std::find_if(shown.begin(), shown.end(), [&](const auto& s) { return s.at > end; });
            if (next == shown.end() || next == shown.begin())
                continue;
            worst = std::max(worst, Between(std::prev(next)->at, next->at) / FRAME_SECONDS);
        }
    }
    state.counters["worst_gap_frames"] = worst;
}
BENCHMARK(BM_LoopGap)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInApplication(argc, argv);
}
