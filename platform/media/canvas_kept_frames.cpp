// The frames a sprite keeps drawn (scaled, brightened, tinted) within the canvas's budget.

#include "platform/drawing/image_draw_internal.h"
#include "platform/media/animation_canvas.h"
#include "platform/media/canvas_sprite_internal.h"

// The size an animation's frames are decoded at to be drawn at `drawn`: the file's own when
// frames that large would be too many bytes to keep a few of, and the painter scales them.
QSize DecodedSize(const QSize& file, const QSize& drawn) {
    const std::int64_t drawnPixels = static_cast<std::int64_t>(drawn.width()) * drawn.height();
    if (drawnPixels * 4 > LIMIT_STREAMED_FRAME_BYTES &&
        drawnPixels > static_cast<std::int64_t>(file.width()) * file.height())
        return file;
    return drawn;
}

bool CSprite::Keep(QImage& slot, std::int64_t& bytesOfKind, const QImage& frame,
                   const QImage& from) {
    const std::int64_t bytes = frame.constBits() == from.constBits() ? 0 : frame.sizeInBytes();
    if (kept.used + bytes > CAnimationCanvas::LIMIT_KEPT_FRAME_BYTES)
        return false;
    kept.used += bytes;
    bytesOfKind += bytes;
    slot = frame;
    return true;
}

CFrameLook CSprite::CurrentLook() {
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
CFrameLook CSprite::StreamedLook(const QSize& file, const QSize& size) {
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
