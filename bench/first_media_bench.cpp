// The UI thread's longest block while the first video and the first sound after start begin, as
// the room plays its first custom-module video and an emoticon's sound at the start of an
// evening. Each iteration runs a fresh process (this program, with --first-media), which does
// not link the media module: it is opened the first time a player or a sound needs it. There a
// 450 x 800 form is shown and settles; then a 320 x 180 H.264 video is set on a room-sized player
// and a WAV sound is played at once. A ping is posted to the UI thread every 2 ms from another
// thread (one at a time, as a window manager pings the room's window and a capture client waits
// for its frames), from 100 ms before until 1.5 s after; first_block_ms is the longest any ping
// waited, the largest over the iterations (goal: <= 8).
//
// Run: ./first_media_bench (offscreen by default)

#include "platform/forms/win_form.h"
#include "platform/media/media_player.h"
#include "platform/media/sound_player.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/bench_support.h"
#include "bench/ping_watch.h"
#include "bench/room_player.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int WATCH_MS = 1500;

// The child: prints the longest wait in ms.
int BeginFirstMedia(int argc, char** argv, const std::string& video, const QString& wav) {
    QApplication app(argc, argv);
    QFile sound(wav);
    if (!sound.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = sound.readAll();
    const std::vector<std::uint8_t> wavBytes(bytes.begin(), bytes.end());
    CWinForm form;
    OpenRoomForm(form);
    CMediaPlayer player;
    SetUpRoomPlayer(form, player);
    player.Show();
    RunLoopFor(500);
    double longest = 0;
    {
        CPingWatch watch;
        RunLoopFor(100);
        watch.Start();
        player.SetUrl(video);
        CSoundPlayer::Play(wavBytes);
        RunLoopFor(WATCH_MS);
        longest = watch.Stop();
    }
    std::printf("%.2f\n", longest);
    CSoundPlayer::Stop();
    player.Close();
    form.Destroy();
    return 0;
}

bool RunFfmpeg(const QStringList& args) {
    return QProcess::execute("ffmpeg", QStringList{"-loglevel", "error", "-y"} + args) == 0;
}

void BM_FirstMediaBlock(benchmark::State& state) {
    QTemporaryDir dir;
    const QString video = dir.filePath("first.mp4");
    const QString wav = dir.filePath("first.wav");
    if (!RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=3", "-pix_fmt",
                    "yuv420p", video}) ||
        !RunFfmpeg({"-f", "lavfi", "-i", "sine=d=0.5", "-c:a", "pcm_s16le", wav})) {
        state.SkipWithError("no test media (is ffmpeg installed?)");
        return;
    }
    double longest = 0;
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--first-media", video, wav});
        double block = -1;
        if (!child.waitForFinished(60000) || child.exitCode() != 0 ||
            std::sscanf(child.readAllStandardOutput().constData(), "%lf", &block) != 1) {
            state.SkipWithError("the first media did not begin");
            return;
        }
        longest = std::max(longest, block);
    }
    state.counters["first_block_ms"] = longest;
}
BENCHMARK(BM_FirstMediaBlock)->Unit(benchmark::kSecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--first-media") == 0) {
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return BeginFirstMedia(argc, argv, argv[2], argv[3]);
    }
    return RunBenchmarksInApplication(argc, argv);
}
