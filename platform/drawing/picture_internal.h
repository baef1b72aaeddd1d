#pragma once

// Qt side of picture handling, shared by the canvas, the sprite description, the raster image and
// the panels. Platform-internal: program code uses platform/drawing/picture.h.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A picture file's first frame, in the premultiplied format the painter blends fastest, and
// for an animation the timing of all its frames and the file they are decoded from as they are
// shown (CGifFrameStream): an animation of any length costs its file, never its frames. A viewer
// that shows an animation only through its stream holds it without the first frame
// (WithoutFirstFrame), which the stream then decodes from the file like any other: a frame at
// the file's size is many of those a stream keeps at the size shown.
struct CPictureFrames {
    QImage first;
    QSize screen;                     // the size of every frame, the first one's
    std::vector<int> delaysMs;        // display time of each frame; one entry for a still picture
    std::vector<std::int64_t> endsMs; // end of each frame within one pass
    std::int64_t totalMs = 0;         // one pass of the animation
    QByteArray file;                  // kept only for an animation of more than one frame
    // Holds the bytes `file` reads without a copy of its own, when it was decoded from bytes
    // shared with their owner (a sprite description's picture).
    std::shared_ptr<const void> fileOwner;
    // Of the file's bytes: pictures decoded apart from one file find each other's frames by it.
    std::size_t fileHash = 0;
    // Every frame of the animation is opaque all over, so it can be drawn without blending.
    bool opaque = false;

    bool IsEmpty() const { return screen.isEmpty(); }
    int GetFrameCount() const { return static_cast<int>(delaysMs.size()); }
    QSize GetSize() const { return screen; }
    // The frame shown `inPassMs` (0 <= inPassMs < totalMs) into a pass.
    int FindFrameAt(std::int64_t inPassMs) const;

    // Where an animation playing for `elapsedMs` (0 or more) stands.
    struct CPlace {
        std::int64_t passes = 0; // passes done
        int frame = 0;
        std::int64_t position = 0; // passes * frame count + frame
        std::int64_t leftMs = 0;   // until the frame after it is due
    };
    CPlace FindPlace(std::int64_t elapsedMs) const;
};

// Frames shorter than this are shown for the fallback delay, as browsers do: many GIFs declare
// 0 or 10 ms and would otherwise spin.
inline constexpr int DELAY_MIN_FRAME_MS = 20;
inline constexpr int DELAY_FALLBACK_FRAME_MS = 100;
// The longest side a picture may have. GIF and JPEG cannot be larger, no picture meant for a
// 450-wide room comes near it, and Qt's smooth scaling of a side some millions long never ends
// for some target sizes: a file claiming one is no picture.
inline constexpr int LIMIT_PICTURE_SIDE = 65535;

// The frames of a GIF found by walking its blocks, without decoding a pixel: the delay of each
// whole frame (before the fallback), and the logical screen; the walk ends after `frameLimit`
// frames. Empty when the bytes are no GIF.
struct CGifLayout {
    QSize screen;
    std::vector<int> delaysMs;
    // No frame has transparent pixels or clears its place to the background, and the first
    // does not give its place back: once the first frame is opaque, every frame is.
    bool keepsOpaque = true;
};
CGifLayout ScanGifLayout(const char* data, std::size_t size,
                         std::size_t frameLimit = static_cast<std::size_t>(-1));

// Decodes the first frame of JPEG, PNG, BMP, GIF, TIFF, WebP or ICO bytes (TIFF and WebP through
// Qt's image-format plugins), turned upright as its EXIF orientation says (a JPEG's or TIFF's
// tag, a PNG's eXIf chunk, a WebP's EXIF chunk); an empty result when they are no picture or are
// cut short. With `animation`, a GIF of several frames also keeps its file and the timing of
// every frame. Qt's reader allocation limit stays in force.
CPictureFrames DecodePictureFrames(const char* data, std::size_t size, bool animation);
// The same, an animation's file read from the shared bytes themselves rather than a copy.
CPictureFrames DecodePictureFrames(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                   bool animation);
// The same animation without its first frame (the file's bytes shared, not copied); a still
// picture, or one without the frame already, as it is.
std::shared_ptr<const CPictureFrames>
WithoutFirstFrame(const std::shared_ptr<const CPictureFrames>& frames);
// First frame only.
QImage DecodePictureImage(const char* data, std::size_t size);
// Width and height from the header (JPEG, PNG, BMP), upright as the EXIF orientation turns the
// picture, without decoding the pixels; a GIF's screen when it can be allocated and holds a whole
// frame, else its first frame is decoded; an invalid size when the bytes are no picture.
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
    // Of a picture file kept as its path: its size, read from the file's start.
    bool fileSizeReady = false;
    QSize fileSize;
};
