// What one 4K H.264 video (3840 x 2160, 30 frames a second, made with ffmpeg) costs in memory
// in a room-sized player (450 x 800), and what stays once it is closed. Each figure comes from
// a child process of its own, which first plays a small video (so the media module and its
// libraries are loaded, as in a room that has shown one), then the 4K one for 3 s, then closes
// it, and reads its resident memory (VmRSS) at each step:
//   playing_mib      resident memory while the 4K video plays, above the figure after the small
//                    video (the before-video figure);
//   ffmpeg_peak_mib  the peak resident memory of `ffmpeg -threads 3 -i F -vf
//                    scale=320:180:flags=area,format=bgra -f null -`;
//   playing_ratio    playing_mib over ffmpeg_peak_mib (goal: <= 1.0);
//   kept_mib         resident memory 2 s after the player closed, above the before-video
//                    figure (goal: <= 32).
// BM_FourKPreviewHiddenMemory: the same, hidden and shown again (see there).
// Run: ./video_memory_bench (offscreen). PLUMVANE_BENCH_VIDEO_DIR keeps the made files.

#include "platform/forms/win_form.h"
#include "platform/media/media_player.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/bench_support.h"
#include "bench/room_player.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The child: small video, then the 4K one, then closed; prints the three resident figures.
int PlayAndClose(int argc, char** argv, const std::string& small, const std::string& big) {
    QApplication app(argc, argv);
    CWinForm form;
    OpenRoomForm(form);
    CMediaPlayer player;
    SetUpRoomPlayer(form, player);
    player.SetUrl(small);
    RunLoopFor(2000);
    player.Close();
    RunLoopFor(1000);
    const double before = ReadStatusMib("VmRSS");
    player.SetUrl(big);
    double playing = 0;
    for (int i = 0; i < 30; ++i) {
        RunLoopFor(100);
        playing = std::max(playing, ReadStatusMib("VmRSS"));
    }
    player.Close();
    RunLoopFor(2000);
    const double after = ReadStatusMib("VmRSS");
    std::printf("%.1f %.1f %.1f\n", before, playing, after);
    form.Destroy();
    return 0;
}

// The child of the hidden preview: small video, then the 4K one in a 200 x 113 player that is
// then hidden for 2 s (as the preview hides it under a GIF) and shown again; prints the resident
// figures before the 4K video, while it plays, while it is hidden and once it is shown again.
int PlayAndHide(int argc, char** argv, const std::string& small, const std::string& big) {
    QApplication app(argc, argv);
    CWinForm form;
    OpenRoomForm(form);
    CMediaPlayer player;
    SetUpRoomPlayer(form, player);
    player.Move(0, 0, 200, 113);
    player.SetUrl(small);
    RunLoopFor(2000);
    player.Close();
    RunLoopFor(1000);
    const double before = ReadStatusMib("VmRSS");
    player.SetUrl(big);
    const auto peakFor = [](int ms) {
        double peak = 0;
        for (int i = 0; i < ms / 100; ++i) {
            RunLoopFor(100);
            peak = std::max(peak, ReadStatusMib("VmRSS"));
        }
        return peak;
    };
    const double playing = peakFor(3000);
    player.Hide();
    RunLoopFor(1000);
    const double hidden = peakFor(2000);
    player.Show();
    const double shownAgain = peakFor(2000);
    std::printf("%.1f %.1f %.1f %.1f\n", before, playing, hidden, shownAgain);
    player.Close();
    form.Destroy();
    return 0;
}

// Runs this program as the child (`mode`) and reads its figures.
bool RunChild(const std::string& small, const std::string& big, double figures[4],
              const char* mode = "--play-and-close") {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {mode, QString::fromStdString(small), QString::fromStdString(big)});
    if (!child.waitForFinished(120000))
        return false;
    const QByteArray out = child.readAllStandardOutput();
    return std::sscanf(out.constData(), "%lf %lf %lf %lf", &figures[0], &figures[1], &figures[2],
                       &figures[3]) >= 3;
}

void BM_FourKVideoMemory(benchmark::State& state) {
    QTemporaryDir temporary;
    const QString kept = qEnvironmentVariable("PLUMVANE_BENCH_VIDEO_DIR");
    const QDir dir(kept.isEmpty() ? temporary.path() : kept);
    const QString small = dir.filePath("memory_small.mp4");
    const QString big = dir.filePath("memory_uhd.mp4");
    if ((!QFile::exists(small) &&
         !RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=2", "-c:v",
                            "libx264", "-pix_fmt", "yuv420p", small})) ||
        (!QFile::exists(big) &&
         !RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=size=3840x2160:rate=30:duration=6",
                            "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
                            big}))) {
        state.SkipWithError("no test video (is ffmpeg installed?)");
        return;
    }
    double figures[4] = {0, 0, 0, 0};
    double ffmpegPeak = 0;
    for (auto _ : state) {
        if (!RunChild(small.toStdString(), big.toStdString(), figures)) {
            state.SkipWithError("the child did not report");
            return;
        }
        ffmpegPeak =
            ChildPeakMib({"ffmpeg", "-loglevel", "error", "-threads", "3", "-i", big.toStdString(),
                          "-vf", "scale=320:180:flags=area,format=bgra", "-f", "null", "-"});
    }
    state.counters["before_mib"] = figures[0];
    state.counters["playing_mib"] = figures[1] - figures[0];
    state.counters["ffmpeg_peak_mib"] = ffmpegPeak;
    state.counters["playing_ratio"] = (figures[1] - figures[0]) / ffmpegPeak;
    state.counters["kept_mib"] = figures[2] - figures[0];
}
BENCHMARK(BM_FourKVideoMemory)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The same 4K video in a preview-sized player, hidden for 2 s and shown again: each figure above
// the before-video one, in one child: playing_mib, hidden_mib (goal: what a closed player keeps,
// <= 32) and shown_again_mib.
void BM_FourKPreviewHiddenMemory(benchmark::State& state) {
    QTemporaryDir dir;
    const QString small = dir.filePath("memory_small.mp4");
    const QString big = dir.filePath("memory_uhd.mp4");
    if (!RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=2", "-c:v",
                           "libx264", "-pix_fmt", "yuv420p", small}) ||
        !RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=size=3840x2160:rate=30:duration=10",
                           "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", big})) {
        state.SkipWithError("no test video (is ffmpeg installed?)");
        return;
    }
    double figures[4] = {0, 0, 0, 0};
    for (auto _ : state) {
        if (!RunChild(small.toStdString(), big.toStdString(), figures, "--play-and-hide")) {
            state.SkipWithError("the child did not report");
            return;
        }
    }
    state.counters["before_mib"] = figures[0];
    state.counters["playing_mib"] = figures[1] - figures[0];
    state.counters["hidden_mib"] = figures[2] - figures[0];
    state.counters["shown_again_mib"] = figures[3] - figures[0];
}
BENCHMARK(BM_FourKPreviewHiddenMemory)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--play-and-close") == 0) {
        UseBenchPlatform();
        return PlayAndClose(argc, argv, argv[2], argv[3]);
    }
    if (argc == 4 && std::strcmp(argv[1], "--play-and-hide") == 0) {
        UseBenchPlatform();
        return PlayAndHide(argc, argv, argv[2], argv[3]);
    }
    return RunBenchmarksInApplication(argc, argv);
}
