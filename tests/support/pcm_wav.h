#pragma once

// WAV files made in memory for tests: a RIFF header, a 16-byte fmt chunk and a data chunk of
// one repeated sample byte.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wavmake {

// formatTag 1 is PCM. dataLength is what the data chunk claims; dataBytes how many sample bytes
// follow it (fewer for a file cut short).
inline std::vector<std::uint8_t> MakeWav(int formatTag, int channels, int bits,
                                         std::uint32_t dataLength, int dataBytes,
                                         std::uint8_t sample = 0x80) {
    std::vector<std::uint8_t> out;
    auto text = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    auto u16 = [&](int v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    text("RIFF");
    u32(static_cast<std::uint32_t>(36 + dataBytes));
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(formatTag);
    u16(channels);
    u32(8000);
    u32(static_cast<std::uint32_t>(8000 * channels * bits / 8));
    u16(channels * bits / 8);
    u16(bits);
    text("data");
    u32(dataLength);
    out.insert(out.end(), static_cast<std::size_t>(dataBytes), sample);
    return out;
}

// A short 8-bit mono PCM sound the player takes; the tone byte tells two sounds apart.
inline std::vector<std::uint8_t> ToneWav(std::uint8_t tone, int samples = 64) {
    return MakeWav(1, 1, 8, static_cast<std::uint32_t>(samples), samples, tone);
}

} // namespace wavmake
