#include "platform/media/engine/sound_decoder.h"
#include "platform/media/engine/ffmpeg_error_internal.h"
#include "platform/media/engine/sound_decoder_internal.h"
#include "platform/media/engine/sound_layout_internal.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// The demuxer's reads, from memory or from a file alike (each read of a file also checks that it
// is still the one opened).
constexpr int SIZE_READ_BUFFER = 32 * 1024;
// Output frames one conversion step aims at. A step never takes more input than gives about
// this much output, so a file claiming a rate of 1 Hz cannot make one step hold hours.
constexpr int SIZE_BLOCK_FRAMES = 4096;
// Frames of silence after the sound, past what the converter holds: more than half the longest
// filter it builds (lowering the rate 96 times).
constexpr int SIZE_DRAIN_SILENCE = 8192;
// No sound is made and no output runs beyond this rate. A file may claim any rate, and converting
// from gigahertz builds a filter of hundreds of megabytes.
constexpr int LIMIT_RATE = 768000;
// No output has more channels; with the rate, this keeps a step's arithmetic small.
constexpr int LIMIT_TARGET_CHANNELS = 64;

struct CFormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CReaderCloser {
    void operator()(AVIOContext* reader) const {
        av_freep(&reader->buffer);
        avio_context_free(&reader);
    }
};
struct CDecoderCloser {
    void operator()(AVCodecContext* decoder) const { avcodec_free_context(&decoder); }
};
struct CResamplerCloser {
    void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};
struct CPacketCloser {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct CFrameCloser {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct CLayoutCloser {
    void operator()(AVChannelLayout* layout) const {
        av_channel_layout_uninit(layout);
        delete layout;
    }
};
using CLayoutPtr = std::unique_ptr<AVChannelLayout, CLayoutCloser>;

// Where a reader of `size` bytes at `position` moves for the demuxer's seek; AVERROR(EINVAL)
// where it would leave the bytes.
std::int64_t SeekWithin(std::int64_t offset, int whence, std::int64_t position, std::int64_t size) {
    const std::int64_t to = ChooseSeekPosition(offset, whence & ~AVSEEK_FORCE, position, size);
    return to < 0 ? AVERROR(EINVAL) : to;
}

// What the demuxer reads: the WAV's bytes, from memory or from a file.
class CByteSource {
public:
    virtual ~CByteSource() = default;
    virtual int Read(std::uint8_t* buffer, int capacity) = 0;
    virtual std::int64_t Seek(std::int64_t offset, int whence) = 0;
    // The first four bytes ("RIFF", "RIFX", ...); false where there are fewer.
    virtual bool PeekTag(char tag[4]) = 0;
};

class CMemorySource final : public CByteSource {
public:
    explicit CMemorySource(std::shared_ptr<const std::vector<std::uint8_t>> bytes)
        : m_bytes(std::move(bytes)) {}

    int Read(std::uint8_t* buffer, int capacity) override {
        const std::size_t left = m_bytes->size() - m_position;
        if (left == 0 || capacity <= 0)
            return AVERROR_EOF;
        const std::size_t count = std::min(left, static_cast<std::size_t>(capacity));
        std::memcpy(buffer, m_bytes->data() + m_position, count);
        m_position += count;
        return static_cast<int>(count);
    }
    std::int64_t Seek(std::int64_t offset, int whence) override {
        const auto size = static_cast<std::int64_t>(m_bytes->size());
        if (whence & AVSEEK_SIZE)
            return size;
        const std::int64_t to =
            SeekWithin(offset, whence, static_cast<std::int64_t>(m_position), size);
        if (to >= 0)
            m_position = static_cast<std::size_t>(to);
        return to;
    }
    bool PeekTag(char tag[4]) override {
        if (m_bytes->size() < 4)
            return false;
        std::memcpy(tag, m_bytes->data(), 4);
        return true;
    }

private:
    std::shared_ptr<const std::vector<std::uint8_t>> m_bytes;
    std::size_t m_position = 0;
};

// What tells one state of a file from another without reading it.
bool IsSameState(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Bytes kept of the last read, to tell a file written on past its end from one rewritten.
constexpr std::size_t SIZE_PROBE = 64;

// A file read where it lies, as the sound plays: what it held when opened, from the file opened.
// A rename over its path or its removal leaves that file to the sound; a file still being
// written plays what it held then. One cut short, or rewritten where the sound has read (the
// last bytes read are no longer there), ends the sound where it stands instead of playing
// whatever now lies there.
class CFileSource final : public CByteSource {
public:
    ~CFileSource() override {
        if (m_file >= 0)
            ::close(m_file);
    }

    // False, with the reason, where the path names no regular file that can be read. Opened
    // without blocking, so a named pipe with no writer answers at once.
    bool Open(const std::string& path, std::string& error) {
        m_file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (m_file < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (::fstat(m_file, &m_seen) != 0 || !S_ISREG(m_seen.st_mode)) {
            error = "not a regular file";
            return false;
        }
        m_size = m_seen.st_size;
        return true;
    }

    int Read(std::uint8_t* buffer, int capacity) override {
        if (!IsStillHeld())
            return AVERROR(EIO);
        const std::int64_t left = m_size - m_position;
        if (left <= 0 || capacity <= 0)
            return AVERROR_EOF;
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(left, capacity));
        const ssize_t count = ReadAt(buffer, wanted, m_position);
        // Shorter than it was when opened: cut while it plays.
        if (count <= 0)
            return AVERROR(EIO);
        const auto probe = std::min(static_cast<std::size_t>(count), SIZE_PROBE);
        m_probe.assign(buffer + count - probe, buffer + count);
        m_probeAt = m_position + count - static_cast<std::int64_t>(probe);
        m_position += count;
        return static_cast<int>(count);
    }
    std::int64_t Seek(std::int64_t offset, int whence) override {
        if (whence & AVSEEK_SIZE)
            return m_size;
        const std::int64_t to = SeekWithin(offset, whence, m_position, m_size);
        if (to >= 0)
            m_position = to;
        return to;
    }
    bool PeekTag(char tag[4]) override { return ::pread(m_file, tag, 4, 0) == 4; }

private:
    ssize_t ReadAt(std::uint8_t* buffer, std::size_t size, std::int64_t at) const {
        ssize_t count = 0;
        do
            count = ::pread(m_file, buffer, size, at);
        while (count < 0 && errno == EINTR);
        return count;
    }

    // Whether the bytes opened are still there: the file is unchanged since last looked at, or
    // only written on (a rename or removal changes only its status).
    bool IsStillHeld() {
        struct stat now {};
        if (::fstat(m_file, &now) != 0)
            return false;
        if (IsSameState(now, m_seen))
            return true;
        if (now.st_size < m_size)
            return false;
        std::uint8_t again[SIZE_PROBE];
        if (!m_probe.empty() &&
            (ReadAt(again, m_probe.size(), m_probeAt) != static_cast<ssize_t>(m_probe.size()) ||
             std::memcmp(again, m_probe.data(), m_probe.size()) != 0))
            return false;
        m_seen = now;
        return true;
    }

    int m_file = -1;
    struct stat m_seen {};
    // What the file held when opened: all of the sound there is.
    std::int64_t m_size = 0;
    std::int64_t m_position = 0;
    std::vector<std::uint8_t> m_probe;
    std::int64_t m_probeAt = 0;
};

int ReadSource(void* opaque, std::uint8_t* buffer, int capacity) {
    return static_cast<CByteSource*>(opaque)->Read(buffer, capacity);
}

std::int64_t SeekSource(void* opaque, std::int64_t offset, int whence) {
    return static_cast<CByteSource*>(opaque)->Seek(offset, whence);
}

AVSampleFormat ToAvFormat(ESampleType type) {
    switch (type) {
    case ESampleType::UINT8:
        return AV_SAMPLE_FMT_U8;
    case ESampleType::INT16:
        return AV_SAMPLE_FMT_S16;
    case ESampleType::INT32:
        return AV_SAMPLE_FMT_S32;
    case ESampleType::FLOAT:
        return AV_SAMPLE_FMT_FLT;
    }
    return AV_SAMPLE_FMT_NONE;
}

bool IsTargetValid(const CSoundFormat& target) {
    return ToAvFormat(target.sampleType) != AV_SAMPLE_FMT_NONE && target.sampleRate > 0 &&
           target.sampleRate <= LIMIT_RATE && target.channels > 0 &&
           target.channels <= LIMIT_TARGET_CHANNELS;
}

// A RIFX file is a WAV written big-endian throughout. The demuxer reads its header so, but
// names little-endian PCM for its samples, which plays as full-scale noise: the samples are
// read as the big-endian PCM they are. Anything else in a RIFX file is refused (AV_CODEC_ID_NONE).
AVCodecID ChooseRifxCodec(AVCodecID named) {
    switch (named) {
    case AV_CODEC_ID_PCM_U8:
    case AV_CODEC_ID_PCM_S8:
        return named;
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_S16BE:
        return AV_CODEC_ID_PCM_S16BE;
    case AV_CODEC_ID_PCM_S24LE:
    case AV_CODEC_ID_PCM_S24BE:
        return AV_CODEC_ID_PCM_S24BE;
    case AV_CODEC_ID_PCM_S32LE:
    case AV_CODEC_ID_PCM_S32BE:
        return AV_CODEC_ID_PCM_S32BE;
    case AV_CODEC_ID_PCM_F32LE:
    case AV_CODEC_ID_PCM_F32BE:
        return AV_CODEC_ID_PCM_F32BE;
    case AV_CODEC_ID_PCM_F64LE:
    case AV_CODEC_ID_PCM_F64BE:
        return AV_CODEC_ID_PCM_F64BE;
    default:
        return AV_CODEC_ID_NONE;
    }
}

// Whether a decoded frame's samples can be converted at all: a file may claim any rate, and
// converting from gigahertz builds a filter of hundreds of megabytes.
bool IsConvertible(const AVFrame& frame) {
    return frame.ch_layout.nb_channels > 0 && frame.sample_rate > 0 &&
           frame.sample_rate <= LIMIT_RATE;
}

// Converts decoded frames to the target format a step at a time. A stream may change its rate
// or layout between frames (MP3 files joined end to end do); the converter is then made again
// after what it still holds is drained.
class CSampleConverter {
public:
    explicit CSampleConverter(const CSoundFormat& target)
        : m_target(target), m_targetFormat(ToAvFormat(target.sampleType)),
          m_frameBytes(static_cast<std::size_t>(target.channels) *
                       static_cast<std::size_t>(av_get_bytes_per_sample(m_targetFormat))) {
        ChooseChannelLayout(target, m_targetLayout);
    }
    ~CSampleConverter() { av_channel_layout_uninit(&m_targetLayout); }
    CSampleConverter(const CSampleConverter&) = delete;
    CSampleConverter& operator=(const CSampleConverter&) = delete;

    std::size_t GetFrameBytes() const { return m_frameBytes; }

    bool Accepts(const AVFrame& frame) const {
        return (m_resampler || m_passthrough) && frame.sample_rate == m_sourceRate &&
               frame.format == m_sourceFormat &&
               av_channel_layout_compare(&frame.ch_layout, m_frameLayout.get()) == 0;
    }

    // False when the frame cannot be converted; nothing after it will be either.
    bool Configure(const AVFrame& frame) {
        m_resampler.reset();
        m_segmentInput = 0;
        m_segmentOutput = 0;
        m_owed = 0;
        m_frameLayout.reset(new AVChannelLayout{});
        m_sourceRate = frame.sample_rate;
        m_sourceFormat = frame.format;
        if (av_channel_layout_copy(m_frameLayout.get(), &frame.ch_layout) < 0)
            return false;
        // A WAV without a channel mask gives no channel order; the usual one for the count is
        // meant.
        const CLayoutPtr source(new AVChannelLayout{});
        if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(source.get(), frame.ch_layout.nb_channels);
        else if (av_channel_layout_copy(source.get(), &frame.ch_layout) < 0)
            return false;
        if (source->nb_channels <= 0 || !IsConvertible(frame))
            return false;
        m_passthrough = frame.sample_rate == m_target.sampleRate &&
                        frame.format == m_targetFormat &&
                        av_channel_layout_compare(source.get(), &m_targetLayout) == 0;
        if (m_passthrough) {
            m_resampler.reset();
            m_planes = 1;
            m_inputFrameStep = m_frameBytes;
            m_inputStep = SIZE_BLOCK_FRAMES;
            return true;
        }
        SwrContext* resampler = nullptr;
        if (swr_alloc_set_opts2(&resampler, &m_targetLayout, m_targetFormat, m_target.sampleRate,
                                source.get(), static_cast<AVSampleFormat>(frame.format),
                                frame.sample_rate, 0, nullptr) < 0)
            return false;
        m_resampler.reset(resampler);
        // A downmix is scaled so that its sum cannot clip, whatever type the output takes.
        av_opt_set_double(resampler, "rematrix_maxval", 1.0, 0);
        if (source->nb_channels == 1)
            SpreadMono();
        if (swr_init(resampler) < 0) {
            m_resampler.reset();
            return false;
        }
        const auto inputStep =
            static_cast<std::int64_t>(SIZE_BLOCK_FRAMES) * m_sourceRate / m_target.sampleRate;
        m_inputStep = static_cast<int>(std::clamp<std::int64_t>(inputStep, 1, SIZE_BLOCK_FRAMES));
        const auto sampleFormat = static_cast<AVSampleFormat>(frame.format);
        m_planes = av_sample_fmt_is_planar(sampleFormat) ? source->nb_channels : 1;
        m_inputFrameStep = static_cast<std::size_t>(av_get_bytes_per_sample(sampleFormat)) *
                           static_cast<std::size_t>(m_planes == 1 ? source->nb_channels : 1);
        return true;
    }

    // Converts the frame's samples from `offset` on, a step's worth at most, adding the output
    // to `out`; returns the input frames taken. Input goes in even when no output comes of it
    // yet (the start of a short sound, while the filter fills).
    int ConvertSome(const AVFrame& frame, int offset, std::vector<std::uint8_t>& out) {
        const int count = std::min(frame.nb_samples - offset, m_inputStep);
        if (m_passthrough) {
            const std::uint8_t* from =
                frame.extended_data[0] + static_cast<std::size_t>(offset) * m_frameBytes;
            out.insert(out.end(), from, from + static_cast<std::size_t>(count) * m_frameBytes);
            return count;
        }
        std::vector<const std::uint8_t*>& planes = m_planePointers;
        planes.resize(static_cast<std::size_t>(m_planes));
        for (int plane = 0; plane < m_planes; ++plane)
            planes[static_cast<std::size_t>(plane)] =
                frame.extended_data[plane] + static_cast<std::size_t>(offset) * m_inputFrameStep;
        const int room = std::max(1, swr_get_out_samples(m_resampler.get(), count));
        const int made = Convert(planes.data(), count, room, out);
        m_segmentInput += count;
        m_segmentOutput += made;
        return count;
    }

    // The converter holds back the end of the sound for its filter, and lets nothing out of a
    // short sound at all when it lowers the rate. Silence pushes it through; output is owed up to
    // the length the input had, at the target rate, so nothing is lost and nothing added.
    // False when nothing is owed.
    bool BeginDrain() {
        m_owed = 0;
        if (!m_resampler)
            return false;
        const std::int64_t length =
            av_rescale_rnd(m_segmentInput, m_target.sampleRate, m_sourceRate, AV_ROUND_NEAR_INF);
        const std::int64_t held = swr_get_delay(m_resampler.get(), m_sourceRate);
        if (length <= m_segmentOutput || held < 0 ||
            swr_inject_silence(m_resampler.get(), static_cast<int>(held) + SIZE_DRAIN_SILENCE) < 0)
            return false;
        m_owed = length - m_segmentOutput;
        return true;
    }

    // Adds a step of what is owed to `out`; false once all of it is out.
    bool DrainSome(std::vector<std::uint8_t>& out) {
        if (m_owed <= 0)
            return false;
        const int room = static_cast<int>(std::min<std::int64_t>(m_owed, SIZE_BLOCK_FRAMES));
        const int made = Convert(nullptr, 0, room, out);
        if (made <= 0) {
            m_owed = 0;
            return false;
        }
        m_owed -= made;
        m_segmentOutput += made;
        return true;
    }

private:
    int Convert(const std::uint8_t** input, int inputFrames, int room,
                std::vector<std::uint8_t>& out) {
        const std::size_t used = out.size();
        out.resize(used + static_cast<std::size_t>(room) * m_frameBytes);
        std::uint8_t* output = out.data() + used;
        const int made = swr_convert(m_resampler.get(), &output, room, input, inputFrames);
        out.resize(used + static_cast<std::size_t>(std::max(made, 0)) * m_frameBytes);
        return std::max(made, 0);
    }

    // A mono sound is heard at its own level on the left and the right, as a system player
    // plays it, not 3 dB down as a centre channel folded into a stereo pair.
    void SpreadMono() {
        const int left = av_channel_layout_index_from_channel(&m_targetLayout, AV_CHAN_FRONT_LEFT);
        const int right =
            av_channel_layout_index_from_channel(&m_targetLayout, AV_CHAN_FRONT_RIGHT);
        if (left < 0 || right < 0)
            return;
        std::vector<double> matrix(static_cast<std::size_t>(m_target.channels), 0.0);
        matrix[static_cast<std::size_t>(left)] = 1.0;
        matrix[static_cast<std::size_t>(right)] = 1.0;
        swr_set_matrix(m_resampler.get(), matrix.data(), 1);
    }

    CSoundFormat m_target;
    AVSampleFormat m_targetFormat;
    std::size_t m_frameBytes;
    AVChannelLayout m_targetLayout{};
    std::unique_ptr<SwrContext, CResamplerCloser> m_resampler;
    // The frames are in the target's format already: copied, never converted.
    bool m_passthrough = false;
    // The layout as the decoder gives it, to tell when it changes.
    CLayoutPtr m_frameLayout;
    int m_sourceRate = 0;
    int m_sourceFormat = AV_SAMPLE_FMT_NONE;
    // How the input of a step is found: planes, bytes per input frame in each, frames a step.
    int m_planes = 1;
    std::size_t m_inputFrameStep = 0;
    int m_inputStep = 1;
    std::vector<const std::uint8_t*> m_planePointers;
    // Frames in and out since the converter was made, to end its output at the input's length.
    std::int64_t m_segmentInput = 0;
    std::int64_t m_segmentOutput = 0;
    std::int64_t m_owed = 0;
};

} // namespace

// The WAV demuxer and its stream's decoder over the source, handing out decoded frames, and the
// converter that turns them into the target's samples.
class CSoundStream::CImpl {
public:
    bool Open(const CSoundSource& source,
              const std::function<CSoundFormat(const CSoundFormat& own)>& chooseTarget) {
        if (!source.path.empty()) {
            auto file = std::make_unique<CFileSource>();
            if (!file->Open(source.path, m_error))
                return false;
            m_source = std::move(file);
        } else if (source.bytes && !source.bytes->empty()) {
            m_source = std::make_unique<CMemorySource>(source.bytes);
        } else {
            m_error = "no sound given";
            return false;
        }
        char tag[4] = {};
        const bool rifx = m_source->PeekTag(tag) && std::memcmp(tag, "RIFX", 4) == 0;
        // Only WAV, as the system player takes: no other demuxer reads the bytes (though one
        // packet of 16-bit PCM is probed, below).
        const AVInputFormat* wav = av_find_input_format("wav");
        if (wav == nullptr)
            return Fail("no WAV demuxer");
        auto* readBuffer = static_cast<std::uint8_t*>(av_malloc(SIZE_READ_BUFFER));
        if (readBuffer == nullptr)
            return Fail("out of memory");
        m_reader.reset(avio_alloc_context(readBuffer, SIZE_READ_BUFFER, 0, m_source.get(),
                                          ReadSource, nullptr, SeekSource));
        if (!m_reader) {
            av_free(readBuffer);
            return Fail("out of memory");
        }
        AVFormatContext* opened = avformat_alloc_context();
        if (opened == nullptr)
            return Fail("out of memory");
        opened->pb = m_reader.get();
        // The WAV demuxer has 16-bit PCM probed for other codecs hidden in it, through every
        // demuxer's probe at each doubling of up to 32 packets: most of the time a 3-second
        // sound took. The system player plays such data as PCM all the same, so the first packet
        // is as far as the probe goes.
        opened->probesize = 32;
        if (const int code = avformat_open_input(&opened, nullptr, wav, nullptr); code < 0)
            return Fail(DescribeError(code));
        m_container.reset(opened);

        for (unsigned i = 0; i < m_container->nb_streams; ++i) {
            if (m_container->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                m_stream = static_cast<int>(i);
                break;
            }
        }
        if (m_stream < 0)
            return Fail("no sound stream");
        AVCodecParameters* parameters = m_container->streams[m_stream]->codecpar;
        if (rifx) {
            parameters->codec_id = ChooseRifxCodec(parameters->codec_id);
            if (parameters->codec_id == AV_CODEC_ID_NONE)
                return Fail("a big-endian WAV (RIFX) of a codec other than PCM");
        }
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        if (codec == nullptr)
            return Fail("no decoder for the file's codec");
        m_decoder.reset(avcodec_alloc_context3(codec));
        if (!m_decoder || avcodec_parameters_to_context(m_decoder.get(), parameters) < 0)
            return Fail("the file's codec parameters are not valid");
        m_decoder->pkt_timebase = m_container->streams[m_stream]->time_base;
        // Sounds decode far faster than they play.
        m_decoder->thread_count = 1;
        if (const int code = avcodec_open2(m_decoder.get(), codec, nullptr); code < 0)
            return Fail(DescribeError(code));
        m_packet.reset(av_packet_alloc());
        m_frame.reset(av_frame_alloc());
        if (!m_packet || !m_frame)
            return Fail("out of memory");
        const CSoundFormat target = chooseTarget(GetOwnFormat());
        if (!IsTargetValid(target))
            return Fail("the output takes no such format");
        m_converter.emplace(target);
        m_open = true;
        return true;
    }

    std::size_t Read(std::uint8_t* out, std::size_t capacity) {
        const std::size_t frameBytes = m_open ? m_converter->GetFrameBytes() : 0;
        if (!m_open || frameBytes == 0)
            return 0;
        capacity -= capacity % frameBytes;
        std::size_t given = 0;
        while (given < capacity) {
            if (m_readyAt == m_ready.size()) {
                m_ready.clear();
                m_readyAt = 0;
                if (!Refill())
                    break;
            }
            const std::size_t count = std::min(capacity - given, m_ready.size() - m_readyAt);
            std::memcpy(out + given, m_ready.data() + m_readyAt, count);
            m_readyAt += count;
            given += count;
        }
        return given;
    }

    std::size_t GetFrameBytes() const { return m_open ? m_converter->GetFrameBytes() : 0; }
    const std::string& GetError() const { return m_error; }

private:
    // The decoder's rate, channels and layout, and the output's sample type nearest its own.
    CSoundFormat GetOwnFormat() const {
        CSoundFormat own;
        own.sampleRate = m_decoder->sample_rate;
        own.channels = m_decoder->ch_layout.nb_channels;
        own.channelMask =
            m_decoder->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? m_decoder->ch_layout.u.mask : 0;
        switch (av_get_packed_sample_fmt(m_decoder->sample_fmt)) {
        case AV_SAMPLE_FMT_U8:
            own.sampleType = ESampleType::UINT8;
            break;
        case AV_SAMPLE_FMT_S16:
            own.sampleType = ESampleType::INT16;
            break;
        case AV_SAMPLE_FMT_S32:
        case AV_SAMPLE_FMT_S64:
            own.sampleType = ESampleType::INT32;
            break;
        default:
            own.sampleType = ESampleType::FLOAT;
            break;
        }
        return own;
    }

    bool Fail(std::string reason) {
        m_error = std::move(reason);
        return false;
    }

    // Makes the next step of output ready; false once the sound has ended.
    bool Refill() {
        while (m_ready.empty()) {
            if (m_draining) {
                if (m_converter->DrainSome(m_ready))
                    continue;
                m_draining = false;
            }
            if (m_ended)
                return false;
            if (m_frameAt < m_frame->nb_samples) {
                if (!m_converter->Accepts(*m_frame)) {
                    // What the old converter holds goes out before the new one is made.
                    if (!m_drainedForChange) {
                        m_drainedForChange = true;
                        m_draining = m_converter->BeginDrain();
                        continue;
                    }
                    if (!m_converter->Configure(*m_frame)) {
                        m_ended = true;
                        continue;
                    }
                }
                m_drainedForChange = false;
                m_frameAt += m_converter->ConvertSome(*m_frame, m_frameAt, m_ready);
                continue;
            }
            if (!NextFrame()) {
                m_ended = true;
                m_draining = m_converter->BeginDrain();
            }
        }
        return true;
    }

    // The next decoded frame into m_frame; false once there is none. A read error ends the
    // sound where it stands: a file cut short gives what it holds. A damaged packet is skipped,
    // as players do; the next may decode.
    bool NextFrame() {
        av_frame_unref(m_frame.get());
        m_frameAt = 0;
        for (;;) {
            const int received = avcodec_receive_frame(m_decoder.get(), m_frame.get());
            if (received >= 0) {
                if (m_frame->nb_samples > 0)
                    return true;
                av_frame_unref(m_frame.get());
                continue;
            }
            if (received != AVERROR(EAGAIN) || m_flushed)
                return false;
            if (av_read_frame(m_container.get(), m_packet.get()) < 0) {
                m_flushed = true;
                if (avcodec_send_packet(m_decoder.get(), nullptr) < 0)
                    return false;
                continue;
            }
            if (m_packet->stream_index == m_stream)
                avcodec_send_packet(m_decoder.get(), m_packet.get());
            av_packet_unref(m_packet.get());
        }
    }

    std::optional<CSampleConverter> m_converter;
    std::unique_ptr<CByteSource> m_source;
    std::unique_ptr<AVIOContext, CReaderCloser> m_reader;
    // Declared after the reader it reads through, so it is closed first.
    std::unique_ptr<AVFormatContext, CFormatCloser> m_container;
    std::unique_ptr<AVCodecContext, CDecoderCloser> m_decoder;
    std::unique_ptr<AVPacket, CPacketCloser> m_packet;
    std::unique_ptr<AVFrame, CFrameCloser> m_frame;
    int m_stream = -1;
    bool m_open = false;
    std::string m_error;
    // Converted samples not yet given out: one step's worth at most.
    std::vector<std::uint8_t> m_ready;
    std::size_t m_readyAt = 0;
    // How far into the decoded frame the converter has taken.
    int m_frameAt = 0;
    bool m_flushed = false;
    bool m_ended = false;
    bool m_draining = false;
    bool m_drainedForChange = false;
};

CSoundStream::CSoundStream() = default;
CSoundStream::~CSoundStream() = default;

bool CSoundStream::Open(const CSoundSource& source, const CSoundFormat& target) {
    if (!IsTargetValid(target)) {
        m_impl.reset();
        return false;
    }
    return Open(source, [target](const CSoundFormat&) { return target; });
}

bool CSoundStream::Open(const CSoundSource& source,
                        const std::function<CSoundFormat(const CSoundFormat& own)>& chooseTarget) {
    m_impl = std::make_unique<CImpl>();
    return m_impl->Open(source, chooseTarget);
}

std::size_t CSoundStream::Read(std::uint8_t* out, std::size_t capacity) {
    return m_impl ? m_impl->Read(out, capacity) : 0;
}

std::size_t CSoundStream::GetFrameBytes() const {
    return m_impl ? m_impl->GetFrameBytes() : 0;
}

const std::string& CSoundStream::GetError() const {
    static const std::string noFormat = "the output takes no such format";
    return m_impl ? m_impl->GetError() : noFormat;
}
