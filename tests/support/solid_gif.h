#pragma once

// GIFs made in memory for tests and benchmarks: every frame is one solid entry of a four-colour
// palette, with its own delay, over the whole screen or a patch of it. The codes are written
// uncompressed (a clear code every two pixels keeps them 3 bits wide), so any size and frame
// count can be made without an encoder; a long animation of small patches over one full first
// frame stays a small file however large it decodes.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace gifmake {

struct CSolidFrame {
    int index = 0; // palette entry, 0 to 3
    int delayMs = 100;
    // The patch the frame covers; a width of 0 covers the whole screen.
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int disposal = 1; // 1 keep, 2 restore to background, 3 restore to the previous frame
    std::optional<std::array<std::uint8_t, 12>> localPalette;
};

// Red, green, blue, black.
constexpr std::array<std::uint8_t, 12> PALETTE_RGB_BLACK = {255, 0, 0,   0, 255, 0,
                                                            0,   0, 255, 0, 0,   0};

// lastEntryTransparent: palette entry 3 is transparent in every frame.
inline std::vector<std::uint8_t>
MakeSolidGif(int w, int h, const std::vector<CSolidFrame>& frames,
             bool lastEntryTransparent = false,
             const std::array<std::uint8_t, 12>& palette = PALETTE_RGB_BLACK) {
    std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    auto u16 = [&](int v) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    u16(w);
    u16(h);
    out.insert(out.end(), {0x81, 0, 0});
    out.insert(out.end(), palette.begin(), palette.end());
    for (const CSolidFrame& frame : frames) {
        const int fw = frame.w > 0 ? frame.w : w;
        const int fh = frame.w > 0 ? frame.h : h;
        // Graphic control: disposal, and entry 3 transparent when asked.
        out.insert(out.end(), {0x21, 0xF9, 0x04,
                               static_cast<std::uint8_t>((frame.disposal << 2) |
                                                         (lastEntryTransparent ? 1 : 0))});
        u16(frame.delayMs / 10);
        out.insert(out.end(), {3, 0, 0x2C});
        u16(frame.w > 0 ? frame.x : 0);
        u16(frame.w > 0 ? frame.y : 0);
        u16(fw);
        u16(fh);
        if (frame.localPalette) {
            out.push_back(0x81);
            out.insert(out.end(), frame.localPalette->begin(), frame.localPalette->end());
        } else {
            out.push_back(0);
        }
        out.push_back(2); // minimum code size
        std::vector<std::uint8_t> data;
        unsigned acc = 0;
        int bits = 0;
        auto put = [&](int code) {
            acc |= static_cast<unsigned>(code) << bits;
            bits += 3;
            while (bits >= 8) {
                data.push_back(static_cast<std::uint8_t>(acc & 0xFF));
                acc >>= 8;
                bits -= 8;
            }
        };
        for (int i = 0; i < fw * fh; ++i) {
            if (i % 2 == 0)
                put(4); // clear
            put(frame.index);
        }
        put(5); // end
        if (bits > 0)
            data.push_back(static_cast<std::uint8_t>(acc & 0xFF));
        for (std::size_t pos = 0; pos < data.size(); pos += 255) {
            const std::size_t n = std::min<std::size_t>(255, data.size() - pos);
            out.push_back(static_cast<std::uint8_t>(n));
            out.insert(out.end(), data.begin() + static_cast<long>(pos),
                       data.begin() + static_cast<long>(pos + n));
        }
        out.push_back(0);
    }
    out.push_back(0x3B);
    return out;
}

} // namespace gifmake
