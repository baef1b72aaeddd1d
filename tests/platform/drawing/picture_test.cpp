#include "platform/drawing/picture.h"
#include "platform/drawing/picture_internal.h"
#include "support/picture_files.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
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

} // namespace
