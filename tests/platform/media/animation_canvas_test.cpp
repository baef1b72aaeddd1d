#include "platform/controls/control_internal.h"
#include "platform/core/clock.h"
#include "platform/drawing/gif_frame_stream_internal.h"
#include "platform/drawing/picture.h"
#include "platform/drawing/resources.h"
#include "platform/forms/win_form.h"
#include "platform/media/animation_canvas.h"
#include "platform/media/animation_canvas_internal.h"
#include "platform/media/sound_player.h"
#include "platform/testing/platform_test.h"
#include "support/pcm_wav.h"
#include "support/picture_files.h"
#include "support/solid_gif.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

using CBytes = std::vector<std::uint8_t>;

constexpr std::uint32_t RED = 0x0000FF; // COLORREF 0x00BBGGRR
constexpr std::uint32_t GREEN = 0x00FF00;
constexpr std::uint32_t BLUE = 0xFF0000;

QColor Rgb(std::uint32_t colorref) {
    return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

CBytes PngBytes(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return CBytes(bytes.begin(), bytes.end());
}

CBytes SolidPng(int w, int h, std::uint32_t colorref) {
    return PngBytes(w, h, Rgb(colorref));
}

// A tiny GIF: every frame one solid palette entry (red, green, blue; 3 transparent), with its
// delay.
CBytes SolidGif(int w, int h, const std::vector<std::pair<int, int>>& framesIndexDelayMs) {
    std::vector<gifmake::CSolidFrame> frames;
    for (auto [index, delayMs] : framesIndexDelayMs)
        frames.push_back({index, delayMs});
    return gifmake::MakeSolidGif(w, h, frames, true);
}

class CRoomForm : public CWinForm {
public:
    int GetDesignWidth() const override { return 450; }
    int GetDesignHeight() const override { return 800; }
};

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        ptest::EnableVirtualTime(CLocalDateTime{2026, 3, 1, 12, 0, 0, 0, 0});
        ASSERT_NE(form.Open(), 0);
        ASSERT_TRUE(canvas.Create(form, 0, 0, 450, 800));
        canvas.SetBackgroundColor(0x000000);
        ptest::ClearPlayedSounds();
    }
    void TearDown() override {
        form.Destroy();
        ptest::DisableVirtualTime();
    }

    int Add(const CBytes& picture, int x, int y, int layer, const std::string& name = {}) {
        CSpriteSpec spec;
        spec.SetPicture(picture);
        spec.SetLayer(layer);
        return canvas.AddSprite(spec, x, y, 0, name);
    }
    QColor PixelAt(int x, int y) { return canvas.Grab().pixelColor(x, y); }

    CRoomForm form;
    CAnimationCanvas canvas;
};

// Each case adds solid 20 x 20 squares at one spot and names the colour that must be on top.
TEST_F(CanvasTest, StacksByLayerThenInsertionOrder) {
    struct CAdd {
        std::uint32_t colour;
        int layer;
    };
    struct CCase {
        const char* name;
        std::vector<CAdd> adds;
        std::uint32_t top;
    };
    const CCase cases[] = {
        {"equal layers: later on top", {{RED, 5}, {GREEN, 5}}, GREEN},
        {"higher layer added first still wins", {{RED, 9}, {GREEN, 5}}, RED},
        {"lower layer added last goes below", {{RED, 5}, {GREEN, 5}, {BLUE, 1}}, GREEN},
        {"inserted after its equals, below higher", {{RED, 9}, {GREEN, 5}, {BLUE, 5}}, RED},
        {"negative and zero layers", {{RED, 0}, {GREEN, -3}}, RED},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& r : canvas.ListSprites())
            canvas.RemoveSprite(r.id);
        for (const CAdd& add : c.adds)
            Add(SolidPng(20, 20, add.colour), 100, 100, add.layer);
        EXPECT_EQ(PixelAt(110, 110), Rgb(c.top));
        // The list runs bottom to top in the same order as the picture.
        const auto list = canvas.ListSprites();
        for (std::size_t i = 1; i < list.size(); ++i)
            EXPECT_LE(list[i - 1].layer, list[i].layer);
    }
}

TEST_F(CanvasTest, FindsTopmostByNameAndNeverReusesIds) {
    const CBytes red = SolidPng(4, 4, RED);
    const int low = Add(red, 0, 0, 1, "sq_02");
    const int high = Add(red, 0, 0, 7, "sq_02");
    const int middle = Add(red, 0, 0, 3, "sq_02");
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 2);
    EXPECT_EQ(middle, 3);
    EXPECT_EQ(canvas.FindSpriteByName("sq_02"), high);
    EXPECT_EQ(canvas.FindSpriteByName("sq_0"), -1); // whole name only
    canvas.RemoveSprite(high);
    EXPECT_EQ(canvas.FindSpriteByName("sq_02"), middle);
    canvas.RemoveSprite(middle);
    canvas.RemoveSprite(middle); // unknown id: nothing
    EXPECT_EQ(Add(red, 0, 0, 1, "x"), 4);
    EXPECT_EQ(canvas.GetSpriteName(low), "sq_02");
    EXPECT_EQ(canvas.GetSpriteName(high), "");
    EXPECT_EQ(canvas.GetSpriteTop(high), 0);
    EXPECT_FALSE(canvas.FindSprite(high).has_value());
}

TEST_F(CanvasTest, ScaleRules) {
    struct CCase {
        const char* name;
        int pictureW, pictureH;
        int specScale;
        int setX, setY; // 0, 0 = no call
        int wantX, wantY;
        int drawnW, drawnH; // pixels covered on the canvas
    };
    const CCase cases[] = {
        {"spec scale on both axes", 40, 20, 500, 0, 0, 500, 500, 20, 10},
        {"spec scale 0 draws at natural size", 40, 20, 0, 0, 0, 1000, 1000, 40, 20},
        {"negative spec scale draws at natural size", 40, 20, -20, 0, 0, 1000, 1000, 40, 20},
        {"both axes set", 40, 20, 1000, 2000, 1500, 2000, 1500, 80, 30},
        {"y 0 means the same as x", 40, 20, 1000, 1500, 0, 1500, 1500, 60, 30},
        {"y negative means the same as x", 40, 20, 1000, 700, -5, 700, 700, 28, 14},
        {"x 0 ignores the whole call", 40, 20, 800, 0, 1500, 800, 800, 32, 16},
        {"x negative ignores the whole call", 40, 20, 800, -1, 1500, 800, 800, 32, 16},
        // Sizes that do not come out whole go to the nearest pixel, up or down.
        {"a nine-grid cell: 390 at 333 is 130", 390, 390, 333, 0, 0, 333, 333, 130, 130},
        {"the grown winner: 390 at 999 is 390", 390, 390, 333, 999, 0, 999, 999, 390, 390},
        {"13.48 and 6.74 round to 13 and 7", 40, 20, 337, 0, 0, 337, 337, 13, 7},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSpriteSpec spec;
        spec.SetPicture(SolidPng(c.pictureW, c.pictureH, RED));
        spec.SetScale(c.specScale);
        const int id = canvas.AddSprite(spec, 0, 0, 0, "s");
        if (c.setX != 0 || c.setY != 0)
            canvas.SetSpriteScale(id, c.setX, c.setY);
        const auto record = canvas.FindSprite(id);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->scaleX, c.wantX);
        EXPECT_EQ(record->scaleY, c.wantY);
        // The last covered pixel and the first bare one on each axis.
        const QImage shot = canvas.Grab();
        EXPECT_EQ(shot.pixelColor(c.drawnW - 1, c.drawnH - 1), Rgb(RED));
        EXPECT_EQ(shot.pixelColor(c.drawnW, 0), QColor(0, 0, 0));
        EXPECT_EQ(shot.pixelColor(0, c.drawnH), QColor(0, 0, 0));
        EXPECT_EQ(ptest::CanvasHitTest(canvas, c.drawnW - 1, c.drawnH - 1), id);
        EXPECT_EQ(ptest::CanvasHitTest(canvas, c.drawnW, 0), 0);
        canvas.RemoveSprite(id);
    }
}

// Nine cells of a 390-pixel picture a third of its size, side by side: no background shows
// between them.
TEST_F(CanvasTest, ScaledCellsCloseUpWithoutSeams) {
    const CBytes cell = SolidPng(390, 390, GREEN);
    CSpriteSpec spec;
    spec.SetPicture(cell);
    spec.SetScale(333);
    for (int p = 0; p < 9; ++p)
        canvas.AddSprite(spec, 20 + p % 3 * 130, 30 + p / 3 * 130, 0, "nice_" + std::to_string(p));
    const QImage shot = canvas.Grab();
    int bare = 0;
    for (int y = 30; y < 420; ++y)
        for (int x = 20; x < 410; ++x)
            bare += shot.pixelColor(x, y) != Rgb(GREEN);
    EXPECT_EQ(bare, 0);
    EXPECT_EQ(shot.pixelColor(410, 100), QColor(0, 0, 0));
    EXPECT_EQ(shot.pixelColor(100, 420), QColor(0, 0, 0));
}

TEST_F(CanvasTest, BrightnessAndTintFormulas) {
    struct CCase {
        const char* name;
        QColor picture;
        int brightness;
        std::uint32_t tint;
        int tintPercent;
        QColor want;
    };
    const CCase cases[] = {
        {"brightness 100 doubles", QColor(0x40, 0x40, 0x40), 100, 0xFFFFFF, 0,
         QColor(0x80, 0x80, 0x80)},
        {"brightness clamps at 255", QColor(0x90, 0x10, 0x00), 100, 0xFFFFFF, 0,
         QColor(0xFF, 0x20, 0x00)},
        {"negative brightness darkens", QColor(0x80, 0x40, 0x10), -50, 0xFFFFFF, 0,
         QColor(0x40, 0x20, 0x08)},
        {"brightness -100 is black", QColor(0x80, 0x40, 0x10), -100, 0xFFFFFF, 0, QColor(0, 0, 0)},
        {"tint 100 % is the tint colour", QColor(0x10, 0x20, 0x30), 0, RED, 100,
         QColor(0xFF, 0, 0)},
        {"tint -1 acts as white", QColor(0, 0, 0), 0, 0xFFFFFFFF, 50, QColor(127, 127, 127)},
        {"tint 0 % changes nothing", QColor(0x10, 0x20, 0x30), 0, RED, 0, QColor(0x10, 0x20, 0x30)},
        {"tint below 0 changes nothing", QColor(0x10, 0x20, 0x30), 0, RED, -40,
         QColor(0x10, 0x20, 0x30)},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSpriteSpec spec;
        spec.SetPicture(PngBytes(8, 8, c.picture));
        spec.SetBrightness(c.brightness);
        spec.SetTintColor(c.tint);
        spec.SetTintPercent(c.tintPercent);
        const int id = canvas.AddSprite(spec, 0, 0, 0, "");
        EXPECT_EQ(PixelAt(4, 4), c.want);
        canvas.RemoveSprite(id);
    }
    // Changing the brightness of an added sprite redraws it; back to 0 restores it.
    const int id = Add(PngBytes(8, 8, QColor(0x40, 0x40, 0x40)), 0, 0, 0);
    canvas.SetSpriteBrightness(id, 100);
    EXPECT_EQ(PixelAt(4, 4), QColor(0x80, 0x80, 0x80));
    canvas.SetSpriteBrightness(id, 0);
    EXPECT_EQ(PixelAt(4, 4), QColor(0x40, 0x40, 0x40));
}

TEST_F(CanvasTest, TintLeavesTransparentPixelsAlone) {
    // Frame with the transparent index over a green sprite: tinting the upper one to red must
    // not paint its transparent pixels.
    Add(SolidPng(8, 8, GREEN), 0, 0, 0);
    CSpriteSpec spec;
    spec.SetPicture(SolidGif(8, 8, {{3, 100}}));
    spec.SetTintColor(RED);
    spec.SetTintPercent(100);
    canvas.AddSprite(spec, 0, 0, 0, "");
    EXPECT_EQ(PixelAt(4, 4), Rgb(GREEN));
}

TEST_F(CanvasTest, TextSprites) {
    // A text takes precedence over the picture; COLORREF 0x0000FF is red.
    CSpriteSpec spec;
    spec.SetPicture(SolidPng(200, 60, GREEN));
    spec.SetText("字字字");
    spec.SetFont("宋体,30,1,0,0,0,0");
    spec.SetTextColor(RED);
    const CSpriteRendering rendering = spec.GetRendering();
    EXPECT_GT(rendering.width, 60);
    EXPECT_GT(rendering.height, 30);
    const int id = canvas.AddSprite(spec, 0, 0, 0, "time");
    auto countColour = [&](QColor want) {
        const QImage shot = canvas.Grab();
        int n = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x)
                n += shot.pixelColor(x, y) == want;
        return n;
    };
    EXPECT_GT(countColour(Rgb(RED)), 50);
    EXPECT_EQ(countColour(Rgb(GREEN)), 0);

    // Empty font and COLOR_KEEP keep what the sprite had; a second line makes it taller.
    canvas.SetSpriteText(id, "字\n字", "", CAnimationCanvas::COLOR_KEEP);
    auto record = canvas.FindSprite(id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->font, "宋体,30,1,0,0,0,0");
    EXPECT_EQ(record->textColor, RED);
    EXPECT_GT(record->naturalHeight, rendering.height);
    EXPECT_GT(countColour(Rgb(RED)), 20);

    // "No colour" (-1) draws white.
    canvas.SetSpriteText(id, "字字字", "", 0xFFFFFFFF);
    EXPECT_GT(countColour(QColor(255, 255, 255)), 50);

    // The font's angle turns the text: a quarter turn makes the line stand upright.
    canvas.SetSpriteText(id, "字字字", "宋体,30,0,0,0,0,900", CAnimationCanvas::COLOR_KEEP);
    record = canvas.FindSprite(id);
    EXPECT_GT(record->naturalHeight, record->naturalWidth);

    // An empty text lets the picture show again.
    canvas.SetSpriteText(id, "", "", CAnimationCanvas::COLOR_KEEP);
    EXPECT_EQ(PixelAt(100, 30), Rgb(GREEN));
    record = canvas.FindSprite(id);
    EXPECT_EQ(record->naturalWidth, 200);
}

TEST_F(CanvasTest, PictureReplacedAndCleared) {
    const int id = Add(SolidPng(10, 10, RED), 5, 5, 0);
    canvas.SetSpritePicture(id, SolidPng(10, 10, BLUE));
    EXPECT_EQ(PixelAt(9, 9), Rgb(BLUE));
    canvas.SetSpritePicture(id, {});
    EXPECT_EQ(PixelAt(9, 9), QColor(0, 0, 0));
    EXPECT_FALSE(canvas.FindSprite(id)->hasPicture);
    // Bytes that are no picture: the sprite stays and shows nothing.
    canvas.SetSpritePicture(id, CBytes{1, 2, 3});
    EXPECT_TRUE(canvas.FindSprite(id).has_value());
    canvas.MoveSprite(id, 30, 40);
    EXPECT_EQ(canvas.GetSpriteTop(id), 40);
    EXPECT_EQ(canvas.FindSprite(id)->x, 30);
}

// Frames: red 100 ms, green 200 ms, blue with delay 0 (shown for the fallback 100 ms).
TEST_F(CanvasTest, GifFramesAndLifetimesFollowVirtualTime) {
    const CBytes gif = SolidGif(10, 10, {{0, 100}, {1, 200}, {2, 0}});
    struct CSpriteCase {
        const char* name;
        bool animate;
        int loopCount;
        int lifetimeMs;
    };
    struct CStep {
        int atMs;
        QColor colour; // invalid = sprite gone
    };
    struct CCase {
        CSpriteCase sprite;
        std::vector<CStep> steps;
    };
    const QColor red = Rgb(RED), green = Rgb(GREEN), blue = Rgb(BLUE), gone;
    const CCase cases[] = {
        {{"still without the animate flag", false, 0, 0}, {{0, red}, {150, red}, {5000, red}}},
        {{"loops without end", true, 0, 0},
         {{0, red}, {99, red}, {100, green}, {299, green}, {300, blue}, {400, red}, {10400, red}}},
        {{"two passes then gone", true, 2, 0}, {{0, red}, {799, blue}, {800, gone}}},
        {{"lifetime ends it", true, 0, 1000}, {{999, green}, {1000, gone}}},
        {{"lifetime on a still picture", false, 0, 250}, {{249, red}, {250, gone}}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.sprite.name);
        CSpriteSpec spec;
        spec.SetPicture(gif);
        spec.SetAnimate(c.sprite.animate);
        spec.SetLoopCount(c.sprite.loopCount);
        spec.SetLifetime(c.sprite.lifetimeMs);
        const int id = canvas.AddSprite(spec, 0, 0, 0, "g");
        int now = 0;
        for (const CStep& step : c.steps) {
            ptest::AdvanceVirtualTime(step.atMs - now);
            now = step.atMs;
            SCOPED_TRACE(step.atMs);
            if (!step.colour.isValid()) {
                EXPECT_EQ(canvas.FindSpriteByName("g"), -1);
                EXPECT_EQ(PixelAt(5, 5), QColor(0, 0, 0));
            } else {
                EXPECT_EQ(PixelAt(5, 5), step.colour);
            }
        }
        canvas.RemoveSprite(id);
    }
}

// Sprites that animate leave their description without the first frame at the file's size; a
// still sprite added from it afterwards still shows that frame, and only it.
TEST_F(CanvasTest, AStillSpriteOfADescriptionOnceAnimatedShowsItsFirstFrame) {
    CSpriteSpec spec;
    spec.SetPicture(SolidGif(10, 10, {{0, 100}, {1, 200}, {2, 100}}));
    spec.SetAnimate(true);
    canvas.RemoveSprite(canvas.AddSprite(spec, 0, 0, 0, "animated"));
    spec.SetAnimate(false);
    canvas.AddSprite(spec, 0, 0, 0, "still");
    for (const int stepMs : {0, 150, 5000}) {
        ptest::AdvanceVirtualTime(stepMs);
        EXPECT_EQ(PixelAt(5, 5), Rgb(RED)) << stepMs;
    }
}

// GIFs that declare next to no delay would spin, so short frames show for the fallback 100 ms;
// 20 ms is the shortest frame shown as declared.
TEST_F(CanvasTest, FramesShorterThanTwentyMillisecondsShowForTheFallback) {
    const struct {
        int declaredMs;
        int shownMs;
    } cases[] = {{0, 100}, {10, 100}, {20, 20}, {30, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.declaredMs);
        CSpriteSpec spec;
        spec.SetPicture(SolidGif(10, 10, {{0, c.declaredMs}, {1, 500}}));
        spec.SetAnimate(true);
        const int id = canvas.AddSprite(spec, 0, 0, 0, "g");
        ptest::AdvanceVirtualTime(c.shownMs - 1);
        EXPECT_EQ(PixelAt(5, 5), Rgb(RED));
        ptest::AdvanceVirtualTime(1);
        EXPECT_EQ(PixelAt(5, 5), Rgb(GREEN));
        canvas.RemoveSprite(id);
    }
}

// A paint of the room takes time. A frame change that falls due while it runs must be drawn as
// soon as the paint ends, not skipped until the change after it.
TEST_F(CanvasTest, AFrameDueDuringAPaintIsWokenForOnTime) {
    struct CCase {
        const char* name;
        int paintStartsAtMs;
        int msPerClockRead; // how long the paint takes between its readings of the clock
        std::int64_t wakeAtMs;
    };
    // Red from 0, green from 100, blue from 200.
    const CCase cases[] = {
        {"a quick paint", 50, 0, 100},
        {"green falls due during the paint", 90, 15, 100},
        {"blue falls due during the paint", 190, 15, 200},
    };
    CSpriteSpec spec;
    spec.SetPicture(SolidGif(10, 10, {{0, 100}, {1, 100}, {2, 100}}));
    spec.SetAnimate(true);
    QWidget* window = canvas.GetCore().widget.data();
    ASSERT_NE(window, nullptr);
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t startMs = GetTickCountMs();
        const int id = canvas.AddSprite(spec, 0, 0, 0, "gif");
        ptest::AdvanceVirtualTime(c.paintStartsAtMs);
        ptest::SetVirtualMsPerClockRead(c.msPerClockRead);
        window->repaint();
        ptest::SetVirtualMsPerClockRead(0);
        EXPECT_EQ(ptest::GetCanvasPlannedWakeMs(canvas) - startMs, c.wakeAtMs);
        canvas.RemoveSprite(id);
    }
}

// Records every paint of the canvas's window: how many, and the region each covered.
class CPaintRecorder : public QObject {
public:
    explicit CPaintRecorder(QWidget* window) : m_window(window) {
        window->installEventFilter(this);
    }
    ~CPaintRecorder() override { m_window->removeEventFilter(this); }

    std::vector<QRegion> paints;

    std::int64_t PaintedPixels() const {
        std::int64_t pixels = 0;
        for (const QRegion& region : paints)
            for (const QRect& rect : region)
                pixels += static_cast<std::int64_t>(rect.width()) * rect.height();
        return pixels;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            paints.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }

private:
    QWidget* m_window;
};

// A room that shows what a partial paint can get wrong: a picture behind everything, a still
// sprite under the GIFs and a half-transparent one over them, a scaled one and a brightened one
// across their edges, and a text.
class CanvasAtRestTest : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        window = canvas.GetCore().widget.data();
        ASSERT_NE(window, nullptr);
        QImage picture(45, 80, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 45, 80);
        gradient.setColorAt(0, QColor(40, 20, 90));
        gradient.setColorAt(1, QColor(230, 120, 160));
        painter.fillRect(picture.rect(), gradient);
        painter.end();
        ASSERT_TRUE(picture.save(folder.filePath("room.png"), "PNG"));
        canvas.SetBackgroundFile(folder.filePath("room.png").toStdString());
        Add(SolidPng(200, 60, BLUE), 0, 90, 10, "under");
        Add(PngBytes(60, 200, QColor(255, 255, 0, 128)), 70, 0, 900, "over");
        const int scaled = Add(SolidPng(30, 30, GREEN), 150, 80, 900, "scaled");
        canvas.SetSpriteScale(scaled, 1500, 700);
        const int bright = Add(SolidPng(40, 40, 0x404040), 30, 130, 5, "bright");
        canvas.SetSpriteBrightness(bright, 60);
        CSpriteSpec text;
        text.SetText("12:00:00");
        text.SetTextColor(0xFFFFFF);
        text.SetLayer(900);
        canvas.AddSprite(text, 100, 150, 0, "time");
        ptest::AdvanceVirtualTime(1000);
    }

    // Adds an endless GIF (red, green, blue) at x, y.
    int AddGif(int x, int y, int w, int h, int frameMs = 100) {
        CSpriteSpec spec;
        spec.SetPicture(SolidGif(w, h, {{0, frameMs}, {1, frameMs}, {2, frameMs}}));
        spec.SetAnimate(true);
        spec.SetLayer(100);
        return canvas.AddSprite(spec, x, y, 0, "gif");
    }

    // What the window shows now, as its last paints left it.
    QImage Shown() const {
        QWidget* top = window->window();
        const QImage shot = top->screen()->grabWindow(top->winId()).toImage();
        return shot.copy(QRect(window->mapTo(top, QPoint(0, 0)), window->size()))
            .convertToFormat(QImage::Format_RGB32);
    }
    void ExpectShownAsRendered() {
        const QImage rendered = canvas.Grab().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(Shown().size(), rendered.size());
        EXPECT_TRUE(Shown() == rendered) << "the window differs from the canvas's own rendering";
    }

    QTemporaryDir folder;
    QWidget* window = nullptr;
};

// GIFs whose frames change close together are drawn in one paint, and a GIF put on air moves its
// clock by up to a display frame to share the paints of those already there (emoticons fired one
// after another share every paint); GIFs too far out of step keep their own paints; a paint covers
// only the GIFs; what the window shows is what the canvas renders at that moment.
TEST_F(CanvasAtRestTest, FrameChangesOfOneDisplayFrameShareOnePaintOfOnlyWhatChanged) {
    struct CGif {
        int addedAtMs; // from the first
        int frameMs;
    };
    struct CCase {
        const char* name;
        std::vector<CGif> gifs;
        int paintsPerSecond;
    };
    const CCase cases[] = {
        {"one GIF", {{0, 100}}, 10},
        {"three within a display frame", {{0, 100}, {5, 100}, {16, 100}}, 10},
        // The second's clock moves back 16 ms and the first's frames wait 14 ms for its; the
        // third's moves on 13 ms to the second's.
        {"three fired apart", {{0, 100}, {30, 100}, {417, 100}}, 10},
        // Too far apart for the second's clock to join the first's: the first's frames are drawn
        // 20 ms late, every one of them, so none is shorter.
        {"two of one tempo 20 ms apart", {{0, 100}, {120, 100}}, 10},
        // Its clock moves by a few ms: every other change of its shares the slower one's paint.
        {"a quicker GIF", {{0, 100}, {30, 50}}, 20},
    };
    // Each overlaps the sprites above and below it and the background.
    const QRect boxes[] = {{20, 100, 100, 40}, {60, 10, 50, 150}, {120, 120, 40, 40}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> ids;
        QRegion gifs;
        std::int64_t boxPixels = 0;
        int now = 0;
        for (std::size_t i = 0; i < c.gifs.size(); ++i) {
            ptest::AdvanceVirtualTime(c.gifs[i].addedAtMs - now);
            now = c.gifs[i].addedAtMs;
            const QRect& box = boxes[i];
            ids.push_back(AddGif(box.x(), box.y(), box.width(), box.height(), c.gifs[i].frameMs));
            gifs += box;
            boxPixels += static_cast<std::int64_t>(box.width()) * box.height();
        }
        ptest::AdvanceVirtualTime(500);
        CPaintRecorder recorder(window);
        for (int ms = 0; ms < 1000; ++ms) {
            const std::size_t before = recorder.paints.size();
            ptest::AdvanceVirtualTime(1);
            if (recorder.paints.size() != before) {
                SCOPED_TRACE("after a paint, " + std::to_string(ms) + " ms in");
                ExpectShownAsRendered();
                if (HasFailure())
                    break;
            }
        }
        EXPECT_EQ(static_cast<int>(recorder.paints.size()), c.paintsPerSecond);
        for (const QRegion& paint : recorder.paints)
            EXPECT_TRUE((paint - gifs).isEmpty()) << "a paint reached beyond the GIFs";
        EXPECT_LE(recorder.PaintedPixels(), c.paintsPerSecond * boxPixels);
        for (int id : ids)
            canvas.RemoveSprite(id);
        ptest::RunUntilIdle();
    }
}

// A paint delayed to meet the others still shows every frame for most of the time its GIF gives
// it: each change is drawn at most a quarter of its frame late, none is skipped, and the late one
// does not delay the next.
TEST_F(CanvasAtRestTest, EveryFrameIsShownOnTimeWithinAQuarterOfItsTime) {
    AddGif(20, 100, 100, 40);
    ptest::AdvanceVirtualTime(7);
    // Its first frame is held 13 ms longer, so that its changes meet the first's: it changes at
    // 110, 200, 290, 380.
    AddGif(60, 10, 50, 150, 90);
    const QColor red = Rgb(RED), green = Rgb(GREEN), blue = Rgb(BLUE);
    const struct {
        int atMs; // from the first GIF's start
        QColor first;
        QColor second;
    } steps[] = {
        // The first's change at 100 waits 10 ms of its 100 for the second's, the second's at 290
        // 10 ms of its 90 for the first's; the next ones come on time.
        {99, red, red},    {109, red, red},   {110, green, green}, {199, green, green},
        {200, blue, blue}, {289, blue, blue}, {299, blue, blue},   {300, red, red},
    };
    int now = 7;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.atMs);
        ptest::AdvanceVirtualTime(step.atMs - now);
        now = step.atMs;
        const QImage shown = Shown();
        EXPECT_EQ(shown.pixelColor(25, 105), step.first);
        EXPECT_EQ(shown.pixelColor(65, 15), step.second);
    }
}

// Animations of unequal frame times share paints, never clocks: after a minute each has shown
// every frame its own tempo gives it, none skipped. (GIF delays come in whole centiseconds, so
// "about 23 ms" is a loop of 20, 20 and 30.)
TEST_F(CanvasAtRestTest, SharedPaintsKeepEveryAnimationsTempo) {
    struct CCase {
        const char* name;
        std::vector<std::vector<int>> loops; // each animation's frame times, three frames a pass
    };
    const CCase cases[] = {
        {"20 beside 30", {{20, 20, 20}, {30, 30, 30}}},
        {"20 beside about 23", {{20, 20, 20}, {20, 20, 30}}},
        {"50 beside 70", {{50, 50, 50}, {70, 70, 70}}},
        {"20, 30, 50, 70 and 100",
         {{20, 20, 20}, {30, 30, 30}, {50, 50, 50}, {70, 70, 70}, {100, 100, 100}}},
        {"100 beside 100", {{100, 100, 100}, {100, 100, 100}}},
    };
    constexpr std::int64_t RUN_MS = 60000;
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> ids;
        std::vector<std::int64_t> startMs;
        for (std::size_t i = 0; i < c.loops.size(); ++i) {
            CSpriteSpec spec;
            const std::vector<int>& loop = c.loops[i];
            spec.SetPicture(SolidGif(20, 20, {{0, loop[0]}, {1, loop[1]}, {2, loop[2]}}));
            spec.SetAnimate(true);
            spec.SetLayer(100);
            startMs.push_back(GetTickCountMs());
            ids.push_back(canvas.AddSprite(spec, 30 * static_cast<int>(i), 300, 0, "gif"));
            // Out of step with each other by a few milliseconds, as animations started apart are.
            ptest::AdvanceVirtualTime(7);
        }
        // Where each animation stands (passes * frames + frame), and how it got there.
        auto positionOf = [this](int id) {
            const auto record = canvas.FindSprite(id);
            return record ? static_cast<std::int64_t>(record->passesDone) * record->frameCount +
                                record->frame
                          : -1;
        };
        std::vector<std::int64_t> shown;
        for (int id : ids)
            shown.push_back(positionOf(id));
        std::vector<std::int64_t> changes = shown;
        std::vector<std::int64_t> longestStep(ids.size(), 1);
        CPaintRecorder recorder(window);
        const std::int64_t endMs = startMs.front() + RUN_MS;
        while (GetTickCountMs() < endMs) {
            const std::size_t before = recorder.paints.size();
            ptest::AdvanceVirtualTime(1);
            if (recorder.paints.size() == before)
                continue;
            for (std::size_t i = 0; i < ids.size(); ++i) {
                const std::int64_t position = positionOf(ids[i]);
                if (position != shown[i]) {
                    ++changes[i];
                    longestStep[i] = std::max(longestStep[i], position - shown[i]);
                    shown[i] = position;
                }
            }
        }
        for (std::size_t i = 0; i < ids.size(); ++i) {
            SCOPED_TRACE("animation " + std::to_string(i));
            const std::vector<int>& loop = c.loops[i];
            const std::int64_t passMs = loop[0] + loop[1] + loop[2];
            const std::int64_t ranMs = endMs - startMs[i];
            std::int64_t due = ranMs / passMs * 3;
            for (std::int64_t at = ranMs / passMs * passMs, f = 0; f < 3; ++f)
                if ((at += loop[static_cast<std::size_t>(f)]) <= ranMs)
                    ++due;
            EXPECT_NEAR(changes[i], due, 1);
            EXPECT_EQ(longestStep[i], 1) << "a frame was skipped";
        }
        for (int id : ids)
            canvas.RemoveSprite(id);
        ptest::RunUntilIdle();
    }
}

// What a capture of the window sees: every frame of every animation stays on screen for at least
// half its own time and for at least the frame of a 60-fps capture (so a capture at 60 fps never
// misses one), none is skipped, each keeps its pace, and one put on air starts back by a display
// frame at most or on by at most half its first frame (which shows from the moment it was added).
TEST_F(CanvasAtRestTest, EveryFrameStaysOnScreenLongEnoughForACaptureToSeeIt) {
    struct CGif {
        int addedAtMs;
        int frameMs;
    };
    struct CCase {
        const char* name;
        std::vector<CGif> gifs;
    };
    const CCase cases[] = {
        {"20 beside 30", {{0, 20}, {7, 30}}},
        {"20 beside 70", {{0, 20}, {7, 70}}},
        {"20, 30 and 70", {{0, 20}, {7, 30}, {14, 70}}},
        {"100 added 60 ms into another 100's frame", {{0, 100}, {60, 100}}},
        {"20 added 10 ms into a 100's frame", {{0, 100}, {10, 20}}},
    };
    constexpr std::int64_t CAPTURE_FRAME_MS = 17; // 1000 / 60, rounded up
    constexpr std::int64_t DISPLAY_FRAME_MS = 16;
    constexpr std::int64_t RUN_MS = 3000;
    const QColor cycle[] = {Rgb(RED), Rgb(GREEN), Rgb(BLUE)};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> ids;
        std::vector<QPoint> probes;
        std::vector<std::int64_t> addedMs;
        std::vector<std::int64_t> startMs; // where each one's clock counts from
        const std::int64_t caseStartMs = GetTickCountMs();
        for (std::size_t i = 0; i < c.gifs.size(); ++i) {
            ptest::AdvanceVirtualTime(caseStartMs + c.gifs[i].addedAtMs - GetTickCountMs());
            const int x = 30 * static_cast<int>(i);
            addedMs.push_back(GetTickCountMs());
            ids.push_back(AddGif(x, 300, 20, 20, c.gifs[i].frameMs));
            startMs.push_back(ReadSpriteAnimationStartMs(canvas, ids.back()));
            probes.emplace_back(x + 10, 310);
        }
        // For each animation: the colour shown and since when, and the frames it has shown.
        std::vector<int> shownIndex(ids.size(), 0);
        std::vector<std::int64_t> shownSinceMs = addedMs;
        std::vector<int> changes(ids.size(), 0);
        std::vector<std::int64_t> shortestMs(ids.size(), RUN_MS);
        std::vector<std::int64_t> firstChangeMs(ids.size(), -1);
        CPaintRecorder recorder(window);
        const std::int64_t endMs = caseStartMs + RUN_MS;
        std::vector<int> skipped(ids.size(), 0);
        while (GetTickCountMs() < endMs) {
            const std::size_t before = recorder.paints.size();
            ptest::AdvanceVirtualTime(1);
            if (recorder.paints.size() == before)
                continue;
            const std::int64_t now = GetTickCountMs();
            const QImage shown = Shown();
            for (std::size_t i = 0; i < ids.size(); ++i) {
                const QColor color = shown.pixelColor(probes[i]);
                if (color == cycle[shownIndex[i]])
                    continue;
                if (color != cycle[(shownIndex[i] + 1) % 3])
                    ++skipped[i];
                shortestMs[i] = std::min(shortestMs[i], now - shownSinceMs[i]);
                if (firstChangeMs[i] < 0)
                    firstChangeMs[i] = now;
                shownIndex[i] = (shownIndex[i] + 1) % 3;
                shownSinceMs[i] = now;
                ++changes[i];
            }
        }
        for (std::size_t i = 0; i < ids.size(); ++i) {
            SCOPED_TRACE("animation " + std::to_string(i));
            const int frameMs = c.gifs[i].frameMs;
            EXPECT_GE(shortestMs[i], std::max<std::int64_t>(frameMs / 2, CAPTURE_FRAME_MS));
            // Back a display frame at most; on as its first frame is held longer, by half its
            // time at most.
            EXPECT_GE(startMs[i] - addedMs[i], -DISPLAY_FRAME_MS)
                << "the clock moved back more than a display frame";
            EXPECT_LE(startMs[i] - addedMs[i],
                      std::max<std::int64_t>(DISPLAY_FRAME_MS, frameMs / 2))
                << "the first frame was held more than half its time longer";
            EXPECT_LE(firstChangeMs[i] - startMs[i], frameMs + frameMs / 4)
                << "the first frame was drawn late by more than a quarter of its time";
            EXPECT_NEAR(changes[i], (endMs - addedMs[i]) / frameMs, 1);
            EXPECT_EQ(skipped[i], 0) << "frames were skipped";
        }
        for (int id : ids)
            canvas.RemoveSprite(id);
        ptest::RunUntilIdle();
    }
}

// Emoticons fired one after another in a storm join the rhythm of those already on air: each
// shows its first picture at the paint right after it is fired and holds it up to half a frame
// longer, so that the room paints at one tempo; after the first frame each keeps its own time,
// each change drawn at most a quarter of its frame late.
TEST_F(CanvasAtRestTest, EmoticonsFiredApartJoinOneRhythm) {
    struct CCase {
        const char* name;
        int apartMs;
    };
    const CCase cases[] = {{"fired 56 ms apart", 56}, {"fired 70 ms apart", 70}};
    constexpr int FRAME_MS = 100;
    constexpr int EMOTICONS = 5;
    constexpr std::int64_t AFTER_LAST_MS = 2000;
    const QColor cycle[] = {Rgb(RED), Rgb(GREEN), Rgb(BLUE)};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> ids;
        std::vector<bool> awaitingFirstPaint;
        std::vector<int> shownIndex;
        std::vector<std::int64_t> shownSinceMs;
        std::vector<std::int64_t> firstFrameMs;
        std::vector<std::int64_t> shortestMs;
        std::vector<int> changes;
        std::vector<std::int64_t> paintMs;
        CPaintRecorder recorder(window);
        const std::int64_t startMs = GetTickCountMs();
        const std::int64_t endMs = startMs + (EMOTICONS - 1) * c.apartMs + AFTER_LAST_MS;
        while (GetTickCountMs() < endMs) {
            if (ids.size() < EMOTICONS &&
                GetTickCountMs() == startMs + static_cast<int>(ids.size()) * c.apartMs) {
                ids.push_back(AddGif(30 * static_cast<int>(ids.size()), 300, 20, 20, FRAME_MS));
                awaitingFirstPaint.push_back(true);
                shownIndex.push_back(0);
                shownSinceMs.push_back(-1);
                firstFrameMs.push_back(-1);
                shortestMs.push_back(AFTER_LAST_MS);
                changes.push_back(0);
            }
            const std::size_t before = recorder.paints.size();
            ptest::AdvanceVirtualTime(1);
            if (recorder.paints.size() == before)
                continue;
            const std::int64_t now = GetTickCountMs();
            paintMs.push_back(now);
            const QImage shown = Shown();
            for (std::size_t i = 0; i < ids.size(); ++i) {
                SCOPED_TRACE("emoticon " + std::to_string(i));
                const QColor color = shown.pixelColor(30 * static_cast<int>(i) + 10, 310);
                if (awaitingFirstPaint[i]) {
                    EXPECT_EQ(color, cycle[0]) << "its first picture missed the paint after it";
                    awaitingFirstPaint[i] = false;
                    shownSinceMs[i] = now;
                    continue;
                }
                if (color == cycle[shownIndex[i]])
                    continue;
                EXPECT_EQ(color, cycle[(shownIndex[i] + 1) % 3]) << "a frame was skipped";
                if (firstFrameMs[i] < 0)
                    firstFrameMs[i] = now - shownSinceMs[i];
                else
                    shortestMs[i] = std::min(shortestMs[i], now - shownSinceMs[i]);
                shownIndex[i] = (shownIndex[i] + 1) % 3;
                shownSinceMs[i] = now;
                ++changes[i];
            }
        }
        const auto paintsInLastSecond = std::count_if(
            paintMs.begin(), paintMs.end(), [&](std::int64_t at) { return at > endMs - 1000; });
        EXPECT_EQ(paintsInLastSecond, 1000 / FRAME_MS) << "the room paints at more than one rhythm";
        for (std::size_t i = 0; i < ids.size(); ++i) {
            SCOPED_TRACE("emoticon " + std::to_string(i));
            EXPECT_GE(firstFrameMs[i], FRAME_MS - FRAME_MS / 4);
            // Held half a frame longer at most, and then drawn late as any change may be.
            EXPECT_LE(firstFrameMs[i], FRAME_MS + FRAME_MS / 2 + FRAME_MS / 4)
                << "its first frame was held more than half a frame longer";
            EXPECT_GE(shortestMs[i], FRAME_MS - FRAME_MS / 4)
                << "a frame lost more than a quarter of its time";
            // Its own pace after the first frame: one change a frame.
            const std::int64_t ranMs =
                endMs - (startMs + static_cast<std::int64_t>(i) * c.apartMs) - firstFrameMs[i];
            EXPECT_NEAR(changes[i], 1 + ranMs / FRAME_MS, 1);
        }
        for (int id : ids)
            canvas.RemoveSprite(id);
        ptest::RunUntilIdle();
    }
}

// GIFs put on air one after another while the UI thread is busy (a storm sent at once) first
// show together in one paint: each counts from there, so each shows its first frame whole and all
// share every paint after it, however long the burst took.
TEST_F(CanvasAtRestTest, GifsPutOnAirInABusyTurnStartWhenTheyFirstShow) {
    const int ids[] = {AddGif(0, 300, 20, 20), (ptest::StallUiFor(40), AddGif(30, 300, 20, 20)),
                       (ptest::StallUiFor(40), AddGif(60, 300, 20, 20))};
    CPaintRecorder recorder(window);
    ptest::AdvanceVirtualTime(1); // the first paint shows all three
    ASSERT_FALSE(recorder.paints.empty());
    const std::int64_t shownMs = GetTickCountMs() - 1;
    for (int id : ids)
        EXPECT_EQ(ReadSpriteAnimationStartMs(canvas, id), shownMs);
    const QColor red = Rgb(RED), green = Rgb(GREEN);
    ptest::AdvanceVirtualTime(98);
    for (int x : {10, 40, 70})
        EXPECT_EQ(Shown().pixelColor(x, 310), red) << x;
    ptest::AdvanceVirtualTime(1);
    for (int x : {10, 40, 70})
        EXPECT_EQ(Shown().pixelColor(x, 310), green) << x;
    recorder.paints.clear();
    ptest::AdvanceVirtualTime(1000);
    EXPECT_EQ(recorder.paints.size(), 10u);
}

// Each change repaints where the sprite was and where it is now, and nothing else.
TEST_F(CanvasAtRestTest, AChangeRepaintsWhereTheSpriteWasAndIs) {
    const int id = Add(SolidPng(40, 30, RED), 10, 10, 500, "moved");
    ptest::RunUntilIdle();
    struct CCase {
        const char* name;
        void (*change)(CAnimationCanvas&, int);
        QRegion repainted;
    };
    const CCase cases[] = {
        {"moved", [](CAnimationCanvas& c, int s) { c.MoveSprite(s, 100, 120); },
         QRegion(10, 10, 40, 30) + QRect(100, 120, 40, 30)},
        {"scaled", [](CAnimationCanvas& c, int s) { c.SetSpriteScale(s, 2000, 1000); },
         QRegion(100, 120, 80, 30)},
        {"brightened", [](CAnimationCanvas& c, int s) { c.SetSpriteBrightness(s, 50); },
         QRegion(100, 120, 80, 30)},
        {"picture replaced",
         [](CAnimationCanvas& c, int s) { c.SetSpritePicture(s, SolidPng(10, 10, GREEN)); },
         QRegion(100, 120, 80, 30)},
        {"removed", [](CAnimationCanvas& c, int s) { c.RemoveSprite(s); },
         QRegion(100, 120, 20, 10)},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPaintRecorder recorder(window);
        c.change(canvas, id);
        ptest::RunUntilIdle();
        ASSERT_EQ(recorder.paints.size(), 1u);
        EXPECT_EQ(recorder.paints[0], c.repainted);
        ExpectShownAsRendered();
    }

    // A sprite whose lifetime ends goes from the window with one paint of where it was.
    CSpriteSpec spec;
    spec.SetPicture(SolidPng(30, 20, RED));
    spec.SetLifetime(50);
    canvas.AddSprite(spec, 120, 60, 0, "brief");
    ptest::RunUntilIdle();
    CPaintRecorder recorder(window);
    ptest::AdvanceVirtualTime(50);
    ASSERT_EQ(recorder.paints.size(), 1u);
    EXPECT_EQ(recorder.paints[0], QRegion(120, 60, 30, 20));
    ExpectShownAsRendered();
}

TEST_F(CanvasTest, LoopForeverAndLifetimeFromNow) {
    CSpriteSpec spec;
    spec.SetPicture(SolidGif(10, 10, {{0, 100}, {1, 100}}));
    spec.SetAnimate(true);
    spec.SetLoopCount(1);
    const int id = canvas.AddSprite(spec, 0, 0, 0, "big");
    ptest::AdvanceVirtualTime(150);
    canvas.SetSpriteLoopForever(id); // the one pass no longer ends it
    ptest::AdvanceVirtualTime(5000);
    ASSERT_TRUE(canvas.FindSprite(id).has_value());
    EXPECT_EQ(canvas.FindSprite(id)->loopCount, 0);
    canvas.SetSpriteLifetime(id, 300);
    EXPECT_EQ(canvas.FindSprite(id)->lifetimeLeftMs, 300);
    ptest::AdvanceVirtualTime(299);
    EXPECT_TRUE(canvas.FindSprite(id).has_value());
    ptest::AdvanceVirtualTime(1);
    EXPECT_FALSE(canvas.FindSprite(id).has_value());
}

// The appear sound plays once per add, from the sprite description's bytes (copied: the caller
// drops its buffer at once) or from its file (read as it plays); a description reset after the
// add plays none.
TEST_F(CanvasTest, AppearSoundIsPlayedOnceFromBytesOrFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath("tone.wav").toStdString();
    QFile written(QString::fromStdString(file));
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    const CBytes tone = wavmake::ToneWav(0xA0);
    written.write(reinterpret_cast<const char*>(tone.data()), static_cast<qint64>(tone.size()));
    written.close();
    CSpriteSpec spec;
    spec.SetPicture(SolidPng(4, 4, RED));
    spec.SetSound(wavmake::ToneWav(0x90));
    canvas.AddSprite(spec, 0, 0, 0, "");
    spec.Reset();
    ASSERT_TRUE(ptest::WaitForSoundAnswer());
    canvas.AddSprite(spec, 0, 0, 0, "");
    spec.SetSoundFile(file);
    canvas.AddSprite(spec, 0, 0, 0, "");
    ASSERT_TRUE(ptest::WaitForSoundAnswer());
    const std::vector<ptest::CPlayedSound> expected = {{"", wavmake::ToneWav(0x90)}, {file, {}}};
    EXPECT_EQ(ptest::GetPlayedSounds(), expected);
}

TEST_F(CanvasTest, MouseHitTestingAndPressedSprite) {
    struct CEvents {
        std::vector<std::string> log;
    } events;
    auto logOf = [&](const char* what) {
        return [&events, what](CObjectBase&, int, int value) {
            events.log.push_back(std::string(what) + " " + std::to_string(value));
            return 0;
        };
    };
    canvas.Bind(EVT_CANVAS_LBUTTON_DOWN, logOf("down"));
    canvas.Bind(EVT_CANVAS_RBUTTON_DOWN, logOf("right"));
    canvas.Bind(EVT_CANVAS_WHEEL, logOf("wheel"));
    canvas.Bind(EVT_SPRITE_DBLCLK, logOf("dblclk-sprite"));
    canvas.Bind(EVT_CANVAS_DBLCLK, [&](CObjectBase&, int) {
        events.log.push_back("dblclk-canvas");
        return 0;
    });
    canvas.Bind(EVT_CANVAS_LBUTTON_UP, [&](CObjectBase&, int) {
        events.log.push_back("up");
        return 0;
    });
    canvas.Bind(EVT_CANVAS_MOUSE_MOVE, [&](CObjectBase&, int, int x, int y, int id) {
        events.log.push_back("move " + std::to_string(x) + "," + std::to_string(y) + " " +
                             std::to_string(id));
        return 0;
    });

    const int lower = Add(SolidPng(50, 50, GREEN), 0, 0, 1);
    // A fully transparent upper sprite over the same spot: presses go through it.
    const int upper = Add(SolidGif(50, 50, {{3, 100}}), 0, 0, 9);
    const int opaque = Add(SolidPng(10, 10, RED), 100, 100, 0);
    EXPECT_EQ(ptest::CanvasHitTest(canvas, 10, 10), lower);
    EXPECT_EQ(ptest::CanvasHitTest(canvas, 105, 105), opaque);
    EXPECT_EQ(ptest::CanvasHitTest(canvas, 300, 300), 0);
    (void)upper;

    ptest::CanvasLeftDown(canvas, 10, 10);
    ptest::CanvasMouseMove(canvas, 12, 13);
    canvas.RemoveSprite(lower);
    ptest::CanvasMouseMove(canvas, 14, 15);
    ptest::CanvasLeftUp(canvas, 14, 15);
    ptest::CanvasMouseMove(canvas, 16, 17);
    ptest::CanvasLeftDown(canvas, 300, 300);
    ptest::CanvasMouseMove(canvas, 301, 301);
    ptest::CanvasLeftUp(canvas, 301, 301);
    ptest::CanvasRightDown(canvas, 105, 105);
    ptest::CanvasWheel(canvas, 105, 105, 3);
    ptest::CanvasWheel(canvas, 105, 105, -1);
    ptest::CanvasDoubleClick(canvas, 105, 105);
    ptest::CanvasDoubleClick(canvas, 300, 300);

    const std::vector<std::string> want = {
        "down 1",        "move 12,13 1",    "move 14,15 -1",  "up",
        "move 16,17 0",  "down 0",          "move 301,301 0", "up",
        "right 3",       "wheel 3",         "wheel -1",       "dblclk-sprite 3",
        "dblclk-canvas", "dblclk-sprite 0", "dblclk-canvas"};
    EXPECT_EQ(events.log, want);
}

// A GIF blown up far beyond its file: 40 frames of 1 x 10 pixels as the big screen, one scale
// across the room's width, so each frame shows at 450 x 4500 (8 MB). Kept, every frame would
// take 324 MB (and 300 such frames in an 8 KB file 2.4 GB); the canvas keeps what its budget
// holds and scales the rest as they are shown.
TEST_F(CanvasTest, KeptFramesStayWithinOneBudget) {
    const QColor shown[] = {Rgb(RED), Rgb(GREEN), Rgb(BLUE)};
    std::vector<std::pair<int, int>> strip;
    for (int i = 0; i < 40; ++i)
        strip.push_back({i % 3, 100});
    CSpriteSpec spec;
    spec.SetPicture(SolidGif(1, 10, strip));
    spec.SetAnimate(true);
    spec.SetScale(450 * 1000);
    const int id = canvas.AddSprite(spec, 0, 100, 0, "big");
    for (int pass = 0; pass < 2; ++pass) {
        // Darkened in the second pass: frames scaled as they are drawn get the formulas too.
        canvas.SetSpriteBrightness(id, pass == 0 ? 0 : -50);
        for (int i = 0; i < 40; ++i) {
            SCOPED_TRACE("pass " + std::to_string(pass) + ", frame " + std::to_string(i));
            QColor want = shown[i % 3];
            if (pass == 1)
                want = QColor(want.red() / 2 + want.red() % 2, want.green() / 2 + want.green() % 2,
                              want.blue() / 2 + want.blue() % 2); // 255 -> 128
            const QImage shot = canvas.Grab();
            ASSERT_EQ(shot.pixelColor(225, 700), want);
            ASSERT_EQ(shot.pixelColor(449, 100), want);
            ASSERT_LE(ptest::GetCanvasKeptFrameBytes(canvas),
                      CAnimationCanvas::LIMIT_KEPT_FRAME_BYTES);
            ASSERT_EQ(ptest::CanvasHitTest(canvas, 449, 799), id);
            ptest::AdvanceVirtualTime(100);
        }
    }
    // What a sprite kept goes with it.
    canvas.RemoveSprite(id);
    EXPECT_EQ(ptest::GetCanvasKeptFrameBytes(canvas), 0);

    // A GIF of 160 frames shown at 450 x 300, beyond the bytes of a loop kept whole, plays from
    // a few frames decoded ahead at that size, never all of them.
    std::vector<std::pair<int, int>> ordinary;
    for (int i = 0; i < 160; ++i)
        ordinary.push_back({i % 3, 100});
    spec.SetPicture(SolidGif(225, 150, ordinary));
    spec.SetScale(2000);
    canvas.AddSprite(spec, 0, 100, 0, "big");
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(PixelAt(225, 250), shown[i % 3]) << i;
        ASSERT_LE(GetCanvasStreamedBytes(canvas),
                  (CGifFrameStream::LIMIT_AHEAD_FRAMES + 1) * 450LL * 300 * 4);
        ptest::AdvanceVirtualTime(100);
    }
}

// A GIF of every frame's patch over one full first frame: frame i (i > 0) adds a green 10 x 10
// square at SquareOf(i), so the frame shown can be read off the room.
CBytes SquaresGif(int w, int h, int count, int delayMs) {
    std::vector<gifmake::CSolidFrame> frames = {{0, delayMs}};
    for (int i = 1; i < count; ++i)
        frames.push_back({1, delayMs, (i % (w / 10)) * 10, (i / (w / 10)) * 10, 10, 10});
    return gifmake::MakeSolidGif(w, h, frames);
}
QPoint SquareOf(int frame, int w) {
    return QPoint((frame % (w / 10)) * 10 + 5, (frame / (w / 10)) * 10 + 5);
}

// The big screen of the report: 450 x 450, 250 frames at 25 per second, 202 MB decoded at the
// file's size where the room used to keep 128 MiB and loop the first 6.6 s. Every frame shows
// in turn, each for its delay, the last one too, and the next pass starts again from the first.
TEST_F(CanvasTest, ALongGifPlaysEveryFrameInTheRoom) {
    const QColor red(255, 0, 0), green(0, 255, 0);
    CSpriteSpec spec;
    spec.SetPicture(SquaresGif(450, 450, 250, 40));
    spec.SetLayer(100);
    spec.SetAnimate(true);
    const int id = canvas.AddSprite(spec, 0, 100, 0, "big");
    ASSERT_EQ(canvas.FindSprite(id)->frameCount, 250);
    const QPoint top(0, 100);
    for (int i = 0; i < 250; ++i) {
        SCOPED_TRACE(i);
        const QImage shot = canvas.Grab();
        ASSERT_EQ(canvas.FindSprite(id)->frame, i);
        // Frame 0 is all red; no frame paints the square after the last one's.
        ASSERT_EQ(shot.pixelColor(top + SquareOf(i, 450)), i > 0 ? green : red);
        ASSERT_EQ(shot.pixelColor(top + SquareOf(i + 1, 450)), red);
        ASSERT_LE(GetCanvasStreamedBytes(canvas),
                  (CGifFrameStream::LIMIT_AHEAD_FRAMES + 1) * 450LL * 450 * 4);
        // Not a moment before its time.
        ptest::AdvanceVirtualTime(39);
        ASSERT_EQ(canvas.Grab().pixelColor(top + SquareOf(i + 1, 450)), red);
        ptest::AdvanceVirtualTime(1);
    }
    EXPECT_EQ(canvas.FindSprite(id)->frame, 0);
    EXPECT_EQ(canvas.FindSprite(id)->passesDone, 1);
    EXPECT_EQ(PixelAt(top.x() + SquareOf(100, 450).x(), top.y() + SquareOf(100, 450).y()), red);

    // A room that looks in only at the end of the pass, as a window shown again does, sees the
    // last frame.
    canvas.RemoveSprite(id);
    const int late = canvas.AddSprite(spec, 0, 100, 0, "big");
    ptest::AdvanceVirtualTime(249 * 40 + 20);
    const QImage shot = canvas.Grab();
    EXPECT_EQ(canvas.FindSprite(late)->frame, 249);
    EXPECT_EQ(shot.pixelColor(top + SquareOf(249, 450)), green);
    EXPECT_EQ(shot.pixelColor(top + SquareOf(1, 450)), green);
}

// An emoticon set to one pass lives as long as its animation: 300 frames of 450 x 800 at 100 ms
// (432 MB decoded, where the room used to drop it after 9.1 s) stay 30 s, the last frame
// included, and go at 30 s.
TEST_F(CanvasTest, AOnePassEmoticonLivesItsWholeAnimation) {
    CSpriteSpec spec;
    spec.SetPicture(SquaresGif(450, 800, 300, 100));
    spec.SetLayer(20000);
    spec.SetAnimate(true);
    spec.SetLoopCount(1);
    const int id = canvas.AddSprite(spec, 0, 0, 0, "emo");
    for (const int step : {9100, 10900, 9950}) {
        ptest::AdvanceVirtualTime(step);
        canvas.Grab();
        ASSERT_TRUE(canvas.FindSprite(id).has_value()) << step;
    }
    const QImage last = canvas.Grab();
    ASSERT_TRUE(canvas.FindSprite(id).has_value());
    EXPECT_EQ(canvas.FindSprite(id)->frame, 299);
    EXPECT_EQ(last.pixelColor(SquareOf(299, 450)), QColor(0, 255, 0));
    ptest::AdvanceVirtualTime(50);
    EXPECT_FALSE(canvas.FindSprite(id).has_value());
    EXPECT_EQ(PixelAt(5, 5), QColor(0, 0, 0));
}

TEST_F(CanvasTest, BackgroundStretchedOverTheWholeCanvas) {
    // The canvas is exactly the room's 450 x 800 client area: a picture stretched over it
    // reaches every corner, and nothing lies outside.
    const QImage empty = canvas.Grab();
    EXPECT_EQ(empty.size(), QSize(450, 800));
    EXPECT_EQ(canvas.GetWidth(), 450);
    EXPECT_EQ(canvas.GetHeight(), 800);

    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath("bg.png").toStdString();
    {
        QImage image(45, 80, QImage::Format_RGB32);
        image.fill(QColor(10, 200, 30));
        ASSERT_TRUE(image.save(QString::fromStdString(path)));
    }
    canvas.SetBackgroundFile(path);
    const QImage shot = canvas.Grab();
    for (QPoint p : {QPoint(0, 0), QPoint(449, 0), QPoint(0, 799), QPoint(449, 799)})
        EXPECT_EQ(shot.pixelColor(p), QColor(10, 200, 30)) << p.x() << "," << p.y();

    // A missing or undecodable file keeps the picture shown; nothing falls back to the plain
    // background colour.
    canvas.SetBackgroundColor(0x00FFFF); // yellow
    const std::string notPicture = QDir(dir.path()).filePath("bg.emf").toStdString();
    {
        QFile file(QString::fromStdString(notPicture));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(200, '\x01'));
    }
    EXPECT_FALSE(canvas.SetBackgroundFile(path + ".missing"));
    EXPECT_FALSE(canvas.SetBackgroundFile(notPicture));
    EXPECT_EQ(PixelAt(225, 400), QColor(10, 200, 30));

    // The built-in background is a real picture, not a plain fill.
    canvas.SetDefaultBackground();
    const QImage builtIn = canvas.Grab();
    EXPECT_NE(builtIn.pixelColor(225, 50), builtIn.pixelColor(225, 750));
    EXPECT_NE(builtIn.pixelColor(225, 400), QColor(255, 255, 0));
}

// A phone's portrait photo, stored on its side with orientation 6, stands upright as a product
// picture and as the room's background.
TEST_F(CanvasTest, PhotosStandUpright) {
    QImage stored(40, 20, QImage::Format_RGB32);
    stored.fill(QColor(0, 0, 255));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            stored.setPixelColor(x, y, QColor(255, 0, 0));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    stored.save(&buffer, "JPEG", 100);
    const CBytes photo = testenv::AddExifOrientation(CBytes(jpeg.begin(), jpeg.end()), 6);
    auto isRed = [](QColor c) { return c.red() > 200 && c.blue() < 60; };
    auto isBlue = [](QColor c) { return c.blue() > 200 && c.red() < 60; };

    const int id = Add(photo, 100, 100, 5);
    EXPECT_EQ(canvas.FindSprite(id)->naturalWidth, 20);
    EXPECT_EQ(canvas.FindSprite(id)->naturalHeight, 40);
    EXPECT_TRUE(isRed(PixelAt(110, 105)));
    EXPECT_TRUE(isBlue(PixelAt(110, 135)));
    canvas.RemoveSprite(id);

    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("portrait.jpg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(photo.data()), static_cast<qint64>(photo.size()));
    file.close();
    ASSERT_TRUE(canvas.SetBackgroundFile(path.toStdString()));
    EXPECT_TRUE(isRed(PixelAt(225, 100)));
    EXPECT_TRUE(isBlue(PixelAt(225, 700)));
}

// Real time, bounded: the pool's threads decode while this one handles their answers.
template <typename CCheck> bool WaitForPool(CCheck check) {
    for (int i = 0; i < 10000; ++i) {
        QCoreApplication::processEvents();
        if (check())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A picture too large to decode on the UI thread (a 1080p GIF as the big screen, a large
// emoticon) is decoded by the decoding pool: the room keeps answering, the sprite shows once its
// first frame is ready, and its animation and lifetime count from then.
TEST_F(CanvasTest, ALargePictureIsDecodedOffTheUiThread) {
    CSpriteSpec spec;
    spec.SetPicture(SolidGif(1920, 1080, {{0, 100}, {1, 100}}));
    spec.SetAnimate(true);
    spec.SetScale(250);
    spec.SetLifetime(500);
    const int id = canvas.AddSprite(spec, 0, 0, 0, "big");
    ASSERT_TRUE(canvas.FindSprite(id).has_value());
    EXPECT_FALSE(canvas.FindSprite(id)->hasPicture);
    EXPECT_EQ(PixelAt(10, 10), QColor(0, 0, 0));
    ASSERT_TRUE(WaitForPool([&] { return canvas.FindSprite(id)->hasPicture; }));
    EXPECT_EQ(canvas.FindSprite(id)->naturalWidth, 1920);
    EXPECT_EQ(canvas.FindSprite(id)->lifetimeLeftMs, 500);
    EXPECT_EQ(PixelAt(10, 10), QColor(255, 0, 0));
    ptest::AdvanceVirtualTime(99);
    EXPECT_EQ(PixelAt(10, 10), QColor(255, 0, 0));
    ptest::AdvanceVirtualTime(1);
    EXPECT_EQ(PixelAt(10, 10), QColor(0, 255, 0));
    ptest::AdvanceVirtualTime(399);
    EXPECT_TRUE(canvas.FindSprite(id).has_value());
    ptest::AdvanceVirtualTime(1);
    EXPECT_FALSE(canvas.FindSprite(id).has_value()) << "the lifetime never ran out";
}

// A picture set while an older one is still being decoded aside wins, whichever is ready first:
// the older never shows, not even for a moment.
TEST_F(CanvasTest, ANewerPictureWinsOverAnOlderOneStillDecoding) {
    CSpriteSpec spec;
    spec.SetPicture(SolidPng(10, 10, BLUE));
    const int id = canvas.AddSprite(spec, 0, 0, 0, "big");
    // The older is quick to decode and so is ready first; the newer takes longer.
    canvas.SetSpritePicture(id, SolidGif(1024, 1024, {{0, 100}, {1, 100}}));
    std::vector<std::pair<int, int>> frames(40, {1, 100});
    frames.front().first = 2;
    canvas.SetSpritePicture(id, SolidGif(1920, 1080, frames));
    bool olderShown = false;
    ASSERT_TRUE(WaitForPool([&] {
        const auto record = canvas.FindSprite(id);
        olderShown = olderShown || record->naturalWidth == 1024;
        return record->naturalWidth == 1920 || olderShown;
    })) << "the newer picture never showed";
    EXPECT_FALSE(olderShown);
    EXPECT_EQ(canvas.FindSprite(id)->frameCount, 40);
    EXPECT_EQ(PixelAt(5, 5), QColor(0, 0, 255));
}

// A picture file reaches the room as its path when it is large (a long 1080p GIF as the big
// screen): only its start is read on the UI thread, for its size, and the file is read and
// decoded aside. A small one is read at once; a missing one is no picture.
TEST_F(CanvasTest, ALargePictureFileIsReadOffTheUiThread) {
    QTemporaryDir folder;
    auto write = [&](const char* name, const CBytes& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path.toStdString();
    };
    std::vector<std::pair<int, int>> frames(6, {1, 100});
    frames.front().first = 0;
    const CBytes bigGif = SolidGif(1920, 1080, frames);
    ASSERT_GE(bigGif.size(), CSpriteSpec::LIMIT_INLINE_FILE_BYTES);
    const std::string big = write("big.gif", bigGif);
    const std::string small = write("small.gif", SolidGif(40, 30, {{1, 100}, {2, 100}}));
    struct CCase {
        const char* name;
        std::string path;
        bool keptAsPath;
        int width; // 0: no picture
    };
    const CCase cases[] = {
        {"a large file", big, true, 1920},
        {"a small file", small, false, 40},
        {"a missing file", big + ".missing", false, 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSpriteSpec spec;
        spec.SetPictureFile(c.path);
        spec.SetAnimate(true);
        spec.SetScale(200);
        EXPECT_EQ(spec.GetPictureFile().empty(), !c.keptAsPath);
        EXPECT_EQ(spec.GetRendering().width, c.width);
        const int id = canvas.AddSprite(spec, 0, 0, 0, "big");
        EXPECT_EQ(canvas.FindSprite(id)->hasPicture, c.width > 0 && !c.keptAsPath);
        ASSERT_TRUE(!c.keptAsPath ||
                    WaitForPool([&] { return canvas.FindSprite(id)->hasPicture; }));
        EXPECT_EQ(canvas.FindSprite(id)->naturalWidth, c.width);
        canvas.RemoveSprite(id);
    }

    // A sprite on air takes another picture file the same way.
    CSpriteSpec spec;
    spec.SetPictureFile(small);
    const int id = canvas.AddSprite(spec, 0, 0, 0, "big");
    canvas.SetSpritePictureFile(id, big);
    EXPECT_FALSE(canvas.FindSprite(id)->hasPicture);
    ASSERT_TRUE(WaitForPool([&] { return canvas.FindSprite(id)->hasPicture; }));
    EXPECT_EQ(canvas.FindSprite(id)->naturalWidth, 1920);
    EXPECT_EQ(PixelAt(5, 5), QColor(255, 0, 0));
    canvas.SetSpritePictureFile(id, small);
    EXPECT_EQ(canvas.FindSprite(id)->naturalWidth, 40);
}

TEST_F(CanvasTest, HostileGifsStayBounded) {
    // Thousands of frames: every one plays, and no more are held than a loop kept whole may.
    std::vector<std::pair<int, int>> many(1500, {0, 20});
    many.back().first = 1;
    CSpriteSpec spec;
    spec.SetPicture(SolidGif(40, 40, many));
    spec.SetAnimate(true);
    const int id = canvas.AddSprite(spec, 0, 0, 0, "many");
    ASSERT_TRUE(canvas.FindSprite(id).has_value());
    EXPECT_EQ(canvas.FindSprite(id)->frameCount, 1500);
    ptest::AdvanceVirtualTime(1498 * 20 + 5);
    EXPECT_EQ(PixelAt(0, 0), QColor(255, 0, 0));
    ptest::AdvanceVirtualTime(20);
    EXPECT_EQ(PixelAt(0, 0), QColor(0, 255, 0)); // frame 1499
    EXPECT_LE(GetCanvasStreamedBytes(canvas), CGifFrameStream::LIMIT_LOOP_BYTES);
    canvas.RemoveSprite(id);
    // A screen of 65535 x 65535 declared in the header: no picture, and no size either.
    CBytes huge = SolidGif(2, 2, {{0, 100}});
    huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;
    const int hugeId = Add(huge, 0, 0, 0);
    EXPECT_FALSE(canvas.FindSprite(hugeId)->hasPicture);
    EXPECT_EQ(GetPictureSize(huge).width, 0);
}

TEST(CanvasWithoutWindow, EveryOperationDoesNothing) {
    CAnimationCanvas canvas; // never created
    CSpriteSpec spec;
    spec.SetPicture(SolidPng(4, 4, RED));
    spec.SetSound(wavmake::ToneWav(0x90)); // a sound the player would take
    ptest::ClearPlayedSounds();
    EXPECT_EQ(canvas.AddSprite(spec, 0, 0, 0, "a"), -1);
    EXPECT_EQ(canvas.FindSpriteByName("a"), -1);
    canvas.RemoveSprite(1);
    canvas.MoveSprite(1, 5, 5);
    canvas.SetSpriteScale(1, 500, 500);
    canvas.SetSpriteText(1, "x", "", 0);
    canvas.SetSpritePicture(1, SolidPng(4, 4, RED));
    canvas.SetSpriteBrightness(1, 50);
    canvas.SetSpriteLoopForever(1);
    canvas.SetSpriteLifetime(1, 100);
    canvas.SetDefaultBackground();
    canvas.SetBackgroundFile("/nonexistent/bg.png");
    canvas.SetBackgroundColor(0x00FF00);
    EXPECT_FALSE(canvas.FindSprite(1).has_value());
    EXPECT_EQ(canvas.GetSpriteName(1), "");
    EXPECT_EQ(canvas.GetSpriteTop(1), 0);
    EXPECT_EQ(canvas.GetHeight(), 0);
    QImage target(4, 4, QImage::Format_ARGB32_Premultiplied);
    canvas.RenderInto(target);
    EXPECT_TRUE(target.isNull());
    EXPECT_TRUE(canvas.ListSprites().empty());
    EXPECT_TRUE(canvas.Grab().isNull());
    EXPECT_EQ(canvas.GetWidth(), 0);
    EXPECT_TRUE(ptest::GetPlayedSounds().empty()); // no sound from a failed add
}

TEST(CanvasHandles, CopiesShareOneCanvasAndResetGivesNone) {
    CRoomForm form;
    ASSERT_NE(form.Open(), 0);
    CAnimationCanvas canvas;
    ASSERT_TRUE(canvas.Create(form, 0, 0, 450, 800));
    CAnimationCanvas copy(canvas);
    CAnimationCanvas assigned;
    assigned.CopyFrom(canvas);
    CSpriteSpec spec;
    spec.SetPicture(SolidPng(4, 4, RED));
    const int id = copy.AddSprite(spec, 0, 0, 0, "elf");
    EXPECT_EQ(canvas.FindSpriteByName("elf"), id);
    EXPECT_EQ(assigned.FindSpriteByName("elf"), id);
    assigned.Reset();
    EXPECT_EQ(assigned.FindSpriteByName("elf"), -1);
    EXPECT_EQ(assigned.AddSprite(spec, 0, 0, 0, "x"), -1);
    EXPECT_EQ(canvas.FindSpriteByName("elf"), id);

    // Destroying the window drops the sprites; a new window starts empty but keeps counting.
    form.Destroy();
    EXPECT_EQ(canvas.FindSpriteByName("elf"), -1);
    ASSERT_NE(form.Open(), 0);
    ASSERT_TRUE(canvas.Create(form, 0, 0, 450, 800));
    EXPECT_EQ(canvas.FindSpriteByName("elf"), -1);
    EXPECT_GT(canvas.AddSprite(spec, 0, 0, 0, "elf"), id);
    form.Destroy();
}

TEST(SpriteSpec, ResetAndRendering) {
    CSpriteSpec spec;
    spec.SetText("abc");
    spec.SetPicture(SolidPng(30, 20, RED));
    spec.SetLayer(5);
    spec.SetScale(200);
    spec.SetBrightness(10);
    spec.SetTintColor(RED);
    spec.SetTintPercent(40);
    spec.SetAnimate(true);
    spec.SetLoopCount(2);
    spec.SetLifetime(50);
    spec.SetSound(CBytes{1});
    spec.SetSoundFile("/a/sound.wav");
    spec.Reset();
    EXPECT_EQ(spec.GetText(), "");
    EXPECT_EQ(spec.GetFont(), "");
    EXPECT_EQ(spec.GetTextColor(), 0u);
    EXPECT_FALSE(spec.HasPicture());
    EXPECT_TRUE(spec.GetSound().empty());
    EXPECT_TRUE(spec.GetSoundFile().empty());
    EXPECT_EQ(spec.GetLayer(), 0);
    EXPECT_EQ(spec.GetScale(), 1000);
    EXPECT_EQ(spec.GetBrightness(), 0);
    EXPECT_EQ(spec.GetTintColor(), 0xFFFFFFu);
    EXPECT_EQ(spec.GetTintPercent(), 0);
    EXPECT_FALSE(spec.IsAnimate());
    EXPECT_EQ(spec.GetLoopCount(), 0);
    EXPECT_EQ(spec.GetLifetime(), 0);

    // The rendering follows the picture and is dropped when the picture changes.
    spec.SetPicture(SolidPng(30, 20, RED));
    EXPECT_EQ(spec.GetRendering().width, 30);
    spec.SetPicture(SolidPng(7, 9, RED));
    EXPECT_EQ(spec.GetRendering().width, 7);
    EXPECT_EQ(spec.GetRendering().height, 9);
    spec.SetPicture(CBytes{1, 2, 3});
    EXPECT_EQ(spec.GetRendering().width, 0);
}

} // namespace
