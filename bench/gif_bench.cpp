// Long GIFs as the big screen, each played in real time in a 450 x 800 room window of a process
// of its own (peak resident memory is a property of a whole process), and compared in one run:
//
// BM_LongGifAsBigScreen: a 10 s, 450 x 450, 250-frame GIF (40 ms frames) against the same room
// with a 10-frame GIF of the same size (peak memory) and against a bare Qt program that plays it
// with a QMovie in a QLabel of the same size (processor time). Counters: frames_per_loop (frames
// of the first loop that a paint drew within their own 40 ms), late_frames (the others),
// peak_mib, peak_ratio (over the 10-frame room), cpu_ms per second of a later loop, cpu_ratio
// (over the QMovie program).
//
// BM_FullHdGifAsBigScreen: a 1000-frame 1920 x 1080 GIF (40 ms frames, one 40 s loop) shown
// 450 wide. Counters: frames_per_loop, late_frames, max_late_ms (how long after its time a frame
// first reached the screen, at worst), peak_mib.
//
// The GIFs change a patch of the picture in every frame over one full first frame, so they stay
// files of a few MB made without an encoder; every frame still decodes at its full size.
//
// BM_LongCustomGif: a 250-frame 1280 x 720 GIF (40 ms frames, one 10 s loop) shown at 320 x 180
// as a custom picture, against a bare Qt program that plays it with a QMovie that keeps every
// frame (CacheAll) scaled to the same size. Counters: cpu_ms per second of a later loop,
// peak_mib, and the room's over QMovie's (cpu_ratio, peak_ratio).
//
// BM_OneGifManyTimes: one GIF shown by many sprites at once, each from its own start 0.4 s
// after the one before, against the same number of CacheAll QMovies in QLabels: 20 emoticons of
// a 20-frame 400 x 400 GIF at their own size, and 16 custom pictures of a 40-frame 1280 x 720 GIF
// at 320 x 180. Counters: cpu_ms per second once every sprite has played a pass, peak_mib, and
// the ratios over the bare program's.
//
// Run: ./gif_bench   (offscreen by default; about 200 s). On a busy machine the processor
// times of the two programs move together: read the ratio, and run again when the machine is
// quiet.

#include "platform/controls/control_internal.h"
#include "platform/core/clock.h"
#include "platform/forms/win_form.h"
#include "platform/media/animation_canvas.h"
#include "platform/media/animation_canvas_internal.h"

#include <QApplication>
#include <QBuffer>
#include <QEvent>
#include <QLabel>
#include <QMovie>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <QWidget>

#include "bench/after_video.h"
#include "bench/bench_support.h"
#include "room_form.h"
#include "tests/support/solid_gif.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using CBytes = std::vector<std::uint8_t>;

constexpr int DELAY_MS = 40;
const char* const SCENARIO_VARIABLE = "PLUMVANE_GIF_BENCH_SCENARIO";

// Waits in the event loop for exactly that long: a coarse timer may end a 10 s wait half a
// second early, before the loop watched is over.
void RunPreciselyFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

struct CScenario {
    int width;
    int height;
    int frames;
    int patch;                   // side of the square each frame after the first paints
    bool qmovie;                 // a bare Qt program instead of the room
    bool measureCpu;             // a second loop, unwatched, for processor time
    int shownWidth = ROOM_WIDTH; // the height follows the picture's shape
    int copies = 0;              // sprites of the one GIF, 0.4 s apart; 0: one big screen
    bool cacheAll = false;       // the QMovie keeps every frame
};

const std::map<std::string, CScenario> SCENARIOS = {
    {"room_250", {450, 450, 250, 45, false, true}},
    {"room_10", {450, 450, 10, 45, false, true}},
    {"qmovie_250", {450, 450, 250, 45, true, true}},
    {"room_fullhd_1000", {1920, 1080, 1000, 240, false, false}},
    {"room_custom_250", {1280, 720, 250, 128, false, true, 320, 1}},
    {"qmovie_custom_250", {1280, 720, 250, 128, true, true, 320, 1, true}},
    {"room_emoticons_20", {400, 400, 20, 40, false, true, 400, 20}},
    {"qmovie_emoticons_20", {400, 400, 20, 40, true, true, 400, 20, true}},
    {"room_custom_copies_16", {1280, 720, 40, 128, false, true, 320, 16}},
    {"qmovie_custom_copies_16", {1280, 720, 40, 128, true, true, 320, 16, true}},
};

constexpr int COPIES_APART_MS = 400;

// Frame i > 0 paints a square of its own colour at its own place, walking over the picture.
CBytes PatchGif(const CScenario& s) {
    std::vector<gifmake::CSolidFrame> frames = {{3, DELAY_MS}};
    const int across = s.width / s.patch;
    const int down = s.height / s.patch;
    for (int i = 1; i < s.frames; ++i)
        frames.push_back({i % 3, DELAY_MS, (i % across) * s.patch, ((i / across) % down) * s.patch,
                          s.patch, s.patch});
    CBytes gif = gifmake::MakeSolidGif(s.width, s.height, frames);
    // Looping for ever, as a QMovie plays only a GIF that says so; after the header, the screen
    // and its palette.
    const std::size_t palette = (gif[10] & 0x80) != 0 ? 3u << ((gif[10] & 7) + 1) : 0;
    const std::uint8_t loop[] = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                                 'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
    gif.insert(gif.begin() + static_cast<long>(13 + palette), std::begin(loop), std::end(loop));
    return gif;
}

// What each paint of the canvas showed: the moment it began, on the platform clock, and the
// frame of the big screen the canvas drew in it.
class CPaintedFrames : public QObject {
public:
    CPaintedFrames(QWidget* widget, const CAnimationCanvas& canvas, int id)
        : m_widget(widget), m_canvas(canvas), m_id(id) {
        widget->installEventFilter(this);
    }
    ~CPaintedFrames() override { m_widget->removeEventFilter(this); }
    struct CSample {
        std::int64_t at;
        int frame;
    };
    std::vector<CSample> samples;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const auto record = m_canvas.FindSprite(m_id);
            samples.push_back({GetTickCountMs(), record ? record->frame : -1});
        }
        return false;
    }

private:
    QWidget* m_widget;
    const CAnimationCanvas& m_canvas;
    int m_id;
};

// Sprites (or QMovies) of one GIF, each started COPIES_APART_MS after the one before, spread over
// the room; processor time once each has played a whole pass.
int RunCopies(const CScenario& s, const CBytes& gif) {
    const int shownHeight = s.height * s.shownWidth / s.width;
    const int across = std::max(1, ROOM_WIDTH / std::min(s.shownWidth, ROOM_WIDTH / 2));
    const auto placeOf = [&](int n) {
        return QPoint((n % across) * (ROOM_WIDTH - s.shownWidth) / std::max(1, across - 1),
                      (n / across) * 30 % (ROOM_HEIGHT - shownHeight));
    };
    const int loopMs = s.frames * DELAY_MS;
    const int cpuMs = std::max(loopMs, 10000);
    double cpuSeconds = 0;
    if (s.qmovie) {
        QWidget bare;
        bare.setFixedSize(ROOM_WIDTH, ROOM_HEIGHT);
        bare.show();
        RunPreciselyFor(300);
        QByteArray data(reinterpret_cast<const char*>(gif.data()),
                        static_cast<qsizetype>(gif.size()));
        std::vector<std::unique_ptr<QBuffer>> buffers;
        std::vector<std::unique_ptr<QMovie>> movies;
        for (int n = 0; n < s.copies; ++n) {
            buffers.push_back(std::make_unique<QBuffer>());
            buffers.back()->setData(data);
            buffers.back()->open(QIODevice::ReadOnly);
            movies.push_back(std::make_unique<QMovie>(buffers.back().get(), QByteArray()));
            if (s.cacheAll)
                movies.back()->setCacheMode(QMovie::CacheAll);
            movies.back()->setScaledSize(QSize(s.shownWidth, shownHeight));
            auto* label = new QLabel(&bare);
            label->setGeometry(QRect(placeOf(n), QSize(s.shownWidth, shownHeight)));
            label->setMovie(movies.back().get());
            label->show();
            movies.back()->start();
            RunPreciselyFor(COPIES_APART_MS);
        }
        RunPreciselyFor(loopMs);
        const double before = ProcessCpuSeconds();
        RunPreciselyFor(cpuMs);
        cpuSeconds = ProcessCpuSeconds() - before;
    } else {
        CRoomForm form;
        form.Open();
        CAnimationCanvas canvas;
        canvas.Create(form, 0, 0, ROOM_WIDTH, ROOM_HEIGHT);
        canvas.SetBackgroundColor(0x000000);
        RunPreciselyFor(300);
        const int scale = s.shownWidth * 1000 / s.width;
        for (int n = 0; n < s.copies; ++n) {
            // Each sprite decodes its own copy of the file, as a tile fired again does.
            CSpriteSpec spec;
            spec.SetPicture(gif);
            spec.SetLayer(100 + n);
            spec.SetAnimate(true);
            spec.SetScale(scale);
            const QPoint at = placeOf(n);
            const int id = canvas.AddSprite(spec, at.x(), at.y(), 0, "gif" + std::to_string(n));
            canvas.SetSpriteScale(id, scale, scale);
            RunPreciselyFor(COPIES_APART_MS);
        }
        RunPreciselyFor(loopMs);
        const double before = ProcessCpuSeconds();
        RunPreciselyFor(cpuMs);
        cpuSeconds = ProcessCpuSeconds() - before;
        form.Destroy();
    }
    std::printf("cpu_ms %.1f\npeak_mib %.1f\n", cpuSeconds * 1000.0 / (cpuMs / 1000.0),
                ReadStatusMib("VmHWM"));
    std::fflush(stdout);
    return 0;
}

// In the child: plays the scenario and prints its figures as "name value" lines. A room plays
// one loop watched paint by paint (which frame each paint drew, and when), then a loop alone for
// its processor time; the QMovie program plays one loop for its processor time.
int RunScenario(int argc, char** argv, const std::string& name) {
    const auto found = SCENARIOS.find(name);
    if (found == SCENARIOS.end())
        return 2;
    const CScenario& s = found->second;
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const CBytes gif = PatchGif(s);
    if (s.copies > 0)
        return RunCopies(s, gif);
    const int loopMs = s.frames * DELAY_MS;
    // At least 10 s of processor time, whatever the loop.
    const int cpuMs = std::max(loopMs, 10000);
    const int shownHeight = s.height * ROOM_WIDTH / s.width;
    double cpuSeconds = 0;
    if (s.qmovie) {
        QWidget bare;
        bare.setFixedSize(ROOM_WIDTH, ROOM_HEIGHT);
        QBuffer buffer;
        buffer.setData(reinterpret_cast<const char*>(gif.data()),
                       static_cast<qsizetype>(gif.size()));
        buffer.open(QIODevice::ReadOnly);
        auto* label = new QLabel(&bare);
        label->setGeometry(0, 100, ROOM_WIDTH, shownHeight);
        QMovie movie(&buffer, QByteArray());
        movie.setScaledSize(QSize(ROOM_WIDTH, shownHeight));
        label->setMovie(&movie);
        bare.show();
        RunPreciselyFor(300);
        const double before = ProcessCpuSeconds();
        movie.start();
        RunPreciselyFor(cpuMs);
        cpuSeconds = ProcessCpuSeconds() - before;
        std::printf("cpu_ms %.1f\n", cpuSeconds * 1000.0 / (cpuMs / 1000.0));
        std::printf("peak_mib %.1f\n", ReadStatusMib("VmHWM"));
        std::fflush(stdout);
        return 0;
    }
    CRoomForm form;
    form.Open();
    CAnimationCanvas canvas;
    canvas.Create(form, 0, 0, ROOM_WIDTH, ROOM_HEIGHT);
    canvas.SetBackgroundColor(0x000000);
    RunPreciselyFor(300);
    CSpriteSpec spec;
    spec.SetPicture(gif);
    spec.SetLayer(100);
    spec.SetAnimate(true);
    // The big screen's one scale: the room's width over the picture's.
    const int scale = ROOM_WIDTH * 1000 / s.width;
    spec.SetScale(scale);
    // The animation counts from when its first frame is decoded: at once for a small GIF, when
    // the decoding pool has it ready for a large one.
    const int id = canvas.AddSprite(spec, 0, 100, 0, "big");
    canvas.SetSpriteScale(id, scale, scale);
    auto watch = std::make_unique<CPaintedFrames>(canvas.GetCore().widget.data(), canvas, id);
    while (ReadSpriteAnimationStartMs(canvas, id) < 0)
        RunPreciselyFor(1);
    const std::int64_t startMs = ReadSpriteAnimationStartMs(canvas, id);
    RunPreciselyFor(loopMs + DELAY_MS);
    const std::vector<CPaintedFrames::CSample> samples = watch->samples;
    watch.reset();
    if (s.measureCpu) {
        const double before = ProcessCpuSeconds();
        RunPreciselyFor(cpuMs);
        cpuSeconds = ProcessCpuSeconds() - before;
    }

    // Which frames of the first loop a paint drew within their own time, and how late each
    // first did.
    int onTime = 0;
    double maxLateMs = 0;
    for (int f = 0; f < s.frames; ++f) {
        const std::int64_t due = startMs + static_cast<std::int64_t>(f) * DELAY_MS;
        for (const auto& sample : samples) {
            if (sample.frame != f || sample.at < due || sample.at >= due + loopMs / 2)
                continue;
            maxLateMs = std::max(maxLateMs, static_cast<double>(sample.at - due));
            if (sample.at < due + DELAY_MS)
                ++onTime;
            break;
        }
    }
    std::printf("frames_per_loop %d\nlate_frames %d\nmax_late_ms %.1f\n", onTime, s.frames - onTime,
                maxLateMs);
    std::printf("peak_mib %.1f\ncpu_ms %.1f\ngif_kib %.1f\n", ReadStatusMib("VmHWM"),
                cpuSeconds * 1000.0 / (cpuMs / 1000.0), static_cast<double>(gif.size()) / 1024.0);
    std::fflush(stdout);
    form.Destroy();
    return 0;
}

// In the parent: runs a scenario in a child process and reads its figures.
std::map<std::string, double> RunChild(const std::string& name) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(SCENARIO_VARIABLE, QString::fromStdString(name));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    child.waitForFinished(10 * 60 * 1000);
    std::map<std::string, double> figures;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            figures[parts[0].toStdString()] = parts[1].toDouble();
    }
    if (figures.empty())
        std::fprintf(stderr, "%s: %s\n", name.c_str(), child.readAllStandardError().constData());
    return figures;
}

void BM_LongGifAsBigScreen(benchmark::State& state) {
    for (auto _ : state) {
        auto longGif = RunChild("room_250");
        auto shortGif = RunChild("room_10");
        auto movie = RunChild("qmovie_250");
        state.counters["frames_per_loop"] = longGif["frames_per_loop"];
        state.counters["late_frames"] = longGif["late_frames"];
        state.counters["peak_mib"] = longGif["peak_mib"];
        state.counters["peak_10_mib"] = shortGif["peak_mib"];
        state.counters["peak_ratio"] =
            shortGif["peak_mib"] > 0 ? longGif["peak_mib"] / shortGif["peak_mib"] : 0;
        state.counters["cpu_ms"] = longGif["cpu_ms"];
        state.counters["qmovie_cpu_ms"] = movie["cpu_ms"];
        state.counters["cpu_ratio"] = movie["cpu_ms"] > 0 ? longGif["cpu_ms"] / movie["cpu_ms"] : 0;
        state.counters["gif_kib"] = longGif["gif_kib"];
    }
}
BENCHMARK(BM_LongGifAsBigScreen)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FullHdGifAsBigScreen(benchmark::State& state) {
    for (auto _ : state) {
        auto figures = RunChild("room_fullhd_1000");
        for (const char* key :
             {"frames_per_loop", "late_frames", "max_late_ms", "peak_mib", "gif_kib"})
            state.counters[key] = figures[key];
    }
}
BENCHMARK(BM_FullHdGifAsBigScreen)->Iterations(1)->Unit(benchmark::kMillisecond);

// The room's figures over the bare program's, both run here.
void CompareWithQt(benchmark::State& state, const std::string& room, const std::string& bare) {
    for (auto _ : state) {
        auto ours = RunChild(room);
        auto theirs = RunChild(bare);
        state.counters["cpu_ms"] = ours["cpu_ms"];
        state.counters["peak_mib"] = ours["peak_mib"];
        state.counters["qt_cpu_ms"] = theirs["cpu_ms"];
        state.counters["qt_peak_mib"] = theirs["peak_mib"];
        state.counters["cpu_ratio"] = theirs["cpu_ms"] > 0 ? ours["cpu_ms"] / theirs["cpu_ms"] : 0;
        state.counters["peak_ratio"] =
            theirs["peak_mib"] > 0 ? ours["peak_mib"] / theirs["peak_mib"] : 0;
    }
}

void BM_LongCustomGif(benchmark::State& state) {
    CompareWithQt(state, "room_custom_250", "qmovie_custom_250");
}
BENCHMARK(BM_LongCustomGif)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OneGifManyTimes(benchmark::State& state, const char* room, const char* bare) {
    CompareWithQt(state, room, bare);
}
BENCHMARK_CAPTURE(BM_OneGifManyTimes, emoticons_20, "room_emoticons_20", "qmovie_emoticons_20")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OneGifManyTimes, custom_copies_16, "room_custom_copies_16",
                  "qmovie_custom_copies_16")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The long big-screen GIF in a process of its own, fresh and after a video was checked and played
// there before it (the player gone): after_over_fresh is the CPU of the second over the first
// (goal: 1). Counters: fresh_ and after_ cpu_ms, peak_mib and late_frames.
const char* const AFTER_VIDEO_VARIABLE = "PLUMVANE_GIF_BENCH_AFTER_VIDEO";

std::map<std::string, double> RunChildAfterAVideo(const std::string& name) {
    qputenv(AFTER_VIDEO_VARIABLE, "1");
    auto figures = RunChild(name);
    qunsetenv(AFTER_VIDEO_VARIABLE);
    return figures;
}

void BM_LongGifAfterAVideo(benchmark::State& state) {
    for (auto _ : state) {
        auto fresh = RunChild("room_250");
        auto after = RunChildAfterAVideo("room_250");
        for (const char* key : {"cpu_ms", "peak_mib", "late_frames"}) {
            state.counters[std::string("fresh_") + key] = fresh[key];
            state.counters[std::string("after_") + key] = after[key];
        }
        state.counters["after_over_fresh"] =
            fresh["cpu_ms"] > 0 ? after["cpu_ms"] / fresh["cpu_ms"] : 0;
    }
}
BENCHMARK(BM_LongGifAfterAVideo)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const QByteArray scenario = qgetenv(SCENARIO_VARIABLE);
    // Before the scenario's application: what the video changed stays for the rest of the run.
    if (!scenario.isEmpty() && !qEnvironmentVariableIsEmpty(AFTER_VIDEO_VARIABLE) &&
        !aftervideo::CheckAndPlayAVideo())
        return 3;
    if (!scenario.isEmpty())
        return RunScenario(argc, argv, scenario.toStdString());
    return RunBenchmarksInApplication(argc, argv);
}
