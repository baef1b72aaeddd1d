#include "platform/drawing/picture.h"
#include "platform/drawing/raster_image.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
// jpeglib.h needs FILE declared before it.
#include <jpeglib.h>
#include <vector>

namespace {

using CBytes = std::vector<std::uint8_t>;

CBytes EncodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return CBytes(bytes.begin(), bytes.end());
}

// Left half red, right half green: where the halves go shows which way a turn went.
CBytes HalvesPng(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, x < w / 2 ? QColor(255, 0, 0) : QColor(0, 255, 0));
    return EncodePng(image);
}

CBytes EncodeJpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return CBytes(bytes.begin(), bytes.end());
}

// A print-style JPEG: four colour channels, which the decoder cannot turn into RGB itself.
CBytes EncodeCmykJpeg(int w, int h) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = w;
    cinfo.image_height = h;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(w) * 4, 0x60);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    CBytes bytes(out, out + size);
    std::free(out);
    return bytes;
}

// Quarters red, green (top) and blue, white (bottom): where each lands shows the turn's
// direction, and a red-blue swap shows colour channels read in the wrong order.
QImage Quarters(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool left = x < w / 2, top = y < h / 2;
            image.setPixelColor(x, y,
                                top ? (left ? QColor(255, 0, 0) : QColor(0, 255, 0))
                                    : (left ? QColor(0, 0, 255) : QColor(255, 255, 255)));
        }
    return image;
}

// Near the colour: JPEG is lossy, but never by this much on flat quarters.
void ExpectNear(const QColor& got, const QColor& want) {
    EXPECT_NEAR(got.red(), want.red(), 40) << got.name().toStdString();
    EXPECT_NEAR(got.green(), want.green(), 40) << got.name().toStdString();
    EXPECT_NEAR(got.blue(), want.blue(), 40) << got.name().toStdString();
}

QImage Decoded(const CBytes& bytes) {
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                            static_cast<int>(bytes.size()));
}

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
    ASSERT_TRUE(image.RotateQuarterClockwise());
    EXPECT_TRUE(image.Shrink(450, 400));
}

TEST(RasterImage, EncodesJpegThatDecodesBack) {
    CRasterImage image;
    ASSERT_TRUE(image.ConstructFromBitmap(DecodePicture(HalvesPng(64, 32))));
    CBytes jpeg;
    ASSERT_TRUE(image.EncodeJpeg(jpeg));
    ASSERT_GT(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    const QImage back = Decoded(jpeg);
    EXPECT_EQ(back.size(), QSize(64, 32));
    EXPECT_GT(back.pixelColor(8, 16).red(), 200);
    EXPECT_GT(back.pixelColor(56, 16).green(), 200);

    // An empty image does none of it.
    CRasterImage empty;
    EXPECT_FALSE(empty.ConstructFromBitmap(DecodePicture(CBytes{1, 2, 3})));
    EXPECT_FALSE(empty.RotateQuarterClockwise());
    EXPECT_FALSE(empty.Shrink(1, 1));
    EXPECT_FALSE(empty.EncodeJpeg(jpeg));
    EXPECT_TRUE(jpeg.empty());
}

TEST(RasterImage, DecodeAtLeastReducesJpegOnlyAsFarAsAsked) {
    const CBytes jpeg720 = EncodeJpeg(Quarters(1280, 720));
    const CBytes cmyk = EncodeCmykJpeg(64, 48);
    CBytes cut(jpeg720.begin(), jpeg720.begin() + 20);
    struct CCase {
        const char* name;
        CBytes bytes;
        int minW, minH;
        bool ok;
        int wantW, wantH;
    };
    const CCase cases[] = {
        // A turned 720p frame for the whole room needs 800 x 450: five eighths exactly.
        {"720p for a turned 450 x 800 area", jpeg720, 800, 450, true, 800, 450},
        {"720p for 450 x 400 unturned: five eighths is the first wide enough", jpeg720, 450, 400,
         true, 800, 450},
        {"asking for nothing gives the smallest scale", jpeg720, 0, 0, true, 160, 90},
        {"one pixel more than a scale needs the next one", jpeg720, 801, 1, true, 960, 540},
        {"larger than the picture: full size", jpeg720, 1920, 1080, true, 1280, 720},
        {"png is decoded whole", HalvesPng(40, 20), 10, 10, true, 40, 20},
        {"cmyk jpeg goes through Qt's reader", cmyk, 8, 8, true, 64, 48},
        {"cut jpeg", cut, 1, 1, false, 0, 0},
        {"raw bytes", CBytes(1280 * 720 * 2, 0x80), 1, 1, false, 0, 0},
        {"empty", CBytes{}, 1, 1, false, 0, 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRasterImage image;
        EXPECT_EQ(image.DecodeAtLeast(c.bytes.data(), c.bytes.size(), c.minW, c.minH), c.ok);
        EXPECT_EQ(image.IsEmpty(), !c.ok);
        EXPECT_EQ(image.GetWidth(), c.wantW);
        EXPECT_EQ(image.GetHeight(), c.wantH);
    }
}

// The camera's chain on a 720p frame: reduced decode, clockwise turn, shrink, JPEG. The picture
// keeps its colours and turns the right way.
TEST(RasterImage, CameraChainKeepsColoursAndTurnsClockwise) {
    const CBytes frame = EncodeJpeg(Quarters(1280, 720));
    struct CCase {
        const char* name;
        bool turned;
        int w, h;
        // Colours of the result's top-left, top-right, bottom-left, bottom-right quarters.
        QColor quarters[4];
    };
    const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), white(255, 255, 255);
    const CCase cases[] = {
        {"turned, whole room", true, 450, 800, {blue, red, white, green}},
        {"turned, lower half", true, 450, 400, {blue, red, white, green}},
        {"unturned", false, 450, 400, {red, green, blue, white}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRasterImage image;
        ASSERT_TRUE(image.DecodeAtLeast(frame.data(), frame.size(), c.turned ? c.h : c.w,
                                        c.turned ? c.w : c.h));
        if (c.turned) {
            // Braced: the assertion macro ends in an else of its own.
            ASSERT_TRUE(image.RotateQuarterClockwise());
        }
        ASSERT_TRUE(image.Shrink(c.w, c.h));
        CBytes jpeg;
        ASSERT_TRUE(image.EncodeJpeg(jpeg));
        const QImage shown = Decoded(jpeg);
        ASSERT_EQ(shown.size(), QSize(c.w, c.h));
        ExpectNear(shown.pixelColor(c.w / 4, c.h / 4), c.quarters[0]);
        ExpectNear(shown.pixelColor(c.w * 3 / 4, c.h / 4), c.quarters[1]);
        ExpectNear(shown.pixelColor(c.w / 4, c.h * 3 / 4), c.quarters[2]);
        ExpectNear(shown.pixelColor(c.w * 3 / 4, c.h * 3 / 4), c.quarters[3]);
    }
}

TEST(PictureSize, FromHeaderOrNothing) {
    const CBytes png = HalvesPng(416, 312);
    struct CCase {
        const char* name;
        CBytes bytes;
        int w, h;
    };
    CBytes truncated(png.begin(), png.begin() + 10);
    // The PNG with a header that promises 30000 x 30000 pixels (3.6 GB to decode), far past what
    // the reader may allocate; its checksum still holds, so only the size is wrong.
    CBytes huge = png;
    for (const std::size_t at : {std::size_t{16}, std::size_t{20}})
        for (std::size_t i = 0; i < 4; ++i)
            huge[at + i] = static_cast<std::uint8_t>(30000u >> (8 * (3 - i)));
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t at = 12; at < 29; ++at) {
        crc ^= huge[at];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    for (std::size_t i = 0; i < 4; ++i)
        huge[29 + i] = static_cast<std::uint8_t>(crc >> (8 * (3 - i)));
    const CCase cases[] = {
        {"png", png, 416, 312},
        {"empty", CBytes{}, 0, 0},
        {"garbage", CBytes(100, 0x55), 0, 0},
        {"cut before the size", truncated, 0, 0},
        {"size past the allocation limit", huge, 0, 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CSizeValue size = GetPictureSize(c.bytes);
        EXPECT_EQ(size.width, c.w);
        EXPECT_EQ(size.height, c.h);
        const CGdiBitmap bitmap = DecodePicture(c.bytes);
        EXPECT_EQ(bitmap.GetSize().width, c.w);
        EXPECT_EQ(bitmap.IsEmpty(), c.w == 0);
    }
}

} // namespace
