#pragma once

// Picture files the all-pictures chooser offers, built by hand so the tests need no picture
// library: a TIFF that decodes, a PNG cut short as an interrupted download leaves it, an EMF
// (a format without a reader here), and the orientation tag a phone gives its photos.

#include <cstdint>
#include <string>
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

// The first bytes of a 64 x 64 RGB PNG: its signature, its header and the start of its picture
// data, whose announced length runs past the end of the file.
inline std::vector<std::uint8_t> MakeCutShortPng() {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto crc32 = [](const std::uint8_t* data, std::size_t size) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (std::size_t i = 0; i < size; ++i) {
            crc ^= data[i];
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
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
    put32(crc32(png.data() + typeAt, png.size() - typeAt));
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

// The JPEG with an EXIF block whose orientation tag (1 to 8) says how to turn it upright, as a
// phone saves a photo taken on its side: the segment goes right after the start marker.
inline std::vector<std::uint8_t> AddExifOrientation(const std::vector<std::uint8_t>& jpeg,
                                                    int orientation) {
    const std::vector<std::uint8_t> tiff = {'E',
                                            'x',
                                            'i',
                                            'f',
                                            0,
                                            0, // EXIF header
                                            'I',
                                            'I',
                                            42,
                                            0,
                                            8,
                                            0,
                                            0,
                                            0, // little-endian, first IFD at 8
                                            1,
                                            0, // one entry
                                            0x12,
                                            0x01,
                                            3,
                                            0,
                                            1,
                                            0,
                                            0,
                                            0, // orientation, SHORT, count 1
                                            static_cast<std::uint8_t>(orientation),
                                            0,
                                            0,
                                            0, // its value
                                            0,
                                            0,
                                            0,
                                            0}; // no next IFD
    const std::size_t length = tiff.size() + 2;
    std::vector<std::uint8_t> out = {0xFF,
                                     0xD8,
                                     0xFF,
                                     0xE1,
                                     static_cast<std::uint8_t>(length >> 8),
                                     static_cast<std::uint8_t>(length & 0xFF)};
    out.insert(out.end(), tiff.begin(), tiff.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

} // namespace testenv
