#pragma once

// Qt side of picture handling, shared by the canvas, the sprite description, the raster image and
// the panels. Platform-internal: program code uses platform/drawing/picture.h.

#include <QColor>
#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Every frame of a picture file, in the premultiplied format the painter blends fastest.
struct CPictureFrames {
    std::vector<QImage> frames;
    std::vector<int> delaysMs; // display time of each frame
    int totalMs = 0;           // one pass of the animation

    bool IsEmpty() const { return frames.empty(); }
    QSize GetSize() const { return frames.empty() ? QSize() : frames.front().size(); }
};

// Frames shorter than this are shown for the fallback delay, as browsers do: many GIFs declare
// 0 or 10 ms and would otherwise spin.
inline constexpr int DELAY_MIN_FRAME_MS = 20;
inline constexpr int DELAY_FALLBACK_FRAME_MS = 100;
// Bounds for hostile GIFs: frames beyond these are not decoded (the animation keeps what it has).
inline constexpr int LIMIT_MAX_FRAMES = 1000;
inline constexpr std::int64_t LIMIT_MAX_FRAME_BYTES = 128LL * 1024 * 1024;

// Decodes JPEG, PNG, BMP, GIF, TIFF or ICO bytes (TIFF through Qt's image-format plugins); an
// empty result when they are no picture or are cut short. Only the first
// frame when allFrames is false. Qt's reader allocation limit stays in force.
CPictureFrames DecodePictureFrames(const char* data, std::size_t size, bool allFrames);
// First frame only.
QImage DecodePictureImage(const char* data, std::size_t size);
// Width and height from the header (JPEG, PNG, BMP) without decoding the pixels; a GIF decodes
// its first frame, since its header may promise a screen that cannot be allocated;
// an invalid size when the bytes are no picture.
QSize ReadPictureSize(const char* data, std::size_t size);

// COLORREF 0x00BBGGRR to a colour; -1 (0xFFFFFFFF) stands for "no colour" and gives white.
QColor ColorFromColorRef(std::uint32_t colorref);

// Brightness: channel + channel * percent / 100, clamped to 0..255. Tint: every channel of every
// pixel that is not transparent moves toward the tint colour by tintPercent (0..100).
void ApplyBrightnessAndTint(QImage& image, int brightnessPercent, std::uint32_t tintColor,
                            int tintPercent);

// Text drawn on a transparent picture, one line per "\n", in the font of the font text (turned
// by its angle).
QImage RenderTextImage(const std::string& text, const std::string& fontText,
                       std::uint32_t colorref);

// What a sprite description has decoded and rendered, kept until its text, font or picture
// changes and shared with the sprites added from it (nine cells from one filler decode once).
struct CSpriteSpecCache {
    bool framesReady = false;
    std::shared_ptr<const CPictureFrames> frames; // null when there is no decodable picture
    bool textReady = false;
    QImage textImage;
};
