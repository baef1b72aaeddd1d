#include "platform/media/animation_canvas.h"

#include "platform/controls/control_internal.h"
#include "platform/core/clock.h"
#include "platform/core/time_source.h"
#include "platform/core/timer_queue.h"
#include "platform/drawing/gif_frame_stream_internal.h"
#include "platform/drawing/image_draw_internal.h"
#include "platform/drawing/picture_internal.h"
#include "platform/drawing/resources.h"
#include "platform/drawing/resources_internal.h"
#include "platform/media/animation_canvas_internal.h"
#include "platform/media/picture_aside_internal.h"
#include "platform/media/sound_player.h"
#include "platform/system/files.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

namespace {

constexpr std::int64_t TIME_NEVER = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t LIMIT_SPRITE_SIDE = 8192;
// One frame of a 60 Hz display: frame changes this close together reach the screen in the same
// frame anyway, so they are drawn in one paint.
constexpr std::int64_t INTERVAL_DISPLAY_FRAME_MS = 16;
// An animation's frame drawn larger than this is decoded at the file's size and scaled by the
// painter as it is drawn, so a GIF blown up far beyond its file costs time, never memory.
constexpr std::int64_t LIMIT_STREAMED_FRAME_BYTES = 16LL * 1024 * 1024;
// A picture this large (a 1080p GIF's screen, a file of many MB) is decoded by the decoding
// pool and shows when ready: its first frame and the walk over its file would hold the room
// for a quarter of a second.
constexpr std::int64_t LIMIT_INLINE_PICTURE_PIXELS = 1LL << 20;
constexpr std::size_t LIMIT_INLINE_PICTURE_BYTES = 4u << 20;

bool DecodesSlowly(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() >= LIMIT_INLINE_PICTURE_BYTES)
        return true;
    if (bytes.size() < 10 || bytes[0] != 'G' || bytes[1] != 'I' || bytes[2] != 'F')
        return false;
    const std::int64_t width = bytes[6] | (bytes[7] << 8);
    const std::int64_t height = bytes[8] | (bytes[9] << 8);
    return width * height >= LIMIT_INLINE_PICTURE_PIXELS;
}

// The size an animation's frames are decoded at to be drawn at `drawn`: the file's own when
// frames that large would be too many bytes to keep a few of, and the painter scales them.
QSize DecodedSize(const QSize& file, const QSize& drawn) {
    const std::int64_t drawnPixels = static_cast<std::int64_t>(drawn.width()) * drawn.height();
    if (drawnPixels * 4 > LIMIT_STREAMED_FRAME_BYTES &&
        drawnPixels > static_cast<std::int64_t>(file.width()) * file.height())
        return file;
    return drawn;
}

// How a sprite's frames are turned into what is drawn; the frames made for one look are kept
// until it changes, so a steady canvas only blits.
struct CLookKey {
    int scaleX = 1000;
    int scaleY = 1000;
    int brightness = 0;
    std::uint32_t tintColor = CSpriteSpec::TINT_NONE;
    int tintPercent = 0;
    bool operator==(const CLookKey&) const = default;
    // Whether the colour formulas change anything (they do nothing at 0 % either way).
    bool Adjusts() const { return brightness != 0 || tintPercent > 0; }
};

// A natural side at a per-mille scale, to the nearest whole pixel: a third of 390 is 130, so
// nine cells close up into the 390-pixel grid without seams and three times a cell covers the
// grid again.
std::int64_t ScaleSide(int natural, int permille) {
    return (static_cast<std::int64_t>(natural) * permille + 500) / 1000;
}

// Bytes of the frames that the sprites of one canvas keep beyond their decoded pictures.
struct CKeptBytes {
    std::int64_t used = 0;
};

// A frame ready to draw: at its drawn size already, or at its own size for the painter to scale
// as it draws it.
struct CFrameLook {
    QImage image;
    QSize size;
    bool IsNull() const { return image.isNull(); }
};

struct CSprite {
    explicit CSprite(CKeptBytes& keptBytes) : kept(keptBytes) {}
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;
    ~CSprite() { DropKept(); }

    int id = 0;
    std::string name;
    int layer = 0;
    int x = 0;
    int y = 0;
    CLookKey look;
    bool animate = false;
    int loopCount = 0;
    std::int64_t animStartMs = 0;
    std::int64_t deadlineMs = 0; // 0 = no lifetime

    std::string text;
    std::string font;
    std::uint32_t textColor = 0;
    QImage textImage;
    std::shared_ptr<const CPictureFrames> frames;

    int shownFrame = 0;
    std::int64_t shownPosition = 0; // passes done * frame count + shown frame
    // An animation's frames, decoded as they are shown at the size they are drawn; made when the
    // animation first draws a frame.
    std::shared_ptr<CGifFrameStream> stream;
    // The picture being decoded off the UI thread; a later load replaces an earlier one.
    CPictureAside aside;
    int lifetimeMs = 0; // counted from when the picture is ready
    QImage adjusted;    // the streamed frame shown now, brightened and tinted
    std::int64_t adjustedPosition = -1;
    CLookKey adjustedLook;
    // Of a loop its stream keeps whole: every frame brightened and tinted once, by frame index,
    // while the canvas's budget lasts.
    std::vector<QImage> adjustedLoop;
    std::int64_t adjustedLoopBytes = 0;
    CLookKey adjustedLoopLook;
    QSize adjustedLoopSize;
    // A still's picture (or the text) as drawn, kept while the canvas's budget lasts; a null one
    // is not kept. The scaled picture is kept apart from the brightened one, so a brightness
    // change (the nine-grid ring) skips the scaling.
    CKeptBytes& kept; // the canvas's, which outlives its sprites
    QImage scaled;
    std::int64_t scaledBytes = 0;
    int scaledX = 0;
    int scaledY = 0;
    bool scaledText = false;
    QImage processed; // null while the look has no colour formula
    std::int64_t processedBytes = 0;
    CLookKey processedLook;

    bool ShowsText() const { return !text.empty(); }
    int FrameCount() const { return frames ? frames->GetFrameCount() : 0; }
    // An animation's frames come from its stream; so does the still first frame of one held
    // without it.
    bool Streams() const {
        return !ShowsText() && frames && !frames->file.isEmpty() &&
               (animate || frames->first.isNull());
    }

    void DropProcessed() {
        kept.used -= processedBytes;
        processedBytes = 0;
        processed = QImage();
    }
    void DropAdjustedLoop() {
        kept.used -= adjustedLoopBytes;
        adjustedLoopBytes = 0;
        adjustedLoop.clear();
    }
    void DropKept() {
        DropProcessed();
        DropAdjustedLoop();
        adjusted = QImage();
        adjustedPosition = -1;
        kept.used -= scaledBytes;
        scaledBytes = 0;
        scaled = QImage();
    }

    // Keeps the frame in slot when the canvas's budget has room for it; pixels it shares with
    // `from` cost nothing.
    bool Keep(QImage& slot, std::int64_t& bytesOfKind, const QImage& frame, const QImage& from) {
        const std::int64_t bytes = frame.constBits() == from.constBits() ? 0 : frame.sizeInBytes();
        if (kept.used + bytes > CAnimationCanvas::LIMIT_KEPT_FRAME_BYTES)
            return false;
        kept.used += bytes;
        bytesOfKind += bytes;
        slot = frame;
        return true;
    }

    // The frame shown at `now`, and whether the loop count has run out by then.
    int FrameAt(std::int64_t now, bool* passesUsedUp, int* passesDone,
                std::int64_t* position = nullptr) const {
        if (passesUsedUp)
            *passesUsedUp = false;
        if (passesDone)
            *passesDone = 0;
        if (position)
            *position = 0;
        if (!animate || !frames || frames->totalMs <= 0)
            return 0;
        const CPictureFrames::CPlace place = frames->FindPlace(now - animStartMs);
        if (passesDone)
            *passesDone = static_cast<int>(std::min<std::int64_t>(place.passes, 1 << 30));
        if (loopCount > 0 && place.passes >= loopCount && passesUsedUp)
            *passesUsedUp = true;
        // A still's one picture is the same on every pass: nothing to show again.
        if (position)
            *position = FrameCount() > 1 ? place.position : 0;
        return place.frame;
    }

    // The next moment the animation's frame (or pass, for a counted loop) changes.
    std::int64_t NextFrameAt(std::int64_t now) const {
        if (animate && frames && frames->totalMs > 0 && (FrameCount() > 1 || loopCount > 0))
            return std::max(now, animStartMs) + frames->FindPlace(now - animStartMs).leftMs;
        return TIME_NEVER;
    }
    // The moment the animation's frame shown at `now` began; TIME_NEVER for no animation.
    std::int64_t FrameBeganAt(std::int64_t now) const {
        const std::int64_t next = NextFrameAt(now);
        if (next == TIME_NEVER || now < animStartMs)
            return TIME_NEVER;
        const int frame = frames->FindPlace(now - animStartMs).frame;
        return next - frames->delaysMs[static_cast<std::size_t>(frame)];
    }
    // The next moment the picture or the sprite's life changes.
    std::int64_t NextChangeAt(std::int64_t now) const {
        return std::min(deadlineMs > 0 ? deadlineMs : TIME_NEVER, NextFrameAt(now));
    }

    // The picture drawn when it is no animation's stream (the text, else the first frame);
    // null for none.
    const QImage* ShownSource() const {
        const QImage* source = nullptr;
        if (ShowsText())
            source = &textImage;
        else if (frames)
            source = &frames->first;
        return source != nullptr && !source->isNull() ? source : nullptr;
    }
    // The size of what is drawn before it is scaled (every frame of a GIF has the size of its
    // screen, held when its first frame is not); empty for none.
    QSize SourceSize() const {
        if (ShowsText())
            return textImage.isNull() ? QSize() : textImage.size();
        return frames ? frames->GetSize() : QSize();
    }

    // The size the source is drawn at; empty for none. Far beyond the canvas: drawn as nothing
    // rather than allocated.
    QSize DrawnSize(const QSize& source) const {
        if (source.isEmpty())
            return {};
        const std::int64_t w = ScaleSide(source.width(), look.scaleX);
        const std::int64_t h = ScaleSide(source.height(), look.scaleY);
        if (w <= 0 || h <= 0 || w > LIMIT_SPRITE_SIDE || h > LIMIT_SPRITE_SIDE)
            return {};
        return QSize(static_cast<int>(w), static_cast<int>(h));
    }

    // Where the sprite draws now, in canvas pixels; empty when it draws nothing.
    QRect DrawnRect() const {
        const QSize size = DrawnSize(SourceSize());
        return size.isEmpty() ? QRect() : QRect(QPoint(x, y), size);
    }

    // What is drawn now: scaled, then brightened and tinted. Frames are kept while the canvas's
    // budget lasts; a frame beyond it is scaled as it is drawn, so a GIF blown up far beyond its
    // file costs time, never memory.
    CFrameLook CurrentLook() {
        const bool useText = ShowsText();
        const QSize sourceSize = SourceSize();
        const QSize size = DrawnSize(sourceSize);
        if (size.isEmpty())
            return {};
        if (Streams())
            return StreamedLook(sourceSize, size);
        const QImage* source = ShownSource();
        if (source == nullptr)
            return {};
        const std::int64_t w = size.width();
        const std::int64_t h = size.height();
        if (scaledText != useText || scaledX != look.scaleX || scaledY != look.scaleY) {
            DropKept();
            scaledText = useText;
            scaledX = look.scaleX;
            scaledY = look.scaleY;
        }
        const bool adjusts = look.Adjusts();
        if (!(processedLook == look)) {
            DropProcessed();
            processedLook = look;
        }
        if (adjusts && !processed.isNull())
            return {processed, size};

        // No room for what this frame needs kept: the painter scales it as it is drawn, and the
        // colour formulas work on a copy at the frame's own size.
        const std::int64_t frameBytes = w * h * 4;
        QImage sized = scaled;
        const bool natural = size == source->size();
        const std::int64_t needed =
            (sized.isNull() && !natural ? frameBytes : 0) + (adjusts ? frameBytes : 0);
        if (kept.used + needed > CAnimationCanvas::LIMIT_KEPT_FRAME_BYTES) {
            QImage drawn = *source;
            ApplyBrightnessAndTint(drawn, look.brightness, look.tintColor, look.tintPercent);
            return {drawn, size};
        }
        if (sized.isNull()) {
            sized = natural ? *source
                            : source->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (sized.format() != QImage::Format_ARGB32_Premultiplied)
                sized.convertTo(QImage::Format_ARGB32_Premultiplied);
            Keep(scaled, scaledBytes, sized, *source);
        }
        if (!adjusts)
            return {sized, size};
        QImage out = sized;
        ApplyBrightnessAndTint(out, look.brightness, look.tintColor, look.tintPercent);
        Keep(processed, processedBytes, out, sized);
        return {out, size};
    }

    // An animation's frame of now from its stream, decoded at the size it is drawn (at the file's
    // size when that would be too large to keep a few of).
    CFrameLook StreamedLook(const QSize& file, const QSize& size) {
        if (!stream) {
            // From here on only the stream draws the animation: the first frame at the file's
            // size goes.
            frames = WithoutFirstFrame(frames);
            stream = std::make_shared<CGifFrameStream>(frames);
        }
        QImage image = stream->GetFrame(shownPosition, DecodedSize(file, size));
        if (image.isNull())
            return {};
        if (!look.Adjusts())
            return {image, size};
        if (stream->KeepsWhole()) {
            if (!(adjustedLoopLook == look) || adjustedLoopSize != image.size()) {
                DropAdjustedLoop();
                adjustedLoopLook = look;
                adjustedLoopSize = image.size();
            }
            adjustedLoop.resize(static_cast<std::size_t>(FrameCount()));
            QImage& slot = adjustedLoop[static_cast<std::size_t>(shownPosition % FrameCount())];
            if (!slot.isNull())
                return {slot, size};
        }
        if (adjustedPosition != shownPosition || !(adjustedLook == look) ||
            adjusted.size() != image.size()) {
            const QImage frame = image;
            ApplyBrightnessAndTint(image, look.brightness, look.tintColor, look.tintPercent);
            if (!adjustedLoop.empty() &&
                Keep(adjustedLoop[static_cast<std::size_t>(shownPosition % FrameCount())],
                     adjustedLoopBytes, image, frame))
                return {image, size};
            adjusted = image;
            adjustedPosition = shownPosition;
            adjustedLook = look;
        }
        return {adjusted, size};
    }
};

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    ReadFileBytes(path, bytes);
    return bytes;
}

class CCanvasWidget;

} // namespace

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
    QRegion Advance(std::int64_t now) {
        QRegion changed;
        advancedMs = now;
        for (auto it = sprites.begin(); it != sprites.end();) {
            CSprite& sprite = **it;
            bool usedUp = false;
            std::int64_t position = 0;
            const int frame = sprite.FrameAt(now, &usedUp, nullptr, &position);
            if (usedUp || (sprite.deadlineMs > 0 && now >= sprite.deadlineMs)) {
                changed += sprite.DrawnRect();
                NoteRemoved(sprite.id);
                it = sprites.erase(it);
                continue;
            }
            if (frame != sprite.shownFrame || position != sprite.shownPosition) {
                if (!sprite.ShowsText())
                    changed += sprite.DrawnRect();
                sprite.shownFrame = frame;
                sprite.shownPosition = position;
                if (!sprite.ShowsText())
                    changed += sprite.DrawnRect();
            }
            ++it;
        }
        return changed;
    }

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

    // When an animation going on air at `now` starts its clock: with the animations already on
    // air, at the nearest moment one of their frames changes, back up to a display frame or on
    // within its own first frame (which shows until then), so that from then on their changes
    // fall due together wherever their frame times agree: emoticons fired one after another share
    // every paint. At now when there is no such moment. From its start on, its tempo is its own.
    std::int64_t ChooseAnimationStart(std::int64_t now, const CSprite& self) const {
        if (!self.animate || !self.frames || self.frames->totalMs <= 0)
            return now;
        const std::int64_t waitLimit = self.frames->delaysMs.front();
        std::int64_t best = now;
        std::int64_t bestDistance = TIME_NEVER;
        for (const auto& sprite : sprites) {
            if (sprite.get() == &self)
                continue;
            const std::int64_t began = sprite->FrameBeganAt(now);
            if (began != TIME_NEVER && now - began <= INTERVAL_DISPLAY_FRAME_MS &&
                now - began < bestDistance) {
                best = began;
                bestDistance = now - began;
            }
            const std::int64_t next = sprite->NextFrameAt(now);
            if (next != TIME_NEVER && next - now < waitLimit && next - now < bestDistance) {
                best = next;
                bestDistance = next - now;
            }
        }
        return best;
    }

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
    // Wakes for the first change after the moment the sprites were last brought to, waiting up to
    // a display frame longer so that the changes falling due then are drawn with it.
    void ScheduleWake();
    void StopWake();

    void RenderBase(const QSize& size) {
        if (baseValid && (background.isNull() || base.size() == size))
            return;
        // A plain colour is filled under each paint rather than kept as a canvas-sized picture.
        if (background.isNull()) {
            base = QImage();
            baseValid = true;
            return;
        }
        // A picture at the canvas size with no see-through pixel is the base itself, shared
        // rather than copied into a second canvas-sized image.
        if (background.size() == size && MarkOpaqueInPlace(background)) {
            base = background;
            baseValid = true;
            return;
        }
        // Opaque, so that it is copied under every paint with no blending.
        base = QImage(size, QImage::Format_RGB32);
        base.fill(ColorFromColorRef(backgroundColor));
        if (!background.isNull()) {
            QPainter painter(&base);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            DrawImageOnCallingThread(painter, QRect(QPoint(0, 0), size), background);
        }
        baseValid = true;
    }

    // Draws the part `region` of the canvas as it is now, one rectangle of it at a time: under a
    // clip of one rectangle the painter blits whole rows, where a clip of many would split every
    // row into spans and hand them to its threads, waking them all for each small change.
    void Compose(QPainter& painter, const QSize& size, const QRegion& region) {
        RenderBase(size);
        for (const QRect& rect : region) {
            painter.setClipRect(rect);
            // What lies under a sprite that covers the whole rectangle with opaque pixels (an
            // opaque GIF's frame as the big screen) is not drawn to be hidden again.
            std::size_t from = 0;
            bool covered = false;
            for (std::size_t i = sprites.size(); i-- > 0 && !covered;) {
                CSprite& sprite = *sprites[i];
                // Only an opaque animation's frame is drawn without alpha.
                if (!sprite.Streams() || !sprite.frames->opaque ||
                    !sprite.DrawnRect().contains(rect))
                    continue;
                const CFrameLook look = sprite.CurrentLook();
                if (!look.IsNull() && look.image.size() == look.size &&
                    look.image.format() == QImage::Format_RGB32) {
                    from = i;
                    covered = true;
                }
            }
            if (!covered && base.isNull())
                painter.fillRect(rect, ColorFromColorRef(backgroundColor));
            else if (!covered)
                painter.drawImage(rect.topLeft(), base, rect);
            for (std::size_t i = from; i < sprites.size(); ++i)
                if (rect.intersects(sprites[i]->DrawnRect()))
                    DrawSprite(painter, *sprites[i]);
        }
    }

    static void DrawSprite(QPainter& painter, CSprite& sprite) {
        const CFrameLook look = sprite.CurrentLook();
        if (look.IsNull())
            return;
        if (look.image.size() == look.size) {
            painter.drawImage(sprite.x, sprite.y, look.image);
        } else {
            // Smoothing only here: the hint slows every plain blit down many times over.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(QRect(QPoint(sprite.x, sprite.y), look.size), look.image);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        }
    }

    int HitTest(int px, int py) {
        CatchUp();
        for (auto it = sprites.rbegin(); it != sprites.rend(); ++it) {
            CSprite& sprite = **it;
            const CFrameLook look = sprite.CurrentLook();
            if (look.IsNull())
                continue;
            const int lx = px - sprite.x;
            const int ly = py - sprite.y;
            if (lx < 0 || ly < 0 || lx >= look.size.width() || ly >= look.size.height())
                continue;
            // A frame drawn scaled by the painter: the pixel it shows here.
            const int sx = static_cast<int>(static_cast<std::int64_t>(lx) * look.image.width() /
                                            look.size.width());
            const int sy = static_cast<int>(static_cast<std::int64_t>(ly) * look.image.height() /
                                            look.size.height());
            if (qAlpha(look.image.pixel(sx, sy)) > 0)
                return sprite.id;
        }
        return 0;
    }

    CSpriteRecord MakeRecord(const CSprite& sprite, std::int64_t now) const {
        CSpriteRecord r;
        r.id = sprite.id;
        r.name = sprite.name;
        r.layer = sprite.layer;
        r.x = sprite.x;
        r.y = sprite.y;
        r.scaleX = sprite.look.scaleX;
        r.scaleY = sprite.look.scaleY;
        r.brightness = sprite.look.brightness;
        r.tintColor = sprite.look.tintColor;
        r.tintPercent = sprite.look.tintPercent;
        r.text = sprite.text;
        r.font = sprite.font;
        r.textColor = sprite.textColor;
        r.hasPicture = sprite.frames != nullptr;
        const QSize natural = sprite.ShowsText() ? sprite.textImage.size()
                              : sprite.frames    ? sprite.frames->GetSize()
                                                 : QSize(0, 0);
        r.naturalWidth = natural.width();
        r.naturalHeight = natural.height();
        r.animate = sprite.animate;
        r.frameCount = sprite.FrameCount();
        r.loopCount = sprite.loopCount;
        r.frame = sprite.FrameAt(now, nullptr, &r.passesDone);
        r.lifetimeLeftMs =
            sprite.deadlineMs > 0 ? std::max<std::int64_t>(0, sprite.deadlineMs - now) : 0;
        return r;
    }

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

namespace {

class CCanvasWidget : public QWidget {
public:
    CCanvasWidget(QWidget* parent, std::weak_ptr<CControlCore> core)
        : QWidget(parent), m_core(std::move(core)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        auto core = Core();
        if (!core)
            return;
        // One reading for the picture and the next wake: read again after drawing, the clock
        // may have passed a frame change while the paint ran, which would then be neither drawn
        // nor woken for until the change after it.
        const std::int64_t now = GetTickCountMs();
        // What changed since the paint was asked for and lies outside it gets a paint of its
        // own; what lies inside is drawn now.
        const QRegion changed = core->Advance(now);
        const QRegion missed = changed - event->region();
        if (!missed.isEmpty())
            update(missed);
        QPainter painter(this);
        core->Compose(painter, size(), event->region());
        core->ScheduleWake();
    }
    void mousePressEvent(QMouseEvent* event) override {
        auto core = Core();
        if (!core)
            return;
        const QPoint p = event->position().toPoint();
        if (event->button() == Qt::LeftButton)
            core->LeftDown(p.x(), p.y());
        else if (event->button() == Qt::RightButton)
            core->RightDown(p.x(), p.y());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        auto core = Core();
        if (!core)
            return;
        if (event->button() == Qt::LeftButton)
            core->LeftUp();
        else if (event->button() == Qt::RightButton)
            core->RightUp();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (auto core = Core()) {
            const QPoint p = event->position().toPoint();
            core->MouseMove(p.x(), p.y());
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        auto core = Core();
        if (!core)
            return;
        const QPoint p = event->position().toPoint();
        if (event->button() == Qt::LeftButton)
            core->DoubleClick(p.x(), p.y());
        else if (event->button() == Qt::RightButton)
            core->RightDown(p.x(), p.y());
    }
    void wheelEvent(QWheelEvent* event) override {
        if (auto core = Core())
            core->Wheel(event->angleDelta().y());
        event->accept();
    }

private:
    std::shared_ptr<CCanvasCore> Core() const {
        return std::static_pointer_cast<CCanvasCore>(m_core.lock());
    }
    std::weak_ptr<CControlCore> m_core;
};

} // namespace

QWidget* CCanvasCore::CreateWidget(QWidget* parent) {
    auto* made = new CCanvasWidget(parent, weak_from_this());
    StopWake();
    sprites.clear();
    pressedId = 0;
    pressedRemoved = false;
    pressPoint = {};
    baseValid = false;
    return made;
}

void CCanvasCore::OnWidgetDestroying(QWidget* destroyed) {
    sprites.clear();
    background = QImage();
    base = QImage();
    baseValid = false;
    pressedId = 0;
    StopWake();
    CControlCore::OnWidgetDestroying(destroyed);
}

void CCanvasCore::LoadAside(CSprite& sprite, std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                            std::string path) {
    sprite.frames.reset();
    sprite.stream.reset();
    const int spriteId = sprite.id;
    const CLookKey look = sprite.look;
    const bool streams = sprite.animate && !sprite.ShowsText();
    std::weak_ptr<CControlCore> weak = weak_from_this();
    sprite.aside.Load(
        std::move(bytes), std::move(path),
        [look, streams](const CPictureAside::CFrames& frames) -> CPictureAside::CStream {
            if (!streams || frames->file.isEmpty())
                return nullptr;
            const QSize file = frames->GetSize();
            const QSize drawn(static_cast<int>(ScaleSide(file.width(), look.scaleX)),
                              static_cast<int>(ScaleSide(file.height(), look.scaleY)));
            if (drawn.isEmpty())
                return nullptr;
            auto stream = std::make_shared<CGifFrameStream>(WithoutFirstFrame(frames));
            stream->GetFrame(0, DecodedSize(file, drawn));
            return stream;
        },
        [weak, spriteId](CPictureAside::CFrames frames, CPictureAside::CStream stream) {
            if (auto core = std::static_pointer_cast<CCanvasCore>(weak.lock()))
                core->OnPictureReady(spriteId, std::move(frames), std::move(stream));
        });
}

void CCanvasCore::OnPictureReady(int spriteId, std::shared_ptr<const CPictureFrames> frames,
                                 std::shared_ptr<CGifFrameStream> stream) {
    CSprite* sprite = Find(spriteId);
    if (!sprite)
        return;
    const std::int64_t now = GetTickCountMs();
    CatchUp(now);
    // A sprite drawn by its stream holds no first frame at the file's size.
    sprite->frames = stream ? WithoutFirstFrame(frames) : std::move(frames);
    sprite->stream = std::move(stream);
    sprite->DropKept();
    // The animation and the lifetime count from when the picture shows.
    sprite->animStartMs = ChooseAnimationStart(now, *sprite);
    sprite->shownFrame = 0;
    sprite->shownPosition = 0;
    if (sprite->lifetimeMs > 0)
        sprite->deadlineMs = now + sprite->lifetimeMs;
    Changed(sprite->DrawnRect());
}

void CCanvasCore::Changed(const QRegion& where) {
    if (widget && !where.isEmpty())
        widget->update(where);
    ScheduleWake();
}

void CCanvasCore::ScheduleWake() {
    StopWake();
    // A hidden canvas shows nothing; the paint that shows it again plans the next wake.
    if (!widget || !widget->isVisible())
        return;
    std::int64_t first = TIME_NEVER;
    for (const auto& sprite : sprites)
        first = std::min(first, sprite->NextChangeAt(advancedMs));
    if (first == TIME_NEVER)
        return;
    // A change waits for the changes of the same display frame and is drawn with them, each
    // sprite as of that moment from its own clock: a frame shows at most a display frame late
    // and no animation loses time. No sprite changes twice in that time: frames last at least
    // DELAY_MIN_FRAME_MS.
    std::int64_t next = first;
    for (const auto& sprite : sprites) {
        const std::int64_t at = sprite->NextChangeAt(advancedMs);
        if (at <= first + INTERVAL_DISPLAY_FRAME_MS)
            next = std::max(next, at);
    }
    plannedWakeMs = next;
    // The wait counts from now: a change that fell due while the paint ran wakes at once.
    const std::int64_t waitMs = std::clamp<std::int64_t>(next - GetTickCountMs(), 0, 1LL << 30);
    std::weak_ptr<CControlCore> weak = weak_from_this();
    wake = CTimerQueue::AddTimer(waitMs, false, [weak] {
        auto core = std::static_pointer_cast<CCanvasCore>(weak.lock());
        if (!core)
            return;
        core->wake = 0;
        core->CatchUp();
    });
}

void CCanvasCore::StopWake() {
    if (wake)
        CTimerQueue::RemoveTimer(wake);
    wake = 0;
    plannedWakeMs = -1;
}

namespace {

CCanvasCore* LiveCore(const CAnimationCanvas& canvas) {
    auto* core = static_cast<CCanvasCore*>(&canvas.GetCore());
    return core->Live() ? core : nullptr;
}

} // namespace

CAnimationCanvas::CAnimationCanvas() : CWinControl(std::make_shared<CCanvasCore>()) {}

int CAnimationCanvas::AddSprite(const CSpriteSpec& spec, int x, int y, int /*reserved*/,
                                const std::string& name) {
    CCanvasCore* core = LiveCore(*this);
    if (!core)
        return -1;
    // The description caches what it decoded, so nine cells from one picture decode once. The
    // sprite's animation and lifetime count from when its picture is ready: a large first frame
    // still shows for its whole delay.
    const bool fromFile = spec.GetText().empty() && !spec.GetPictureFile().empty();
    const bool loadsAside =
        fromFile || (spec.GetText().empty() && spec.HasPicture() && !spec.GetCache().framesReady &&
                     DecodesSlowly(spec.GetPicture()));
    if (!loadsAside)
        spec.GetRendering();
    const std::int64_t now = GetTickCountMs();
    core->CatchUp(now);
    auto sprite = std::make_unique<CSprite>(core->keptBytes);
    sprite->id = core->nextId++;
    sprite->name = name;
    sprite->layer = spec.GetLayer();
    sprite->x = x;
    sprite->y = y;
    // A description without a usable scale draws at natural size, never at "no size".
    const int scale = spec.GetScale() > 0 ? spec.GetScale() : CSpriteSpec::SCALE_NATURAL;
    sprite->look =
        CLookKey{scale, scale, spec.GetBrightness(), spec.GetTintColor(), spec.GetTintPercent()};
    sprite->animate = spec.IsAnimate();
    sprite->loopCount = std::max(0, spec.GetLoopCount());
    sprite->animStartMs = now;
    sprite->lifetimeMs = std::max(0, spec.GetLifetime());
    sprite->deadlineMs = sprite->lifetimeMs > 0 && !loadsAside ? now + sprite->lifetimeMs : 0;
    sprite->text = spec.GetText();
    sprite->font = spec.GetFont();
    sprite->textColor = spec.GetTextColor();
    CSpriteSpecCache& cache = spec.GetCache();
    if (!sprite->text.empty())
        sprite->textImage = cache.textImage;
    if (loadsAside) {
        core->LoadAside(*sprite, fromFile ? nullptr : spec.SharePicture(), spec.GetPictureFile());
    } else {
        if (!cache.framesReady && spec.HasPicture()) {
            cache.frames = DecodeAnimation(spec.SharePicture());
            cache.framesReady = true;
        }
        // Animated, the sprites of this description draw only through their streams: the
        // description keeps no first frame at the file's size for them either.
        if (sprite->animate)
            cache.frames = WithoutFirstFrame(cache.frames);
        sprite->frames = cache.frames;
        sprite->animStartMs = core->ChooseAnimationStart(now, *sprite);
    }
    const int id = sprite->id;
    const int layer = sprite->layer;
    const QRect drawn = sprite->DrawnRect();
    auto at =
        std::upper_bound(core->sprites.begin(), core->sprites.end(), layer,
                         [](int l, const std::unique_ptr<CSprite>& s) { return l < s->layer; });
    core->sprites.insert(at, std::move(sprite));
    if (!spec.GetSoundFile().empty())
        CSoundPlayer::PlayFile(spec.GetSoundFile());
    else if (!spec.GetSound().empty())
        CSoundPlayer::Play(spec.GetSound());
    core->Changed(drawn);
    return id;
}

int CAnimationCanvas::FindSpriteByName(const std::string& name) const {
    CCanvasCore* core = LiveCore(*this);
    if (!core)
        return -1;
    core->CatchUp();
    for (auto it = core->sprites.rbegin(); it != core->sprites.rend(); ++it)
        if ((*it)->name == name)
            return (*it)->id;
    return -1;
}

void CAnimationCanvas::RemoveSprite(int id) {
    CCanvasCore* core = LiveCore(*this);
    if (!core)
        return;
    auto& list = core->sprites;
    auto it = std::find_if(list.begin(), list.end(), [id](const auto& s) { return s->id == id; });
    if (it == list.end())
        return;
    core->NoteRemoved(id);
    const QRect drawn = (*it)->DrawnRect();
    list.erase(it);
    core->Changed(drawn);
}

void CAnimationCanvas::MoveSprite(int id, int x, int y) {
    CCanvasCore* core = LiveCore(*this);
    CSprite* sprite = core ? core->Find(id) : nullptr;
    if (!sprite)
        return;
    const QRect before = sprite->DrawnRect();
    sprite->x = x;
    sprite->y = y;
    core->Changed(before, sprite->DrawnRect());
}

void CAnimationCanvas::SetSpriteScale(int id, int scaleX, int scaleY) {
    if (scaleX <= 0)
        return;
    CCanvasCore* core = LiveCore(*this);
    CSprite* sprite = core ? core->Find(id) : nullptr;
    if (!sprite)
        return;
    const QRect before = sprite->DrawnRect();
    sprite->look.scaleX = scaleX;
    sprite->look.scaleY = scaleY <= 0 ? scaleX : scaleY;
    core->Changed(before, sprite->DrawnRect());
}

void CAnimationCanvas::SetSpriteBrightness(int id, int percent) {
    CCanvasCore* core = LiveCore(*this);
    CSprite* sprite = core ? core->Find(id) : nullptr;
    if (!sprite)
        return;
    sprite->look.brightness = percent;
    core->Changed(sprite->DrawnRect());
}

void CAnimationCanvas::SetSpriteText(int id, const std::string& text, const std::string& fontText,
                                     std::uint32_t colorref) {
    CCanvasCore* core = LiveCore(*this);
    CSprite* sprite = core ? core->Find(id) : nullptr;
    if (!sprite)
        return;
    const QRect before = sprite->DrawnRect();
    sprite->text = text;
    if (!fontText.empty())
        sprite->font = fontText;
    if (colorref != COLOR_KEEP)
        sprite->textColor = colorref;
    sprite->textImage = RenderTextImage(sprite->text, sprite->font, sprite->textColor);
    sprite->DropKept();
    core->Changed(before, sprite->DrawnRect());
}

void CAnimationCanvas::SetSpritePicture(int id, const std::vector<std::uint8_t>& bytes) {
    CCanvasCore* core = LiveCore(*this);
    CSprite* sprite = core ? core->Find(id) : nullptr;
    if (!sprite)
        return;
    // Only a picture decoded aside keeps its bytes: a large one is copied only then.
    if (DecodesSlowly(bytes))
        SetSpritePicture(id, std::vector<std::uint8_t>(bytes));
    else
        core->SetPicture(*sprite, bytes, nullptr);
}

void CAnimationCanvas::SetSpritePicture(int id, std::vector<std::uint8_t>&& bytes) {
    CCanvasCore* core = LiveCore(*this);
    CSprite* sprite = core ? core->Find(id) : nullptr;
    if (!sprite)
        return;
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    core->SetPicture(*sprite, *shared, shared);
}

void CAnimationCanvas::SetSpritePictureFile(int id, const std::string& path) {
    CCanvasCore* core = LiveCore(*this);
    CSprite* sprite = core ? core->Find(id) : nullptr;
    if (!sprite)
        return;
    std::error_code error;
    const std::uintmax_t fileBytes = std::filesystem::file_size(std::filesystem::path(path), error);
    if (error || fileBytes < CSpriteSpec::LIMIT_INLINE_FILE_BYTES) {
        SetSpritePicture(id, ReadWholeFile(path));
        return;
    }
    const QRect before = sprite->DrawnRect();
    sprite->DropKept();
    core->LoadAside(*sprite, nullptr, path);
    core->Changed(before);
}

void CCanvasCore::SetPicture(CSprite& sprite, const std::vector<std::uint8_t>& bytes,
                             std::shared_ptr<const std::vector<std::uint8_t>> shared) {
    const QRect before = sprite.DrawnRect();
    sprite.stream.reset();
    if (shared && DecodesSlowly(bytes)) {
        sprite.DropKept();
        LoadAside(sprite, std::move(shared));
        Changed(before);
        return;
    }
    sprite.aside.Cancel();
    sprite.frames = shared ? DecodeAnimation(std::move(shared)) : DecodeAnimation(bytes);
    sprite.animStartMs = ChooseAnimationStart(GetTickCountMs(), sprite);
    sprite.shownFrame = 0;
    sprite.shownPosition = 0;
    sprite.DropKept();
    Changed(before, sprite.DrawnRect());
}

void CAnimationCanvas::SetSpriteLoopForever(int id) {
    CCanvasCore* core = LiveCore(*this);
    CSprite* sprite = core ? core->Find(id) : nullptr;
    if (!sprite)
        return;
    const std::int64_t now = GetTickCountMs();
    core->CatchUp(now);
    if ((sprite = core->Find(id)) == nullptr)
        return;
    if (!sprite->animate)
        sprite->animStartMs = core->ChooseAnimationStart(now, *sprite);
    sprite->animate = true;
    sprite->loopCount = 0;
    // The frame shown stays until its time is up; only the next wake changes.
    core->Changed(QRegion());
}

void CAnimationCanvas::SetSpriteLifetime(int id, int ms) {
    CCanvasCore* core = LiveCore(*this);
    CSprite* sprite = core ? core->Find(id) : nullptr;
    if (!sprite)
        return;
    sprite->deadlineMs = ms > 0 ? GetTickCountMs() + ms : 0;
    sprite->lifetimeMs = 0; // from now, even for a picture still being decoded
    core->Changed(QRegion());
}

std::optional<CSpriteRecord> CAnimationCanvas::FindSprite(int id) const {
    CCanvasCore* core = LiveCore(*this);
    if (!core)
        return std::nullopt;
    const std::int64_t now = GetTickCountMs();
    core->CatchUp(now);
    CSprite* sprite = core->Find(id);
    if (!sprite)
        return std::nullopt;
    return core->MakeRecord(*sprite, now);
}

std::string CAnimationCanvas::GetSpriteName(int id) const {
    auto record = FindSprite(id);
    return record ? record->name : std::string();
}

int CAnimationCanvas::GetSpriteTop(int id) const {
    auto record = FindSprite(id);
    return record ? record->y : 0;
}

std::vector<CSpriteRecord> CAnimationCanvas::ListSprites() const {
    std::vector<CSpriteRecord> out;
    CCanvasCore* core = LiveCore(*this);
    if (!core)
        return out;
    const std::int64_t now = GetTickCountMs();
    core->CatchUp(now);
    for (const auto& sprite : core->sprites)
        out.push_back(core->MakeRecord(*sprite, now));
    return out;
}

CCanvasPoint CAnimationCanvas::GetPressPoint() const {
    CCanvasCore* core = LiveCore(*this);
    return core ? core->pressPoint : CCanvasPoint{};
}

bool CAnimationCanvas::SetBackgroundFile(const std::string& path) {
    CCanvasCore* core = LiveCore(*this);
    if (!core)
        return false;
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    QImage picture = DecodePictureImage(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // What the audience sees stays until there is a picture to replace it; only the empty path
    // asks for no picture.
    if (picture.isNull() && !path.empty())
        return false;
    core->background = std::move(picture);
    core->baseValid = false;
    core->Changed(QRect(QPoint(0, 0), core->CanvasSize()));
    return true;
}

void CAnimationCanvas::SetDefaultBackground() {
    CCanvasCore* core = LiveCore(*this);
    if (!core)
        return;
    core->background = LoadResourcePicture(RESOURCE_DEFAULT_BACKGROUND);
    core->baseValid = false;
    core->Changed(QRect(QPoint(0, 0), core->CanvasSize()));
}

void CAnimationCanvas::SetBackgroundColor(std::uint32_t colorref) {
    CCanvasCore* core = LiveCore(*this);
    if (!core)
        return;
    core->backgroundColor = colorref;
    core->baseValid = false;
    core->Changed(QRect(QPoint(0, 0), core->CanvasSize()));
}

QImage CAnimationCanvas::Grab() const {
    QImage image;
    RenderInto(image);
    return image;
}

void CAnimationCanvas::RenderInto(QImage& target) const {
    CCanvasCore* core = LiveCore(*this);
    if (!core) {
        target = QImage();
        return;
    }
    const std::int64_t now = GetTickCountMs();
    core->CatchUp(now);
    const QSize size = core->CanvasSize();
    if (size.isEmpty()) {
        target = QImage();
        return;
    }
    if (target.size() != size || target.format() != QImage::Format_ARGB32_Premultiplied)
        target = QImage(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    core->Compose(painter, size, QRect(QPoint(0, 0), size));
}

std::int64_t GetCanvasKeptBytes(const CAnimationCanvas& canvas) {
    CCanvasCore* core = LiveCore(canvas);
    return core ? core->keptBytes.used : 0;
}

std::int64_t GetCanvasStreamedBytes(const CAnimationCanvas& canvas) {
    CCanvasCore* core = LiveCore(canvas);
    std::int64_t bytes = 0;
    if (core)
        for (const auto& sprite : core->sprites)
            if (sprite->stream)
                bytes += sprite->stream->GetWindowBytes();
    return bytes;
}

int HitTestCanvas(const CAnimationCanvas& canvas, int x, int y) {
    CCanvasCore* core = LiveCore(canvas);
    return core ? core->HitTest(x, y) : 0;
}

std::int64_t ReadCanvasPlannedWakeMs(const CAnimationCanvas& canvas) {
    CCanvasCore* core = LiveCore(canvas);
    return core ? core->plannedWakeMs : -1;
}

std::int64_t ReadSpriteAnimationStartMs(const CAnimationCanvas& canvas, int id) {
    CCanvasCore* core = LiveCore(canvas);
    CSprite* sprite = core ? core->Find(id) : nullptr;
    return sprite && !sprite->aside.IsLoading() ? sprite->animStartMs : -1;
}
