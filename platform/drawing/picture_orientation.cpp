#include "platform/drawing/picture_orientation_internal.h"

#include <QTransform>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

using Transformation = QImageIOHandler::Transformation;

// The orientation tag of an EXIF block's first directory (TIFF structure, either byte order),
// 1 to 8; 0 when it has none, or the block is malformed or cut short. Every read is checked
// against the block's own size: the block is the file's, and the file is outside data.
int ReadExifOrientation(const unsigned char* block, std::size_t size) {
    // Some writers keep the header a JPEG segment gives the block.
    static constexpr unsigned char JPEG_HEADER[] = {'E', 'x', 'i', 'f', 0, 0};
    if (size >= sizeof JPEG_HEADER && std::memcmp(block, JPEG_HEADER, sizeof JPEG_HEADER) == 0) {
        block += sizeof JPEG_HEADER;
        size -= sizeof JPEG_HEADER;
    }
    if (size < 8)
        return 0;
    bool bigEndian = false;
    if (std::memcmp(block, "MM", 2) == 0)
        bigEndian = true;
    else if (std::memcmp(block, "II", 2) != 0)
        return 0;
    auto u16 = [&](std::size_t at) -> std::uint32_t {
        return bigEndian ? (block[at] << 8) | block[at + 1] : block[at] | (block[at + 1] << 8);
    };
    auto u32 = [&](std::size_t at) {
        return bigEndian ? (u16(at) << 16) | u16(at + 2) : u16(at) | (u16(at + 2) << 16);
    };
    constexpr std::uint32_t TIFF_MAGIC = 42, TAG_ORIENTATION = 0x0112, TYPE_SHORT = 3;
    constexpr std::size_t ENTRY_BYTES = 12;
    if (u16(2) != TIFF_MAGIC)
        return 0;
    const std::size_t directory = u32(4);
    if (directory < 8 || directory > size - 2)
        return 0;
    const std::size_t first = directory + 2;
    const std::size_t count = std::min<std::size_t>(u16(directory), (size - first) / ENTRY_BYTES);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = first + i * ENTRY_BYTES;
        if (u16(entry) != TAG_ORIENTATION)
            continue;
        if (u16(entry + 2) != TYPE_SHORT || u32(entry + 4) == 0)
            return 0;
        const std::uint32_t orientation = u16(entry + 8);
        return orientation >= 1 && orientation <= 8 ? static_cast<int>(orientation) : 0;
    }
    return 0;
}

// The payload of a PNG's first eXIf chunk before its end; null when there is none.
const unsigned char* FindPngExif(const unsigned char* bytes, std::size_t size,
                                 std::size_t& length) {
    static constexpr unsigned char SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < sizeof SIGNATURE || std::memcmp(bytes, SIGNATURE, sizeof SIGNATURE) != 0)
        return nullptr;
    constexpr std::size_t FRAME_BYTES = 12; // length, type and CRC
    std::size_t at = sizeof SIGNATURE;
    while (size - at >= FRAME_BYTES) {
        const std::size_t chunk = (std::size_t{bytes[at]} << 24) | (bytes[at + 1] << 16) |
                                  (bytes[at + 2] << 8) | bytes[at + 3];
        if (chunk > size - at - FRAME_BYTES)
            return nullptr;
        const unsigned char* type = bytes + at + 4;
        if (std::memcmp(type, "eXIf", 4) == 0) {
            length = chunk;
            return type + 4;
        }
        if (std::memcmp(type, "IEND", 4) == 0)
            return nullptr;
        at += FRAME_BYTES + chunk;
    }
    return nullptr;
}

// The payload of a WebP's first EXIF chunk within the RIFF size; null when there is none.
const unsigned char* FindWebpExif(const unsigned char* bytes, std::size_t size,
                                  std::size_t& length) {
    auto u32 = [&](std::size_t at) {
        return std::size_t{bytes[at]} | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
               (std::size_t{bytes[at + 3]} << 24);
    };
    constexpr std::size_t HEADER_BYTES = 12, CHUNK_HEADER_BYTES = 8;
    if (size < HEADER_BYTES || std::memcmp(bytes, "RIFF", 4) != 0 ||
        std::memcmp(bytes + 8, "WEBP", 4) != 0)
        return nullptr;
    const std::size_t end = std::min(size, 8 + u32(4));
    std::size_t at = HEADER_BYTES;
    while (at <= end && end - at >= CHUNK_HEADER_BYTES) {
        const std::size_t chunk = u32(at + 4);
        if (chunk > end - at - CHUNK_HEADER_BYTES)
            return nullptr;
        if (std::memcmp(bytes + at, "EXIF", 4) == 0) {
            length = chunk;
            return bytes + at + CHUNK_HEADER_BYTES;
        }
        at += CHUNK_HEADER_BYTES + chunk + (chunk & 1); // chunks are padded to an even length
    }
    return nullptr;
}

} // namespace

QImageIOHandler::Transformations ReadChunkOrientation(const char* data, std::size_t size) {
    if (data == nullptr)
        return Transformation::TransformationNone;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    std::size_t length = 0;
    const unsigned char* block = FindPngExif(bytes, size, length);
    if (block == nullptr)
        block = FindWebpExif(bytes, size, length);
    if (block == nullptr)
        return Transformation::TransformationNone;
    // EXIF's orientations 1 to 8 in Qt's terms, as Qt's JPEG reader maps them.
    static constexpr Transformation TURNS[] = {
        Transformation::TransformationNone,      Transformation::TransformationNone,
        Transformation::TransformationMirror,    Transformation::TransformationRotate180,
        Transformation::TransformationFlip,      Transformation::TransformationFlipAndRotate90,
        Transformation::TransformationRotate90,  Transformation::TransformationMirrorAndRotate90,
        Transformation::TransformationRotate270,
    };
    return TURNS[ReadExifOrientation(block, length)];
}

QImage TurnPicture(QImage image, QImageIOHandler::Transformations turn) {
    if (turn == Transformation::TransformationNone)
        return image;
    image = std::move(image).mirrored(turn.testFlag(Transformation::TransformationMirror),
                                      turn.testFlag(Transformation::TransformationFlip));
    if (turn.testFlag(Transformation::TransformationRotate90))
        image = image.transformed(QTransform().rotate(90));
    return image;
}
