#include "platform/core/clock.h"
#include "platform/forms/win_form.h"
#include "platform/media/gif_view.h"
#include "platform/testing/platform_test.h"
#include "support/solid_gif.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t RED = 0x0000FF; // COLORREF 0x00BBGGRR
constexpr std::uint32_t GREEN = 0x00FF00;

// A preview shows a long GIF as the room does: every frame in turn for its delay, on the
// platform clock, stretched over the view, and again from the first after the last. 200 frames
// of 400 x 400 (128 MB decoded at the file's size) in a 100 x 100 view: frame i > 0 adds a green
// square of 40 x 40 at a place of its own, drawn 10 x 10.
TEST(GifViewPlayback, ShowsEveryFrameOfALongGifInTurn) {
    ptest::EnableVirtualTime(CLocalDateTime{2026, 3, 1, 12, 0, 0, 0, 0});
    std::vector<gifmake::CSolidFrame> frames = {{0, 50}};
    for (int i = 1; i < 200; ++i)
        frames.push_back({1, 50, (i % 10) * 40, (i / 10 % 10) * 40, 40, 40});
    auto square = [](int i) {
        return std::pair<int, int>{(i % 10) * 10 + 5, (i / 10 % 10) * 10 + 5};
    };
    CWinForm form;
    ASSERT_NE(form.Open(), 0);
    CGifView view;
    view.SetDrawMode(CGifView::DRAW_MODE_STRETCH);
    ASSERT_TRUE(view.Create(form, 0, 0, 100, 100));
    ASSERT_TRUE(view.LoadData(gifmake::MakeSolidGif(400, 400, frames)));
    ASSERT_EQ(view.GetFrameCount(), 200);
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        const auto [x, y] = square(i);
        const auto [nx, ny] = square(i + 1);
        ASSERT_EQ(ptest::GrabPixel(view, x, y), i > 0 ? GREEN : RED);
        ASSERT_EQ(ptest::GrabPixel(view, nx, ny), RED);
        ptest::AdvanceVirtualTime(49);
        ASSERT_EQ(ptest::GrabPixel(view, nx, ny), RED);
        ptest::AdvanceVirtualTime(1);
    }
    // The second half of the pass, then the next pass from its first frame.
    ptest::AdvanceVirtualTime(99 * 50);
    EXPECT_EQ(ptest::GrabPixel(view, square(199).first, square(199).second), GREEN);
    ptest::AdvanceVirtualTime(50);
    EXPECT_EQ(ptest::GrabPixel(view, square(1).first, square(1).second), RED);
    form.Destroy();
    ptest::DisableVirtualTime();
}

// A 1080p GIF of that many frames, written to the folder; its path.
std::string WriteBigGif(const QTemporaryDir& folder, const char* name, int frameCount) {
    std::vector<gifmake::CSolidFrame> frames;
    for (int i = 0; i < frameCount; ++i)
        frames.push_back({i % 2, 100});
    const std::vector<std::uint8_t> gif = gifmake::MakeSolidGif(1920, 1080, frames);
    EXPECT_GE(gif.size(), CGifView::LIMIT_INLINE_FILE_BYTES);
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(gif.data()), static_cast<qint64>(gif.size()));
    return path.toStdString();
}

// Real time, bounded: the pool's threads read while this one handles their answers.
template <typename CCheck> bool WaitForPool(CCheck check) {
    for (int i = 0; i < 10000; ++i) {
        QCoreApplication::processEvents();
        if (check())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A file too large to read and decode on the UI thread (a 1080p GIF of several MB) is read by the
// decoding pool: the view answers at once and shows the GIF once it is ready.
TEST(GifViewPlayback, ReadsALargeFileOffTheUiThread) {
    QTemporaryDir folder;
    const std::string path = WriteBigGif(folder, "big.gif", 5);
    CWinForm form;
    ASSERT_NE(form.Open(), 0);
    CGifView view;
    ASSERT_TRUE(view.Create(form, 0, 0, 100, 100));
    ASSERT_TRUE(view.LoadFile(path));
    EXPECT_FALSE(view.HasPicture());
    ASSERT_TRUE(WaitForPool([&] { return view.HasPicture(); }));
    EXPECT_EQ(view.GetFrameCount(), 5);
    form.Destroy();
}

// A large file picked while an older one is still being read wins, whichever is ready first: the
// older never shows, not even for a moment.
TEST(GifViewPlayback, ANewerLargeFileWinsOverAnOlderOneStillReading) {
    QTemporaryDir folder;
    // The older is the quicker to read and so is ready first.
    const std::string older = WriteBigGif(folder, "older.gif", 5);
    const std::string newer = WriteBigGif(folder, "newer.gif", 40);
    CWinForm form;
    ASSERT_NE(form.Open(), 0);
    CGifView view;
    ASSERT_TRUE(view.Create(form, 0, 0, 100, 100));
    ASSERT_TRUE(view.LoadFile(older));
    ASSERT_TRUE(view.LoadFile(newer));
    bool olderShown = false;
    ASSERT_TRUE(WaitForPool([&] {
        olderShown = olderShown || view.GetFrameCount() == 5;
        return view.GetFrameCount() == 40 || olderShown;
    })) << "the newer file never showed";
    EXPECT_FALSE(olderShown);
    // Whatever was still on its way arrives and changes nothing.
    for (int i = 0; i < 200; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(view.GetFrameCount(), 40);
    form.Destroy();
}

} // namespace
