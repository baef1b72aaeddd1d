#include "platform/media/engine/media_check.h"

#include "platform/media/engine/ffmpeg_error_internal.h"
#include "platform/media/engine/sound_decoder.h"
#include "platform/media/engine/video_engine.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// Enough of a file's start for FFmpeg's probes to name its format.
constexpr std::size_t SIZE_PROBE_BYTES = 64 * 1024;
// Samples asked for to know that a sound decodes: a few milliseconds of it.
constexpr std::size_t SIZE_FIRST_SAMPLES = 4096;

// Waits for the engine's first word on the media: its first picture shown, or its failure.
class CFirstPictureListener final : public CVideoEngineListener {
public:
    bool ChooseSize(std::uint64_t, int frameWidth, int frameHeight, int& width,
                    int& height) override {
        std::lock_guard guard(m_lock);
        m_frameWidth = frameWidth;
        m_frameHeight = frameHeight;
        // The picture is never looked at: converting it to one pixel costs nothing.
        width = 1;
        height = 1;
        return true;
    }
    void Present(std::uint64_t, const CVideoPicture&) override {}
    void OnEvent(std::uint64_t, CMediaEvent event) override {
        if (event != CMediaEvent::LOADED && event != CMediaEvent::FAILED)
            return;
        std::lock_guard guard(m_lock);
        m_loaded = event == CMediaEvent::LOADED;
        m_answered = true;
        m_wake.notify_all();
    }
    void ExplainFailure(std::uint64_t, const char* reason) override {
        std::lock_guard guard(m_lock);
        m_reason = reason != nullptr ? reason : "";
    }

    // True where the first picture came; the frame's size and the reason either way.
    bool Wait(CMediaCheck& check, std::string& reason) {
        std::unique_lock guard(m_lock);
        m_wake.wait(guard, [this] { return m_answered; });
        check.frameWidth = m_frameWidth;
        check.frameHeight = m_frameHeight;
        reason = m_reason;
        return m_loaded;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_answered = false;
    bool m_loaded = false;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    std::string m_reason;
};

// The file's first bytes; false, with the system's words, where it cannot be read. Opened
// without blocking, so a named pipe with no writer answers at once.
bool ReadStart(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat seen {};
    if (::fstat(file, &seen) != 0 || !S_ISREG(seen.st_mode)) {
        ::close(file);
        error = "not a regular file";
        return false;
    }
    // Padded as FFmpeg's probes read past the end of what they are given.
    bytes.assign(SIZE_PROBE_BYTES + AVPROBE_PADDING_SIZE, 0);
    const ssize_t count = ::pread(file, bytes.data(), SIZE_PROBE_BYTES, 0);
    ::close(file);
    if (count < 0) {
        error = std::strerror(errno);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(count));
    return true;
}

// The format FFmpeg's probes find in the bytes, whatever the file's name; null for none.
const AVInputFormat* ProbeFormat(std::vector<std::uint8_t> bytes) {
    const int size = static_cast<int>(bytes.size());
    bytes.resize(bytes.size() + AVPROBE_PADDING_SIZE, 0);
    AVProbeData probe{};
    probe.filename = "";
    probe.buf = bytes.data();
    probe.buf_size = size;
    int score = 0;
    return av_probe_input_format2(&probe, 1, &score);
}

// FFmpeg's short name of the format ("mov,mp4,m4a,..." gives "mov").
std::string ShortName(const AVInputFormat* format) {
    if (format == nullptr)
        return {};
    const std::string name = format->name;
    return name.substr(0, name.find(','));
}

bool IsIsoMedia(const AVInputFormat* format) {
    return format != nullptr && std::strstr(format->name, "mp4") != nullptr;
}

// The file's first bytes; where they cannot be read, the check says so.
bool ReadStartFor(const std::string& path, std::vector<std::uint8_t>& start, CMediaCheck& check) {
    std::string error;
    if (ReadStart(path, start, error))
        return true;
    check.fault = CMediaFault::UNREADABLE;
    check.detail = error;
    return false;
}

// Why a video the engine refused cannot play, from what its container holds.
CMediaCheck ExplainVideo(const std::string& path, const std::string& engineReason) {
    CMediaCheck check;
    check.detail = engineReason;
    std::vector<std::uint8_t> start;
    if (!ReadStartFor(path, start, check))
        return check;
    const AVInputFormat* probed = ProbeFormat(start);
    AVFormatContext* format = nullptr;
    if (const int opened = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
        opened < 0) {
        // The boxes of an MP4 are there, but not the index a recording writes at its end.
        check.fault = IsIsoMedia(probed) ? CMediaFault::UNFINISHED : CMediaFault::NOT_MEDIA;
        check.detail = DescribeError(opened);
        return check;
    }
    avformat_find_stream_info(format, nullptr);
    bool sound = false, cover = false, moving = false, undecodable = false;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream& stream = *format->streams[i];
        const AVCodecParameters& codec = *stream.codecpar;
        if (codec.codec_type == AVMEDIA_TYPE_AUDIO) {
            sound = true;
        } else if (codec.codec_type == AVMEDIA_TYPE_VIDEO) {
            if ((stream.disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) {
                cover = true;
            } else if (avcodec_find_decoder(codec.codec_id) != nullptr) {
                moving = true;
            } else {
                undecodable = true;
                check.detail = avcodec_get_name(codec.codec_id);
            }
        }
    }
    avformat_close_input(&format);
    // Moving pictures that can be decoded and still gave none: the pictures are damaged.
    if (moving)
        check.fault = CMediaFault::NO_PICTURE;
    else if (undecodable)
        check.fault = CMediaFault::NO_DECODER;
    else if (cover)
        check.fault = CMediaFault::COVER_ONLY;
    else if (sound)
        check.fault = CMediaFault::SOUND_ONLY;
    else
        check.fault = CMediaFault::NO_VIDEO;
    return check;
}

} // namespace

CMediaCheck CheckVideoFile(const std::string& path) {
    CMediaCheck check;
    // A named pipe or a device would hold the demuxer's first read for good: only a regular file
    // that can be read is tried.
    std::vector<std::uint8_t> start;
    if (!ReadStart(path, start, check.detail)) {
        check.fault = CMediaFault::UNREADABLE;
        return check;
    }
    CFirstPictureListener listener;
    std::string reason;
    bool loaded = false;
    {
        const std::unique_ptr<CVideoEngine> engine = MakeFfmpegVideoEngine(listener);
        engine->Open(path.c_str(), false);
        loaded = listener.Wait(check, reason);
    }
    if (loaded)
        return check;
    CMediaCheck explained = ExplainVideo(path, reason);
    explained.frameWidth = check.frameWidth;
    explained.frameHeight = check.frameHeight;
    return explained;
}

CMediaCheck CheckSoundFile(const std::string& path) {
    CMediaCheck check;
    CSoundSource source;
    source.path = path;
    CSoundStream stream;
    if (stream.Open(source, CSoundFormat())) {
        std::array<std::uint8_t, SIZE_FIRST_SAMPLES> samples{};
        if (stream.Read(samples.data(), samples.size()) > 0)
            return check;
        check.fault = CMediaFault::NO_SOUND;
        check.detail = "no samples decode";
        return check;
    }
    std::vector<std::uint8_t> start;
    if (!ReadStartFor(path, start, check))
        return check;
    const bool riff =
        start.size() >= 12 &&
        (std::memcmp(start.data(), "RIFF", 4) == 0 || std::memcmp(start.data(), "RIFX", 4) == 0) &&
        std::memcmp(start.data() + 8, "WAVE", 4) == 0;
    if (riff) {
        check.fault = CMediaFault::NO_SOUND;
        check.detail = stream.GetError();
    } else {
        check.fault = CMediaFault::NOT_WAV;
        check.detail = ShortName(ProbeFormat(start));
    }
    return check;
}
