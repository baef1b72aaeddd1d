// Videos playing in a player of the live room's size (450 x 800), as a custom-module video: a
// 1280 x 720 and a 3840 x 2160 H.264 file at 30 frames a second and a 7680 x 4320 MJPEG file,
// all made with ffmpeg in a temporary folder. Each room figure comes from a child process of its
// own that plays the file for a few seconds, so peak memory belongs to that one player:
//   block_ms      the longest the UI thread kept a ping waiting while frames were shown, once
//                 the CPU is counted (a ping is posted every 2 ms from another thread, as a
//                 window manager pings the room's window and a capture client waits for its
//                 frames);
//   cpu_ratio     the room's process CPU per frame shown over the decode floor's per frame:
//                 `ffmpeg -threads N -i FILE -f null -` with the engine's own N decoder threads
//                 (with `-lowres` as the engine decodes stand-alone pictures that large), in the
//                 same run (room_cpu_pct and floor_cpu_pct: each one's CPU a second of video);
//   cpu_ratio_vs_picture  the same, over ffmpeg's command making the room's 450 x 800 BGRA
//                 picture of each frame as well (`-vf scale=450:800:flags=area,format=bgra`):
//                 what the room adds beyond making its picture, which is painting it;
//   peak_mib      the room player's peak resident memory (VmHWM);
//   shown_fps     frames painted by the room's player a second, against file_fps.
// Goals: block_ms <= 8; cpu_ratio <= 1.05 at 720p, 1.15 at 4K, 1.0 for 8K MJPEG; peak_mib <= 150
// at 4K, 100 for 8K MJPEG; shown_fps = file_fps. For the 4K 10-bit HEVC HLG clip the picture
// command converts to SDR BT.709 first (zscale, npl=203): cpu_ratio_vs_picture <= 1.0.
//
// Run: ./huge_video_bench (offscreen by default; under xvfb-run QT_QPA_PLATFORM=xcb to measure
// on an X server). PLUMVANE_BENCH_VIDEO_DIR keeps the made files in a folder of one's own, so
// a second run does not make them again.

#include "platform/forms/win_form.h"
#include "platform/media/media_player.h"

#include "platform/media/engine/video_engine.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPaintEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include "bench/bench_support.h"
#include "bench/ping_watch.h"
#include "bench/room_player.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Settling after the first frame (the engine fills its queues), then the measured window; both
// inside one pass of the file, so the room's loop back to the start is not part of a frame.
constexpr int SETTLE_MS = 800;
constexpr int MEASURE_MS = 2500;
constexpr int PING_MS = 1500;

// Counts paints of the room-sized child widget (the player's window).
class CPaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && !widget->isWindow() && widget->size() == QSize(ROOM_WIDTH, ROOM_HEIGHT))
                ++paints;
        }
        return false;
    }
    int paints = 0;
};

struct CPlayFigures {
    double cpuSeconds = 0;
    double wallSeconds = 0;
    double longestBlockMs = 0;
    double peakMib = 0;
    int frames = 0;
};

// Waits for the first frame, settles, then measures. frames() reads the frames shown so far.
// The CPU and the frames are counted first, then the pings run: their 500 wake-ups a second
// would otherwise count as the player's CPU.
template <typename FrameCount> CPlayFigures Measure(FrameCount frames) {
    QElapsedTimer opened;
    opened.start();
    while (frames() == 0 && opened.elapsed() < 20000)
        RunLoopFor(20);
    RunLoopFor(SETTLE_MS);
    CPlayFigures figures;
    const int frames0 = frames();
    const double cpu0 = ProcessCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    RunLoopFor(MEASURE_MS);
    figures.wallSeconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    figures.cpuSeconds = ProcessCpuSeconds() - cpu0;
    figures.frames = frames() - frames0;
    CPingWatch watch;
    watch.Start();
    RunLoopFor(PING_MS);
    figures.longestBlockMs = watch.Stop();
    figures.peakMib = ReadStatusMib("VmHWM");
    return figures;
}

void Print(const CPlayFigures& f) {
    std::printf("%.4f %.4f %.2f %.1f %d\n", f.cpuSeconds, f.wallSeconds, f.longestBlockMs,
                f.peakMib, f.frames);
}

// The room's player: a 450 x 800 stretched, muted, auto-started player on a 450 x 800 form.
int PlayInRoom(int argc, char** argv, const std::string& file) {
    QApplication app(argc, argv);
    CPaintCounter counter;
    app.installEventFilter(&counter);
    CWinForm form;
    OpenRoomForm(form);
    CMediaPlayer player;
    SetUpRoomPlayer(form, player);
    player.SetUrl(file);
    const CPlayFigures figures = Measure([&] { return counter.paints; });
    Print(figures);
    player.Close();
    form.Destroy();
    return 0;
}

// The room's player beside the custom-module panel's preview of the same file (a 200 x 113 player
// on a form of its own), which plays 1.5 s before the room's starts; `hidden`: it is hidden then
// (another module type chosen), otherwise it plays on beside the room's.
int PlayBesidePreview(int argc, char** argv, const std::string& file, bool hidden) {
    QApplication app(argc, argv);
    CPaintCounter counter;
    app.installEventFilter(&counter);
    CWinForm panel;
    panel.Open();
    panel.Move(500, 0, 300, 200);
    panel.Show();
    CMediaPlayer preview;
    preview.Create(panel, 10, 10, 200, 113);
    preview.SetStretchToFit(true);
    preview.SetMute(true);
    preview.SetAutoStart(true);
    preview.Show();
    preview.SetUrl(file);
    RunLoopFor(1500);
    if (hidden)
        preview.Hide();
    CWinForm form;
    OpenRoomForm(form);
    CMediaPlayer player;
    SetUpRoomPlayer(form, player);
    player.SetUrl(file);
    const CPlayFigures figures = Measure([&] { return counter.paints; });
    Print(figures);
    player.Close();
    preview.Close();
    form.Destroy();
    panel.Destroy();
    return 0;
}

// What ffmpeg's own command makes of each frame besides decoding it: the room's picture, shrunk
// to 450 x 800 by area and turned into BGRA in a second pass, as the engine makes it.
const char* const MAKE_ROOM_PICTURE = "scale=450:800:flags=area,format=bgra";
// For HDR video, ffmpeg's own conversion to SDR BT.709 (zscale, reference white at 203 cd/m2)
// comes first.
const char* const MAKE_ROOM_PICTURE_FROM_HDR =
    "zscale=transfer=linear:npl=203,format=gbrpf32le,zscale=primaries=bt709,"
    "zscale=transfer=bt709:matrix=bt709:range=full,format=gbrp,"
    "scale=450:800:flags=area,format=bgra";

// The decode floor: CPU seconds ffmpeg's own command takes to decode the whole file to nothing,
// or, with a filter, to decode it and make each frame's picture.
double MeasureDecodeFloor(const QString& file, int threads, int lowres,
                          const char* filter = nullptr) {
    std::vector<std::string> args = {"ffmpeg", "-loglevel", "error", "-threads",
                                     std::to_string(threads)};
    if (lowres > 0) {
        args.push_back("-lowres");
        args.push_back(std::to_string(lowres));
    }
    args.push_back("-i");
    args.push_back(file.toStdString());
    if (filter != nullptr) {
        args.push_back("-vf");
        args.push_back(filter);
    }
    for (const char* arg : {"-f", "null", "-"})
        args.emplace_back(arg);
    return ChildCpuSeconds(std::move(args));
}

// The files, made once per run (or kept in PLUMVANE_BENCH_VIDEO_DIR).
struct CVideoFiles {
    std::unique_ptr<QTemporaryDir> temp;
    QString dir;

    QString Make(const QString& name, const QStringList& encode) {
        if (dir.isEmpty()) {
            dir = qEnvironmentVariable("PLUMVANE_BENCH_VIDEO_DIR");
            if (dir.isEmpty()) {
                temp = std::make_unique<QTemporaryDir>();
                dir = temp->path();
            }
            QDir().mkpath(dir);
        }
        const QString path = QDir(dir).filePath(name);
        if (QFileInfo(path).size() > 0)
            return path;
        QStringList args = {"-loglevel", "error", "-y", "-f", "lavfi", "-i"};
        args << encode << path;
        return QProcess::execute("ffmpeg", args) == 0 ? path : QString();
    }
};

CVideoFiles& Files() {
    static CVideoFiles files;
    return files;
}

bool RunChild(const char* mode, const QString& file, CPlayFigures* out) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {mode, file});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return false;
    const QByteArray line = child.readAllStandardOutput().trimmed();
    return std::sscanf(line.constData(), "%lf %lf %lf %lf %d", &out->cpuSeconds, &out->wallSeconds,
                       &out->longestBlockMs, &out->peakMib, &out->frames) == 5;
}

// fps and seconds: the file's rate and length (the floor decodes it all); width x height its
// pictures; lowres: the halvings the engine decodes it at.
void BM_VideoInRoom(benchmark::State& state, const char* name, QStringList encode, int fps,
                    int seconds, int width, int height, int lowres,
                    const char* makePicture = MAKE_ROOM_PICTURE) {
    const int threads = CountDecoderThreads(1, width >> lowres, height >> lowres);
    const QString file = Files().Make(name, encode);
    if (file.isEmpty()) {
        state.SkipWithError("no test video (is ffmpeg installed?)");
        return;
    }
    double roomCpu = 0, roomWall = 0, floorCpu = 0, pictureCpu = 0, block = 0, peak = 0;
    int shown = 0;
    for (auto _ : state) {
        CPlayFigures room;
        const double floor = MeasureDecodeFloor(file, threads, lowres);
        const double picture = MeasureDecodeFloor(file, threads, lowres, makePicture);
        if (!RunChild("--play-room", file, &room) || floor <= 0 || picture <= 0) {
            state.SkipWithError("a player did not run");
            return;
        }
        roomCpu += room.cpuSeconds;
        roomWall += room.wallSeconds;
        floorCpu += floor;
        pictureCpu += picture;
        block = std::max(block, room.longestBlockMs);
        peak = std::max(peak, room.peakMib);
        shown += room.frames;
    }
    const double fileFrames = static_cast<double>(fps) * seconds * state.iterations();
    state.counters["block_ms"] = block;
    state.counters["room_cpu_pct"] = 100.0 * roomCpu / shown * fps;
    state.counters["floor_cpu_pct"] = 100.0 * floorCpu / fileFrames * fps;
    state.counters["cpu_ratio"] = (roomCpu / shown) / (floorCpu / fileFrames);
    state.counters["cpu_ratio_vs_picture"] = (roomCpu / shown) / (pictureCpu / fileFrames);
    state.counters["peak_mib"] = peak;
    state.counters["shown_fps"] = shown / roomWall;
    state.counters["file_fps"] = fps;
    state.counters["threads"] = threads;
}

BENCHMARK_CAPTURE(BM_VideoInRoom, h264_1280x720_30fps, "hd_h264.mp4",
                  QStringList{"testsrc2=size=1280x720:rate=30:duration=6", "-c:v", "libx264",
                              "-pix_fmt", "yuv420p"},
                  30, 6, 1280, 720, 0)
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_VideoInRoom, h264_3840x2160_30fps, "uhd_h264.mp4",
                  QStringList{"testsrc2=size=3840x2160:rate=30:duration=6", "-c:v", "libx264",
                              "-preset", "ultrafast", "-pix_fmt", "yuv420p"},
                  30, 6, 3840, 2160, 0)
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->UseRealTime();
// A phone's HLG clip: 10-bit HEVC over BT.2020, made from the test pattern by zscale.
BENCHMARK_CAPTURE(BM_VideoInRoom, hevc10_hlg_3840x2160_30fps, "uhd_hlg.mp4",
                  QStringList{"testsrc2=size=3840x2160:rate=30:duration=6", "-vf",
                              "format=gbrpf32le,setparams=color_primaries=bt709:color_trc=bt709:"
                              "colorspace=gbr:range=pc,zscale=transfer=linear:npl=203,"
                              "zscale=primaries=bt2020,zscale=transfer=arib-std-b67:npl=203,"
                              "zscale=matrix=bt2020nc:range=tv,format=yuv420p10le",
                              "-c:v", "libx265", "-preset", "ultrafast", "-x265-params",
                              "log-level=none", "-color_primaries", "bt2020", "-color_trc",
                              "arib-std-b67", "-colorspace", "bt2020nc", "-color_range", "tv"},
                  30, 6, 3840, 2160, 0, MAKE_ROOM_PICTURE_FROM_HDR)
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_VideoInRoom, mjpeg_7680x4320_15fps, "8k_mjpeg.avi",
                  QStringList{"testsrc2=size=7680x4320:rate=15:duration=6", "-c:v", "mjpeg", "-q:v",
                              "5", "-pix_fmt", "yuvj420p"},
                  15, 6, 7680, 4320, ChooseDecodeHalvings(7680, 4320, 3))
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->UseRealTime();

// Peak memory of the phone's 4K HLG clip in the room's player against ffmpeg making the same
// picture of it with the engine's own decoder threads, in one run: room_peak_mib (the player's
// VmHWM above the same room with nothing played), ffmpeg_peak_mib (the command's whole peak
// resident memory: `ffmpeg -threads N -i FILE -vf <SDR conversion, 450 x 800 BGRA> -f null -`),
// ffmpeg_plain_peak_mib (the same without the SDR conversion, whose float planes are ffmpeg's
// own cost) and peak_ratio (room over ffmpeg's SDR picture; goal: <= 1.1); and the room's player
// beside the custom-module panel's preview of the same file, shown (beside_preview_peak_mib: two
// decoders) and hidden before the room's starts (beside_hidden_preview_peak_mib).
void BM_PhoneHevcPeakMemory(benchmark::State& state) {
    const QString file = Files().Make(
        "uhd_hlg.mp4", {"testsrc2=size=3840x2160:rate=30:duration=6", "-vf",
                        "format=gbrpf32le,setparams=color_primaries=bt709:color_trc=bt709:"
                        "colorspace=gbr:range=pc,zscale=transfer=linear:npl=203,"
                        "zscale=primaries=bt2020,zscale=transfer=arib-std-b67:npl=203,"
                        "zscale=matrix=bt2020nc:range=tv,format=yuv420p10le",
                        "-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "log-level=none",
                        "-color_primaries", "bt2020", "-color_trc", "arib-std-b67", "-colorspace",
                        "bt2020nc", "-color_range", "tv"});
    const QString still = Files().Make("room_rest.mp4", {"color=c=black:s=64x36:r=25:d=1"});
    if (file.isEmpty() || still.isEmpty()) {
        state.SkipWithError("no test video (is ffmpeg installed?)");
        return;
    }
    const std::string threads = std::to_string(CountDecoderThreads(1, 3840, 2160));
    const auto ffmpegPeak = [&](const char* filter) {
        return ChildPeakMib({"ffmpeg", "-loglevel", "error", "-threads", threads, "-i",
                             file.toStdString(), "-vf", filter, "-f", "null", "-"});
    };
    double room = 0, rest = 0, sdr = 0, plain = 0, beside = 0, besideHidden = 0;
    for (auto _ : state) {
        CPlayFigures playing, resting, withPreview, withHiddenPreview;
        if (!RunChild("--play-room", file, &playing) || !RunChild("--play-room", still, &resting) ||
            !RunChild("--beside-preview", file, &withPreview) ||
            !RunChild("--beside-hidden-preview", file, &withHiddenPreview)) {
            state.SkipWithError("a player did not run");
            return;
        }
        room = std::max(room, playing.peakMib);
        beside = std::max(beside, withPreview.peakMib);
        besideHidden = std::max(besideHidden, withHiddenPreview.peakMib);
        rest = std::max(rest, resting.peakMib);
        sdr = std::max(sdr, ffmpegPeak(MAKE_ROOM_PICTURE_FROM_HDR));
        plain = std::max(plain, ffmpegPeak(MAKE_ROOM_PICTURE));
    }
    state.counters["room_peak_mib"] = room - rest;
    state.counters["room_whole_peak_mib"] = room;
    state.counters["ffmpeg_peak_mib"] = sdr;
    state.counters["ffmpeg_plain_peak_mib"] = plain;
    state.counters["peak_ratio"] = sdr > 0 ? (room - rest) / sdr : 0;
    state.counters["beside_preview_peak_mib"] = beside - rest;
    state.counters["beside_hidden_preview_peak_mib"] = besideHidden - rest;
    state.counters["threads"] = std::stod(threads);
}
BENCHMARK(BM_PhoneHevcPeakMemory)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--play-room") == 0) {
        UseBenchPlatform();
        return PlayInRoom(argc, argv, argv[2]);
    }
    if (argc == 3 && (std::strcmp(argv[1], "--beside-preview") == 0 ||
                      std::strcmp(argv[1], "--beside-hidden-preview") == 0)) {
        UseBenchPlatform();
        return PlayBesidePreview(argc, argv, argv[2],
                                 std::strcmp(argv[1], "--beside-hidden-preview") == 0);
    }
    std::printf(
        "How the figures are taken: each iteration runs ffmpeg's decode floor (`ffmpeg -threads "
        "N [-lowres N] -i FILE -f null -`, its CPU over the whole file) and then the room's "
        "player in a child process of its own (its CPU over %d ms of steady play, after %d ms "
        "to settle), side by side. cpu_ratio = room CPU per frame shown / floor CPU per frame "
        "of the file; cpu_ratio_vs_picture = the same over ffmpeg making each frame's room "
        "picture as well (`-vf %s`). block_ms = longest wait of a ping posted every 2 ms to "
        "the UI thread over a further %d ms; peak_mib = the player's VmHWM; shown_fps = paints "
        "of the player a second; threads = N, the engine's own decoder threads for the file.\n",
        MEASURE_MS, SETTLE_MS, MAKE_ROOM_PICTURE, PING_MS);
    std::fflush(stdout);
    return RunBenchmarksInApplication(argc, argv);
}
