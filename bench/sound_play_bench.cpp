// What an emoticon's sound costs: the UI thread when a large one starts, and memory while a long
// one plays. The sounds are tones made with ffmpeg in a temporary folder.
//   BM_StartLargeSound   a 7-minute CD-quality WAV (74 MB) started as the room starts it
//                        (CSoundPlayer::PlayFile), with the engine opening and decoding it
//                        off the UI thread:
//     ui_block_ms        the longest a ping posted to the UI thread every 2 ms waited, from
//                        just before the start until the sound was answered and 500 ms more;
//                        goal <= 16;
//     play_call_ms       PlayFile's own wall time;
//     ui_cpu_ms          the UI thread's CPU time from just before PlayFile until the sound was
//                        answered (a start of its own, without the ping watch); goal <= 10;
//     read_whole_ms      reading the same file whole and copying it once, on the UI thread:
//                        what starting it cost before sounds were streamed (the file read and
//                        copied on the UI thread), for comparison.
//   BM_HourLongSoundMemory  a one-hour CD-quality WAV (44.1 kHz stereo 16-bit, 635 MB; its
//                        first 11 minutes a tone, the rest a sparse run of silence) decoded as
//                        the engine's decoding thread decodes it (CSoundStream from the file, to
//                        48 kHz stereo float, 16 KB steps), faster than real time, over its
//                        first 10 minutes of audio:
//     rss_growth_mib     resident memory at its highest over those 10 minutes minus resident
//                        memory after the first second; goal <= 10 (flat);
//     rss_mib            resident memory after the first second;
//     speed_x            audio seconds decoded per wall second.
//   BM_SoundDecodingWakeups  a 10-second CD-quality WAV played on the machine's audio output
//                        (CSoundPlayer::PlayFile), from its second to its fifth second:
//     decode_wakeups_per_s  how often the engine's decoding thread ("plumvane-sound") slept and
//                        was woken (its voluntary context switches) per second of play; it need
//                        only wake as the output takes a refill's worth. Skipped without an
//                        audio output (run it with PULSE_SERVER naming a server to play to).
//   BM_TwentyEmoticons   20 one-second sounds fired 100 ms apart (CSoundPlayer::PlayFile), as a
//                        streamer double-clicks emoticons in a row:
//     threads_added      this process's threads after the 20th minus after the first; goal 0.
//                        Skipped without a sound server.
//   BM_IdleOutputWakeups the output after a sound ended (the server holds no stream of ours; a
//                        null sink that sat idle starts a stream up to 2 s late, so a fixed
//                        wait would measure the sound's tail), 3 seconds with nothing playing:
//     idle_wakeups_per_s how often every thread but the UI thread slept and was woken, per
//                        second; goal 0. Skipped without a sound server.
// The first sound after start (the module opened) is measured by first_sound_bench.
//
// Run: ./sound_play_bench (offscreen; the machine's audio output, if any, plays the sounds).

#include "platform/media/engine/sound_decoder.h"
#include "platform/media/sound_player.h"
#include "platform/system/files.h"

#include <QFile>
#include <QMetaObject>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/bench_support.h"
#include "bench/ping_watch.h"

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using CClock = std::chrono::steady_clock;

double MillisecondsSince(CClock::time_point start) {
    return std::chrono::duration<double, std::milli>(CClock::now() - start).count();
}

// A 440 Hz tone of `seconds`, 44.1 kHz stereo 16-bit, written by ffmpeg to `path`.
bool MakeTone(const QString& path, int seconds) {
    const QString source = QString("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds);
    return QProcess::execute("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", source,
                                        "-ac", "2", "-c:a", "pcm_s16le", path}) == 0;
}

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void BM_StartLargeSound(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("seven_minutes.wav");
    if (!MakeTone(path, 420)) {
        state.SkipWithError("no test sound (is ffmpeg installed?)");
        return;
    }
    CPingWatch watch;
    double blockMs = 0;
    double callMs = 0;
    double readMs = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        RunLoopFor(100);
        const double cpuBefore = ThreadCpuMs();
        CSoundPlayer::PlayFile(path.toStdString());
        while (CSoundPlayer::IsStarting())
            RunLoopFor(1);
        cpuMs = std::max(cpuMs, ThreadCpuMs() - cpuBefore);
        CSoundPlayer::Stop();
        RunLoopFor(100);
        watch.Start();
        const auto started = CClock::now();
        CSoundPlayer::PlayFile(path.toStdString());
        callMs += MillisecondsSince(started);
        while (CSoundPlayer::IsStarting())
            RunLoopFor(1);
        RunLoopFor(500);
        blockMs = std::max(blockMs, watch.Stop());
        CSoundPlayer::Stop();

        const auto reading = CClock::now();
        std::vector<std::uint8_t> bytes;
        ReadFileBytes(path.toStdString(), bytes, std::numeric_limits<std::size_t>::max());
        const std::vector<std::uint8_t> copy(bytes);
        benchmark::DoNotOptimize(copy.data());
        readMs += MillisecondsSince(reading);
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["ui_block_ms"] = blockMs;
    state.counters["play_call_ms"] = callMs / runs;
    state.counters["ui_cpu_ms"] = cpuMs;
    state.counters["read_whole_ms"] = readMs / runs;
    state.counters["file_mb"] = static_cast<double>(QFile(path).size()) / 1e6;
}

// A one-hour WAV whose first `toneSeconds` are a 440 Hz tone, the rest of the hour a sparse run
// of zeros (silence), so the file takes little disk.
bool MakeHourLongSound(const QString& path, int toneSeconds) {
    constexpr std::uint32_t bytesPerSecond = 44100 * 4;
    constexpr std::uint32_t dataBytes = 3600 * bytesPerSecond;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray out;
    const auto text = [&](const char* t) { out.append(t, 4); };
    const auto number = [&](std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i)
            out.append(static_cast<char>(value >> (8 * i)));
    };
    text("RIFF");
    number(36 + dataBytes, 4);
    text("WAVE");
    text("fmt ");
    number(16, 4);
    number(1, 2);
    number(2, 2);
    number(44100, 4);
    number(bytesPerSecond, 4);
    number(4, 2);
    number(16, 2);
    text("data");
    number(dataBytes, 4);
    for (int second = 0; second < toneSeconds; ++second) {
        for (int frame = 0; frame < 44100; ++frame) {
            const auto value = static_cast<std::uint32_t>(static_cast<std::int16_t>(
                std::lround(16000 * std::sin(2 * 3.14159265358979 * 440 * frame / 44100))));
            number(value, 2);
            number(value, 2);
        }
        if (file.write(out) != out.size())
            return false;
        out.clear();
    }
    return file.resize(44 + dataBytes);
}

void BM_HourLongSoundMemory(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("hour.wav");
    constexpr int measuredSeconds = 600;
    if (!MakeHourLongSound(path, measuredSeconds + 60)) {
        state.SkipWithError("no test sound (is ffmpeg installed?)");
        return;
    }
    const CSoundFormat target{48000, 2, ESampleType::FLOAT};
    double growth = 0;
    double baseline = 0;
    double speed = 0;
    for (auto _ : state) {
        CSoundStream stream;
        if (!stream.Open({path.toStdString(), nullptr}, target)) {
            state.SkipWithError("the sound was refused");
            return;
        }
        const std::size_t perSecond = 48000 * stream.GetFrameBytes();
        std::vector<std::uint8_t> step(16 * 1024);
        std::size_t decoded = 0;
        double highest = 0;
        baseline = 0;
        const auto started = CClock::now();
        while (decoded < perSecond * measuredSeconds) {
            const std::size_t count = stream.Read(step.data(), step.size());
            if (count == 0) {
                state.SkipWithError("the sound ended early");
                return;
            }
            const std::size_t before = decoded / perSecond;
            decoded += count;
            if (decoded / perSecond == before)
                continue;
            // Once per second of audio.
            const double rss = ReadStatusMib("VmRSS");
            if (baseline == 0)
                baseline = rss;
            highest = std::max(highest, rss);
        }
        speed = measuredSeconds / (MillisecondsSince(started) / 1000.0);
        growth = std::max(growth, highest - baseline);
    }
    state.counters["rss_growth_mib"] = growth;
    state.counters["rss_mib"] = baseline;
    state.counters["speed_x"] = speed;
}

// Voluntary context switches of this process's thread named `name` so far; -1 where there is
// no such thread.
long ThreadWakeups(const std::string& name) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string threadName;
        if (!std::getline(comm, threadName) || threadName != name)
            continue;
        std::ifstream status(task.path() / "status");
        std::string key;
        while (status >> key) {
            if (key == "voluntary_ctxt_switches:") {
                long count = 0;
                status >> count;
                return count;
            }
            status.ignore(1 << 12, '\n');
        }
    }
    return -1;
}

void BM_SoundDecodingWakeups(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ten_seconds.wav");
    if (!MakeTone(path, 10)) {
        state.SkipWithError("no test sound (is ffmpeg installed?)");
        return;
    }
    constexpr int measuredMs = 3000;
    double perSecond = 0;
    for (auto _ : state) {
        CSoundPlayer::PlayFile(path.toStdString());
        while (CSoundPlayer::IsStarting())
            RunLoopFor(1);
        RunLoopFor(1000);
        const long before = ThreadWakeups("plumvane-sound");
        RunLoopFor(measuredMs);
        const long after = ThreadWakeups("plumvane-sound");
        CSoundPlayer::Stop();
        if (before < 0 || after - before < 3) {
            state.SkipWithError("no audio output to play to (or no decoding thread)");
            return;
        }
        perSecond = static_cast<double>(after - before) * 1000.0 / measuredMs;
    }
    state.counters["decode_wakeups_per_s"] = perSecond;
}

// This process's threads.
int CountThreads() {
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// Voluntary context switches of every thread of this process but the UI thread, so far.
long OtherThreadsWakeups() {
    long total = 0;
    const std::string self = std::to_string(getpid());
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == self)
            continue;
        std::ifstream status(task.path() / "status");
        std::string key;
        while (status >> key) {
            if (key == "voluntary_ctxt_switches:") {
                long count = 0;
                status >> count;
                total += count;
                break;
            }
            status.ignore(1 << 12, '\n');
        }
    }
    return total;
}

void BM_TwentyEmoticons(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("one_second.wav");
    if (!MakeTone(path, 1)) {
        state.SkipWithError("no test sound (is ffmpeg installed?)");
        return;
    }
    int added = 0;
    for (auto _ : state) {
        int afterFirst = 0;
        for (int i = 0; i < 20; ++i) {
            CSoundPlayer::PlayFile(path.toStdString());
            while (CSoundPlayer::IsStarting())
                RunLoopFor(1);
            RunLoopFor(100);
            if (i == 0)
                afterFirst = CountThreads();
        }
        added = std::max(added, CountThreads() - afterFirst);
        RunLoopFor(1500);
    }
    state.counters["threads_added"] = added;
}

// The streams the sound server (PULSE_SERVER or the desktop's) plays, as its own tool tells; -1
// where it does not answer.
int CountServerStreams() {
    QProcess pactl;
    pactl.start("pactl", {"list", "short", "sink-inputs"});
    if (!pactl.waitForFinished(30000) || pactl.exitCode() != 0)
        return -1;
    const QByteArray listed = pactl.readAllStandardOutput().trimmed();
    return listed.isEmpty() ? 0 : static_cast<int>(listed.count('\n')) + 1;
}

void BM_IdleOutputWakeups(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("one_second.wav");
    if (!MakeTone(path, 1)) {
        state.SkipWithError("no test sound (is ffmpeg installed?)");
        return;
    }
    double perSecond = 0;
    for (auto _ : state) {
        CSoundPlayer::PlayFile(path.toStdString());
        while (CSoundPlayer::IsStarting())
            RunLoopFor(1);
        RunLoopFor(1000);
        int waits = 0;
        for (int streams = CountServerStreams(); streams != 0; streams = CountServerStreams()) {
            if (streams < 0 || ++waits > 300) {
                state.SkipWithError("no sound server, or it keeps the sound's stream");
                return;
            }
            RunLoopFor(100);
        }
        // The stream's last messages, after the server let it go.
        RunLoopFor(200);
        const long before = OtherThreadsWakeups();
        RunLoopFor(3000);
        perSecond = static_cast<double>(OtherThreadsWakeups() - before) / 3.0;
    }
    state.counters["idle_wakeups_per_s"] = perSecond;
}

BENCHMARK(BM_StartLargeSound)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_HourLongSoundMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SoundDecodingWakeups)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TwentyEmoticons)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_IdleOutputWakeups)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInApplication(argc, argv);
}
