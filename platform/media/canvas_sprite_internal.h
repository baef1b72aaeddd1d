#pragma once

// Platform-internal: one sprite of the animation canvas, what it shows and when, and the frames
// it keeps within the canvas's budget.

#include "platform/drawing/gif_frame_stream_internal.h"
#include "platform/drawing/picture_internal.h"
#include "platform/drawing/sprite_spec.h"
#include "platform/media/canvas_timing_internal.h"
#include "platform/media/picture_aside_internal.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr std::int64_t LIMIT_SPRITE_SIDE = 8192;
// An animation's frame drawn larger than this is decoded at the file's size and scaled by the
// painter as it is drawn, so a GIF blown up far beyond its file costs time, never memory.
inline constexpr std::int64_t LIMIT_STREAMED_FRAME_BYTES = 16LL * 1024 * 1024;

// The size an animation's frames are decoded at to be drawn at `drawn`: the file's own when
// frames that large would be too many bytes to keep a few of, and the painter scales them.
QSize DecodedSize(const QSize& file, const QSize& drawn);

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
inline std::int64_t ScaleSide(int natural, int permille) {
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
    // The animation's start was chosen when it was put on air, before any paint showed it.
    bool startsWhenShown = false;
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
    bool Keep(QImage& slot, std::int64_t& bytesOfKind, const QImage& frame, const QImage& from);

    // The frame shown at `now`, and whether the loop count has run out by then.
    int FrameAt(std::int64_t now, bool* passesUsedUp, int* passesDone,
                std::int64_t* position = nullptr) const;
    // The next moment the animation's frame (or pass, for a counted loop) changes.
    std::int64_t NextFrameAt(std::int64_t now) const;
    // The moment the animation's frame shown at `now` began; TIME_NEVER for no animation.
    std::int64_t FrameBeganAt(std::int64_t now) const;
    // The next moment the picture or the sprite's life changes.
    std::int64_t NextChangeAt(std::int64_t now) const;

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
    CFrameLook CurrentLook();
    // An animation's frame of now from its stream, decoded at the size it is drawn (at the file's
    // size when that would be too large to keep a few of).
    CFrameLook StreamedLook(const QSize& file, const QSize& size);
};
