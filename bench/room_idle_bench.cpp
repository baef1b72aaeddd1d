// The live room at rest with everything on: the built-in background, three looping GIFs (a
// 20-frame 450 x 253 big screen, a 400 x 80 title and a 120 x 120 elf, each made for its box so
// that none is scaled), a product picture and the clock ticking once a second, shown in a real
// 450 x 800 window for a while of real time. The yardstick is the plainest Qt program that shows
// the same: the background painted by its window, each GIF played by a QMovie that keeps its
// frames (CacheAll) in a QLabel, the product a QLabel's picture, the clock a QLabel set once a
// second by a QTimer.
//
// BM_EmoticonStorm/N: N animated emoticons (150 x 150, 12 frames of 100 ms) sent at once over the
// room, against a bare Qt program showing the same N QMovies in QLabels over its background.
//
// BM_TempoPair: a 250-frame big screen of 20 ms frames beside a 120 x 120 elf of 30 ms frames,
// as a streamer's room may hold them: pace_big and pace_elf, how far each moved on between the
// first and the last paint over how far its own tempo takes it (1 is on pace); painted_big and
// painted_elf, the share of the frames it passed that a paint showed (below 1 where the UI
// thread was held up longer than a frame).
//
// Run: QT_QPA_PLATFORM=offscreen ./room_idle_bench
// (under Xvfb, with QT_QPA_PLATFORM=xcb, the window's pixels also travel to the X server.)
// PLUMVANE_IDLE_SECONDS sets how long each program runs (10 by default).
//
// Counters, each per second of the run: cpu_ms (processor time of the whole process),
// wakeups (voluntary context switches: how often the process slept and was woken), repaints
// (passes that painted anything into the window) and painted_kpx (thousands of window pixels
// painted); threads (the process's threads at the end). The bare Qt runs, which come after the
// room's, also print cpu_ratio and wakeup_ratio: the room's figure over the bare program's.

#include "platform/controls/control_internal.h"
#include "platform/controls/timer.h"
#include "platform/drawing/resources.h"
#include "platform/forms/win_form.h"
#include "platform/media/animation_canvas.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include "bench/bare_room.h"
#include "bench/bench_support.h"
#include "bench/paint_counter.h"
#include "room_form.h"
#include "tests/support/solid_gif.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using CBytes = std::vector<std::uint8_t>;

// Where the three GIFs and the clock stand, as the room's defaults place them.
const QRect BOX_BIG(0, 100, 450, 253);
const QRect BOX_PRODUCT(9, 430, 416, 312);
const QRect BOX_TITLE(25, 20, 400, 80);
const QRect BOX_ELF(10, 10, 120, 120);
const QPoint AT_CLOCK(300, 60);
const char* const FONT_CLOCK = "宋体,20,1,0,0,0,0";

// Colours in turn, the last of the four transparent.
CBytes CyclingGif(QSize size, int frames, int delayMs) {
    std::vector<gifmake::CSolidFrame> list;
    for (int f = 0; f < frames; ++f)
        list.push_back({f % 4, delayMs});
    return gifmake::MakeSolidGif(size.width(), size.height(), list, true);
}

// The three GIFs, frames of 90 ms as the built-in fireworks have, and the product's picture.
struct CRoomGifs {
    CBytes big = CyclingGif(BOX_BIG.size(), 20, 90);
    CBytes title = CyclingGif(BOX_TITLE.size(), 10, 90);
    CBytes elf = CyclingGif(BOX_ELF.size(), 12, 90);
    CBytes product = ProductPng();

    static CBytes ProductPng() {
        QImage image(BOX_PRODUCT.size(), QImage::Format_ARGB32);
        image.fill(QColor(60, 140, 220));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return CBytes(bytes.begin(), bytes.end());
    }
};

constexpr QSize SIZE_EMOTICON(150, 150);

// Where the n-th emoticon of a storm lands: spread over the room in rows.
QPoint EmoticonAt(int n) {
    return QPoint((n % 4) * 100, 80 + (n / 4) * 60 % 640);
}

long CountThreads() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                         std::filesystem::directory_iterator{});
}

// The room's figures, kept for the bare Qt run after it to print its ratios.
std::map<std::string, std::map<std::string, double>> g_roomFigures;

void ReportRatios(benchmark::State& state, const std::string& room) {
    const auto found = g_roomFigures.find(room);
    if (found == g_roomFigures.end())
        return;
    for (const char* key : {"cpu_ms", "wakeups"}) {
        const double bare = state.counters[key];
        const std::string name =
            std::string(key == std::string("cpu_ms") ? "cpu" : "wakeup") + "_ratio";
        state.counters[name] = bare > 0 ? found->second[key] / bare : 0;
    }
}

void KeepFigures(benchmark::State& state, const std::string& room) {
    for (const char* key : {"cpu_ms", "wakeups"})
        g_roomFigures[room][key] = state.counters[key];
}

int RunSeconds() {
    const char* text = std::getenv("PLUMVANE_IDLE_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 10;
}

long VoluntarySwitches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

// Runs the loop for the configured time once the window has settled, and reports the counters.
void MeasureAtRest(benchmark::State& state, QWidget* window) {
    RunLoopFor(1000); // the first paints and the decoding of every frame are not "at rest"
    CPaintCounter counter(window);
    const int seconds = RunSeconds();
    const double cpuBefore = ProcessCpuSeconds();
    const long switchesBefore = VoluntarySwitches();
    RunLoopFor(seconds * 1000);
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    const long switches = VoluntarySwitches() - switchesBefore;
    state.counters["cpu_ms"] = cpu * 1000.0 / seconds;
    state.counters["wakeups"] = static_cast<double>(switches) / seconds;
    state.counters["repaints"] = static_cast<double>(counter.Repaints()) / seconds;
    state.counters["painted_kpx"] = counter.PaintedPixels() / 1000.0 / seconds;
    state.counters["threads"] = static_cast<double>(CountThreads());
}

std::string ClockText() {
    return QDateTime::currentDateTime().toString("HH:mm:ss").toStdString();
}

void BM_RoomAtRest(benchmark::State& state) {
    for (auto _ : state) {
        CRoomForm form;
        form.Open();
        CAnimationCanvas canvas;
        canvas.Create(form, 0, 0, ROOM_WIDTH, ROOM_HEIGHT);
        canvas.SetDefaultBackground();
        const CRoomGifs bytes;
        struct CGif {
            const char* name;
            int layer;
            QRect box;
            const CBytes& gif;
        };
        // In the order the controller shows them when it opens: big screen, title, elf.
        const CGif gifs[] = {{"big", 100, BOX_BIG, bytes.big},
                             {"title", 30000, BOX_TITLE, bytes.title},
                             {"elf", 5000000, BOX_ELF, bytes.elf}};
        for (const CGif& g : gifs) {
            CSpriteSpec spec;
            spec.SetPicture(g.gif);
            spec.SetLayer(g.layer);
            spec.SetAnimate(true);
            canvas.AddSprite(spec, g.box.x(), g.box.y(), 0, g.name);
        }
        CSpriteSpec productSpec;
        productSpec.SetPicture(bytes.product);
        productSpec.SetLayer(500000);
        canvas.AddSprite(productSpec, BOX_PRODUCT.x(), BOX_PRODUCT.y(), 0, "edu_cec");
        CSpriteSpec clockSpec;
        clockSpec.SetText(ClockText());
        clockSpec.SetFont(FONT_CLOCK);
        clockSpec.SetTextColor(0xFFFFFF);
        clockSpec.SetLayer(500000);
        const int clock = canvas.AddSprite(clockSpec, AT_CLOCK.x(), AT_CLOCK.y(), 0, "time");
        CTimer timer;
        timer.Create(form, 0, 0, 1, 1);
        timer.Bind(EVT_TIMER, [&](CObjectBase&, int) {
            canvas.SetSpriteText(clock, ClockText(), "", CAnimationCanvas::COLOR_KEEP);
            return 0;
        });
        timer.SetInterval(1000);
        MeasureAtRest(state, form.GetCore().widget.data());
        KeepFigures(state, "room");
        timer.SetInterval(0);
        form.Destroy();
    }
}
BENCHMARK(BM_RoomAtRest)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EmoticonStorm(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CRoomForm form;
        form.Open();
        CAnimationCanvas canvas;
        canvas.Create(form, 0, 0, ROOM_WIDTH, ROOM_HEIGHT);
        canvas.SetDefaultBackground();
        const CBytes gif = CyclingGif(SIZE_EMOTICON, 12, 100);
        for (int n = 0; n < count; ++n) {
            CSpriteSpec spec;
            spec.SetPicture(gif);
            spec.SetLayer(1000000);
            spec.SetAnimate(true);
            const QPoint at = EmoticonAt(n);
            canvas.AddSprite(spec, at.x(), at.y(), 0, "");
        }
        MeasureAtRest(state, form.GetCore().widget.data());
        KeepFigures(state, "storm" + std::to_string(count));
        form.Destroy();
    }
}
BENCHMARK(BM_EmoticonStorm)->Arg(20)->Arg(40)->Iterations(1)->Unit(benchmark::kMillisecond);

// Counts the frames of each sprite that the canvas's window painted.
class CShownFrames : public QObject {
public:
    CShownFrames(QWidget* window, CAnimationCanvas& canvas, std::vector<int> ids)
        : m_window(window), m_canvas(canvas), m_ids(std::move(ids)), m_last(m_ids.size(), -1),
          m_shown(m_ids.size(), 0) {
        window->installEventFilter(this);
    }
    ~CShownFrames() override { m_window->removeEventFilter(this); }
    long Shown(std::size_t i) const { return m_shown[i]; }
    long Passed(std::size_t i) const { return m_last[i] - m_first[i]; }
    double PaintedSpanMs() const {
        return std::chrono::duration<double, std::milli>(m_lastAt - m_firstAt).count();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        m_lastAt = std::chrono::steady_clock::now();
        if (m_first.empty())
            m_firstAt = m_lastAt;
        const bool first = m_first.empty();
        for (std::size_t i = 0; i < m_ids.size(); ++i) {
            const auto record = m_canvas.FindSprite(m_ids[i]);
            const long position =
                record ? static_cast<long>(record->passesDone) * record->frameCount + record->frame
                       : -1;
            if (first)
                m_first.push_back(position);
            else if (position != m_last[i])
                ++m_shown[i];
            m_last[i] = position;
        }
        return false;
    }

private:
    QWidget* m_window;
    CAnimationCanvas& m_canvas;
    std::vector<int> m_ids;
    std::vector<long> m_last;
    std::vector<long> m_shown;
    std::vector<long> m_first;
    std::chrono::steady_clock::time_point m_firstAt;
    std::chrono::steady_clock::time_point m_lastAt;
};

void BM_TempoPair(benchmark::State& state) {
    for (auto _ : state) {
        CRoomForm form;
        form.Open();
        CAnimationCanvas canvas;
        canvas.Create(form, 0, 0, ROOM_WIDTH, ROOM_HEIGHT);
        canvas.SetDefaultBackground();
        struct CGif {
            const char* name;
            int layer;
            QRect box;
            int frames;
            int frameMs;
        };
        const CGif gifs[] = {{"big", 100, BOX_BIG, 250, 20}, {"elf", 5000000, BOX_ELF, 12, 30}};
        std::vector<int> ids;
        for (const CGif& g : gifs) {
            CSpriteSpec spec;
            spec.SetPicture(CyclingGif(g.box.size(), g.frames, g.frameMs));
            spec.SetLayer(g.layer);
            spec.SetAnimate(true);
            ids.push_back(canvas.AddSprite(spec, g.box.x(), g.box.y(), 0, g.name));
            RunLoopFor(7); // started apart, as the controller shows them
        }
        RunLoopFor(1000);
        CShownFrames shown(canvas.GetCore().widget.data(), canvas, ids);
        const int seconds = RunSeconds();
        RunLoopFor(seconds * 1000);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const std::string name = gifs[i].name;
            const double passed = static_cast<double>(shown.Passed(i));
            state.counters["pace_" + name] = passed / (shown.PaintedSpanMs() / gifs[i].frameMs);
            state.counters["painted_" + name] = passed > 0 ? shown.Shown(i) / passed : 0;
        }
        form.Destroy();
    }
}
BENCHMARK(BM_TempoPair)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same room as a bare Qt program would show it.
class CBareRoom : public CBareBackground {
public:
    CBareRoom() {
        const CRoomGifs bytes;
        AddMovie(BOX_BIG, bytes.big);
        AddMovie(BOX_TITLE, bytes.title);
        AddMovie(BOX_ELF, bytes.elf);
        auto* product = new QLabel(this);
        product->setGeometry(BOX_PRODUCT);
        QPixmap picture;
        picture.loadFromData(bytes.product.data(), static_cast<uint>(bytes.product.size()));
        product->setPixmap(picture);
        m_clock = new QLabel(this);
        QFont font("宋体");
        font.setPixelSize(27);
        font.setBold(true);
        m_clock->setFont(font);
        m_clock->setStyleSheet("color: white");
        m_clock->move(AT_CLOCK);
        m_clock->setText(QString::fromStdString(ClockText()));
        m_clock->adjustSize();
        m_tick = new QTimer(this);
        connect(m_tick, &QTimer::timeout, this,
                [this] { m_clock->setText(QString::fromStdString(ClockText())); });
        m_tick->start(1000);
    }

private:
    QLabel* m_clock = nullptr;
    QTimer* m_tick = nullptr;
};

void BM_BareQtRoomAtRest(benchmark::State& state) {
    for (auto _ : state) {
        auto room = std::make_unique<CBareRoom>();
        room->show();
        MeasureAtRest(state, room.get());
        ReportRatios(state, "room");
    }
}
BENCHMARK(BM_BareQtRoomAtRest)->Iterations(1)->Unit(benchmark::kMillisecond);

// The room's background and the storm's emoticons in a bare Qt window.
class CBareStorm : public CBareBackground {
public:
    explicit CBareStorm(int count) {
        const CBytes gif = CyclingGif(SIZE_EMOTICON, 12, 100);
        for (int n = 0; n < count; ++n)
            AddMovie(QRect(EmoticonAt(n), SIZE_EMOTICON), gif);
    }
};

void BM_BareQtEmoticonStorm(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto storm = std::make_unique<CBareStorm>(count);
        storm->show();
        MeasureAtRest(state, storm.get());
        ReportRatios(state, "storm" + std::to_string(count));
    }
}
BENCHMARK(BM_BareQtEmoticonStorm)->Arg(20)->Arg(40)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInApplication(argc, argv);
}
