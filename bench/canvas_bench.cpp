// Composing one full live-room frame at 450 x 800: background, a looping GIF big screen, the
// elf, the clock text, the title, nine nine-grid cells, a 416 x 312 course picture and a tinted
// emoticon. Time moves 33 ms per frame, so GIF frames change as they do on air.
//
// Run offscreen: QT_QPA_PLATFORM=offscreen ./canvas_bench --benchmark_repetitions=10
//
// BM_ComposeOverBareQPainter composes the same room frame by frame in turn with a bare QPainter
// drawing the same scene from pictures it prepared beforehand (every GIF frame scaled and tinted
// once, the text rendered once), and prints the canvas's processor time per frame over the bare
// painter's (ratio).
//
// BM_TinyGifAsBigScreenResident plays a small hostile GIF (300 frames of 1 x 10 pixels) spread
// over the room's width as the big screen, so every frame is shown at 450 x 4500, and reports
// the process's resident memory afterwards (rss_mib) and at its peak (peak_mib). Run it alone,
// in a process of its own, for figures that belong to it:
//   ./canvas_bench --benchmark_filter=Resident

#include "platform/core/clock.h"
#include "platform/drawing/picture_internal.h"
#include "platform/drawing/resources.h"
#include "platform/forms/win_form.h"
#include "platform/media/animation_canvas.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include "bench/bench_support.h"
#include "platform/testing/virtual_time.h"
#include "room_form.h"
#include "tests/support/solid_gif.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

using CBytes = std::vector<std::uint8_t>;

CBytes Png(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, w, h), w / 8.0, h / 8.0);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return CBytes(bytes.begin(), bytes.end());
}

struct CLiveRoomScene {
    CRoomForm form;
    CAnimationCanvas canvas;

    CLiveRoomScene() {
        form.Open();
        // Hidden: the benchmark times composing into its own picture, not the window's repaint.
        form.Hide();
        canvas.Create(form, 0, 0, 450, 800);
        canvas.SetDefaultBackground();
        const CBytes fireworks = LoadResourceBytes(RESOURCE_FIREWORKS);

        CSpriteSpec spec;
        spec.SetPicture(fireworks); // big screen: a 450-wide looping GIF
        spec.SetLayer(100);
        spec.SetAnimate(true);
        spec.SetScale(1000);
        canvas.AddSprite(spec, 0, 100, 0, "big");
        canvas.SetSpriteScale(canvas.FindSpriteByName("big"), 1000, 560);

        spec.Reset();
        spec.SetPicture(Png(400, 80, QColor(250, 200, 60)));
        spec.SetLayer(30000);
        canvas.AddSprite(spec, 25, 20, 0, "title");

        const CBytes filler = LoadResourceBytes(RESOURCE_NINE_GRID_FILLER);
        spec.Reset();
        spec.SetPicture(filler);
        spec.SetLayer(200000);
        spec.SetScale(333);
        for (int p = 0; p < 9; ++p)
            canvas.AddSprite(spec, 20 + p % 3 * 130, 30 + p / 3 * 130, 0,
                             "nice_" + std::to_string(p));
        canvas.SetSpriteBrightness(canvas.FindSpriteByName("nice_4"), 100);

        spec.Reset();
        spec.SetPicture(Png(416, 312, QColor(60, 140, 220)));
        spec.SetLayer(500000);
        canvas.AddSprite(spec, 9, 430, 0, "edu_cec");

        spec.Reset();
        spec.SetText("12:34:56");
        spec.SetFont("宋体,20,1,0,0,0,0");
        spec.SetTextColor(0xFFFFFF);
        spec.SetLayer(500000);
        canvas.AddSprite(spec, 300, 60, 0, "time");

        spec.Reset();
        spec.SetPicture(fireworks); // emoticon: a tinted GIF
        spec.SetLayer(1000000);
        spec.SetAnimate(true);
        spec.SetTintColor(0x00A0FF);
        spec.SetTintPercent(40);
        const int emoticon = canvas.AddSprite(spec, 75, 300, 0, "");
        canvas.SetSpriteScale(emoticon, 600, 600);

        spec.Reset();
        spec.SetPicture(Png(120, 120, QColor(240, 120, 180)));
        spec.SetLayer(5000000);
        canvas.AddSprite(spec, 10, 10, 0, "elf");
    }
};

void BM_ComposeLiveRoomFrame(benchmark::State& state) {
    ptest::EnableVirtualTime(CLocalDateTime{2026, 3, 1, 20, 0, 0, 0, 0});
    CLiveRoomScene scene;
    QImage frame;
    // Warm the caches once: every GIF frame is processed on its first showing only.
    for (int i = 0; i < 60; ++i) {
        scene.canvas.RenderInto(frame);
        ptest::AdvanceVirtualTime(33);
    }
    for (auto _ : state) {
        ptest::AdvanceVirtualTime(33);
        scene.canvas.RenderInto(frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    ptest::DisableVirtualTime();
}
BENCHMARK(BM_ComposeLiveRoomFrame)->Unit(benchmark::kMicrosecond);

// Every frame of a GIF with the time it ends within a pass.
struct CBareAnimation {
    std::vector<QImage> frames;
    std::vector<int> endsMs;
    int totalMs = 0;

    CBareAnimation(const CBytes& gif, int scaleX, int scaleY, std::uint32_t tint, int tintPercent) {
        QByteArray data(reinterpret_cast<const char*>(gif.data()),
                        static_cast<qsizetype>(gif.size()));
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "gif");
        for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read()) {
            const QSize size((frame.width() * scaleX + 500) / 1000,
                             (frame.height() * scaleY + 500) / 1000);
            frame = frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            ApplyBrightnessAndTint(frame, 0, tint, tintPercent);
            frames.push_back(frame);
            const int delay = reader.nextImageDelay();
            totalMs += delay < DELAY_MIN_FRAME_MS ? DELAY_FALLBACK_FRAME_MS : delay;
            endsMs.push_back(totalMs);
        }
    }
    const QImage& At(std::int64_t ms) const {
        const auto inPass = static_cast<int>(ms % totalMs);
        const auto at = std::upper_bound(endsMs.begin(), endsMs.end(), inPass) - endsMs.begin();
        return frames[static_cast<std::size_t>(
            std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(frames.size()) - 1))];
    }
};

// The room of CLiveRoomScene drawn by a plain QPainter program that keeps what it draws.
struct CBareLiveRoom {
    QImage base;
    CBareAnimation big;
    CBareAnimation emoticon;
    QImage title;
    std::vector<QImage> cells;
    QImage course;
    QImage clock;
    QImage elf;

    static QImage Prepared(const CBytes& bytes, int scale = 1000, int brightness = 0) {
        QImage image =
            DecodePictureImage(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        const QSize size((image.width() * scale + 500) / 1000,
                         (image.height() * scale + 500) / 1000);
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ApplyBrightnessAndTint(image, brightness, CSpriteSpec::TINT_NONE, 0);
        return image;
    }

    CBareLiveRoom()
        : big(LoadResourceBytes(RESOURCE_FIREWORKS), 1000, 560, CSpriteSpec::TINT_NONE, 0),
          emoticon(LoadResourceBytes(RESOURCE_FIREWORKS), 600, 600, 0x00A0FF, 40) {
        const CBytes background = LoadResourceBytes(RESOURCE_DEFAULT_BACKGROUND);
        const QImage picture =
            DecodePictureImage(reinterpret_cast<const char*>(background.data()), background.size());
        base = QImage(450, 800, QImage::Format_RGB32);
        QPainter painter(&base);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(base.rect(), picture);
        painter.end();
        title = Prepared(Png(400, 80, QColor(250, 200, 60)));
        const CBytes filler = LoadResourceBytes(RESOURCE_NINE_GRID_FILLER);
        for (int p = 0; p < 9; ++p)
            cells.push_back(Prepared(filler, 333, p == 4 ? 100 : 0));
        course = Prepared(Png(416, 312, QColor(60, 140, 220)));
        clock = RenderTextImage("12:34:56", "宋体,20,1,0,0,0,0", 0xFFFFFF);
        elf = Prepared(Png(120, 120, QColor(240, 120, 180)));
    }

    void Draw(QImage& target, std::int64_t ms) const {
        QPainter painter(&target);
        painter.drawImage(0, 0, base);
        painter.drawImage(0, 100, big.At(ms));
        painter.drawImage(25, 20, title);
        for (int p = 0; p < 9; ++p)
            painter.drawImage(20 + p % 3 * 130, 30 + p / 3 * 130, cells[p]);
        painter.drawImage(9, 430, course);
        painter.drawImage(300, 60, clock);
        painter.drawImage(75, 300, emoticon.At(ms));
        painter.drawImage(10, 10, elf);
    }
};

double ThreadCpuUs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

void BM_ComposeOverBareQPainter(benchmark::State& state) {
    ptest::EnableVirtualTime(CLocalDateTime{2026, 3, 1, 20, 0, 0, 0, 0});
    CLiveRoomScene scene;
    const CBareLiveRoom bare;
    QImage frame(450, 800, QImage::Format_ARGB32_Premultiplied);
    QImage bareFrame(450, 800, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 60; ++i) {
        scene.canvas.RenderInto(frame);
        ptest::AdvanceVirtualTime(33);
    }
    double canvasUs = 0;
    double bareUs = 0;
    std::int64_t ms = 0;
    int frames = 0;
    for (auto _ : state) {
        // Turn about, 50 frames each, so that both see the same machine.
        for (int i = 0; i < 50; ++i) {
            ptest::AdvanceVirtualTime(33);
            const double before = ThreadCpuUs();
            scene.canvas.RenderInto(frame);
            canvasUs += ThreadCpuUs() - before;
            benchmark::DoNotOptimize(frame.constBits());
        }
        for (int i = 0; i < 50; ++i) {
            ms += 33;
            const double before = ThreadCpuUs();
            bare.Draw(bareFrame, ms);
            bareUs += ThreadCpuUs() - before;
            benchmark::DoNotOptimize(bareFrame.constBits());
        }
        frames += 50;
    }
    state.counters["canvas_us"] = canvasUs / frames;
    state.counters["bare_us"] = bareUs / frames;
    state.counters["ratio"] = bareUs > 0 ? canvasUs / bareUs : 0;
    ptest::DisableVirtualTime();
}
BENCHMARK(BM_ComposeOverBareQPainter)->Iterations(40)->Unit(benchmark::kMillisecond);

// The nine-grid draw's worst case: two cells change brightness every frame.
void BM_ComposeWithBrightnessToggles(benchmark::State& state) {
    ptest::EnableVirtualTime(CLocalDateTime{2026, 3, 1, 20, 0, 0, 0, 0});
    CLiveRoomScene scene;
    QImage frame;
    scene.canvas.RenderInto(frame);
    int step = 0;
    const int ring[] = {0, 1, 2, 5, 8, 7, 6, 3};
    for (auto _ : state) {
        const int previous = scene.canvas.FindSpriteByName("nice_" + std::to_string(ring[step]));
        step = (step + 1) % 8;
        const int next = scene.canvas.FindSpriteByName("nice_" + std::to_string(ring[step]));
        scene.canvas.SetSpriteBrightness(previous, 0);
        scene.canvas.SetSpriteBrightness(next, 100);
        ptest::AdvanceVirtualTime(5);
        scene.canvas.RenderInto(frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    ptest::DisableVirtualTime();
}
BENCHMARK(BM_ComposeWithBrightnessToggles)->Unit(benchmark::kMicrosecond);

// A GIF whose frames step through four colours, 100 ms apiece; it stays small only because
// the frames are.
CBytes TinyGif(int w, int h, int frames) {
    std::vector<gifmake::CSolidFrame> list;
    for (int f = 0; f < frames; ++f)
        list.push_back({f % 4, 100});
    return gifmake::MakeSolidGif(w, h, list, false, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0});
}

void BM_TinyGifAsBigScreenResident(benchmark::State& state) {
    ptest::EnableVirtualTime(CLocalDateTime{2026, 3, 1, 20, 0, 0, 0, 0});
    const CBytes gif = TinyGif(1, 10, 300);
    for (auto _ : state) {
        CRoomForm form;
        form.Open();
        form.Hide();
        CAnimationCanvas canvas;
        canvas.Create(form, 0, 0, 450, 800);
        CSpriteSpec spec;
        spec.SetPicture(gif);
        spec.SetLayer(100);
        spec.SetAnimate(true);
        spec.SetScale(450 * 1000); // the big screen's one scale: room width over picture width
        canvas.AddSprite(spec, 0, 100, 0, "big");
        QImage frame;
        // Two passes: the second shows what the first kept.
        for (int i = 0; i < 600; ++i) {
            canvas.RenderInto(frame);
            ptest::AdvanceVirtualTime(100);
        }
        state.counters["rss_mib"] = ReadStatusMib("VmRSS");
        state.counters["peak_mib"] = ReadStatusMib("VmHWM");
        state.counters["gif_kib"] = static_cast<double>(gif.size()) / 1024.0;
        form.Destroy();
    }
    ptest::DisableVirtualTime();
}
BENCHMARK(BM_TinyGifAsBigScreenResident)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInApplication(argc, argv);
}
