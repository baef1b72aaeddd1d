#include "driven_clock.h"
#include "platform/forms/win_form.h"
#include "platform/media/engine/media_check.h"
#include "platform/media/engine/video_engine.h"
#include "platform/media/media_module.h"
#include "platform/media/media_player.h"
#include "platform/media/sound_player.h"
#include "platform/system/heap_policy.h"
#include "platform/testing/fake_media.h"
#include "platform/testing/platform_test.h"
#include "real_time_loop.h"
#include "support/media_files.h"
#include "support/pcm_wav.h"
#include "test_videos.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

// The engine's calls into FFmpeg pass through these first (the test program's own definitions
// come before the libraries'): they count the packets the engine sends its decoders and fail a
// chosen decoder open of the engine's, as a decoder that cannot take a new picture size fails.
// What FFmpeg opens and decodes itself while it reads a file's streams is not counted.
struct AVCodecContext;
struct AVCodec;
struct AVDictionary;
struct AVFormatContext;
struct AVPacket;

namespace {
std::atomic<int> g_opensUntilFailure{0}; // above 0: the open that brings it to 0 fails
std::atomic<long long> g_packetsSent{0};
thread_local bool t_probing = false;
// Where set, each packet the engine decodes takes this clock 0.1 s.
std::atomic<drivenclock::CDrivenClock*> g_slowDecoding{nullptr};
// The decoders the engine has open (not those FFmpeg opens to read a file's streams).
std::mutex g_decodersLock;
std::set<const AVCodecContext*> g_engineDecoders;

std::size_t CountEngineDecoders() {
    std::lock_guard guard(g_decodersLock);
    return g_engineDecoders.size();
}

template <typename CFunction> CFunction FindNext(const char* name) {
    return reinterpret_cast<CFunction>(dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" int avformat_find_stream_info(AVFormatContext* format, AVDictionary** options) {
    static const auto real =
        FindNext<int (*)(AVFormatContext*, AVDictionary**)>("avformat_find_stream_info");
    t_probing = true;
    const int result = real(format, options);
    t_probing = false;
    return result;
}

extern "C" int avcodec_open2(AVCodecContext* context, const AVCodec* codec,
                             AVDictionary** options) {
    static const auto real =
        FindNext<int (*)(AVCodecContext*, const AVCodec*, AVDictionary**)>("avcodec_open2");
    if (!t_probing && g_opensUntilFailure.load() > 0 && --g_opensUntilFailure == 0)
        return -22; // AVERROR(EINVAL)
    const int result = real(context, codec, options);
    if (!t_probing && result >= 0) {
        std::lock_guard guard(g_decodersLock);
        g_engineDecoders.insert(context);
    }
    return result;
}

extern "C" void avcodec_free_context(AVCodecContext** context) {
    static const auto real = FindNext<void (*)(AVCodecContext**)>("avcodec_free_context");
    if (context != nullptr) {
        std::lock_guard guard(g_decodersLock);
        g_engineDecoders.erase(*context);
    }
    real(context);
}

extern "C" int avcodec_send_packet(AVCodecContext* context, const AVPacket* packet) {
    static const auto real =
        FindNext<int (*)(AVCodecContext*, const AVPacket*)>("avcodec_send_packet");
    if (!t_probing) {
        ++g_packetsSent;
        if (drivenclock::CDrivenClock* clock = g_slowDecoding.load(); clock != nullptr)
            clock->Spend(100 * drivenclock::MS);
    }
    return real(context, packet);
}

namespace {

using namespace drivenclock;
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
        ptest::UseModuleMediaBackend();
        ASSERT_TRUE(dir.isValid());
        ASSERT_NE(form.Open(), 0);
        form.Move(0, 0, 64, 64);
        form.Show();
        MakePlayer();
    }
    void TearDown() override {
        form.Destroy();
        ptest::SetMediaModuleFile("");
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

// Each matrix and range read as the file says (or, untagged, as its size says): the primaries
// and a mid-tone show within a few levels of the colours encoded (losslessly where the codec
// can), so a matrix or range taken wrongly shows. HDR phone video (HLG, PQ) shows as ffmpeg's
// zscale shows it in SDR BT.709 with reference white at 203 cd/m2; its rows are SDR colours
// below reference white (75 % primaries and the mid-tone) made HDR by zscale's inverse chain,
// and what they show was measured with
//   ffmpeg -i FILE -vf "zscale=transfer=linear:npl=203,format=gbrpf32le,zscale=primaries=bt709,
//     zscale=transfer=bt709:matrix=bt709:range=full,format=gbrp,format=rgb24" -f rawvideo OUT
TEST_F(RealEngine, ShowsEachMatrixAndRangeWithinAFewLevels) {
    const QStringList sdrColours = {"red", "0x00FF00", "blue", "0xB4783C"};
    const std::vector<std::uint32_t> sdrWant = {RED, GREEN, BLUE, 0xB4783C};
    const QStringList hdrColours = {"0xBF0000", "0x00BF00", "0x0000BF", "0xB4783C"};
    auto toYuv = [](const char* matrix, const char* range) {
        return QString("format=gbrp,scale=out_color_matrix=%1:out_range=%2,format=yuv420p")
            .arg(matrix, range);
    };
    auto lossless = [](const QStringList& tags) {
        return QStringList{"-c:v", "libx264", "-qp", "0", "-pix_fmt", "yuv420p"} + tags;
    };
    auto toHdr = [](const char* transfer) {
        return QString("format=gbrpf32le,setparams=color_primaries=bt709:color_trc=bt709:"
                       "colorspace=gbr:range=pc,zscale=transfer=linear:npl=203,"
                       "zscale=primaries=bt2020,zscale=transfer=%1:npl=203,"
                       "zscale=matrix=bt2020nc:range=tv,format=yuv420p10le")
            .arg(transfer);
    };
    auto hdrLossless = [](const char* transfer) {
        return QStringList{"-c:v",
                           "libx265",
                           "-x265-params",
                           "lossless=1:log-level=none",
                           "-color_primaries",
                           "bt2020",
                           "-color_trc",
                           transfer,
                           "-colorspace",
                           "bt2020nc",
                           "-color_range",
                           "tv"};
    };
    struct CCase {
        const char* name;
        const char* file;
        int width;
        int height;
        QString then;
        QStringList encode;
        QStringList colours;
        std::vector<std::uint32_t> want;
    };
    const CCase cases[] = {
        {"BT.601 limited", "601tv.mp4", 64, 36, toYuv("bt601", "tv"),
         lossless({"-colorspace", "smpte170m", "-color_range", "tv"}), sdrColours, sdrWant},
        {"BT.601 full", "601pc.mp4", 64, 36, toYuv("bt601", "pc"),
         lossless({"-colorspace", "smpte170m", "-color_range", "pc"}), sdrColours, sdrWant},
        {"BT.709 limited", "709tv.mp4", 64, 36, toYuv("bt709", "tv"),
         lossless({"-colorspace", "bt709", "-color_range", "tv"}), sdrColours, sdrWant},
        {"BT.709 full", "709pc.mp4", 64, 36, toYuv("bt709", "pc"),
         lossless({"-colorspace", "bt709", "-color_range", "pc"}), sdrColours, sdrWant},
        {"MJPEG 4:2:0 (yuvj420p, full range)",
         "j420.avi",
         64,
         36,
         "format=gbrp",
         {"-c:v", "mjpeg", "-q:v", "2", "-pix_fmt", "yuvj420p"},
         sdrColours,
         sdrWant},
        {"untagged, HD by its width (1280 x 536)", "wide.mp4", 1280, 536, toYuv("bt709", "tv"),
         lossless({}), sdrColours, sdrWant},
        {"untagged, SD (720 x 576)", "sd.mp4", 720, 576, toYuv("bt601", "tv"), lossless({}),
         sdrColours, sdrWant},
        {"HLG (BT.2020, ARIB STD-B67)",
         "hlg.mp4",
         64,
         64,
         toHdr("arib-std-b67"),
         hdrLossless("arib-std-b67"),
         hdrColours,
         {0xBE0800, 0x00BE00, 0x0405BF, 0xB5783C}},
        {"PQ (BT.2020, SMPTE ST 2084)",
         "pq.mp4",
         64,
         64,
         toHdr("smpte2084"),
         hdrLossless("smpte2084"),
         hdrColours,
         {0xBE0006, 0x17BD00, 0x0000BF, 0xB5773D}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QDir(dir.path()).filePath(c.file);
        ASSERT_TRUE(RunFfmpeg(QuadrantsInput(c.width, c.height, c.colours, 0.3, c.then) + c.encode +
                              QStringList{file}));
        for (const int side : {64, 24}) {
            SCOPED_TRACE(side);
            player.Move(0, 0, side, side);
            states.clear();
            player.SetUrl(file.toStdString());
            const bool shown =
                WaitFor([&] { return Shows(c.want, 6) && HasReported(PLAYSTATE_PLAYING); });
            const std::vector<std::uint32_t> corners = Corners();
            for (std::size_t i = 0; i < c.want.size(); ++i)
                EXPECT_TRUE(shown && IsNear(corners[i], c.want[i], 6))
                    << "corner " << i << ": " << std::hex << corners[i] << " for " << c.want[i];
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
            // Played to the end of what is there: opened, playing, ended and stopped, and
            // playing again from the start.
            EXPECT_TRUE(WaitFor([&] { return states.size() >= 5; }));
            EXPECT_EQ(states, (std::vector<int>{9, 3, 8, 1, 3}));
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

// A player loops by itself, asked for nothing: from the last picture straight to the first,
// never black between them, however often it comes round.
TEST_F(RealEngine, LoopsBackToTheStartWithoutABlackFrame) {
    const QString clip =
        MakePattern(dir, "loop.mp4", 64, 36, {"-c:v", "libx264", "-pix_fmt", "yuv420p"}, 0.3);
    ASSERT_FALSE(clip.isEmpty());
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
    ptest::SetMediaModuleFile(notALibrary.toStdString());
    player.Destroy();
    MakePlayer(); // its engine is made with the module as it is now
    player.SetUrl(clip.toStdString());
    QDeadlineTimer settle(1000);
    WaitFor([&] { return settle.hasExpired(); });
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(ptest::GrabControl(player).IsAll(0x000000));
    CSoundPlayer::Play(wavmake::ToneWav(0x90));
    CSoundPlayer::Stop();
    // The module is there again once the sound's attempt has been answered.
    bool tried = false;
    RequestMediaModule([&](const CMediaModuleResult&) { tried = true; });
    ASSERT_TRUE(WaitFor([&] { return tried; }));

    ptest::SetMediaModuleFile("");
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

// Decoder threads follow the picture's size and the players sharing the cores, never past what
// a player's memory holds.
TEST(VideoEngine, ChoosesDecoderThreadsFromSizeCoresAndPlayers) {
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    struct CCase {
        int players;
        int width;
        int height;
        int most; // before the cores are shared
    };
    const CCase cases[] = {
        {1, 1280, 720, 2},  {1, 1920, 1080, 3}, {1, 3840, 2160, 3}, {1, 7680, 4320, 1},
        {2, 3840, 2160, 3}, {8, 1920, 1080, 3}, {1, 0, 0, 2}, // size not known yet
    };
    for (const CCase& c : cases) {
        const int threads = CountDecoderThreads(c.players, c.width, c.height);
        EXPECT_EQ(threads, std::clamp(cores / c.players, 1, c.most))
            << c.width << "x" << c.height << " among " << c.players;
    }
}

// Records what an engine asks and reports, with the time on the engine's clock of each picture
// and event; pictures are made 48 x 27 unless every size is refused.
class CRecordingListener : public CVideoEngineListener {
public:
    explicit CRecordingListener(CVideoClock& clock = GetSteadyVideoClock()) : m_clock(clock) {}

    struct CShown {
        std::int64_t at = 0;
        std::uint32_t centre = 0;
    };
    struct CHeard {
        std::int64_t at = 0;
        CMediaEvent event;
    };

    bool ChooseSize(std::uint64_t, int frameWidth, int frameHeight, int& width,
                    int& height) override {
        std::lock_guard guard(lock);
        sizes.emplace_back(frameWidth, frameHeight);
        width = 48;
        height = 27;
        return !refuse;
    }
    void Present(std::uint64_t, const CVideoPicture& picture) override {
        std::lock_guard guard(lock);
        shown.push_back(
            {m_clock.Now(),
             picture.pixels[picture.height / 2 * picture.stride + picture.width / 2] & 0xFFFFFF});
    }
    void OnEvent(std::uint64_t, CMediaEvent event) override {
        {
            std::lock_guard guard(lock);
            heard.push_back({m_clock.Now(), event});
        }
        if (onEvent)
            onEvent(event);
    }
    void ExplainFailure(std::uint64_t, const char* reason) override {
        std::lock_guard guard(lock);
        reasons.emplace_back(reason);
    }
    int Count(CMediaEvent event) {
        std::lock_guard guard(lock);
        return static_cast<int>(std::count_if(heard.begin(), heard.end(),
                                              [&](const CHeard& h) { return h.event == event; }));
    }
    bool Saw(CMediaEvent event) { return Count(event) > 0; }
    // The time of the n-th such event (from 0).
    std::int64_t When(CMediaEvent event, int n = 0) {
        std::lock_guard guard(lock);
        for (const CHeard& h : heard)
            if (h.event == event && n-- == 0)
                return h.at;
        return -1;
    }
    std::vector<std::pair<int, int>> Sizes() {
        std::lock_guard guard(lock);
        return sizes;
    }
    std::vector<CShown> Shown() {
        std::lock_guard guard(lock);
        return shown;
    }
    std::vector<std::string> Reasons() {
        std::lock_guard guard(lock);
        return reasons;
    }

    std::mutex lock;
    bool refuse = false;
    std::function<void(CMediaEvent)> onEvent; // called on the engine's thread
    std::vector<std::pair<int, int>> sizes;
    std::vector<CShown> shown;
    std::vector<CHeard> heard;
    std::vector<std::string> reasons;

private:
    CVideoClock& m_clock;
};

// Times in milliseconds from a start, for comparing whole lists.
std::vector<long long> MsFrom(std::int64_t start, const std::vector<std::int64_t>& times) {
    std::vector<long long> ms;
    for (const std::int64_t t : times)
        ms.push_back(std::llround(static_cast<double>(t - start) / MS));
    return ms;
}
std::vector<std::int64_t> TimesOf(const std::vector<CRecordingListener::CShown>& shown) {
    std::vector<std::int64_t> times;
    for (const auto& s : shown)
        times.push_back(s.at);
    return times;
}

// A looping engine on a clock the test drives, opened and played at time 0.
struct CDrivenEngine {
    explicit CDrivenEngine(const QString& file, bool loop = true)
        : listener(clock), engine(MakeFfmpegVideoEngine(listener, clock)) {
        engine->Open(file.toUtf8().constData(), loop);
        clock.Settle();
        engine->Play();
        clock.Settle();
        start = listener.When(CMediaEvent::PLAYING);
    }
    // Runs the clock until the n-th end (from 1), at most `limitMs` on.
    bool RunToEnd(int n, std::int64_t limitMs = 60000) {
        for (std::int64_t ms = 0; ms < limitMs && listener.Count(CMediaEvent::ENDED) < n; ms += 10)
            clock.Advance(10 * MS);
        return listener.Count(CMediaEvent::ENDED) >= n;
    }

    CDrivenClock clock;
    CRecordingListener listener;
    std::unique_ptr<CVideoEngine> engine;
    std::int64_t start = 0;
};

// A clip of `frames` pictures at 25 a second: the first red, the others green, or every one of
// another colour where `changing`; encoded with `encode` into `name`; `then` filters it further.
QString MakeColourClip(const QTemporaryDir& dir, const QString& name, int frames,
                       const QStringList& encode, const QString& then = QString()) {
    const QString path = QDir(dir.path()).filePath(name);
    const QString graph = QString("color=c=red:s=64x36:r=25:d=0.04[a];"
                                  "color=c=0x00FF00:s=64x36:r=25:d=%1[b];[a][b]concat=n=2%2[out]")
                              .arg((frames - 1) * 0.04)
                              .arg(then.isEmpty() ? QString() : "," + then);
    return RunFfmpeg(QStringList{"-filter_complex", graph, "-map", "[out]"} + encode +
                     QStringList{path})
               ? path
               : QString();
}

// Stand-alone pictures much larger than any player shows are decoded at a reduced size, chosen
// again each time the pictures change size; pictures that predict others are decoded whole (a
// reduced size would drift), also where their decoder could reduce it.
TEST(VideoEngine, DecodesHugeStandAlonePicturesSmallerAndChoosesAgainOnANewSize) {
    QTemporaryDir dir;
    const QStringList mjpeg = {"-c:v", "mjpeg", "-q:v", "8", "-pix_fmt", "yuvj420p"};
    const QString small = MakePattern(dir, "small.avi", 640, 360, mjpeg, 0.2);
    const QString huge = MakePattern(dir, "huge.avi", 3840, 2160, mjpeg, 0.2);
    const QString hugeH264 =
        MakePattern(dir, "huge.mp4", 3840, 2160, {"-c:v", "libx264", "-preset", "ultrafast"}, 0.2);
    const QString hugeMpeg4 =
        MakePattern(dir, "huge-mpeg4.avi", 3840, 2160, {"-c:v", "mpeg4", "-q:v", "8"}, 0.2);
    ASSERT_FALSE(small.isEmpty() || huge.isEmpty() || hugeH264.isEmpty() || hugeMpeg4.isEmpty());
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
        {"4K MPEG-4 (its decoder can reduce, but its pictures predict)", hugeMpeg4, {{3840, 2160}}},
        {"MJPEG growing and shrinking", joined, {{640, 360}, {1920, 1080}, {640, 360}}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingListener listener;
        std::unique_ptr<CVideoEngine> engine = MakeFfmpegVideoEngine(listener);
        engine->Open(c.file.toUtf8().constData(), false);
        engine->Play();
        ASSERT_TRUE(WaitFor([&] { return listener.Saw(CMediaEvent::ENDED); }, 30000));
        engine.reset();
        std::vector<std::pair<int, int>> distinct;
        for (const auto& size : listener.Sizes())
            if (distinct.empty() || distinct.back() != size)
                distinct.push_back(size);
        EXPECT_EQ(distinct, c.sizes);
    }

    // A decoder that cannot be opened again for the new size ends the media as one that cannot
    // play; the room's next play, and the next file, go on without touching it.
    CRecordingListener listener;
    std::unique_ptr<CVideoEngine> engine = MakeFfmpegVideoEngine(listener);
    g_opensUntilFailure = 2; // the open for the file, then the one for the bigger pictures
    engine->Open(joined.toUtf8().constData(), false);
    engine->Play();
    EXPECT_TRUE(WaitFor([&] { return listener.Saw(CMediaEvent::FAILED); }));
    g_opensUntilFailure = 0;
    EXPECT_FALSE(listener.Saw(CMediaEvent::ENDED));
    engine->Play();
    engine->Stop();
    engine->Play();
    TurnLoopFor(200);
    EXPECT_EQ(listener.Count(CMediaEvent::PLAYING), 1);
    ASSERT_FALSE(listener.Reasons().empty());
    EXPECT_NE(listener.Reasons()[0].find("Invalid argument"), std::string::npos)
        << listener.Reasons()[0];
    engine->Open(small.toUtf8().constData(), false);
    engine->Play();
    EXPECT_TRUE(WaitFor([&] { return listener.Saw(CMediaEvent::ENDED); }));
}

// The file's own default video stream is shown, even where another is bigger.
TEST(VideoEngine, ShowsTheFilesDefaultVideoStream) {
    QTemporaryDir dir;
    const QStringList h264 = {"-c:v", "libx264", "-pix_fmt", "yuv420p"};
    const QString big = MakePattern(dir, "big.mp4", 96, 96, h264);
    const QString small = MakePattern(dir, "small.mp4", 64, 36, h264);
    ASSERT_FALSE(big.isEmpty() || small.isEmpty());
    const QString both = QDir(dir.path()).filePath("both.mkv");
    ASSERT_TRUE(RunFfmpeg({"-i", big, "-i", small, "-map", "0:v", "-map", "1:v", "-c", "copy",
                           "-disposition:v:0", "0", "-disposition:v:1", "default", both}));
    CRecordingListener listener;
    std::unique_ptr<CVideoEngine> engine = MakeFfmpegVideoEngine(listener);
    engine->Open(both.toUtf8().constData(), false);
    ASSERT_TRUE(WaitFor([&] { return listener.Saw(CMediaEvent::LOADED); }));
    ASSERT_FALSE(listener.Sizes().empty());
    EXPECT_EQ(listener.Sizes()[0], std::make_pair(64, 36));
}

// Media that cannot play says why in FFmpeg's words; media whose stream says its frames are too
// big is refused before any of them is decoded.
TEST(VideoEngine, MediaThatCannotPlaySaysWhy) {
    QTemporaryDir dir;
    const QString garbage = QDir(dir.path()).filePath("garbage.mp4");
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    const QString song = QDir(dir.path()).filePath("song.mp4");
    ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "sine=d=0.5", "-c:a", "aac", song}));
    const QString clip =
        MakePattern(dir, "clip.mp4", 64, 36, {"-c:v", "libx264", "-pix_fmt", "yuv420p"});
    ASSERT_FALSE(clip.isEmpty());
    struct CCase {
        const char* name;
        QString file;
        bool refuse;
        const char* reason;
    };
    const CCase cases[] = {
        {"not a video", garbage, false, "Invalid data found"},
        {"missing", QDir(dir.path()).filePath("missing.mp4"), false, "No such file"},
        {"a song", song, false, "no video stream"},
        {"frames too big for the player", clip, true, "larger than a player holds"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingListener listener;
        listener.refuse = c.refuse;
        std::unique_ptr<CVideoEngine> engine = MakeFfmpegVideoEngine(listener);
        const long long sent = g_packetsSent.load();
        engine->Open(c.file.toUtf8().constData(), false);
        ASSERT_TRUE(WaitFor([&] { return listener.Saw(CMediaEvent::FAILED); }));
        EXPECT_EQ(g_packetsSent.load(), sent);
        ASSERT_EQ(listener.Reasons().size(), 1u);
        EXPECT_NE(listener.Reasons()[0].find(c.reason), std::string::npos) << listener.Reasons()[0];
        EXPECT_TRUE(listener.Shown().empty());
    }
}

// Every picture stays on screen for its own time, the last one too before the next pass, and
// each pass starts again from the first, one picture's time after the last: four slides of
// 0.4 s, looped, on the engine's clock.
TEST(VideoEngine, EachPictureStaysForItsTimeInEveryLoop) {
    QTemporaryDir dir;
    const QString slides = QDir(dir.path()).filePath("slides.mp4");
    QString graph;
    const QStringList colours = {"red", "0x00FF00", "blue", "white"};
    // Two frames of each colour made, every other one kept: one picture a slide, the last
    // one's time written in the file as every other's.
    for (int i = 0; i < 4; ++i)
        graph += QString("color=c=%1:s=64x36:r=2.5:d=0.8[s%2];").arg(colours[i]).arg(i);
    graph += "[s0][s1][s2][s3]concat=n=4,select='not(mod(n\\,2))',setpts=N/2.5/TB[out]";
    ASSERT_TRUE(RunFfmpeg({"-filter_complex", graph, "-map", "[out]", "-c:v", "libx264", "-pix_fmt",
                           "yuv420p", "-r", "2.5", slides}));
    CDrivenEngine driven(slides);
    constexpr int PASSES = 3;
    ASSERT_TRUE(driven.RunToEnd(PASSES));
    driven.engine.reset();

    const std::vector<CRecordingListener::CShown> shown = driven.listener.Shown();
    // Opening shows the first slide, each pass the others in order, each later pass all four,
    // and the pass after the last end its first.
    ASSERT_EQ(shown.size(), 4u * PASSES + 1);
    const std::uint32_t order[] = {RED, GREEN, BLUE, WHITE};
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_TRUE(IsNear(shown[i].centre, order[i % 4], 16))
            << "picture " << i << ": " << std::hex << shown[i].centre;
    // Each slide from its showing (the first pass's first: from the play) to the next.
    std::vector<std::int64_t> times = TimesOf(shown);
    times[0] = driven.start;
    std::vector<long long> want;
    for (std::size_t i = 0; i < times.size(); ++i)
        want.push_back(400 * static_cast<long long>(i));
    EXPECT_EQ(MsFrom(driven.start, times), want);
    for (int pass = 0; pass < PASSES; ++pass)
        EXPECT_EQ(MsFrom(driven.start, {driven.listener.When(CMediaEvent::ENDED, pass)}),
                  std::vector<long long>{1600LL * (pass + 1)});
}

// A player hidden within its form decodes nothing, and holds no decoder, while its clock goes on;
// shown again, it shows the picture that clock has reached, a loop's passes counted as if played,
// and goes on in time.
// Slides of 400 ms: red, green, blue, white, then again from red (1.6 s a pass).
TEST(VideoEngine, AHiddenPlayerDecodesNothingAndShownShowsWhereItsClockHasReached) {
    QTemporaryDir dir;
    const QString slides = QDir(dir.path()).filePath("slides.mp4");
    QString graph;
    const QStringList colours = {"red", "0x00FF00", "blue", "white"};
    for (int i = 0; i < 4; ++i)
        graph += QString("color=c=%1:s=64x36:r=2.5:d=0.8[s%2];").arg(colours[i]).arg(i);
    graph += "[s0][s1][s2][s3]concat=n=4,select='not(mod(n\\,2))',setpts=N/2.5/TB[out]";
    ASSERT_TRUE(RunFfmpeg({"-filter_complex", graph, "-map", "[out]", "-c:v", "libx264", "-pix_fmt",
                           "yuv420p", "-r", "2.5", slides}));
    struct CShownAt {
        long long ms;
        std::uint32_t colour;
    };
    struct CCase {
        const char* name;
        int hideMs;
        int showMs;
        std::vector<CShownAt> want; // from the show until the next slide
    };
    const CCase cases[] = {
        {"within a picture", 100, 300, {{400, GREEN}}},
        {"later in the pass", 100, 1000, {{1000, BLUE}, {1200, WHITE}}},
        {"in the next pass", 100, 2600, {{2600, BLUE}, {2800, WHITE}}},
        {"passes later", 500, 5000, {{5000, RED}, {5200, GREEN}}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDrivenEngine driven(slides);
        driven.clock.Advance(c.hideMs * MS);
        driven.engine->SetShown(false);
        driven.clock.Settle();
        const std::size_t shownBefore = driven.listener.Shown().size();
        const long long packetsBefore = g_packetsSent.load();
        driven.clock.Advance((c.showMs - c.hideMs) * MS);
        EXPECT_EQ(driven.listener.Shown().size(), shownBefore);
        EXPECT_EQ(g_packetsSent.load(), packetsBefore);
        EXPECT_EQ(CountEngineDecoders(), 0u) << "the decoder and its frames are kept";

        driven.engine->SetShown(true);
        driven.clock.Settle();
        driven.clock.Advance((c.want.back().ms - c.showMs) * MS);
        const std::vector<CRecordingListener::CShown> shown = driven.listener.Shown();
        ASSERT_EQ(shown.size(), shownBefore + c.want.size());
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            const CRecordingListener::CShown& s = shown[shownBefore + i];
            EXPECT_EQ(MsFrom(driven.start, {s.at}), std::vector<long long>{c.want[i].ms});
            EXPECT_TRUE(IsNear(s.centre, c.want[i].colour, 16)) << std::hex << s.centre;
        }
        EXPECT_EQ(driven.listener.Count(CMediaEvent::PAUSED), 0);
    }
}

// The same slides on the steady clock: the engine keeps real time where nothing drives it (a
// smoke check; its bounds are generous so a busy machine passes).
TEST(VideoEngine, KeepsRealTimeOnTheSteadyClock) {
    QTemporaryDir dir;
    const QString clip = MakePattern(dir, "clip.mp4", 64, 36,
                                     {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-r", "25"}, 1.0);
    ASSERT_FALSE(clip.isEmpty());
    CRecordingListener listener;
    std::unique_ptr<CVideoEngine> engine = MakeFfmpegVideoEngine(listener);
    engine->Open(clip.toUtf8().constData(), true);
    engine->Play();
    ASSERT_TRUE(WaitFor([&] { return listener.Count(CMediaEvent::ENDED) >= 2; }, 20000));
    const double seconds = static_cast<double>(listener.When(CMediaEvent::ENDED, 1) -
                                               listener.When(CMediaEvent::PLAYING)) /
                           1e9;
    EXPECT_GT(seconds, 1.5);
    EXPECT_LT(seconds, 6.0);
}

// A clip of one key frame (and B-frames, as x264 writes it) loops in every container: each pass
// starts with the file's first picture, one frame's time after the last. MPEG-TS seeks by
// decoding time, which lands after the first key frame: there the engine goes back by byte.
TEST(VideoEngine, EveryContainerLoopsBackToTheFirstPicture) {
    QTemporaryDir dir;
    const QStringList h264 = {"-c:v", "libx264", "-pix_fmt", "yuv420p"};
    struct CCase {
        const char* name;
        const char* file;
        QStringList encode;
    };
    const CCase cases[] = {
        {"MP4", "one-key.mp4", h264},
        {"MKV", "one-key.mkv", h264},
        {"MPEG-TS", "one-key.ts", h264},
        {"MPEG-TS named .mp4", "one-key-ts.mp4", h264 + QStringList{"-f", "mpegts"}},
        {"AVI", "one-key.avi", h264},
        {"WebM",
         "one-key.webm",
         {"-c:v", "libvpx-vp9", "-g", "1000", "-deadline", "realtime", "-cpu-used", "8"}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = MakeColourClip(dir, c.file, 25, c.encode);
        ASSERT_FALSE(file.isEmpty());
        CDrivenEngine driven(file);
        ASSERT_TRUE(driven.RunToEnd(3, 10000));
        driven.clock.Advance(100 * MS);
        driven.engine.reset();
        const std::vector<CRecordingListener::CShown> shown = driven.listener.Shown();
        std::vector<long long> reds;
        for (const auto& s : shown)
            if (IsNear(s.centre, RED, 40))
                reds.push_back(std::llround(static_cast<double>(s.at - driven.start) / MS));
        // The first picture at the start of each pass, the fourth pass begun.
        EXPECT_EQ(reds, (std::vector<long long>{0, 1000, 2000, 3000}));
        EXPECT_EQ(driven.listener.Count(CMediaEvent::ENDED), 3);
    }
}

// Time comes from the file: a picture stays until the next one's time, however long its written
// duration (a screen recording's still, whose frames Matroska and WebM writers all give the
// nominal rate's). Only a timestamp going back, or one beyond where the picture before ends by
// more than 2 s in a format whose timestamps may jump (MPEG-TS), is a break that starts the clock
// again after that picture.
TEST(VideoEngine, TimeComesFromTheFileAndOnlyABreakStartsTheClockAgain) {
    QTemporaryDir dir;
    const QStringList h264 = {"-c:v",     "libx264", "-bf",       "0",
                              "-pix_fmt", "yuv420p", "-fps_mode", "passthrough"};
    auto timed = [&](const QString& name, const QString& pts) {
        return MakeColourClip(dir, name, 4, h264, "setpts=" + pts + "/25/TB");
    };
    // Two pieces of the same times joined byte for byte, as a camcorder's files are.
    const QString piece =
        MakeColourClip(dir, "piece.ts", 4, {"-c:v", "libx264", "-bf", "0", "-pix_fmt", "yuv420p"});
    const QString back = QDir(dir.path()).filePath("back.ts");
    {
        QFile in(piece), out(back);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        const QByteArray bytes = in.readAll();
        out.write(bytes + bytes);
    }
    // A screen recorder's file: motion, a still of 6 s, motion, the repeated frames dropped and
    // the rest reordered (B-frames), so the still's long sample is not its packet's.
    const QString recording = QDir(dir.path()).filePath("recording.mp4");
    ASSERT_TRUE(RunFfmpeg({"-filter_complex",
                           "testsrc2=s=320x180:r=25:d=0.4,tpad=stop_mode=clone:stop_duration=6[a];"
                           "testsrc2=s=320x180:r=25:d=0.4[b];[a][b]concat=n=2,mpdecimate[out]",
                           "-map", "[out]", "-fps_mode", "vfr", "-c:v", "libx264", "-pix_fmt",
                           "yuv420p", recording}));
    auto convert = [&](const QString& name, const QStringList& encode) {
        const QString path = QDir(dir.path()).filePath(name);
        return RunFfmpeg(QStringList{"-i", recording} + encode + QStringList{path}) ? path
                                                                                    : QString();
    };
    const QStringList vp9 = {"-c:v",      "libvpx-vp9", "-deadline", "realtime",
                             "-cpu-used", "8",          "-fps_mode", "passthrough"};
    std::vector<long long> recorded;
    for (int i = 0; i < 20; ++i)
        recorded.push_back(40LL * i + (i >= 10 ? 6000 : 0));
    struct CCase {
        const char* name;
        QString file;
        std::vector<long long> shownMs; // each picture, from the play
        long long endMs;
    };
    const CCase cases[] = {
        {"a screen recording with a still", recording, recorded, 6800},
        {"the recording in Matroska", convert("recording.mkv", {"-c", "copy"}), recorded, 6800},
        {"the recording in VP9 WebM", convert("recording.webm", vp9), recorded, 6800},
        // As a browser's recorder writes it.
        {"the recording in WebM without index or duration",
         convert("live.webm", vp9 + QStringList{"-live", "1"}), recorded, 6800},
        // Durations 0.04, 6.0, 0.04, 0.04 in the file's own samples.
        {"a still of 6 s", timed("still.mp4", "(N+gte(N\\,2)*149)"), {0, 40, 6040, 6080}, 6120},
        // 10 s beyond its frame's time in a format that may jump is a break.
        {"a break of 10 s", timed("break.ts", "(N+gte(N\\,2)*250)"), {0, 40, 80, 120}, 160},
        {"a timestamp going back", back, {0, 40, 80, 120, 160, 200, 240, 280}, 320},
        // Cut from a longer recording or written with an offset: the file's end is counted
        // from where its pictures start.
        {"the recording starting at 10 s",
         convert("late.mp4", {"-c", "copy", "-output_ts_offset", "10"}), recorded, 6800},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.isEmpty());
        CDrivenEngine driven(c.file, false);
        ASSERT_TRUE(driven.RunToEnd(1, 20000));
        driven.engine.reset();
        std::vector<std::int64_t> times = TimesOf(driven.listener.Shown());
        ASSERT_FALSE(times.empty());
        times[0] = driven.start;
        EXPECT_EQ(MsFrom(driven.start, times), c.shownMs);
        EXPECT_EQ(MsFrom(driven.start, {driven.listener.When(CMediaEvent::ENDED)}),
                  std::vector<long long>{c.endMs});
    }
}

// A clip of grain over a colour at width x height, `seconds` long at 25 pictures a second, its
// first picture white where `whiteFirst`, encoded with `encode`. Each picture takes bytes of its
// own, as a camera's do: a smaller clip packs more pictures into the same bytes.
QString MakeGrainClip(const QTemporaryDir& dir, const QString& name, const QString& colour,
                      int width, int height, double seconds, bool whiteFirst,
                      const QStringList& encode) {
    const QString size = QString("s=%1x%2:r=25").arg(width).arg(height);
    QString graph = QString("color=c=%1:%2:d=%3[b];").arg(colour, size).arg(seconds);
    graph += whiteFirst ? QString("color=c=white:%1:d=0.04[a];[a][b]concat=n=2,").arg(size)
                        : QString("[b]");
    graph += "noise=alls=16:allf=t[out]";
    const QString path = QDir(dir.path()).filePath(name);
    return RunFfmpeg(QStringList{"-filter_complex", graph, "-map", "[out]"} + encode +
                     QStringList{path})
               ? path
               : QString();
}

bool CopyBytes(const QString& from, const QString& to, QIODevice::OpenMode mode) {
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(mode))
        return false;
    const QByteArray bytes = in.readAll();
    return out.write(bytes) == bytes.size();
}

// A file changed under a playing player: written again in place (as `ffmpeg -y` or an editor
// saves it) or replaced by another video, the new pictures play from their start and keep
// coming; deleted, or replaced by something that is no video, what is open plays on and loops.
TEST(VideoEngine, AFileChangedWhilePlayingPlaysOn) {
    QTemporaryDir dir;
    const QStringList h264 = {"-c:v", "libx264", "-pix_fmt", "yuv420p"};
    enum class CChange { REWRITE, RENAME_OVER, DELETE, TEXT_OVER };
    struct CCase {
        const char* name;
        const char* file;
        CChange change;
        std::uint32_t after; // the colour shown once the change is seen
    };
    const CCase cases[] = {
        {"MP4 written again in place", "clip.mp4", CChange::REWRITE, BLUE},
        {"MKV written again in place", "clip.mkv", CChange::REWRITE, BLUE},
        {"MP4 replaced by another", "renamed.mp4", CChange::RENAME_OVER, BLUE},
        {"MP4 deleted", "deleted.mp4", CChange::DELETE, RED},
        {"MP4 replaced by a text", "text.mp4", CChange::TEXT_OVER, RED},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = MakeGrainClip(dir, c.file, "red", 320, 180, 2.0, false, h264);
        // Where the old index or offsets point, the new file is pictures later.
        const QString other = MakeGrainClip(
            dir, QString("other-") + c.file, "blue", 80, 44, 20.0, true,
            h264 + QStringList{"-f", QFileInfo(c.file).suffix() == "mkv" ? "matroska" : "mp4"});
        ASSERT_FALSE(file.isEmpty());
        ASSERT_FALSE(other.isEmpty());
        CDrivenEngine driven(file);
        driven.clock.Advance(700 * MS);
        const QString text = QDir(dir.path()).filePath("text");
        switch (c.change) {
        case CChange::REWRITE:
            ASSERT_TRUE(CopyBytes(other, file, QIODevice::WriteOnly | QIODevice::Truncate));
            break;
        case CChange::RENAME_OVER:
            ASSERT_TRUE(::rename(other.toUtf8().constData(), file.toUtf8().constData()) == 0);
            break;
        case CChange::DELETE:
            ASSERT_TRUE(QFile::remove(file));
            break;
        case CChange::TEXT_OVER: {
            QFile words(text);
            ASSERT_TRUE(words.open(QIODevice::WriteOnly));
            words.write("only words, no pictures\n");
            words.close();
            ASSERT_TRUE(::rename(text.toUtf8().constData(), file.toUtf8().constData()) == 0);
            break;
        }
        }
        const std::size_t before = driven.listener.Shown().size();
        driven.clock.Advance(8000 * MS);
        const std::vector<CRecordingListener::CShown> shown = driven.listener.Shown();
        ASSERT_GT(shown.size(), before);
        EXPECT_TRUE(IsNear(shown.back().centre, c.after, 40)) << std::hex << shown.back().centre;
        // A new file plays from its first picture.
        EXPECT_EQ(std::any_of(shown.begin() + static_cast<std::ptrdiff_t>(before), shown.end(),
                              [](const auto& s) { return IsNear(s.centre, WHITE, 40); }),
                  c.after == BLUE);
        // Still moving: pictures in the last second, and the loop goes on.
        const std::int64_t lastSecond = driven.clock.Now() - 1000 * MS;
        EXPECT_GT(std::count_if(shown.begin(), shown.end(),
                                [&](const auto& s) { return s.at >= lastSecond; }),
                  10);
        EXPECT_FALSE(driven.listener.Saw(CMediaEvent::FAILED));
    }
}

// A transport stream cut in the middle of a long group of pictures (300 pictures before its
// first key frame, without the parameter sets they need) plays from that key frame: what
// comes before it is skipped, never taken as damage, in every pass.
TEST(VideoEngine, AStreamCutMidGroupPlaysFromItsFirstKeyFrame) {
    QTemporaryDir dir;
    const QString cut = QDir(dir.path()).filePath("cut.ts");
    ASSERT_TRUE(testenv::MakeMediaFile(testenv::CMediaFile::MID_GROUP_TS, cut.toStdString()));
    CDrivenEngine driven(cut);
    ASSERT_TRUE(driven.RunToEnd(2, 20000));
    driven.engine.reset();
    EXPECT_FALSE(driven.listener.Saw(CMediaEvent::FAILED));
    const std::vector<CRecordingListener::CShown> shown = driven.listener.Shown();
    // Two passes of the 2 s after the key frame (and the third's first picture).
    EXPECT_GE(shown.size(), 100u);
    for (const auto& s : shown)
        ASSERT_TRUE(IsNear(s.centre, GREEN, 40)) << std::hex << s.centre;
}

// A video of one picture shows it for its time and ends; then it keeps the picture on screen
// and rests: nothing decoded, converted or shown, no end, however long it plays.
TEST(VideoEngine, OnePictureShowsAndThenRests) {
    QTemporaryDir dir;
    const QString still =
        MakePattern(dir, "still.mp4", 64, 36,
                    {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-r", "2", "-frames:v", "1"});
    ASSERT_FALSE(still.isEmpty());
    CDrivenEngine driven(still);
    ASSERT_TRUE(driven.RunToEnd(1));
    EXPECT_EQ(MsFrom(driven.start, {driven.listener.When(CMediaEvent::ENDED)}),
              std::vector<long long>{500});
    const long long sent = g_packetsSent.load();
    const std::size_t shown = driven.listener.Shown().size();
    const std::size_t asked = driven.listener.Sizes().size();
    driven.engine->Play();
    driven.clock.Advance(10000 * MS);
    EXPECT_EQ(driven.listener.Count(CMediaEvent::PLAYING), 2);
    EXPECT_EQ(driven.listener.Count(CMediaEvent::ENDED), 1);
    EXPECT_EQ(g_packetsSent.load(), sent);
    EXPECT_EQ(driven.listener.Shown().size(), shown);
    EXPECT_EQ(driven.listener.Sizes().size(), asked);
}

// A decoder slower than the clip (each picture takes 0.1 s of the clock to decode, and lasts
// 0.04 s): late pictures are dropped, yet one is still shown every 0.25 s and a decode.
TEST(VideoEngine, ASlowDecoderStillShowsAPictureEveryQuarterSecond) {
    QTemporaryDir dir;
    const QString clip =
        MakePattern(dir, "clip.mp4", 64, 36,
                    {"-c:v", "libx264", "-bf", "0", "-pix_fmt", "yuv420p", "-r", "25"}, 4.0);
    ASSERT_FALSE(clip.isEmpty());
    CDrivenEngine driven(clip, false);
    g_slowDecoding = &driven.clock;
    const bool ended = driven.RunToEnd(1);
    g_slowDecoding = nullptr;
    ASSERT_TRUE(ended);
    driven.engine.reset();
    const std::vector<CRecordingListener::CShown> shown = driven.listener.Shown();
    ASSERT_GT(shown.size(), 10u);
    std::int64_t longest = 0;
    for (std::size_t i = 1; i < shown.size(); ++i)
        longest = std::max(longest, shown[i].at - shown[i - 1].at);
    EXPECT_EQ(longest, 300 * MS);
}

// A late picture is dropped only once the next one is due: where the next comes 2 s later (a
// recording's still, written in Matroska with the nominal interval), the late picture is shown
// and stays, wherever in the slow decoder's drops it falls.
TEST(VideoEngine, ASlowDecoderNeverDropsThePictureAStillHolds) {
    QTemporaryDir dir;
    for (const int red : {5, 6, 7, 8, 9}) {
        SCOPED_TRACE(red);
        // `red` red pictures, a blue one that stays 2 s, five green ones; 0.04 s each.
        const QString clip = QDir(dir.path()).filePath(QString("still%1.mkv").arg(red));
        const QString graph =
            QString("color=c=red:s=64x36:r=25:d=%1[a];color=c=blue:s=64x36:r=25:d=0.04[b];"
                    "color=c=0x00FF00:s=64x36:r=25:d=0.2[c];[a][b][c]concat=n=3,"
                    "setpts=(N+gte(N\\,%2)*50)/25/TB[out]")
                .arg(red * 0.04)
                .arg(red + 1);
        ASSERT_TRUE(
            RunFfmpeg({"-filter_complex", graph, "-map", "[out]", "-fps_mode", "passthrough",
                       "-c:v", "libx264", "-bf", "0", "-pix_fmt", "yuv420p", clip}));
        CDrivenEngine driven(clip, false);
        g_slowDecoding = &driven.clock;
        const bool ended = driven.RunToEnd(1);
        g_slowDecoding = nullptr;
        ASSERT_TRUE(ended);
        driven.engine.reset();
        const std::vector<CRecordingListener::CShown> shown = driven.listener.Shown();
        const auto blue = std::find_if(shown.begin(), shown.end(),
                                       [](const auto& s) { return IsNear(s.centre, BLUE, 40); });
        ASSERT_NE(blue, shown.end());
        ASSERT_NE(blue + 1, shown.end());
        EXPECT_TRUE(IsNear(blue[1].centre, GREEN, 40)) << std::hex << blue[1].centre;
        EXPECT_GE(blue[1].at - blue->at, 1000 * MS);
    }
}

// The listener is called with no lock of the engine's held: a call back from it is taken.
TEST(VideoEngine, ACallFromACallbackIsTaken) {
    QTemporaryDir dir;
    const QString clip =
        MakePattern(dir, "clip.mp4", 64, 36, {"-c:v", "libx264", "-pix_fmt", "yuv420p"});
    ASSERT_FALSE(clip.isEmpty());
    CRecordingListener listener;
    std::unique_ptr<CVideoEngine> engine = MakeFfmpegVideoEngine(listener);
    listener.onEvent = [&](CMediaEvent event) {
        if (event == CMediaEvent::LOADED)
            engine->Play();
    };
    engine->Open(clip.toUtf8().constData(), false);
    EXPECT_TRUE(WaitFor([&] { return listener.Saw(CMediaEvent::ENDED); }));
    EXPECT_EQ(listener.Count(CMediaEvent::PLAYING), 1);
}

} // namespace

namespace {

// Resident memory of the process, in MiB.
double ResidentMiB() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) /
                                   (1024.0 * 1024.0)
                             : 0;
}

// Whether the C library maps a block of `bytes` apart from its heaps now: glibc marks such a
// block in the size word before it (IS_MMAPPED), which no other thread's allocations change.
bool IsMappedApart(std::size_t bytes) {
    void* volatile block = std::malloc(bytes);
    const bool mapped = (static_cast<const std::size_t*>(block)[-1] & 2) != 0;
    std::free(block);
    return mapped;
}

// The process has one heap policy, set before anything allocates: checking a picked video and
// playing it leave it as it was, so that a 400 x 400 emoticon's or a 450 x 450 frame stays in a
// heap (mapped, each would be faulted in anew many times a second) and a 4K plane is mapped.
TEST(VideoEngine, CheckingAndPlayingAVideoLeaveTheHeapPolicyAsItWas) {
    if (::mallinfo2().arena == 0)
        GTEST_SKIP() << "the allocator in use is not the C library's (a sanitizer's)";
    ASSERT_TRUE(CHeapPolicy::Apply());
    QTemporaryDir dir;
    const QString clip =
        MakeColourClip(dir, "clip.mp4", 5, {"-c:v", "libx264", "-pix_fmt", "yuv420p"});
    ASSERT_FALSE(clip.isEmpty());
    struct CBlock {
        const char* name;
        std::size_t bytes;
        bool mapped;
    };
    const CBlock blocks[] = {
        {"a 400 x 400 emoticon frame", 400 * 400 * 4, false},
        {"a 450 x 450 frame", 450 * 450 * 4, false},
        {"a 4K luma plane", 3840 * 2160, true},
    };
    const auto expectPolicy = [&](const char* when) {
        for (const CBlock& b : blocks)
            EXPECT_EQ(IsMappedApart(b.bytes), b.mapped) << b.name << ", " << when;
    };
    expectPolicy("at start");
    EXPECT_EQ(CheckVideoFile(clip.toStdString()).fault, CMediaFault::NONE);
    expectPolicy("after a check");
    {
        CRecordingListener listener;
        std::unique_ptr<CVideoEngine> engine = MakeFfmpegVideoEngine(listener);
        engine->Open(clip.toUtf8().constData(), false);
        engine->Play();
        ASSERT_TRUE(WaitFor([&] { return listener.Saw(CMediaEvent::ENDED); }));
    }
    expectPolicy("after playing");
}

// The frames a 4K player decoded (hundreds of MiB, in the arenas of its decoding threads) go
// back to the system once it closes, not only to the allocator.
TEST(VideoEngine, AClosedPlayersMemoryGoesBackToTheSystem) {
    if (::mallinfo2().arena == 0)
        GTEST_SKIP() << "the allocator in use is not the C library's (a sanitizer's)";
    QTemporaryDir dir;
    const QString clip = QDir(dir.path()).filePath("4k.mp4");
    ASSERT_TRUE(
        RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=3840x2160:rate=25:duration=1", "-c:v",
                   "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip}));
    const double before = ResidentMiB();
    double peak = before;
    {
        CRecordingListener listener;
        std::unique_ptr<CVideoEngine> engine = MakeFfmpegVideoEngine(listener);
        engine->Open(clip.toUtf8().constData(), false);
        engine->Play();
        ASSERT_TRUE(WaitFor(
            [&] {
                peak = std::max(peak, ResidentMiB());
                return listener.Saw(CMediaEvent::ENDED);
            },
            60000));
        engine.reset();
    }
    const double after = ResidentMiB();
    EXPECT_GT(peak - before, 64.0);
    EXPECT_LT(after - before, 32.0)
        << "before " << before << ", peak " << peak << ", after " << after;
}

} // namespace
