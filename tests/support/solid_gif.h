#pragma once

// GIFs made in memory for tests and benchmarks: every frame is one solid entry of a four-colour
// palette, with its own delay. The codes are written uncompressed (a clear code every two pixels
// keeps them 3 bits wide), so any size and frame count can be made without an encoder.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace gifmake {

struct CSolidFrame {
    int index = 0; // palette entry, 0 to 3
    int delayMs = 100;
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
        // Graphic control: each frame is drawn over the last (disposal 1).
        out.insert(out.end(), {0x21, 0xF9, 0x04,
                               static_cast<std::uint8_t>(lastEntryTransparent ? 0x05 : 0x04)});
        u16(frame.delayMs / 10);
        out.insert(out.end(), {3, 0, 0x2C});
        u16(0);
        u16(0);
        u16(w);
        u16(h);
        out.push_back(0);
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
        for (int i = 0; i < w * h; ++i) {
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
