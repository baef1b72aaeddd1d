#pragma once

// Platform-internal: the canvas behind every handle copy of a CAnimationCanvas.

#include "platform/controls/control_internal.h"
#include "platform/core/timer_queue.h"
#include "platform/media/animation_canvas.h"
#include "platform/media/canvas_sprite_internal.h"

#include <QImage>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QPainter;

// Whether a picture is too large to decode on the UI thread (a 1080p GIF's screen, a file of many
// MB): it is decoded by the decoding pool and shows when ready.
bool DecodesSlowly(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// The canvas behind every handle copy. The sprites live only while the window does.
class CCanvasCore : public CCoreOf<CCanvasCore> {
public:
    ~CCanvasCore() override { StopWake(); }
    QWidget* CreateWidget(QWidget* parent) override;
    void OnWidgetDestroying(QWidget* widget) override;

    bool Live() const { return widget != nullptr; }
    QSize CanvasSize() const {
        std::lock_guard guard(lock);
        return QSize(clientWidth > 0 ? clientWidth : width,
                     clientHeight > 0 ? clientHeight : height);
    }

    CSprite* Find(int spriteId) {
        for (auto& sprite : sprites)
            if (sprite->id == spriteId)
                return sprite.get();
        return nullptr;
    }

    // Brings the sprites to `now`: removes those whose lifetime or passes are over and moves
    // animations to their current frame. Returns where the picture changed.
    QRegion Advance(std::int64_t now);

    // Replaces the sprite's picture with `bytes`; `shared` holds the same bytes for a decode
    // aside, and null keeps the decode here.
    void SetPicture(CSprite& sprite, const std::vector<std::uint8_t>& bytes,
                    std::shared_ptr<const std::vector<std::uint8_t>> shared);
    // Decodes the sprite's picture (the bytes, or else the file read there) on the decoding
    // pool, with its animation's first frame at the size it is drawn now; the sprite shows when
    // both are ready.
    void LoadAside(CSprite& sprite, std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                   std::string path = {});
    void OnPictureReady(int spriteId, std::shared_ptr<const CPictureFrames> frames,
                        std::shared_ptr<CGifFrameStream> stream);

    std::int64_t ChooseAnimationStart(std::int64_t now, CSprite& self) const {
        return ::ChooseAnimationStart(now, self, sprites);
    }
    // Starts the clock of an animation put on air at `now`, to be chosen again when a paint first
    // shows it.
    void StartAnimation(CSprite& sprite, std::int64_t now) {
        sprite.animStartMs = ChooseAnimationStart(now, sprite);
        sprite.startsWhenShown = true;
    }
    // Before a paint at `now`: the animations it shows for the first time while their first frame
    // is still due count from now (see canvas_timing.cpp).
    void StartShownAnimations(std::int64_t now);

    // Advance outside painting: the window repaints where something changed.
    void CatchUp(std::int64_t now) { Changed(Advance(now)); }
    void CatchUp() { CatchUp(GetTickCountMs()); }

    void NoteRemoved(int spriteId) {
        if (spriteId == pressedId && pressedId > 0)
            pressedRemoved = true;
    }

    // Called after every change with where the picture changed: repaints that part and wakes
    // up for the next frame or expiry.
    void Changed(const QRegion& where);
    void Changed(const QRect& before, const QRect& after) { Changed(QRegion(before) + after); }
    // Wakes for the first change after the moment the sprites were last brought to, or a little
    // later to draw the changes falling due soon after it with it (PlanWake).
    void ScheduleWake();
    void StopWake();

    void RenderBase(const QSize& size);
    // Draws the part `region` of the canvas as it is now, one rectangle of it at a time: under a
    // clip of one rectangle the painter blits whole rows, where a clip of many would split every
    // row into spans and hand them to its threads, waking them all for each small change.
    void Compose(QPainter& painter, const QSize& size, const QRegion& region);
    static void DrawSprite(QPainter& painter, CSprite& sprite);
    // The topmost sprite with a visible pixel at (px, py); 0 for none.
    int HitTest(int px, int py);

    CSpriteRecord MakeRecord(const CSprite& sprite, std::int64_t now) const;

    // Mouse input, in canvas coordinates (from the widget or from tests).
    void LeftDown(int x, int y) {
        pressPoint = {x, y};
        const int hit = HitTest(x, y);
        pressedId = hit;
        pressedRemoved = false;
        Raise(EVT_CANVAS_LBUTTON_DOWN, hit);
    }
    void LeftUp() {
        pressedId = 0;
        pressedRemoved = false;
        Raise(EVT_CANVAS_LBUTTON_UP);
    }
    void RightDown(int x, int y) { Raise(EVT_CANVAS_RBUTTON_DOWN, HitTest(x, y)); }
    void RightUp() { Raise(EVT_CANVAS_RBUTTON_UP); }
    void MouseMove(int x, int y) {
        CatchUp();
        const int pressed = pressedRemoved ? -1 : pressedId;
        Raise(EVT_CANVAS_MOUSE_MOVE, x, y, pressed);
    }
    void Wheel(int delta) {
        wheelRemainder += delta;
        const int steps = wheelRemainder / 120;
        wheelRemainder -= steps * 120;
        if (steps != 0)
            Raise(EVT_CANVAS_WHEEL, steps);
    }
    void DoubleClick(int x, int y) {
        // A double click stands for the second press of the pair: the press it replaces has
        // made this sprite the pressed one as well.
        pressPoint = {x, y};
        const int hit = HitTest(x, y);
        pressedId = hit;
        pressedRemoved = false;
        // Keep the core alive: a handler may drop the last handle of the canvas.
        auto self = shared_from_this();
        Raise(EVT_SPRITE_DBLCLK, hit);
        Raise(EVT_CANVAS_DBLCLK);
    }

    // Before the sprites, which give their bytes back when they go.
    CKeptBytes keptBytes;
    std::vector<std::unique_ptr<CSprite>> sprites; // bottom to top
    int nextId = 1;
    int pressedId = 0;
    bool pressedRemoved = false;
    CCanvasPoint pressPoint;
    int wheelRemainder = 0;
    std::uint32_t backgroundColor = CAnimationCanvas::COLOR_DEFAULT_BACKGROUND;
    QImage background;
    // Background colour and stretched picture at the canvas size, opaque; null for a colour
    // alone.
    QImage base;
    bool baseValid = false;
    CTimerQueue::CTimerId wake = 0;
    std::int64_t plannedWakeMs = -1; // the tick the canvas plans to wake at; -1 for none
    std::int64_t advancedMs = 0;     // the moment the sprites were last brought to
};
