// CPU used while one looping 320 x 180 video plays in a shown player, as the live room plays a
// custom-module video: the media module's real engine decodes, the player paints every frame.
// Each iteration runs the loop for one second of wall time; "process_cpu_pct" counts every
// thread (decoding included), "ui_cpu_pct" the UI thread alone (frame conversion and painting).
//
// The video is made with ffmpeg in a temporary folder unless PLUMVANE_BENCH_VIDEO names one.
//
// BM_StillInRoom: a video of one picture (a still exported as video, 1280 x 720) looping in a
// room-sized player, against the same room at rest (its form shown, nothing playing):
// "still_over_rest" is the process CPU of the first over the second, each over 3 s of wall
// time after 1 s to settle (goal: <= 1.1).
// Run offscreen: QT_QPA_PLATFORM=offscreen ./video_cpu_bench --benchmark_repetitions=5

#include "platform/controls/panel_base.h"
#include "platform/forms/win_form.h"
#include "platform/media/media_player.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/bench_support.h"
#include "bench/room_player.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <string>

namespace {

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Ten seconds of a moving test pattern at 25 frames a second, H.264 in MP4 as streamers have.
std::string MakeVideo(const QTemporaryDir& dir) {
    const QString path = dir.filePath("loop_320x180.mp4");
    const int code = QProcess::execute("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                  "testsrc2=size=320x180:rate=25:duration=10",
                                                  "-pix_fmt", "yuv420p", path});
    return code == 0 ? path.toStdString() : std::string();
}

void BM_LoopingVideoCpu(benchmark::State& state) {
    QTemporaryDir dir;
    std::string video = qEnvironmentVariable("PLUMVANE_BENCH_VIDEO").toStdString();
    if (video.empty())
        video = MakeVideo(dir);
    if (video.empty()) {
        state.SkipWithError("no test video (is ffmpeg installed?)");
        return;
    }
    CWinForm form;
    form.Open();
    form.Move(0, 0, 450, 800);
    form.Show();
    CMediaPlayer player;
    player.Create(form, 0, 0, 450, 254);
    player.SetStretchToFit(true);
    player.SetMute(true);
    player.SetVolume(0);
    player.SetAutoStart(true);
    player.Show();
    player.SetUrl(video);
    RunLoopFor(1000); // opened and playing steadily

    double process = 0;
    double ui = 0;
    double wall = 0;
    for (auto _ : state) {
        const double process0 = ProcessCpuSeconds();
        const double ui0 = ThreadCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        RunLoopFor(1000);
        wall += static_cast<double>(timer.nsecsElapsed()) / 1e9;
        process += ProcessCpuSeconds() - process0;
        ui += ThreadCpuSeconds() - ui0;
    }
    state.counters["process_cpu_pct"] = 100.0 * process / wall;
    state.counters["ui_cpu_pct"] = 100.0 * ui / wall;
    player.Close();
    form.Destroy();
}
BENCHMARK(BM_LoopingVideoCpu)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Process CPU seconds a second while the loop runs for `ms`.
double ProcessCpuShare(int ms) {
    const double cpu0 = ProcessCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    RunLoopFor(ms);
    return (ProcessCpuSeconds() - cpu0) / (static_cast<double>(timer.nsecsElapsed()) / 1e9);
}

void BM_StillInRoom(benchmark::State& state) {
    QTemporaryDir dir;
    const QString still = dir.filePath("still.mp4");
    if (QProcess::execute("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc2=size=1280x720:rate=25", "-frames:v", "1", "-pix_fmt",
                                     "yuv420p", still}) != 0) {
        state.SkipWithError("no test video (is ffmpeg installed?)");
        return;
    }
    double rest = 0, shown = 0;
    for (auto _ : state) {
        CWinForm form;
        OpenRoomForm(form);
        RunLoopFor(1000);
        rest += ProcessCpuShare(3000);
        CMediaPlayer player;
        SetUpRoomPlayer(form, player);
        player.SetUrl(still.toStdString());
        RunLoopFor(1000);
        shown += ProcessCpuShare(3000);
        player.Close();
        form.Destroy();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["rest_cpu_pct"] = 100.0 * rest / n;
    state.counters["still_cpu_pct"] = 100.0 * shown / n;
    state.counters["still_over_rest"] = shown / std::max(rest, 1e-6);
}
BENCHMARK(BM_StillInRoom)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The custom-module panel's preview of a picked video (a 200 x 113 player on a panel of a shown
// form, looping, muted, as the preview sets its player up), shown, then hidden by the preview
// itself (a GIF or picture shown over it) and with the panel it sits on (another module type
// chosen), then shown again; against the room's player of the same file (450 x 800). Each figure
// is the process CPU over 3 s of wall time after 1 s to settle, in one run: preview_shown,
// preview_hidden, panel_hidden, shown_again and room (cpu_pct), hidden_over_room and
// shown_over_room (goals: 0 and <= 1). Argument: the clip's height (1080: full HD, 2160: 4K), 10 s
// of H.264 at 25 frames a second.
void BM_PreviewHiddenAndShownCpu(benchmark::State& state) {
    const int height = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString clip = dir.filePath(QString("picked_%1.mp4").arg(height));
    if (QProcess::execute(
            "ffmpeg",
            {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
             QString("testsrc2=size=%1x%2:rate=25:duration=10").arg(height * 16 / 9).arg(height),
             "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", clip}) != 0) {
        state.SkipWithError("no test video (is ffmpeg installed?)");
        return;
    }
    const auto settleAndMeasure = [] {
        RunLoopFor(1000);
        return 100.0 * ProcessCpuShare(3000);
    };
    for (auto _ : state) {
        CWinForm form;
        form.Open();
        form.Move(0, 0, 600, 500);
        form.Show();
        CPanel panel;
        panel.Create(form, 20, 20, 200, 113);
        panel.Show();
        CMediaPlayer preview;
        preview.Create(panel, 0, 0, 200, 113);
        preview.SetUiMode("none");
        preview.SetEnableContextMenu(false);
        preview.SetStretchToFit(true);
        preview.SetMute(true);
        preview.SetVolume(0);
        preview.SetAutoStart(true);
        preview.SetDisabled(true);
        preview.Bind(EVT_PLAY_STATE_CHANGED, [&preview](CObjectBase&, int, int playState) {
            if (playState == PLAYSTATE_STOPPED)
                preview.GetControls().Play(); // previews loop
            return 0;
        });
        preview.Show();
        preview.SetUrl(clip.toStdString());
        state.counters["preview_shown_cpu_pct"] = settleAndMeasure();
        preview.Hide();
        state.counters["preview_hidden_cpu_pct"] = settleAndMeasure();
        preview.Show();
        panel.Hide();
        state.counters["panel_hidden_cpu_pct"] = settleAndMeasure();
        panel.Show();
        state.counters["shown_again_cpu_pct"] = settleAndMeasure();
        preview.Close();
        form.Destroy();

        CWinForm room;
        OpenRoomForm(room);
        CMediaPlayer player;
        SetUpRoomPlayer(room, player);
        player.SetUrl(clip.toStdString());
        state.counters["room_cpu_pct"] = settleAndMeasure();
        player.Close();
        room.Destroy();
    }
    const double room = std::max(state.counters["room_cpu_pct"].value, 1e-6);
    state.counters["hidden_over_room"] = std::max(state.counters["preview_hidden_cpu_pct"].value,
                                                  state.counters["panel_hidden_cpu_pct"].value) /
                                         room;
    state.counters["shown_over_room"] = state.counters["preview_shown_cpu_pct"].value / room;
}
BENCHMARK(BM_PreviewHiddenAndShownCpu)
    ->Arg(1080)
    ->Arg(2160)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInApplication(argc, argv);
}
