#include "platform/drawing/gif_frame_stream_internal.h"
#include "platform/drawing/picture_internal.h"
#include "platform/drawing/resources.h"
#include "support/solid_gif.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <memory>
#include <string>
#include <vector>

namespace {

using CBytes = std::vector<std::uint8_t>;
using gifmake::CSolidFrame;

constexpr std::array<std::uint8_t, 12> PALETTE_YELLOW_FIRST = {255, 255, 0,   0, 255, 0,
                                                               0,   0,   255, 0, 0,   0};

std::shared_ptr<const CPictureFrames> Load(const CBytes& bytes) {
    return std::make_shared<const CPictureFrames>(
        DecodePictureFrames(reinterpret_cast<const char*>(bytes.data()), bytes.size(), true));
}

// What Qt's reader gives reading the file once from start to end, every frame at the file's
// size, with the delay it reports for each.
struct CReference {
    std::vector<QImage> frames;
    std::vector<int> delaysMs;
};

CReference ReadInOrder(const CBytes& bytes) {
    CReference out;
    QByteArray data(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    for (;;) {
        QImage frame = reader.read();
        if (frame.isNull())
            break;
        frame.convertTo(QImage::Format_ARGB32_Premultiplied);
        out.frames.push_back(frame);
        const int delay = reader.nextImageDelay();
        out.delaysMs.push_back(delay < DELAY_MIN_FRAME_MS ? DELAY_FALLBACK_FRAME_MS : delay);
    }
    return out;
}

QImage Scaled(const QImage& frame, QSize size) {
    QImage out = frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    out.convertTo(QImage::Format_ARGB32_Premultiplied);
    return out;
}

// Patches that lean on everything a GIF decoder keeps between frames: a patch restored to the
// frame before it, one in colours of its own palette restored to the background, one whose
// pixels are all transparent.
CBytes DisposalGif() {
    std::vector<CSolidFrame> frames = {
        {0, 100},
        {1, 100, 0, 0, 10, 10, 3},
        {0, 100, 10, 0, 10, 10, 2, PALETTE_YELLOW_FIRST},
        {3, 100, 0, 10, 20, 10, 1},
        {2, 100, 0, 0, 5, 5, 1},
    };
    return gifmake::MakeSolidGif(20, 20, frames, true);
}

// The walk over the blocks gives the frames and delays Qt's reader gives decoding them.
TEST(GifLayout, AgreesWithTheDecoder) {
    CBytes noControl = gifmake::MakeSolidGif(4, 4, {{0, 30}, {1, 50}, {2, 70}});
    // The second frame loses its graphic control block.
    const std::uint8_t control[] = {0x21, 0xF9, 0x04};
    auto second = std::search(noControl.begin() + 20, noControl.end(), control, control + 3);
    second = std::search(second + 1, noControl.end(), control, control + 3);
    noControl.erase(second, second + 8);
    CBytes cutShort = gifmake::MakeSolidGif(8, 8, {{0, 40}, {1, 40}, {2, 40}});
    cutShort.resize(cutShort.size() - 12);
    const struct {
        const char* name;
        CBytes bytes;
    } cases[] = {
        {"delays of their own, short ones fall back",
         gifmake::MakeSolidGif(4, 4, {{0, 30}, {1, 0}, {2, 10}, {0, 20}, {1, 1000}})},
        {"a frame without a control block", noControl},
        {"the last frame cut short", cutShort},
        {"disposal, local palette, transparency", DisposalGif()},
        {"the built-in fireworks", LoadResourceBytes(RESOURCE_FIREWORKS)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CReference reference = ReadInOrder(c.bytes);
        const auto frames = Load(c.bytes);
        ASSERT_GT(reference.frames.size(), 1u);
        // A frame cut short may still give Qt a partial picture; it is left out of the loop.
        const std::size_t whole = frames->delaysMs.size();
        ASSERT_GE(whole, reference.frames.size() - 1);
        ASSERT_LE(whole, reference.frames.size());
        EXPECT_EQ(frames->delaysMs,
                  std::vector<int>(reference.delaysMs.begin(),
                                   reference.delaysMs.begin() + static_cast<long>(whole)));
        EXPECT_EQ(frames->first, reference.frames.front());
    }
    EXPECT_TRUE(ScanGifLayout("GIF89", 5).delaysMs.empty());
    EXPECT_TRUE(Load({'G', 'I', 'F'})->IsEmpty());
}

// Asked for in order, across passes, backwards, far ahead and at other sizes, every frame is
// the one Qt's reader gives at that place reading the file in order, whatever the pool did.
TEST(GifFrameStream, GivesEveryFrameAsReadInOrder) {
    std::vector<CSolidFrame> many;
    for (int i = 0; i < 40; ++i)
        many.push_back({i % 3, 40, (i * 7) % 36, (i * 3) % 36, 4, 4, 1 + i % 3});
    std::vector<CSolidFrame> opaque = many;
    for (CSolidFrame& frame : opaque)
        frame.disposal = frame.disposal == 2 ? 1 : frame.disposal;
    opaque.front() = {0, 40};
    const struct {
        const char* name;
        CBytes bytes;
        bool opaque;
    } gifs[] = {
        {"disposal, local palette, transparency", DisposalGif(), false},
        {"patches of every disposal", gifmake::MakeSolidGif(40, 40, many, true), false},
        {"opaque all through", gifmake::MakeSolidGif(40, 40, opaque), true},
    };
    for (const auto& gif : gifs) {
        SCOPED_TRACE(gif.name);
        const CReference reference = ReadInOrder(gif.bytes);
        const auto frames = Load(gif.bytes);
        const auto count = static_cast<std::int64_t>(reference.frames.size());
        ASSERT_EQ(frames->GetFrameCount(), count);
        // Opaque frames are drawn as a plain copy, the others blended.
        EXPECT_EQ(frames->opaque, gif.opaque);
        const QSize natural = frames->GetSize();
        const QSize shrunk(natural.width() / 2, natural.height() / 3);
        std::vector<std::int64_t> order;
        for (std::int64_t p = 0; p < 2 * count + 3; ++p)
            order.push_back(p); // two passes and the start of a third
        for (std::int64_t p : {count - 1, std::int64_t{1}, 5 * count + 3, 5 * count + 2,
                               std::int64_t{0}, 100 * count - 1})
            order.push_back(p);
        // Held without its first frame, the animation decodes that one from the file too.
        for (const auto& held : {frames, WithoutFirstFrame(frames)}) {
            SCOPED_TRACE(held->first.isNull() ? "without the first frame" : "with it");
            CGifFrameStream stream(held);
            for (std::size_t i = 0; i < order.size(); ++i) {
                const std::int64_t p = order[i];
                SCOPED_TRACE("position " + std::to_string(p));
                const QImage& want = reference.frames[static_cast<std::size_t>(p % count)];
                const QImage::Format format =
                    gif.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
                const QSize size = i % 4 == 3 ? shrunk : natural;
                const QImage frame = stream.GetFrame(p, size);
                ASSERT_EQ(frame.format(), format);
                ASSERT_EQ(frame.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                          size == natural ? want : Scaled(want, size));
            }
        }
    }
}

TEST(GifFrameStream, KeepsDisposalPaletteAndTransparency) {
    CGifFrameStream stream(Load(DisposalGif()));
    const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), yellow(255, 255, 0);
    const struct {
        int frame;
        QPoint at;
        QColor want;
    } cases[] = {
        {0, {15, 15}, red},   {1, {2, 2}, green},
        {2, {2, 2}, red},     // the green patch gave back what was under it
        {2, {15, 2}, yellow}, // its own palette's first entry, not the screen's red
        {3, {5, 15}, red},    // transparent: the frame below shows through
        {4, {2, 2}, blue},    {4, {7, 7}, red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(stream.GetFrame(c.frame, {}).pixelColor(c.at), c.want);
    }
}

// A frame the decoder cannot read (found by fuzzing: an LZW code size of 32) shows the frame
// before it (green, not the first frame's red), at the size asked for even when that size
// changed since, and the next pass starts again from the first frame.
TEST(GifFrameStream, AFrameThatCannotBeReadShowsTheOneBefore) {
    CBytes gif = gifmake::MakeSolidGif(20, 20, {{0, 100}, {1, 100}, {2, 100}, {1, 100}});
    // The LZW code size of the third frame: after its descriptor (no palette of its own).
    auto third = std::find(gif.begin() + 13, gif.end(), 0x2C);
    third = std::find(third + 1, gif.end(), 0x2C);
    third = std::find(third + 1, gif.end(), 0x2C);
    ASSERT_NE(third, gif.end());
    *(third + 10) = 32;
    const auto picture = Load(gif);
    ASSERT_EQ(picture->GetFrameCount(), 4);
    CFrameDecodePool pool(0);
    CGifFrameStream stream(picture, pool);
    const QColor red(255, 0, 0), green(0, 255, 0);
    std::vector<QColor> damagedShows;
    for (int p = 0; p < 9; ++p) {
        SCOPED_TRACE(p);
        const QSize size = p % 2 == 0 ? QSize(20, 20) : QSize(7, 5);
        const QImage frame = stream.GetFrame(p, size);
        ASSERT_FALSE(frame.isNull());
        ASSERT_EQ(frame.size(), size);
        if (p % 4 == 2)
            damagedShows.push_back(frame.pixelColor(3, 3));
    }
    EXPECT_EQ(damagedShows, std::vector<QColor>(2, green));
    EXPECT_EQ(stream.GetFrame(8, {}).pixelColor(3, 3), red);
}

// Frames a job decoded for the size shown before are not handed out at the size shown now.
TEST(GifFrameStream, HandsOutNoFrameOfTheSizeBefore) {
    const auto picture =
        Load(gifmake::MakeSolidGif(40, 40, {{0, 100}, {1, 100}, {2, 100}, {1, 100}}));
    CFrameDecodePool pool(0);
    CGifFrameStream stream(picture, pool);
    const QSize before(40, 40), after(13, 9);
    // Asks the pool for the frame after it, at this size.
    ASSERT_EQ(stream.GetFrame(1, before).size(), before);
    ASSERT_EQ(stream.GetFrame(1, after).size(), after);
    pool.RunPending();
    for (int p = 0; p < 8; ++p)
        ASSERT_EQ(stream.GetFrame(p, after).size(), after) << p;
}

// Asked for a frame far ahead, the asking thread decodes about LIMIT_SYNC_PIXELS and shows the
// latest it has (a big screen shown again after minutes hidden does not freeze), each frame
// charged the larger of its file's screen and the size shown, and at least
// MIN_FRAME_COST_PIXELS; the pool then catches up.
TEST(GifFrameStream, CatchesUpABoundedStretchOnTheAskingThread) {
    const struct {
        const char* name;
        QSize screen;
        int frames;
        QSize shown;
    } cases[] = {
        {"a tiny screen", {1, 1}, 20000, {1, 1}},
        {"a large screen shown small", {512, 512}, 300, {16, 16}},
        {"a small screen shown large", {16, 16}, 300, {1024, 1024}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Black all through but the last frame, which is white.
        std::vector<CSolidFrame> list = {{3, 20}};
        for (int f = 1; f < c.frames - 1; ++f)
            list.push_back({3, 20, 0, 0, 1, 1});
        list.push_back({0, 20});
        const auto picture =
            Load(gifmake::MakeSolidGif(c.screen.width(), c.screen.height(), list, false,
                                       {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        ASSERT_EQ(picture->GetFrameCount(), c.frames);
        CFrameDecodePool pool(0);
        CGifFrameStream stream(picture, pool);
        const std::int64_t cost =
            std::max<std::int64_t>({CGifFrameStream::MIN_FRAME_COST_PIXELS,
                                    std::int64_t{c.screen.width()} * c.screen.height(),
                                    std::int64_t{c.shown.width()} * c.shown.height()});
        const std::int64_t last = c.frames - 1;
        EXPECT_EQ(stream.GetFrame(last, c.shown).pixelColor(0, 0), QColor(Qt::black));
        EXPECT_LE(stream.GetDecodedCount(), CGifFrameStream::LIMIT_SYNC_PIXELS / cost + 1);
        pool.RunPending();
        EXPECT_EQ(stream.GetFrame(last, c.shown).pixelColor(0, 0), QColor(Qt::white));
    }
}

// However long the GIF, the stream holds a few frames of the size asked for, and a new size
// drops the frames of the size before, those decoded ahead for the very position asked for next
// too.
TEST(GifFrameStream, HoldsAFewFramesOfTheSizeShown) {
    std::vector<CSolidFrame> frames = {{0, 40}};
    for (int i = 1; i < 300; ++i)
        frames.push_back({1 + i % 2, 40, i % 400, i % 400, 50, 50});
    const auto picture = Load(gifmake::MakeSolidGif(800, 800, frames));
    ASSERT_EQ(picture->GetFrameCount(), 300);
    CFrameDecodePool pool(0);
    CGifFrameStream stream(picture, pool);
    for (const QSize shown : {QSize(450, 450), QSize(400, 400)}) {
        SCOPED_TRACE(shown.width());
        const std::int64_t frameBytes = std::int64_t{shown.width()} * shown.height() * 4;
        for (int p = 0; p < 600; p += 3) {
            ASSERT_EQ(stream.GetFrame(p, shown).size(), shown);
            pool.RunPending();
            ASSERT_FALSE(stream.KeepsWhole());
            ASSERT_LE(stream.GetWindowBytes(),
                      (CGifFrameStream::LIMIT_AHEAD_FRAMES + 1) * frameBytes);
        }
    }
}

// A loop whose frames at the size shown fit the loop budget is decoded once, however many passes
// it plays (an emoticon may loop for an hour, a big screen all evening); the frames stay those
// of the file.
TEST(GifFrameStream, DecodesALoopThatFitsOnce) {
    const struct {
        const char* name;
        QSize screen;
        int frames;
    } cases[] = {
        {"an emoticon", {60, 60}, 3},
        {"a big screen just over the old 8 MiB window", {450, 253}, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CSolidFrame> list;
        for (int f = 0; f < c.frames; ++f)
            list.push_back({f % 3, 40});
        const CBytes gif = gifmake::MakeSolidGif(c.screen.width(), c.screen.height(), list);
        const auto picture = Load(gif);
        const CReference reference = ReadInOrder(gif);
        ASSERT_EQ(picture->GetFrameCount(), c.frames);
        CGifFrameStream stream(picture);
        for (int p = 0; p < 10 * c.frames; ++p)
            ASSERT_EQ(stream.GetFrame(p, {}).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                      reference.frames[static_cast<std::size_t>(p % c.frames)])
                << p;
        EXPECT_LE(stream.GetDecodedCount(), c.frames);
        EXPECT_EQ(stream.GetWindowBytes(),
                  std::int64_t{c.frames} * c.screen.width() * c.screen.height() * 4);
    }
}

// Every animation's frames are decoded by the one shared pool on Qt's own pool threads: however
// many animations play at once, the threads they add stay within Qt's pool.
TEST(GifFrameStream, AnimationsDoNotAddThreads) {
    auto countThreads = [] {
        return static_cast<int>(
            std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                          std::filesystem::directory_iterator{}));
    };
    std::vector<CSolidFrame> list;
    for (int f = 0; f < 6; ++f)
        list.push_back({f % 3, 40});
    const auto picture = Load(gifmake::MakeSolidGif(30, 30, list));
    const int bound = QThreadPool::globalInstance()->maxThreadCount();
    const int before = countThreads();
    std::vector<std::unique_ptr<CGifFrameStream>> streams;
    for (int i = 0; i < bound + 32; ++i)
        streams.push_back(std::make_unique<CGifFrameStream>(picture));
    for (int p = 0; p < 12; ++p)
        for (auto& stream : streams)
            ASSERT_FALSE(stream->GetFrame(p, {}).isNull());
    EXPECT_LE(countThreads() - before, bound);
}

// Frames of a GIF read once, at the file's size: the reference every stream's frame is held to.
CBytes PatchesGif(int w, int h, int count) {
    std::vector<CSolidFrame> list = {{0, 40}};
    for (int i = 1; i < count; ++i)
        list.push_back({i % 3, 40, (i * 5) % (w - 4), (i * 3) % (h - 4), 4, 4});
    return gifmake::MakeSolidGif(w, h, list);
}

// Emoticons fired again and again from one tile, or custom pictures of one file, each decode
// the file apart; at one size they share one loop, decoded once and held once against the
// budget, while each plays from its own clock. Another size is a loop of its own, and the last
// stream to go takes the shared loop's bytes with it.
TEST(GifFrameStream, StreamsOfOneFileShareOneDecode) {
    const CBytes gif = PatchesGif(60, 60, 6);
    const CReference reference = ReadInOrder(gif);
    const auto first = Load(gif);
    const auto second = Load(gif);
    ASSERT_EQ(first->GetFrameCount(), 6);
    ASSERT_NE(first->file.constData(), second->file.constData());
    const std::int64_t before = GetKeptLoopsBytes();
    const std::int64_t loopBytes = 6LL * 60 * 60 * 4;
    CFrameDecodePool pool(0);
    auto early = std::make_unique<CGifFrameStream>(first, pool);
    auto late = std::make_unique<CGifFrameStream>(second, pool);
    std::vector<QImage> earlyFrames;
    for (int p = 0; p < 6; ++p)
        earlyFrames.push_back(early->GetFrame(p, {}));
    pool.RunPending();
    const std::int64_t decoded = early->GetDecodedCount();
    EXPECT_LE(decoded, 6);
    // The second starts three frames later and plays two passes.
    for (int p = 0; p < 12; ++p) {
        SCOPED_TRACE(p);
        const QImage mine = late->GetFrame(p, {});
        const QImage theirs = early->GetFrame(p + 3, {});
        ASSERT_EQ(mine.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  reference.frames[static_cast<std::size_t>(p % 6)]);
        ASSERT_EQ(theirs.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  reference.frames[static_cast<std::size_t>((p + 3) % 6)]);
        // The very frame the other stream was given, not a copy decoded again.
        ASSERT_EQ(mine.constBits(), earlyFrames[static_cast<std::size_t>(p % 6)].constBits());
    }
    pool.RunPending();
    EXPECT_EQ(late->GetDecodedCount(), decoded);
    EXPECT_EQ(GetKeptLoopsBytes() - before, loopBytes);
    CGifFrameStream smaller(second, pool);
    ASSERT_EQ(smaller.GetFrame(1, QSize(30, 30)).size(), QSize(30, 30));
    EXPECT_EQ(GetKeptLoopsBytes() - before, loopBytes + 6LL * 30 * 30 * 4);
    early.reset();
    ASSERT_EQ(late->GetFrame(4, {}).convertToFormat(QImage::Format_ARGB32_Premultiplied),
              reference.frames[4]);
    EXPECT_EQ(GetKeptLoopsBytes() - before, loopBytes + 6LL * 30 * 30 * 4);
    late.reset();
    EXPECT_EQ(GetKeptLoopsBytes() - before, 6LL * 30 * 30 * 4);
}

// A loop kept whole is decoded by the pool from the first ask on, the whole of it: the thread
// that asks for its frames (the UI thread) decodes none of them when the pool has run.
TEST(GifFrameStream, ThePoolDecodesAKeptLoopAhead) {
    const CBytes gif = PatchesGif(40, 40, 12);
    const CReference reference = ReadInOrder(gif);
    CFrameDecodePool pool(0);
    CGifFrameStream stream(Load(gif), pool);
    ASSERT_FALSE(stream.GetFrame(0, {}).isNull());
    ASSERT_TRUE(stream.KeepsWhole());
    EXPECT_GE(pool.RunPending(), 11);
    const std::int64_t decoded = stream.GetDecodedCount();
    for (int p = 1; p < 24; ++p) {
        SCOPED_TRACE(p);
        ASSERT_EQ(stream.GetFrame(p, {}).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  reference.frames[static_cast<std::size_t>(p % 12)]);
        ASSERT_EQ(stream.GetDecodedCount(), decoded);
    }
    EXPECT_EQ(pool.RunPending(), 0);
}

// A stream shown at one size after another keeps each size's loop whole, however often the
// size changes: the loop of the size before gives its bytes back to the budget. Each loop here
// is over a third of the budget.
TEST(GifFrameStream, AResizeGivesBackTheLoopBefore) {
    const auto picture = Load(PatchesGif(16, 16, 10));
    const std::int64_t before = GetKeptLoopsBytes();
    CFrameDecodePool pool(0);
    CGifFrameStream stream(picture, pool);
    for (const QSize size : {QSize(1024, 1024), QSize(1000, 1040), QSize(1040, 1000),
                             QSize(1024, 1024), QSize(1010, 1030)}) {
        SCOPED_TRACE(size.width());
        ASSERT_EQ(stream.GetFrame(0, size).size(), size);
        const std::int64_t loopBytes = 10LL * size.width() * size.height() * 4;
        ASSERT_GT(loopBytes * 3, CGifFrameStream::LIMIT_KEPT_LOOPS_BYTES);
        ASSERT_TRUE(stream.KeepsWhole());
        ASSERT_EQ(GetKeptLoopsBytes() - before, loopBytes);
    }
}

// Whole pictures a sprite waits for go before frames of animations already on screen.
TEST(FrameDecodePool, RunsLoadsBeforeFrames) {
    CFrameDecodePool pool(0);
    std::string order;
    pool.PostFrame([&] { order += 'f'; });
    pool.PostFrame([&] {
        order += 'g';
        pool.Post([&] { order += 'M'; });
        pool.PostFrame([&] { order += 'h'; });
    });
    pool.Post([&] { order += 'L'; });
    EXPECT_EQ(pool.RunPending(), 5);
    EXPECT_EQ(order, "LfgMh");
}

// Resident memory of the process, in MiB.
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0;
    statm >> pages >> pages;
    return pages * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A long 1080p GIF streams through the shared pool's threads, each frame read at its full size
// there, and a loop of frames too small to be mapped on their own is kept by those threads; once
// both are cleared, no thread's heap keeps their frames.
TEST(GifFrameStream, NoThreadKeepsTheFramesOfAClearedGif) {
    if (::mallinfo2().arena == 0)
        GTEST_SKIP() << "the allocator in use is not the C library's (a sanitizer's)";
    std::vector<CSolidFrame> list = {{0, 40}};
    for (int i = 1; i < 60; ++i)
        list.push_back({i % 3, 40, (i * 40) % 1800, (i * 20) % 1000, 100, 60});
    const auto longGif = Load(gifmake::MakeSolidGif(1920, 1080, list));
    const auto keptGif = Load(PatchesGif(300, 200, 160));
    ASSERT_EQ(longGif->GetFrameCount(), 60);
    const auto drain = [] {
        // Every job posted before is done when each of the pool's threads holds one posted
        // after it; twice, for the trim a job that let a loop go posted.
        CFrameDecodePool& pool = CFrameDecodePool::GetShared();
        for (int round = 0; round < 2; ++round) {
            const int threads = pool.GetThreadLimit();
            // Shared: a job may still be leaving a latch when the test goes on.
            const auto together = std::make_shared<std::latch>(threads);
            const auto done = std::make_shared<std::latch>(threads);
            for (int t = 0; t < threads; ++t)
                pool.PostFrame([together, done] {
                    together->arrive_and_wait();
                    done->count_down();
                });
            done->wait();
        }
    };
    drain();
    const double before = ResidentMiB();
    double peak = before;
    {
        CGifFrameStream big(longGif);
        CGifFrameStream kept(keptGif);
        for (int p = 0; p < 120; ++p) {
            ASSERT_EQ(big.GetFrame(p, {}).size(), QSize(1920, 1080));
            ASSERT_EQ(kept.GetFrame(p, {}).size(), QSize(300, 200));
            peak = std::max(peak, ResidentMiB());
        }
        ASSERT_TRUE(kept.KeepsWhole());
        drain();
        peak = std::max(peak, ResidentMiB());
    }
    drain();
    const double after = ResidentMiB();
    EXPECT_GT(peak - before, 48.0);
    EXPECT_LT(after - before, 16.0)
        << "before " << before << ", peak " << peak << ", after " << after;
}

} // namespace
