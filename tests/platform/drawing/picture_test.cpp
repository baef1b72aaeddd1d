#include "platform/drawing/picture.h"
#include "platform/drawing/picture_internal.h"
#include "support/picture_files.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using CBytes = std::vector<std::uint8_t>;

// A 40 x 20 JPEG as the camera stored it: red on its left half, blue on its right.
CBytes SidewaysJpeg() {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixelColor(x, y, QColor(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 100);
    return CBytes(bytes.begin(), bytes.end());
}

bool IsRed(QColor c) {
    return c.red() > 200 && c.blue() < 60;
}
bool IsBlue(QColor c) {
    return c.blue() > 200 && c.red() < 60;
}

// A photo is shown as every viewer shows it: turned by its EXIF orientation, its size read
// from the header turned as well; a JPEG without the tag stays as it is.
TEST(Picture, PhotosFollowTheirExifOrientation) {
    const CBytes plain = SidewaysJpeg();
    const struct {
        const char* name;
        CBytes bytes;
        int width, height;
        QPoint red, blue;
    } cases[] = {
        {"no tag", plain, 40, 20, {5, 10}, {35, 10}},
        {"1: upright already", testenv::AddExifOrientation(plain, 1), 40, 20, {5, 10}, {35, 10}},
        {"6: portrait, turned clockwise",
         testenv::AddExifOrientation(plain, 6),
         20,
         40,
         {10, 5},
         {10, 35}},
        {"8: portrait, turned anticlockwise",
         testenv::AddExifOrientation(plain, 8),
         20,
         40,
         {10, 35},
         {10, 5}},
        {"3: upside down", testenv::AddExifOrientation(plain, 3), 40, 20, {35, 10}, {5, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CGdiBitmap bitmap = DecodePicture(c.bytes);
        ASSERT_FALSE(bitmap.IsEmpty());
        EXPECT_EQ(bitmap.GetSize().width, c.width);
        EXPECT_EQ(bitmap.GetSize().height, c.height);
        EXPECT_TRUE(IsRed(bitmap.GetImage()->pixelColor(c.red)));
        EXPECT_TRUE(IsBlue(bitmap.GetImage()->pixelColor(c.blue)));
        EXPECT_EQ(GetPictureSize(c.bytes).width, c.width);
        EXPECT_EQ(GetPictureSize(c.bytes).height, c.height);
    }
}

// A 40 x 20 picture as the camera stored it, one colour in each quarter: red top left, blue top
// right, green bottom left, white bottom right; written by Qt's writer of the format.
CBytes QuarteredPicture(const char* format) {
    QImage image(40, 20, QImage::Format_RGB32);
    const QColor colours[2][2] = {{Qt::red, Qt::blue}, {Qt::green, Qt::white}};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixelColor(x, y, colours[y / 10][x / 20]);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 100); // a WebP at 100 is lossless
    return CBytes(bytes.begin(), bytes.end());
}

// The colours at the corners (top left, top right, bottom left, bottom right) as letters.
std::string ReadCorners(const QImage& image) {
    std::string corners;
    const int right = image.width() - 3, bottom = image.height() - 3;
    for (const QPoint p :
         {QPoint(2, 2), QPoint(right, 2), QPoint(2, bottom), QPoint(right, bottom)}) {
        const QColor c = image.pixelColor(p);
        const bool r = c.red() > 200, g = c.green() > 200, b = c.blue() > 200;
        corners += r && g && b     ? 'W'
                   : r && !g && !b ? 'R'
                   : g && !r && !b ? 'G'
                   : b && !r && !g ? 'B'
                                   : '?';
    }
    return corners;
}

// PNG keeps the orientation in an eXIf chunk and WebP in an EXIF chunk, which Qt's readers of
// those formats leave unread: the picture follows it as a JPEG does, its header size too. The
// chunk is outside data: one malformed or cut short leaves the picture as stored, never fails it.
TEST(Picture, PngAndWebpFollowTheirExifChunk) {
    auto change = [](CBytes block, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(at));
        return block;
    };
    const CBytes six = testenv::MakeExifBlock(6);
    CBytes jpegHeaded = {'E', 'x', 'i', 'f', 0, 0};
    jpegHeaded.insert(jpegHeaded.end(), six.begin(), six.end());
    // Two entries announced, the first of another tag, and the block ending after it.
    CBytes secondPastEnd = change(six, 8, {2, 0, 0x00, 0x01});
    secondPastEnd.resize(22);
    const char* const STORED = "RBGW";
    const struct {
        const char* name;
        CBytes block; // empty: no chunk
        const char* corners;
        bool across; // a quarter turn: 20 x 40
    } cases[] = {
        {"no chunk", {}, STORED, false},
        {"1: upright already", testenv::MakeExifBlock(1), STORED, false},
        {"3: upside down", testenv::MakeExifBlock(3), "WGBR", false},
        {"6: turned clockwise, big-endian", testenv::MakeExifBlock(6, true), "GRWB", true},
        {"8: turned anticlockwise", testenv::MakeExifBlock(8), "BWRG", true},
        {"5: mirrored across the diagonal", testenv::MakeExifBlock(5), "RGBW", true},
        {"6 after the header a JPEG gives it", jpegHeaded, "GRWB", true},
        {"cut after its entry count", CBytes(six.begin(), six.begin() + 10), STORED, false},
        {"second entry past the end", secondPastEnd, STORED, false},
        {"no byte order marker", change(six, 0, {'I', 'M'}), STORED, false},
        {"directory past the end", change(six, 4, {0, 0, 0, 0x10}), STORED, false},
        {"9: no such orientation", testenv::MakeExifBlock(9), STORED, false},
    };
    const CBytes png = QuarteredPicture("PNG");
    const CBytes webp = QuarteredPicture("WEBP");
    ASSERT_EQ(std::string(webp.begin() + 12, webp.begin() + 15), "VP8");
    // After the EXIF chunk, a chunk whose bytes read as an orientation 6 entry: a reader that
    // runs past its chunk turns the picture.
    const std::pair<std::string, CBytes> entryAfter = {std::string("\x12\x01\x03\0", 4),
                                                       {6, 0, 0, 0}};
    for (const auto& c : cases) {
        const bool chunk = !c.block.empty();
        const struct {
            const char* format;
            CBytes bytes;
        } files[] = {
            {"PNG", chunk ? testenv::AddPngExif(png, c.block) : png},
            {"WebP",
             chunk ? testenv::AddWebpChunks(webp, 40, 20, {{"EXIF", c.block}, entryAfter}) : webp},
        };
        for (const auto& file : files) {
            SCOPED_TRACE(std::string(file.format) + ", " + c.name);
            const CGdiBitmap bitmap = DecodePicture(file.bytes);
            ASSERT_FALSE(bitmap.IsEmpty());
            EXPECT_EQ(ReadCorners(*bitmap.GetImage()), c.corners);
            const int width = c.across ? 20 : 40, height = c.across ? 40 : 20;
            EXPECT_EQ(bitmap.GetSize().width, width);
            EXPECT_EQ(GetPictureSize(file.bytes).width, width);
            EXPECT_EQ(GetPictureSize(file.bytes).height, height);
        }
    }
    // RIFF pads a chunk of odd length to an even one: the EXIF chunk after it is still found.
    SCOPED_TRACE("WebP, EXIF after a chunk of odd length");
    const CBytes afterOdd =
        testenv::AddWebpChunks(webp, 40, 20, {{"XMP ", {'<', 'x', '/'}}, {"EXIF", six}});
    const CGdiBitmap bitmap = DecodePicture(afterOdd);
    ASSERT_FALSE(bitmap.IsEmpty());
    EXPECT_EQ(ReadCorners(*bitmap.GetImage()), "GRWB");
    EXPECT_EQ(GetPictureSize(afterOdd).width, 20);
}

} // namespace

namespace {

// A 24-bit BMP of `width` x `height` claimed in its header, with `rows` rows of grey pixels after
// it (fewer than claimed for a file cut short).
CBytes GreyBmp(std::uint32_t width, std::uint32_t height, std::uint32_t rows) {
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    CBytes bytes(54 + stride * rows, 0x80);
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    std::fill(bytes.begin(), bytes.begin() + 54, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    bytes[26] = 1;  // planes
    bytes[28] = 24; // bits a pixel
    return bytes;
}

} // namespace

// A picture's side is bounded: one a few million pixels long is no picture (shrinking it could
// take Qt's smooth scaling minutes for some sizes), while the longest side a GIF or JPEG can
// have still shows.
TEST(Picture, ASideBeyondTheBoundIsNoPicture) {
    const struct {
        const char* name;
        std::uint32_t width, height, rows;
        bool shows;
    } cases[] = {
        {"the longest side", 65535, 1, 1, true},
        {"one past it", 65536, 1, 1, false},
        {"millions long, cut short", 4194307, 2, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CBytes bytes = GreyBmp(c.width, c.height, c.rows);
        const CGdiBitmap bitmap = DecodePicture(bytes);
        EXPECT_EQ(!bitmap.IsEmpty(), c.shows);
        EXPECT_EQ(GetPictureSize(bytes).width, c.shows ? static_cast<int>(c.width) : 0);
    }
}
