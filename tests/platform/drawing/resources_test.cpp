/*
 * Checks the built-in picture and icon resources against what their bytes decode to.
 * LoadResourceBytes gives a resource's raw bytes, or none for an unknown id. GetPictureSize,
 * DecodePicture, DecodePictureImage and DecodePictureFrames read those bytes. LoadResourcePicture
 * gives the picture shown at start. LoadResourceIcon gives an icon that is built once per id and
 * then reused.
 */
#include "platform/drawing/gif_frame_stream_internal.h"
#include "platform/drawing/picture.h"
#include "platform/drawing/picture_internal.h"
#include "platform/drawing/resources.h"
#include "platform/drawing/resources_internal.h"

#include <QImage>

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Resources, BuiltInPicturesDecodeAtTheirSizes) {
    struct CCase {
        int id;
        int w, h;
        bool transparent; // has see-through pixels
    };
    const CCase cases[] = {
        {RESOURCE_DEFAULT_BACKGROUND, 450, 800, false}, {RESOURCE_NINE_GRID_FILLER, 390, 390, true},
        {RESOURCE_FIREWORKS, 450, 450, true},           {RESOURCE_SOUND_PICTURE, 96, 96, true},
        {RESOURCE_MAGIC_RULE, 430, 360, true},          {RESOURCE_REFRESH, 128, 128, true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.id);
        const auto bytes = LoadResourceBytes(c.id);
        ASSERT_FALSE(bytes.empty());
        const CSizeValue size = GetPictureSize(bytes);
        EXPECT_EQ(size.width, c.w);
        EXPECT_EQ(size.height, c.h);
        const QImage image = *DecodePicture(bytes).GetImage();
        bool seeThrough = false;
        // Samples every third pixel in both directions and stops at the first fully transparent
        // one; a 96 x 96 picture gives 32 x 32 = 1024 samples at most.
        for (int y = 0; y < image.height() && !seeThrough; y += 3)
            for (int x = 0; x < image.width() && !seeThrough; x += 3)
                seeThrough = qAlpha(image.pixel(x, y)) == 0;
        EXPECT_EQ(seeThrough, c.transparent);
    }
    // An id with no resource behind it loads as empty bytes, not as an error.
    EXPECT_TRUE(LoadResourceBytes(507).empty());
}

TEST(Resources, BackgroundIsAPictureNotAFill) {
    const auto bytes = LoadResourceBytes(RESOURCE_DEFAULT_BACKGROUND);
    EXPECT_EQ(bytes[0], 0xFF); // JPEG
    EXPECT_EQ(bytes[1], 0xD8);
    const QImage image = *DecodePicture(bytes).GetImage();
    // The mask keeps the top four bits of red, green and blue and drops alpha, so close shades
    // fall into one bucket. A 20-pixel step over 450 x 800 samples 23 x 40 = 920 points; more than
    // 40 buckets rules out a flat fill.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 20)
        for (int x = 0; x < image.width(); x += 20)
            colours.insert(image.pixel(x, y) & 0xF0F0F0);
    EXPECT_GT(colours.size(), 40u);
}

// The background shown at start comes from pixels the build stored beside its JPEG: they must
// be what the JPEG decodes to, or a streamer would see another picture than the file holds.
TEST(Resources, PictureShownAtStartIsWhatItsFileDecodesTo) {
    struct CCase {
        int id;
        bool stored; // pixels kept beside the file
    };
    for (const CCase c : {CCase{RESOURCE_DEFAULT_BACKGROUND, true},
                          CCase{RESOURCE_NINE_GRID_FILLER, false}, CCase{507, false}}) {
        SCOPED_TRACE(c.id);
        const auto bytes = LoadResourceBytes(c.id);
        const QImage decoded =
            DecodePictureImage(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        const QImage shown = LoadResourcePicture(c.id);
        ASSERT_EQ(shown.size(), decoded.size());
        // Stored pixels are read where they lie, never inflated or copied at start.
        EXPECT_EQ(shown.format() == QImage::Format_RGB32, c.stored);
        // Compares every pixel; the assertion stops at the first mismatch and reports its x,y.
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                ASSERT_EQ(shown.pixel(x, y), decoded.pixel(x, y)) << x << "," << y;
    }
}

// Icons too come from stored pixels, which must be the pixels of their PNG files.
TEST(Resources, IconsAreWhatTheirFilesDecodeTo) {
    for (int id : {RESOURCE_ICON_PROGRAM, RESOURCE_ICON_DEFAULT}) {
        const QIcon icon = LoadResourceIcon(id);
        for (int size : {16, 24, 32, 48, 256}) {
            SCOPED_TRACE(QStringLiteral("%1/%2").arg(id).arg(size).toStdString());
            // Both images are converted to the same premultiplied format, so the equality below
            // compares pixels rather than storage formats.
            const QImage file = QImage(QStringLiteral(":/icon/%1/%2.png").arg(id).arg(size), "PNG")
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            ASSERT_EQ(file.size(), QSize(size, size));
            ASSERT_TRUE(icon.availableSizes().contains(file.size()));
            const QImage shown = icon.pixmap(file.size())
                                     .toImage()
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            EXPECT_TRUE(shown == file);
        }
    }
}

TEST(Resources, FireworksAnimate) {
    const auto bytes = LoadResourceBytes(RESOURCE_FIREWORKS);
    // The frames sit behind a shared pointer to const because that is what CGifFrameStream is
    // constructed from.
    auto frames = std::make_shared<const CPictureFrames>(
        DecodePictureFrames(reinterpret_cast<const char*>(bytes.data()), bytes.size(), true));
    ASSERT_GT(frames->GetFrameCount(), 5);
    EXPECT_GT(frames->totalMs, 0);
    CGifFrameStream stream(frames);
    // The assertion above guarantees at least six frames, so frame 5 exists and must differ from
    // frame 0.
    EXPECT_NE(stream.GetFrame(0, {}), stream.GetFrame(5, {}));
}

TEST(Resources, IconGroups) {
    for (int id : {RESOURCE_ICON_PROGRAM, RESOURCE_ICON_DEFAULT}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(HasIconResource(id));
        const QIcon icon = LoadResourceIcon(id);
        EXPECT_FALSE(icon.isNull());
        EXPECT_GE(icon.availableSizes().size(), 3);
        // Decoded once: a window and its tray icon share the pixmaps.
        EXPECT_EQ(LoadResourceIcon(id).cacheKey(), icon.cacheKey());
    }
    EXPECT_NE(LoadResourceIcon(RESOURCE_ICON_PROGRAM).cacheKey(),
              LoadResourceIcon(RESOURCE_ICON_DEFAULT).cacheKey());
    // Ids 501 and 7 have no icon group: the check says so, and loading gives a null icon.
    EXPECT_FALSE(HasIconResource(501));
    EXPECT_TRUE(LoadResourceIcon(7).isNull());
}

} // namespace
