// Composing one full live-room frame at 450 x 800: background, a looping GIF big screen, the
// elf, the clock text, the title, nine nine-grid cells, a 416 x 312 course picture and a tinted
// emoticon. Time moves 33 ms per frame, so GIF frames change as they do on air.
//
// Run offscreen: QT_QPA_PLATFORM=offscreen ./canvas_bench --benchmark_repetitions=10

#include "platform/animation_canvas.h"
#include "platform/clock.h"
#include "platform/resources.h"
#include "platform/win_form.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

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

class CRoomForm : public CWinForm {
public:
    int GetDesignWidth() const override { return 450; }
    int GetDesignHeight() const override { return 800; }
};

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

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
