/*
 * Parses a RIFF/WAVE header. It walks the chunks after the 12-byte RIFF header, takes the PCM
 * settings from fmt and the position of data, and returns a default CWavFormat for anything it
 * does not accept.
 */
#include "platform/media/sound_player.h"

#include <cstring>

// Built into the program and into the media module alike: both read the header.

namespace {

std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t ReadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

} // namespace

CWavFormat ParseWavFormat(const std::uint8_t* data, std::size_t size) {
    CWavFormat out;
    if (data == nullptr || size < 12 || std::memcmp(data, "RIFF", 4) != 0 ||
        std::memcmp(data + 8, "WAVE", 4) != 0)
        return out;
    bool haveFormat = false;
    std::size_t pos = 12;
    while (pos + 8 <= size) {
        const std::uint8_t* chunk = data + pos;
        const std::size_t length = ReadU32(chunk + 4);
        const std::size_t body = pos + 8;
        const std::size_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || length > available)
                return out;
            // Offsets within fmt: the tag is at 0, channels at 2, the rate at 4 and the bits at
            // 14; bytes 8 to 13 are not read.
            const int formatTag = ReadU16(data + body);
            out.channels = ReadU16(data + body + 2);
            out.sampleRate = static_cast<int>(ReadU32(data + body + 4));
            out.bitsPerSample = ReadU16(data + body + 14);
            // Only uncompressed PCM (tag 1), mono or stereo, at 8 or 16 bits passes; otherwise the
            // partly filled result is discarded.
            if (formatTag != 1 || out.channels < 1 || out.channels > 2 || out.sampleRate <= 0 ||
                (out.bitsPerSample != 8 && out.bitsPerSample != 16))
                return CWavFormat();
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return CWavFormat();
            out.dataOffset = body;
            // A data chunk longer than the bytes left is cut to what is there: 1000 declared with
            // 600 left gives 600.
            out.dataSize = length < available ? length : available;
            out.valid = out.dataSize > 0;
            return out;
        }
        // A chunk running past the end stops the walk, with no data found.
        if (length > available)
            break;
        // Chunks are padded to an even length.
        pos = body + length + (length & 1);
    }
    return CWavFormat();
}
