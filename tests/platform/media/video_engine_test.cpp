#include "platform/forms/win_form.h"
#include "platform/media/engine/video_engine.h"
#include "platform/media/media_module.h"
#include "platform/media/media_player.h"
#include "platform/media/sound_player.h"
#include "platform/testing/platform_test.h"
#include "real_time_loop.h"
#include "support/pcm_wav.h"
#include "test_videos.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace realtime;
using namespace testvideo;

bool IsNear(std::uint32_t shown, std::uint32_t want, int tolerance) {
    for (const int shift : {16, 8, 0}) {
        const int a = static_cast<int>(shown >> shift & 0xFF);
        const int b = static_cast<int>(want >> shift & 0xFF);
        if (std::abs(a - b) > tolerance)
            return false;
    }
    return true;
}

// A muted, stretched 64 x 64 player on the module's real engine, recording the states it
// reports.
class RealEngine : public ::testing::Test {
protected:
    void SetUp() override {
        SetMediaBackendFactory(nullptr);
        ASSERT_TRUE(dir.isValid());
        ASSERT_NE(form.Open(), 0);
        form.Move(0, 0, 64, 64);
        form.Show();
        MakePlayer();
    }
    void TearDown() override {
        form.Destroy();
        SetMediaModuleLocations({});
    }
    void MakePlayer() {
        ASSERT_TRUE(player.Create(form, 0, 0, 64, 64));
        player.SetUiMode("none");
        player.SetStretchToFit(true);
        player.SetMute(true);
        player.Show();
        player.Bind(EVT_PLAY_STATE_CHANGED, [this](CObjectBase&, int, int state) {
            states.push_back(state);
            return 0;
        });
    }
    // The four quadrants' centres as shown.
    std::vector<std::uint32_t> Corners() {
        const ptest::CGrabbedPixels shown = ptest::GrabControl(player);
        const int w = shown.width, h = shown.height;
        return {shown.At(w / 4, h / 4), shown.At(3 * w / 4, h / 4), shown.At(w / 4, 3 * h / 4),
                shown.At(3 * w / 4, 3 * h / 4)};
    }
    bool Shows(const std::vector<std::uint32_t>& want, int tolerance) {
        const std::vector<std::uint32_t> corners = Corners();
        for (std::size_t i = 0; i < want.size(); ++i)
            if (!IsNear(corners[i], want[i], tolerance))
                return false;
        return true;
    }
    bool HasReported(int state) const {
        return std::find(states.begin(), states.end(), state) != states.end();
    }

    QTemporaryDir dir;
    CWinForm form;
    CMediaPlayer player;
    std::vector<int> states;
};

// Every common layout and codec shows its colours where they belong: the matrix, the range,
// the chroma layout and the turn of the display matrix are each read from the file, and every
// frame is converted straight to the picture shown, made bigger (64 x 64) or smaller (24 x 24).
TEST_F(RealEngine, EveryFormatShowsItsColoursUpright) {
    const std::vector<std::uint32_t> upright = {RED, GREEN, BLUE, WHITE};
    const std::uint8_t greyLevels[4] = {40, 100, 160, 240};
    auto grey = [](std::uint8_t v) { return std::uint32_t(v) << 16 | std::uint32_t(v) << 8 | v; };
    auto h264 = [](const char* layout) {
        return QStringList{"-c:v", "libx264", "-pix_fmt", layout};
    };
    auto mjpeg = [](const char* layout) {
        return QStringList{"-c:v", "mjpeg", "-q:v", "2", "-pix_fmt", layout};
    };
    const QStringList vp9 = {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8"};
    const QStringList av1 = {"-c:v", "libaom-av1", "-cpu-used", "8"};
    const QStringList hevc10 = {"-c:v",        "libx265",      "-pix_fmt",
                                "yuv420p10le", "-x265-params", "log-level=none"};
    const QStringList rgb = {"-c:v", "libx264rgb", "-pix_fmt", "rgb24"};

    enum class CMake { PATTERN, TURNED, GREY_JPEG, PROGRESSIVE_JPEG, SIZE_CHANGE, UNEVEN };
    struct CCase {
        const char* name;
        CMake make;
        QString file;
        int width;
        int height;
        QStringList encode;
        int turn;
        std::vector<std::uint32_t> want;
        int tolerance;
    };
    const std::vector<CCase> cases = {
        {"H.264 4:2:0", CMake::PATTERN, "h420.mp4", 64, 36, h264("yuv420p"), 0, upright, 40},
        {"H.264 4:2:2", CMake::PATTERN, "h422.mp4", 64, 36, h264("yuv422p"), 0, upright, 40},
        {"H.264 4:4:4", CMake::PATTERN, "h444.mp4", 64, 36, h264("yuv444p"), 0, upright, 40},
        {"H.264 10-bit 4:2:0", CMake::PATTERN, "h420-10.mp4", 64, 36, h264("yuv420p10le"), 0,
         upright, 40},
        {"H.264 10-bit 4:2:2", CMake::PATTERN, "h422-10.mp4", 64, 36, h264("yuv422p10le"), 0,
         upright, 40},
        {"HEVC 10-bit", CMake::PATTERN, "hevc10.mp4", 64, 64, hevc10, 0, upright, 40},
        {"VP9", CMake::PATTERN, "vp9.webm", 64, 36, vp9, 0, upright, 40},
        {"AV1", CMake::PATTERN, "av1.mkv", 64, 36, av1, 0, upright, 40},
        {"MJPEG 4:2:0", CMake::PATTERN, "j420.avi", 64, 36, mjpeg("yuvj420p"), 0, upright, 40},
        {"MJPEG 4:2:2", CMake::PATTERN, "j422.avi", 64, 36, mjpeg("yuvj422p"), 0, upright, 40},
        {"MJPEG 4:4:4", CMake::PATTERN, "j444.avi", 64, 36, mjpeg("yuvj444p"), 0, upright, 40},
        {"MJPEG grey, full range",
         CMake::GREY_JPEG,
         "grey",
         32,
         32,
         {},
         0,
         {grey(40), grey(100), grey(160), grey(240)},
         8},
        {"MJPEG progressive", CMake::PROGRESSIVE_JPEG, "progressive", 32, 32, {}, 0, upright, 40},
        {"RGB (gbrp)", CMake::PATTERN, "rgb.mkv", 64, 36, rgb, 0, upright, 24},
        {"turned 90",
         CMake::TURNED,
         "t90.mp4",
         64,
         36,
         h264("yuv420p"),
         90,
         {BLUE, RED, WHITE, GREEN},
         40},
        {"turned 180",
         CMake::TURNED,
         "t180.mp4",
         64,
         36,
         h264("yuv420p"),
         180,
         {WHITE, BLUE, GREEN, RED},
         40},
        {"turned 270",
         CMake::TURNED,
         "t270.mp4",
         64,
         36,
         h264("yuv420p"),
         270,
         {GREEN, WHITE, RED, BLUE},
         40},
        {"variable frame rate", CMake::UNEVEN, "vfr.mkv", 64, 36,
         h264("yuv420p") + QStringList{"-fps_mode", "vfr"}, 0, upright, 40},
        {"641 x 361", CMake::PATTERN, "odd.mkv", 641, 361, h264("yuv444p"), 0, upright, 40},
        {"2 x 2", CMake::PATTERN, "tiny.avi", 2, 2, mjpeg("yuvj444p"), 0, upright, 48},
        {"1 x 1", CMake::PATTERN, "dot.avi", 1, 1, mjpeg("yuvj444p"), 0, {RED, RED, RED, RED}, 40},
        {"a size change in mid-stream",
         CMake::SIZE_CHANGE,
         "joined.h264",
         64,
         36,
         h264("yuv420p"),
         0,
         {WHITE, BLUE, GREEN, RED},
         40},
    };
    std::vector<QString> files;
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString file;
        switch (c.make) {
        case CMake::PATTERN:
            file = MakePattern(dir, c.file, c.width, c.height, c.encode);
            break;
        case CMake::UNEVEN:
            // Each frame shown longer than the one before.
            file = MakePattern(dir, c.file, c.width, c.height, c.encode, 0.5, "setpts=N*N*0.04/TB");
            break;
        case CMake::TURNED:
            file = MakePattern(dir, c.file, c.width, c.height, c.encode);
            file = file.isEmpty() ? file : TurnMp4(file, c.turn);
            break;
        case CMake::GREY_JPEG:
        case CMake::PROGRESSIVE_JPEG:
            file = MakeJpegPattern(dir, c.file, c.make == CMake::GREY_JPEG, greyLevels);
            break;
        case CMake::SIZE_CHANGE: {
            // Two raw H.264 streams one after the other: the second, bigger and of the colours
            // the other way round, begins with a new sequence header.
            const QString first = MakePattern(dir, "first.h264", 64, 36, c.encode, 0.5);
            const QString second = QDir(dir.path()).filePath("second.h264");
            if (first.isEmpty() ||
                !RunFfmpeg(PatternInput(96, 96, 3.0, true) + c.encode + QStringList{second}))
                break;
            file = QDir(dir.path()).filePath(c.file);
            QFile a(first), b(second), joined(file);
            if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) ||
                !joined.open(QIODevice::WriteOnly))
                file.clear();
            else
                joined.write(a.readAll() + b.readAll());
            break;
        }
        }
        // Only where this ffmpeg has no encoder for it (AV1, HEVC on some systems).
        EXPECT_FALSE(file.isEmpty()) << "ffmpeg could not make the video";
        files.push_back(file);
    }
    for (const int side : {64, 24}) {
        player.Move(0, 0, side, side);
        for (std::size_t n = 0; n < cases.size(); ++n) {
            const CCase& c = cases[n];
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(side));
            if (files[n].isEmpty())
                continue;
            states.clear();
            player.SetUrl(files[n].toStdString());
            const bool shown = WaitFor(
                [&] { return Shows(c.want, c.tolerance) && HasReported(PLAYSTATE_PLAYING); });
            const std::vector<std::uint32_t> corners = Corners();
            for (std::size_t i = 0; i < c.want.size(); ++i)
                EXPECT_TRUE(shown && IsNear(corners[i], c.want[i], c.tolerance))
                    << "corner " << i << ": " << std::hex << corners[i] << " for " << c.want[i];
            EXPECT_TRUE(HasReported(PLAYSTATE_PLAYING));
            player.Close();
        }
    }
}

// Media whose pictures never come fails as a file that cannot play: nothing is reported and the
// window stays black. Whatever the file holds besides pictures is never opened, so a sound
// track plays silently also where no audio output exists; a file cut short shows what it has.
TEST_F(RealEngine, MediaWithoutPicturesFailsAndSoundIsNeverOpened) {
    const QStringList h264 = {"-c:v", "libx264", "-pix_fmt", "yuv420p"};
    const QString withSound = QDir(dir.path()).filePath("with-sound.mp4");
    const QString songAsMp4 = QDir(dir.path()).filePath("song.mp4");
    const QString faststart =
        MakePattern(dir, "fast.mp4", 64, 36, h264 + QStringList{"-movflags", "+faststart"}, 2.0);
    const QString plain = MakePattern(dir, "plain.mp4", 64, 36, h264, 2.0);
    ASSERT_TRUE(RunFfmpeg(QStringList{"-f", "lavfi", "-i", "sine=d=1"} + PatternInput(64, 36, 1.0) +
                          QStringList{"-map", "0:a"} + h264 +
                          QStringList{"-c:a", "aac", withSound}));
    ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "sine=d=1", "-c:a", "aac", songAsMp4}));
    ASSERT_FALSE(faststart.isEmpty());
    ASSERT_FALSE(plain.isEmpty());
    // The faststart file's header ends where its data begins.
    QFile fast(faststart);
    ASSERT_TRUE(fast.open(QIODevice::ReadOnly));
    const QByteArray fastBytes = fast.readAll();
    const qsizetype data = fastBytes.indexOf("mdat");
    ASSERT_GT(data, 0);

    struct CCase {
        const char* name;
        QString file;
        bool plays;
    };
    const CCase cases[] = {
        {"a video with a sound track", withSound, true},
        {"a song saved as .mp4", songAsMp4, false},
        {"cut inside its header", CutFile(plain, 40, "cut-header.mp4"), false},
        {"cut before its index (written at the end)",
         CutFile(plain, QFileInfo(plain).size() / 2, "cut-index.mp4"), false},
        {"cut right after its header", CutFile(faststart, data + 8, "cut-data.mp4"), false},
        // The first picture holds most of the data: the cut leaves it and a few after it.
        {"cut among its pictures",
         CutFile(faststart, data + (fastBytes.size() - data) * 9 / 10, "cut-middle.mp4"), true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.isEmpty());
        states.clear();
        player.SetUrl(c.file.toStdString());
        if (c.plays) {
            // Played to the end of what is there: opened, playing, ended and stopped.
            EXPECT_TRUE(WaitFor([&] { return HasReported(PLAYSTATE_STOPPED); }));
            EXPECT_EQ(states, (std::vector<int>{9, 3, 8, 1}));
            EXPECT_TRUE(Shows({RED, GREEN, BLUE, WHITE}, 40));
        } else {
            QDeadlineTimer settle(1000);
            WaitFor([&] { return settle.hasExpired(); });
            EXPECT_TRUE(states.empty());
            EXPECT_EQ(player.GetPlayState(), PLAYSTATE_UNDEFINED);
            EXPECT_TRUE(ptest::GrabControl(player).IsAll(0x000000));
            // Nor does a play bring anything.
            player.GetControls().Play();
            QDeadlineTimer after(300);
            WaitFor([&] { return after.hasExpired(); });
            EXPECT_TRUE(states.empty());
        }
        player.Close();
    }
}

// The room's loop (play again on 1): from the last picture straight to the first, never black
// between them, however often it comes round.
TEST_F(RealEngine, LoopsBackToTheStartWithoutABlackFrame) {
    const QString clip =
        MakePattern(dir, "loop.mp4", 64, 36, {"-c:v", "libx264", "-pix_fmt", "yuv420p"}, 0.3);
    ASSERT_FALSE(clip.isEmpty());
    player.Bind(EVT_PLAY_STATE_CHANGED, [this](CObjectBase&, int, int state) {
        states.push_back(state);
        if (state == PLAYSTATE_STOPPED)
            player.GetControls().Play();
        return 0;
    });
    player.SetUrl(clip.toStdString());
    ASSERT_TRUE(WaitFor([&] { return Shows({RED, GREEN, BLUE, WHITE}, 40); }));
    int blackSeen = 0;
    const bool looped = WaitFor(
        [&] {
            if (ptest::GrabControl(player).At(16, 16) == 0x000000)
                ++blackSeen;
            return std::count(states.begin(), states.end(), PLAYSTATE_MEDIA_ENDED) >= 3;
        },
        15000);
    EXPECT_TRUE(looped);
    EXPECT_EQ(blackSeen, 0);
}

// Without the module (not found, or not a library of ours) a video fails as one that cannot
// play and a sound is silent; the form and its player go on as before, and play once the
// module is there.
TEST_F(RealEngine, WithoutTheModuleMediaFailsAsUnplayable) {
    const QString clip =
        MakePattern(dir, "clip.mp4", 64, 36, {"-c:v", "libx264", "-pix_fmt", "yuv420p"}, 1.0);
    ASSERT_FALSE(clip.isEmpty());
    const QString notALibrary = QDir(dir.path()).filePath("libplumvane_media.so");
    QFile fake(notALibrary);
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("\x7f"
               "ELF but no more");
    fake.close();
    SetMediaModuleLocations(
        {QDir(dir.path()).filePath("missing/libplumvane_media.so").toStdString(),
         notALibrary.toStdString()});
    player.Destroy();
    MakePlayer(); // its engine is made with the module as it is now
    player.SetUrl(clip.toStdString());
    QDeadlineTimer settle(1000);
    WaitFor([&] { return settle.hasExpired(); });
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(ptest::GrabControl(player).IsAll(0x000000));
    CSoundPlayer::Play(wavmake::ToneWav(0x90));
    CSoundPlayer::Stop();

    SetMediaModuleLocations({});
    player.Destroy();
    MakePlayer();
    player.SetUrl(clip.toStdString());
    EXPECT_TRUE(WaitFor([&] { return HasReported(PLAYSTATE_PLAYING); }));
    EXPECT_TRUE(WaitFor([&] { return Shows({RED, GREEN, BLUE, WHITE}, 40); }));
}

// --- The engine itself, linked directly ----------------------------------------------------

TEST(VideoEngine, HalvesDownToTheSmallestPictureOfFullHdArea) {
    struct CCase {
        int width;
        int height;
        int maxHalvings;
        int halvings;
    };
    const CCase cases[] = {
        {7680, 4320, 3, 2},   // 8K: decoded at 1920 x 1080
        {3840, 2160, 3, 1},   // 4K: 1920 x 1080
        {2160, 3840, 3, 1},   // upright 4K counts by area
        {3838, 2158, 3, 0},   // just under: half would be less than full HD
        {1920, 1080, 3, 0},   // full HD and smaller stay whole
        {640, 480, 3, 0},     //
        {16000, 16000, 3, 3}, // no more than the decoder can: 2000 x 2000
        {7680, 4320, 1, 1},   //
        {7680, 4320, 0, 0},   // a decoder that cannot scale
        {0, 0, 3, 0},         // size not known when the decoder opens
        {-7680, 4320, 3, 0},  //
    };
    for (const CCase& c : cases)
        EXPECT_EQ(ChooseDecodeHalvings(c.width, c.height, c.maxHalvings), c.halvings)
            << c.width << "x" << c.height << " up to " << c.maxHalvings;
}

// Records the frame sizes an engine asks about and the events it reports.
class CRecordingListener : public CVideoEngineListener {
public:
    bool ChooseSize(std::uint64_t, int frameWidth, int frameHeight, int& width,
                    int& height) override {
        std::lock_guard guard(lock);
        sizes.emplace_back(frameWidth, frameHeight);
        width = 48;
        height = 27;
        return true;
    }
    void Present(std::uint64_t, const CVideoPicture&) override {}
    void OnEvent(std::uint64_t, CMediaEvent event) override {
        std::lock_guard guard(lock);
        events.push_back(event);
    }
    bool Saw(CMediaEvent event) {
        std::lock_guard guard(lock);
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    std::vector<std::pair<int, int>> Sizes() {
        std::lock_guard guard(lock);
        return sizes;
    }

    std::mutex lock;
    std::vector<std::pair<int, int>> sizes;
    std::vector<CMediaEvent> events;
};

// Stand-alone pictures much larger than any player shows are decoded at a reduced size, chosen
// again each time the pictures change size; pictures that predict others are decoded whole.
TEST(VideoEngine, DecodesHugeStandAlonePicturesSmallerAndChoosesAgainOnANewSize) {
    QTemporaryDir dir;
    const QStringList mjpeg = {"-c:v", "mjpeg", "-q:v", "8", "-pix_fmt", "yuvj420p"};
    const QString small = MakePattern(dir, "small.avi", 640, 360, mjpeg, 0.2);
    const QString huge = MakePattern(dir, "huge.avi", 3840, 2160, mjpeg, 0.2);
    const QString hugeH264 =
        MakePattern(dir, "huge.mp4", 3840, 2160, {"-c:v", "libx264", "-preset", "ultrafast"}, 0.2);
    ASSERT_FALSE(small.isEmpty() || huge.isEmpty() || hugeH264.isEmpty());
    // One MJPEG stream whose pictures change size twice.
    const QString list = QDir(dir.path()).filePath("list.txt");
    QFile listFile(list);
    ASSERT_TRUE(listFile.open(QIODevice::WriteOnly));
    listFile.write(("file '" + small + "'\nfile '" + huge + "'\nfile '" + small + "'\n").toUtf8());
    listFile.close();
    const QString joined = QDir(dir.path()).filePath("joined.avi");
    ASSERT_TRUE(RunFfmpeg({"-f", "concat", "-safe", "0", "-i", list, "-c", "copy", joined}));

    struct CCase {
        const char* name;
        QString file;
        std::vector<std::pair<int, int>> sizes; // each size asked about, in turn
    };
    const CCase cases[] = {
        {"4K MJPEG", huge, {{1920, 1080}}},
        {"4K H.264", hugeH264, {{3840, 2160}}},
        {"MJPEG growing and shrinking", joined, {{640, 360}, {1920, 1080}, {640, 360}}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingListener listener;
        std::unique_ptr<CVideoEngine> engine = MakeFfmpegVideoEngine(listener);
        engine->Open(c.file.toUtf8().constData());
        engine->Play();
        ASSERT_TRUE(WaitFor([&] { return listener.Saw(CMediaEvent::ENDED); }, 30000));
        engine.reset();
        std::vector<std::pair<int, int>> distinct;
        for (const auto& size : listener.Sizes())
            if (distinct.empty() || distinct.back() != size)
                distinct.push_back(size);
        EXPECT_EQ(distinct, c.sizes);
    }
}

} // namespace
