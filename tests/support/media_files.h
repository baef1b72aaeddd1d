#pragma once

// Media files that cannot play, and ones that can, made at test time by ffmpeg (installed with
// the build tools): a short video, an MP4 cut off before its index as an interrupted recording
// leaves it, an MP4 of sound only, one whose only picture is a cover, and sounds of other
// formats under a WAV name, and a transport stream cut in the middle of a group of pictures.

#include <spawn.h>
#include <sys/wait.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace testenv {

// Runs ffmpeg quietly with the arguments; true where it wrote the file named last.
inline bool RunFfmpeg(std::vector<std::string> args) {
    args.insert(args.begin(), {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"});
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::exists(args.back());
}

enum class CMediaFile {
    VIDEO,      // half a second of a test pattern, 64 x 36, MPEG-4 in MP4
    CUT_VIDEO,  // the same, longer, cut in half: the index an MP4 writes at its end is missing
    SOUND_ONLY, // an MP4 of AAC sound alone
    COVER_ONLY, // an MP4 of sound whose only picture is a cover (an attached picture)
    WAV,        // half a second of 16-bit PCM tone
    MP3_AS_WAV, // an MP3 named .wav
    AAC_AS_WAV, // ADTS AAC named .wav
    // H.264 in MPEG-TS, 64 x 36 at 25 a second, cut as a long-GOP recording cut or joined in
    // the middle of a group is: 300 red pictures that need the key frame before the cut, then a
    // key frame and 2 s of green.
    MID_GROUP_TS,
};

// Cuts the transport stream at path before the `skipped`-th picture's first packet (the first
// packet of its PES on ffmpeg's video PID), as a byte-for-byte cut leaves it.
inline bool CutTransportStream(const std::string& path, int skipped) {
    constexpr std::size_t PACKET = 188;
    constexpr int VIDEO_PID = 0x100;
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    int starts = 0;
    for (std::size_t at = 0; at + PACKET <= bytes.size(); at += PACKET) {
        const auto b1 = static_cast<unsigned char>(bytes[at + 1]);
        const int pid = (b1 & 0x1F) << 8 | static_cast<unsigned char>(bytes[at + 2]);
        if (bytes[at] != 0x47 || pid != VIDEO_PID || (b1 & 0x40) == 0)
            continue;
        if (starts++ == skipped) {
            std::ofstream(path, std::ios::binary | std::ios::trunc)
                .write(bytes.data() + at, static_cast<std::streamsize>(bytes.size() - at));
            return true;
        }
    }
    return false;
}

// Writes the file at path (whose extension is the caller's); false where ffmpeg could not.
inline bool MakeMediaFile(CMediaFile kind, const std::string& path) {
    const std::vector<std::string> tone = {"-f", "lavfi", "-i", "sine=d=0.5"};
    auto with = [](std::vector<std::string> head, std::vector<std::string> tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    switch (kind) {
    case CMediaFile::VIDEO:
        return RunFfmpeg({"-f", "lavfi", "-i", "testsrc=s=64x36:r=10:d=0.5", "-c:v", "mpeg4", "-f",
                          "mp4", path});
    case CMediaFile::CUT_VIDEO: {
        if (!RunFfmpeg({"-f", "lavfi", "-i", "testsrc=s=64x36:r=10:d=3", "-c:v", "mpeg4", "-f",
                        "mp4", path}))
            return false;
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        std::filesystem::resize_file(path, size / 2, error);
        return !error;
    }
    case CMediaFile::SOUND_ONLY:
        return RunFfmpeg(with(tone, {"-c:a", "aac", "-f", "mp4", path}));
    case CMediaFile::COVER_ONLY:
        return RunFfmpeg(
            with(tone, {"-f", "lavfi", "-i", "color=c=red:s=32x32:d=0.1", "-map", "0:a", "-map",
                        "1:v", "-c:a", "aac", "-c:v", "mjpeg", "-frames:v", "1", "-disposition:v:0",
                        "attached_pic", "-f", "mp4", path}));
    case CMediaFile::WAV:
        return RunFfmpeg(with(tone, {"-c:a", "pcm_s16le", "-f", "wav", path}));
    case CMediaFile::MP3_AS_WAV:
        return RunFfmpeg(with(tone, {"-c:a", "libmp3lame", "-f", "mp3", path}));
    case CMediaFile::AAC_AS_WAV:
        return RunFfmpeg(with(tone, {"-c:a", "aac", "-f", "adts", path}));
    case CMediaFile::MID_GROUP_TS:
        return RunFfmpeg({"-filter_complex",
                          "color=c=red:s=64x36:r=25:d=14[a];color=c=0x00FF00:s=64x36:r=25:d=2[b];"
                          "[a][b]concat=n=2[out]",
                          "-map", "[out]", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "1000",
                          "-sc_threshold", "0", "-force_key_frames", "0,14", "-f", "mpegts",
                          path}) &&
               CutTransportStream(path, 50);
    }
    return false;
}

} // namespace testenv
