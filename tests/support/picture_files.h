#pragma once

// Picture files the all-pictures chooser offers, built by hand so the tests need no picture
// library: a TIFF that decodes, a PNG cut short as an interrupted download leaves it, an EMF
// (a format without a reader here), and the orientation tag a phone gives its photos, in a JPEG,
// a PNG or a WebP.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testenv {

// A solid-colour uncompressed RGB TIFF (little-endian, one strip).
inline std::vector<std::uint8_t> MakeSolidTiff(int width, int height, std::uint8_t red,
                                               std::uint8_t green, std::uint8_t blue) {
    std::vector<std::uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto put16 = [&](std::uint32_t value) {
        tiff.push_back(static_cast<std::uint8_t>(value));
        tiff.push_back(static_cast<std::uint8_t>(value >> 8));
    };
    auto put32 = [&](std::uint32_t value) {
        put16(value & 0xFFFF);
        put16(value >> 16);
    };
    constexpr std::uint32_t SHORT = 3, LONG = 4, ENTRIES = 10;
    constexpr std::uint32_t BITS_AT = 8 + 2 + ENTRIES * 12 + 4;
    constexpr std::uint32_t PIXELS_AT = BITS_AT + 6;
    const auto w = static_cast<std::uint32_t>(width);
    const auto h = static_cast<std::uint32_t>(height);
    const struct {
        std::uint32_t tag, type, count, value;
    } entries[ENTRIES] = {
        {256, SHORT, 1, w}, {257, SHORT, 1, h}, {258, SHORT, 3, BITS_AT},
        {259, SHORT, 1, 1}, {262, SHORT, 1, 2}, {273, LONG, 1, PIXELS_AT},
        {277, SHORT, 1, 3}, {278, SHORT, 1, h}, {279, LONG, 1, w * h * 3},
        {284, SHORT, 1, 1},
    };
    put16(ENTRIES);
    for (const auto& entry : entries) {
        put16(entry.tag);
        put16(entry.type);
        put32(entry.count);
        put32(entry.value); // a short's value sits in the first two bytes, little-endian
    }
    put32(0);
    for (int i = 0; i < 3; ++i)
        put16(8);
    for (std::uint32_t i = 0; i < w * h; ++i) {
        tiff.push_back(red);
        tiff.push_back(green);
        tiff.push_back(blue);
    }
    return tiff;
}

// The CRC a PNG chunk ends with, over its type and data.
inline std::uint32_t PngCrc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The first bytes of a 64 x 64 RGB PNG: its signature, its header and the start of its picture
// data, whose announced length runs past the end of the file.
inline std::vector<std::uint8_t> MakeCutShortPng() {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto put32 = [&](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<std::uint8_t>(value >> shift));
    };
    put32(13);
    const std::size_t typeAt = png.size();
    for (const char c : std::string("IHDR"))
        png.push_back(static_cast<std::uint8_t>(c));
    put32(64);
    put32(64);
    for (const std::uint8_t b : {8, 2, 0, 0, 0})
        png.push_back(b);
    put32(PngCrc32(png.data() + typeAt, png.size() - typeAt));
    put32(4000);
    for (const char c : std::string("IDAT"))
        png.push_back(static_cast<std::uint8_t>(c));
    for (const std::uint8_t b : {0x78, 0x9C, 0x63, 0x60, 0x18, 0x05})
        png.push_back(b);
    return png;
}

// The start of an EMF file: its header record with the " EMF" signature.
inline std::vector<std::uint8_t> MakeEmfHeader() {
    std::vector<std::uint8_t> emf(108, 0);
    emf[0] = 1;   // EMR_HEADER
    emf[4] = 108; // record size
    emf[40] = ' ';
    emf[41] = 'E';
    emf[42] = 'M';
    emf[43] = 'F';
    return emf;
}

// An EXIF block (TIFF structure, little- or big-endian) whose one tag is the orientation (1 to
// 8) that says how to turn the picture upright, as a phone saves a photo taken on its side.
inline std::vector<std::uint8_t> MakeExifBlock(int orientation, bool bigEndian = false) {
    std::vector<std::uint8_t> block;
    auto put16 = [&](std::uint32_t value) {
        const std::uint8_t high = static_cast<std::uint8_t>(value >> 8);
        const std::uint8_t low = static_cast<std::uint8_t>(value);
        block.push_back(bigEndian ? high : low);
        block.push_back(bigEndian ? low : high);
    };
    auto put32 = [&](std::uint32_t value) {
        put16(bigEndian ? value >> 16 : value & 0xFFFF);
        put16(bigEndian ? value & 0xFFFF : value >> 16);
    };
    block = bigEndian ? std::vector<std::uint8_t>{'M', 'M'} : std::vector<std::uint8_t>{'I', 'I'};
    put16(42);
    put32(8); // the first directory
    put16(1); // of one entry:
    put16(0x0112);
    put16(3); // SHORT
    put32(1);
    put16(static_cast<std::uint32_t>(orientation));
    put16(0);
    put32(0); // no next directory
    return block;
}

// The JPEG with the EXIF block of that orientation: the segment goes right after the start
// marker.
inline std::vector<std::uint8_t> AddExifOrientation(const std::vector<std::uint8_t>& jpeg,
                                                    int orientation) {
    std::vector<std::uint8_t> segment = {'E', 'x', 'i', 'f', 0, 0};
    const std::vector<std::uint8_t> block = MakeExifBlock(orientation);
    segment.insert(segment.end(), block.begin(), block.end());
    const std::size_t length = segment.size() + 2;
    std::vector<std::uint8_t> out = {0xFF,
                                     0xD8,
                                     0xFF,
                                     0xE1,
                                     static_cast<std::uint8_t>(length >> 8),
                                     static_cast<std::uint8_t>(length & 0xFF)};
    out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// The PNG with an eXIf chunk holding the block, right after its header chunk.
inline std::vector<std::uint8_t> AddPngExif(const std::vector<std::uint8_t>& png,
                                            const std::vector<std::uint8_t>& block) {
    constexpr std::size_t AFTER_HEADER = 8 + 12 + 13; // signature, IHDR
    std::vector<std::uint8_t> chunk;
    auto put32 = [&](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.push_back(static_cast<std::uint8_t>(value >> shift));
    };
    put32(static_cast<std::uint32_t>(block.size()));
    chunk.insert(chunk.end(), {'e', 'X', 'I', 'f'});
    chunk.insert(chunk.end(), block.begin(), block.end());
    put32(PngCrc32(chunk.data() + 4, chunk.size() - 4));
    std::vector<std::uint8_t> out(png.begin(), png.begin() + AFTER_HEADER);
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + AFTER_HEADER, png.end());
    return out;
}

// A simple WebP of width x height (RIFF, WEBP, one VP8 or VP8L chunk) made an extended one: a
// VP8X header that says it has EXIF, the picture, then each of the chunks (type and payload;
// EXIF among them) as a writer appends its metadata.
inline std::vector<std::uint8_t>
AddWebpChunks(const std::vector<std::uint8_t>& webp, int width, int height,
              const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& chunks) {
    std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
    auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    auto putChunk = [&](const std::string& type, const std::vector<std::uint8_t>& payload) {
        out.insert(out.end(), type.begin(), type.end());
        put(static_cast<std::uint32_t>(payload.size()), 4);
        out.insert(out.end(), payload.begin(), payload.end());
        if (payload.size() % 2 != 0)
            out.push_back(0);
    };
    constexpr std::uint8_t HAS_EXIF = 0x08;
    out.insert(out.end(), {'V', 'P', '8', 'X', 10, 0, 0, 0, HAS_EXIF, 0, 0, 0});
    put(static_cast<std::uint32_t>(width - 1), 3);
    put(static_cast<std::uint32_t>(height - 1), 3);
    out.insert(out.end(), webp.begin() + 12, webp.end());
    for (const auto& [type, payload] : chunks)
        putChunk(type, payload);
    const auto riffSize = static_cast<std::uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<std::uint8_t>(riffSize >> (8 * i));
    return out;
}

} // namespace testenv
