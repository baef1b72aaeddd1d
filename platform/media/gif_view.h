#pragma once

#include "platform/controls/win_control.h"

#include <cstdint>
#include <string>
#include <vector>

// A window that shows a GIF animation (or a still picture), animating by itself on the platform
// clock and looping without end, whatever loop count the file carries. Frames are decoded at the
// size they are drawn by the decoding pool every animation shares: a loop that fits is decoded
// once, a longer GIF costs a few frames. Drawing mode 3
// stretches the frame over the whole view (aspect not kept); other modes centre it at its own
// size. The background colour shows where no frame is drawn. Everything may be set before the
// window exists.
class CGifView : public CWinControl {
public:
    static constexpr int DRAW_MODE_CENTER = 0;
    static constexpr int DRAW_MODE_STRETCH = 3;

    CGifView();
    CGifView(const CGifView& other) = default;
    CGifView& operator=(const CGifView& other) = default;

    // COLORREF 0x00BBGGRR.
    void SetBackgroundColor(std::uint32_t colorref);
    void SetDrawMode(int mode);
    // A file this large is read and decoded off the UI thread and shows when ready.
    static constexpr std::uintmax_t LIMIT_INLINE_FILE_BYTES = 4u << 20;

    // Loads the file and starts its animation; false (and the view empty) when it is no picture.
    // A file of LIMIT_INLINE_FILE_BYTES or more answers true at once and stays empty when it
    // turns out to be no picture.
    bool LoadFile(const std::string& path);
    // Shows these GIF bytes (copied); empty bytes clear the view. False (and the view empty)
    // for bytes that are no picture.
    bool LoadData(const std::vector<std::uint8_t>& bytes);
    bool HasPicture() const;
    int GetFrameCount() const;
};
