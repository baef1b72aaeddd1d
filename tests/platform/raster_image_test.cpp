/*
 * Tests the raster image wrapper by building red and green pictures in memory with Qt, encoding
 * them as PNG bytes and passing them through DecodePicture into CRasterImage. Each image is then
 * turned, shrunk or encoded, and the result is read back through Qt to check sizes and where each
 * colour landed. ConstructFromBitmap has to succeed before the other calls, and an image that was
 * never constructed refuses all of them. The last test checks that GetPictureSize and
 * DecodePicture agree: both give the size from a whole picture and zero for bytes that are not
 * one.
 */
#include "platform/picture.h"
#include "platform/raster_image.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace {

using CBytes = std::vector<std::uint8_t>;

// Saves through a QBuffer into a QByteArray and copies the result into a byte vector, the same
// form DecodePicture takes.
CBytes EncodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return CBytes(bytes.begin(), bytes.end());
}

// Left half red, right half green: where the halves go shows which way a turn went.
CBytes HalvesPng(int w, int h) {
    // PNG is lossless, so the pure red and green read back exactly; for w = 40, columns 0 to 19
    // are red and 20 to 39 are green.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, x < w / 2 ? QColor(255, 0, 0) : QColor(0, 255, 0));
    return EncodePng(image);
}

// QImage::fromData finds the format from the bytes themselves and gives a null image when they do
// not decode.
QImage Decoded(const CBytes& bytes) {
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                            static_cast<int>(bytes.size()));
}

// A clockwise quarter turn maps the old (x, y) to the new (h-1-y, x), so the new y is the old x.
// New row 5 comes from old column 5 (red), and new row 35 comes from old column 35 (green).
TEST(RasterImage, QuarterTurnIsClockwise) {
    CRasterImage image;
    ASSERT_TRUE(image.ConstructFromBitmap(DecodePicture(HalvesPng(40, 20))));
    ASSERT_TRUE(image.RotateQuarterClockwise());
    EXPECT_EQ(image.GetWidth(), 20);
    EXPECT_EQ(image.GetHeight(), 40);
    // The left (red) half is now on top.
    const QImage turned = *image.ToBitmap().GetImage();
    EXPECT_EQ(turned.pixelColor(10, 5), QColor(255, 0, 0));
    EXPECT_EQ(turned.pixelColor(10, 35), QColor(0, 255, 0));
}

// Shrink takes a target only when both sides are positive and no larger than the current ones, and
// it keeps the given sides without keeping the aspect. A refused call leaves 640 x 480 as it was.
TEST(RasterImage, ShrinkNeverEnlarges) {
    struct CCase {
        const char* name;
        int w, h;
        bool ok;
        int wantW, wantH;
    };
    // From a 640 x 480 frame.
    const CCase cases[] = {
        {"smaller on both axes, aspect not kept", 450, 400, true, 450, 400},
        {"same size", 640, 480, true, 640, 480},
        {"taller than the frame fails", 450, 800, false, 640, 480},
        {"wider than the frame fails", 700, 100, false, 640, 480},
        {"zero fails", 0, 100, false, 640, 480},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRasterImage image;
        ASSERT_TRUE(image.ConstructFromBitmap(DecodePicture(HalvesPng(640, 480))));
        EXPECT_EQ(image.Shrink(c.w, c.h), c.ok);
        EXPECT_EQ(image.GetWidth(), c.wantW);
        EXPECT_EQ(image.GetHeight(), c.wantH);
    }
    // The camera's case: a turned 640 x 480 frame fits a 450 x 400 target.
    CRasterImage image;
    ASSERT_TRUE(image.ConstructFromBitmap(DecodePicture(HalvesPng(640, 480))));
    // After the turn the frame is 480 x 640, and 450 <= 480 and 400 <= 640, so it still fits.
    ASSERT_TRUE(image.RotateQuarterClockwise());
    EXPECT_TRUE(image.Shrink(450, 400));
}

// JPEG is lossy, so the colours are checked against a threshold, not for exact values; (8, 16)
// lies in the red half and (56, 16) in the green half.
TEST(RasterImage, EncodesJpegThatDecodesBack) {
    CRasterImage image;
    ASSERT_TRUE(image.ConstructFromBitmap(DecodePicture(HalvesPng(64, 32))));
    CBytes jpeg;
    ASSERT_TRUE(image.EncodeJpeg(jpeg));
    ASSERT_GT(jpeg.size(), 4u);
    // These are the two bytes every JPEG stream opens with.
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    const QImage back = Decoded(jpeg);
    EXPECT_EQ(back.size(), QSize(64, 32));
    EXPECT_GT(back.pixelColor(8, 16).red(), 200);
    EXPECT_GT(back.pixelColor(56, 16).green(), 200);

    // An empty image does none of it.
    CRasterImage empty;
    // Three bytes are no picture, so the bitmap is empty and construction fails.
    EXPECT_FALSE(empty.ConstructFromBitmap(DecodePicture(CBytes{1, 2, 3})));
    EXPECT_FALSE(empty.RotateQuarterClockwise());
    EXPECT_FALSE(empty.Shrink(1, 1));
    EXPECT_FALSE(empty.EncodeJpeg(jpeg));
    // The vector still held the earlier JPEG, so a failed encode clears it.
    EXPECT_TRUE(jpeg.empty());
}

TEST(PictureSize, FromHeaderOrNothing) {
    const CBytes png = HalvesPng(416, 312);
    struct CCase {
        const char* name;
        CBytes bytes;
        int w, h;
    };
    // Keeps only the first 10 bytes of the PNG, which end before the width and height in its
    // header.
    CBytes truncated(png.begin(), png.begin() + 10);
    const CCase cases[] = {
        {"png", png, 416, 312},
        {"empty", CBytes{}, 0, 0},
        {"garbage", CBytes(100, 0x55), 0, 0},
        {"cut before the size", truncated, 0, 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CSizeValue size = GetPictureSize(c.bytes);
        EXPECT_EQ(size.width, c.w);
        EXPECT_EQ(size.height, c.h);
        const CGdiBitmap bitmap = DecodePicture(c.bytes);
        EXPECT_EQ(bitmap.GetSize().width, c.w);
        // A bitmap counts as empty exactly in the cases that have no size.
        EXPECT_EQ(bitmap.IsEmpty(), c.w == 0);
    }
}

} // namespace
