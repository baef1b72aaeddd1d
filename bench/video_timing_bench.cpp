// How long the media module's engine keeps each picture on screen, and whether it keeps real
// time when it decodes too slowly. Files are made with ffmpeg in a temporary folder:
//   slides_1fps    four slides of 1 s each (one picture a slide), played to its end and again
//                  10 times as the room loops it; worst_slide_error_pct is the largest
//                  difference between a slide's time on screen and its 1 s over all 40 slides
//                  (goal: <= 5), last_slide_s the mean time of the last slide of a loop;
//   clip_30fps     one second of 30 frames a second looped 10 times; frames_missing counts
//                  pictures of the file never shown (goal: 0), worst_gap_frames the longest
//                  time between two pictures in frame intervals, the loop included;
//   lagging_clip   a clip that one core decodes at about 80 % of real time (decode_speed, from
//                  ffmpeg's own single-threaded decoding of it on that core), played with the
//                  whole process held to that core: wall_over_duration is the wall time of one
//                  pass over the clip's own duration (goal: within 2 % of 1), frames_dropped
//                  the pictures of the file not shown.
// Run: ./video_timing_bench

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
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using CClock = std::chrono::steady_clock;

double Between(CClock::time_point from, CClock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Records the time of every picture and of each end, and wakes the bench at an end.
class CTimingListener : public CVideoEngineListener {
public:
    bool ChooseSize(std::uint64_t, int, int, int& width, int& height) override {
        width = 450;
        height = 800;
        return true;
    }
    void Present(std::uint64_t, const CVideoPicture&) override {
        std::lock_guard guard(m_lock);
        shown.push_back(CClock::now());
    }
    void OnEvent(std::uint64_t, CMediaEvent event) override {
        {
            std::lock_guard guard(m_lock);
            if (event == CMediaEvent::PLAYING)
                played.push_back(CClock::now());
            if (event == CMediaEvent::ENDED)
                ended.push_back(CClock::now());
            if (event == CMediaEvent::LOADED)
                loaded = true;
            if (event == CMediaEvent::FAILED)
                failed = true;
        }
        m_changed.notify_all();
    }
    // Waits until the engine has ended `passes` times (or failed); false after a minute.
    bool WaitForEnds(std::size_t passes) {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::minutes(1), [&] {
            return failed || ended.size() >= passes;
        }) && !failed;
    }
    bool WaitForLoad() {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::seconds(20), [&] {
            return loaded || failed;
        }) && !failed;
    }

    std::vector<CClock::time_point> shown;
    std::vector<CClock::time_point> played;
    std::vector<CClock::time_point> ended;
    bool loaded = false;
    bool failed = false;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
};

// Opens the file and plays it through `passes` times, looped by the engine as every player
// loops.
bool PlayPasses(CTimingListener& listener, const QString& file, int passes) {
    std::unique_ptr<CVideoEngine> engine = MakeFfmpegVideoEngine(listener);
    engine->Open(file.toUtf8().constData(), passes > 1);
    if (!listener.WaitForLoad())
        return false;
    engine->Play();
    return listener.WaitForEnds(static_cast<std::size_t>(passes));
}

// The pictures shown before the n-th end (from 0).
std::size_t CountShownBefore(const CTimingListener& listener, std::size_t end) {
    return static_cast<std::size_t>(std::count_if(
        listener.shown.begin(), listener.shown.end(),
        [&](CClock::time_point at) { return at <= listener.ended[end]; }));
}

void BM_Slides(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("slides.mp4");
    QString graph;
    const char* colours[] = {"red", "green", "blue", "white"};
    for (int i = 0; i < 4; ++i)
        graph += QString("color=c=%1:s=320x180:r=1:d=2[s%2];").arg(colours[i]).arg(i);
    graph += "[s0][s1][s2][s3]concat=n=4,select='not(mod(n\\,2))',setpts=N/TB[out]";
    if (!RunFfmpegQuietly({"-filter_complex", graph, "-map", "[out]", "-c:v", "libx264", "-pix_fmt",
                           "yuv420p", "-r", "1", file})) {
        state.SkipWithError("no test video (is ffmpeg installed?)");
        return;
    }
    constexpr int LOOPS = 10;
    double worst = 0, lastSum = 0;
    for (auto _ : state) {
        CTimingListener listener;
        if (!PlayPasses(listener, file, LOOPS) ||
            CountShownBefore(listener, LOOPS - 1) != 4u * LOOPS) {
            state.SkipWithError("the slides did not play as made");
            return;
        }
        for (int loop = 0; loop < LOOPS; ++loop)
            for (int slide = 0; slide < 4; ++slide) {
                const std::size_t at = 4 * static_cast<std::size_t>(loop) + slide;
                const CClock::time_point from = at == 0 ? listener.played[0] : listener.shown[at];
                const CClock::time_point to = slide == 3
                                                  ? listener.ended[static_cast<std::size_t>(loop)]
                                                  : listener.shown[at + 1];
                const double seconds = Between(from, to);
                worst = std::max(worst, std::fabs(seconds - 1.0));
                if (slide == 3)
                    lastSum += seconds;
            }
    }
    state.counters["worst_slide_error_pct"] = 100.0 * worst;
    state.counters["last_slide_s"] = lastSum / LOOPS / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Slides)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_Clip30(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("clip.mp4");
    if (!RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=1", "-c:v",
                           "libx264", "-pix_fmt", "yuv420p", file})) {
        state.SkipWithError("no test video (is ffmpeg installed?)");
        return;
    }
    constexpr int LOOPS = 10;
    long long missing = 0;
    double worstGap = 0;
    for (auto _ : state) {
        CTimingListener listener;
        if (!PlayPasses(listener, file, LOOPS)) {
            state.SkipWithError("the clip did not play");
            return;
        }
        // The first picture is shown at the open, before the first play.
        const std::size_t shown = CountShownBefore(listener, LOOPS - 1);
        missing += 30LL * LOOPS - static_cast<long long>(shown);
        for (std::size_t i = 2; i < shown; ++i)
            worstGap = std::max(worstGap, Between(listener.shown[i - 1], listener.shown[i]) * 30);
    }
    state.counters["frames_missing"] = static_cast<double>(missing);
    state.counters["worst_gap_frames"] = worstGap;
}
BENCHMARK(BM_Clip30)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_LaggingClip(benchmark::State& state) {
    QTemporaryDir dir;
    constexpr int CORE = 0;
    constexpr double SECONDS = 4;
    auto make = [&](int fps) {
        const QString file = QDir(dir.path()).filePath(QString("lag%1.mp4").arg(fps));
        return RunFfmpegQuietly(
                   {"-f", "lavfi", "-i",
                    QString("testsrc2=size=1920x1080:rate=%1:duration=%2").arg(fps).arg(SECONDS),
                    "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", file})
                   ? file
                   : QString();
    };
    auto decodeSeconds = [&](const QString& file) {
        return ChildCpuSeconds({"ffmpeg", "-loglevel", "error", "-threads", "1", "-i",
                                file.toStdString(), "-vf", "scale=450:800:flags=area,format=bgra",
                                "-f", "null", "-"},
                               CORE);
    };
    // Made again at a corrected rate until one core decodes it at 75 to 85 % of real time
    // (ffmpeg's start-up weighs on a first guess).
    int fps = 30;
    QString file;
    double speed = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        file = make(fps);
        const double seconds = file.isEmpty() ? -1 : decodeSeconds(file);
        if (seconds <= 0) {
            state.SkipWithError("no test video (is ffmpeg installed?)");
            return;
        }
        speed = SECONDS / seconds;
        if (speed >= 0.75 && speed <= 0.85)
            break;
        fps = std::clamp(static_cast<int>(std::lround(fps * speed / 0.8)), 5, 480);
    }
    cpu_set_t all;
    sched_getaffinity(0, sizeof all, &all);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(CORE, &one);
    double ratio = 0;
    long long dropped = 0;
    for (auto _ : state) {
        sched_setaffinity(0, sizeof one, &one);
        CTimingListener listener;
        const bool played = PlayPasses(listener, file, 1);
        sched_setaffinity(0, sizeof all, &all);
        if (!played) {
            state.SkipWithError("the clip did not play");
            return;
        }
        ratio = Between(listener.played[0], listener.ended[0]) / SECONDS;
        dropped =
            static_cast<long long>(fps * SECONDS) - static_cast<long long>(listener.shown.size());
    }
    state.counters["decode_speed"] = speed;
    state.counters["file_fps"] = fps;
    state.counters["wall_over_duration"] = ratio;
    state.counters["frames_dropped"] = static_cast<double>(dropped);
}
BENCHMARK(BM_LaggingClip)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInApplication(argc, argv);
}
