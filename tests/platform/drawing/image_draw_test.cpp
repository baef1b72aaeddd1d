#include "platform/drawing/image_draw_internal.h"

#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <string>

namespace {

// Threads of Qt's global pool alive in this process.
int CountPoolThreads() {
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        count += name == "Thread (pooled)";
    }
    closedir(tasks);
    return count;
}

// A picture whose every pixel differs from its neighbours, so a band drawn a row off shows.
QImage MakeGradientPicture(int w, int h, bool seeThrough) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           qRgba((x * 7 + y * 3) & 255, (y * 5) & 255, (x * 11) & 255,
                                 seeThrough ? (x + y) & 255 : 255));
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(ImageDraw, DrawsTheSamePixelsAsOneDrawWithoutThePool) {
    struct CCase {
        const char* name;
        QSize picture;
        QRect target;
        bool seeThrough;
        QRect clip; // empty: none
    };
    // The room's default background, blended as it is on start; a photo shrunk and one enlarged;
    // a draw under a clip that must keep what lies outside it.
    const CCase cases[] = {
        {"same size, blended", {450, 800}, {0, 0, 450, 800}, true, {}},
        {"shrunk", {1080, 1920}, {0, 0, 450, 800}, false, {}},
        {"enlarged, off the origin", {90, 160}, {5, 7, 440, 790}, true, {}},
        {"under a clip", {300, 600}, {0, 0, 450, 800}, false, {20, 130, 400, 500}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture =
            MakeGradientPicture(c.picture.width(), c.picture.height(), c.seeThrough);
        auto draw = [&](bool onCallingThread) {
            QImage out(450, 800, QImage::Format_RGB32);
            out.fill(QColor(10, 200, 30));
            QPainter painter(&out);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            if (!c.clip.isEmpty())
                painter.setClipRect(c.clip);
            if (onCallingThread)
                DrawImageOnCallingThread(painter, c.target, picture);
            else
                painter.drawImage(c.target, picture);
            painter.end();
            return out;
        };
        const QImage expected = draw(false);
        // Ends the threads the draw above (or an earlier test) started; one just ended may
        // still be listed for a moment, so only a rise tells.
        QThreadPool::globalInstance()->waitForDone();
        const int before = CountPoolThreads();
        const QImage drawn = draw(true);
        EXPECT_LE(CountPoolThreads(), before);
        EXPECT_TRUE(drawn == expected);
    }
}

} // namespace

namespace {

TEST(ImageDraw, MarksOnlyAPictureWithoutSeeThroughPixelsOpaque) {
    struct CCase {
        const char* name;
        QImage picture;
        bool marked;
    };
    QImage oneSeeThrough = MakeGradientPicture(30, 20, false);
    oneSeeThrough.setPixel(29, 19, qRgba(0, 0, 0, 0));
    const CCase cases[] = {
        {"opaque", MakeGradientPicture(30, 20, false), true},
        {"one pixel see-through", oneSeeThrough, false},
        {"half see-through", MakeGradientPicture(30, 20, true), false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture = c.picture.copy();
        const uchar* bits = picture.constBits();
        EXPECT_EQ(MarkOpaqueInPlace(picture), c.marked);
        EXPECT_EQ(picture.format(),
                  c.marked ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        // Marked where it lies, and every pixel reads as it did.
        EXPECT_EQ(picture.constBits(), bits);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ASSERT_EQ(picture.pixel(x, y), c.picture.pixel(x, y)) << x << "," << y;
    }
}

} // namespace

namespace {

// A photo with an alpha channel is made premultiplied when it is decoded, on the UI thread for
// a background; the result must be Qt's own, without Qt's threads.
TEST(ImageDraw, ConvertsAsQtDoesWithoutThePool) {
    struct CCase {
        const char* name;
        QImage picture;
        QImage::Format format;
    };
    QImage gradient(700, 500, QImage::Format_ARGB32);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgba(x & 255, y & 255, (x * y) & 255, (x + 2 * y) & 255));
    QImage indexed = gradient.convertToFormat(QImage::Format_Indexed8);
    const CCase cases[] = {
        {"see-through photo", gradient, QImage::Format_ARGB32_Premultiplied},
        {"colour table", indexed, QImage::Format_ARGB32_Premultiplied},
        {"to opaque", gradient, QImage::Format_RGB32},
        {"one row wider than a band", gradient.scaled(70000, 3),
         QImage::Format_ARGB32_Premultiplied},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage expected = c.picture.convertToFormat(c.format);
        QThreadPool::globalInstance()->waitForDone();
        const int before = CountPoolThreads();
        QImage converted = c.picture;
        ConvertOnCallingThread(converted, c.format);
        EXPECT_LE(CountPoolThreads(), before);
        EXPECT_EQ(converted.format(), c.format);
        EXPECT_TRUE(converted == expected);
    }
}

} // namespace
