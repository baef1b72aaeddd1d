#include "platform/media/engine/sound_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int SIZE_READ_BUFFER = 4096;
constexpr int SIZE_DRAIN_BLOCK = 4096; // frames out
// Frames of silence after the sound, past what the converter holds: more than half the longest
// filter it builds (lowering the rate 96 times).
constexpr int SIZE_DRAIN_SILENCE = 8192;
// No sound is made and no output runs beyond this rate. A file may claim any rate, and converting
// from gigahertz builds a filter of hundreds of megabytes.
constexpr int LIMIT_RATE = 768000;
// No output has more channels; with the rate, this keeps the length cap's arithmetic small.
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

// The bytes the demuxer reads, and how far it has read.
struct CMemorySource {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
};

int ReadMemory(void* opaque, std::uint8_t* buffer, int capacity) {
    auto* source = static_cast<CMemorySource*>(opaque);
    const std::size_t left = source->size - source->position;
    if (left == 0 || capacity <= 0)
        return AVERROR_EOF;
    const std::size_t count = std::min(left, static_cast<std::size_t>(capacity));
    std::memcpy(buffer, source->data + source->position, count);
    source->position += count;
    return static_cast<int>(count);
}

// Offsets come from chunk lengths in the file, so any value may arrive; only positions inside
// the bytes (or just past their end) are taken.
std::int64_t SeekMemory(void* opaque, std::int64_t offset, int whence) {
    auto* source = static_cast<CMemorySource*>(opaque);
    const auto size = static_cast<std::int64_t>(source->size);
    if (whence & AVSEEK_SIZE)
        return size;
    std::int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = static_cast<std::int64_t>(source->position);
        break;
    case SEEK_END:
        base = size;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (offset < -base || offset > size - base)
        return AVERROR(EINVAL);
    source->position = static_cast<std::size_t>(base + offset);
    return base + offset;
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

// Whether a decoded frame's samples can be converted at all: a file may claim any rate, and
// converting from gigahertz builds a filter of hundreds of megabytes.
bool IsConvertible(const AVFrame& frame) {
    return frame.ch_layout.nb_channels > 0 && frame.sample_rate > 0 &&
           frame.sample_rate <= LIMIT_RATE;
}

// Converts decoded frames to the target format and collects them, up to the length cap. A
// stream may change its rate or layout between frames (MP3 files joined end to end do); the
// converter is then made again after what it still holds is drained.
class CSampleCollector {
public:
    CSampleCollector(const CSoundFormat& target, AVSampleFormat targetFormat)
        : m_target(target), m_targetFormat(targetFormat),
          m_frameBytes(target.channels * av_get_bytes_per_sample(targetFormat)),
          m_limitFrames(static_cast<std::int64_t>(LIMIT_SOUND_SECONDS) * target.sampleRate) {
        av_channel_layout_default(&m_targetLayout, target.channels);
    }
    ~CSampleCollector() { av_channel_layout_uninit(&m_targetLayout); }
    CSampleCollector(const CSampleCollector&) = delete;
    CSampleCollector& operator=(const CSampleCollector&) = delete;

    bool IsFull() const { return m_frames >= m_limitFrames; }

    // False when the frame cannot be converted; nothing after it will be either.
    bool Add(const AVFrame& frame) {
        if (frame.nb_samples <= 0)
            return true;
        if (!Accepts(frame)) {
            Drain();
            if (!Configure(frame))
                return false;
        }
        m_segmentInput += frame.nb_samples;
        Convert(const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples,
                m_limitFrames);
        return true;
    }

    // The converter holds back the end of the sound for its filter, and lets nothing out of a
    // short sound at all when it lowers the rate. Silence pushes it through; output is kept up to
    // the length the input had, at the target rate, so nothing is lost and nothing added.
    void Drain() {
        if (!m_resampler)
            return;
        const std::int64_t length =
            av_rescale_rnd(m_segmentInput, m_target.sampleRate, m_sourceRate, AV_ROUND_NEAR_INF);
        const std::int64_t held = swr_get_delay(m_resampler.get(), m_sourceRate);
        if (length <= m_segmentOutput || held < 0 ||
            swr_inject_silence(m_resampler.get(), static_cast<int>(held) + SIZE_DRAIN_SILENCE) < 0)
            return;
        Convert(nullptr, 0, m_frames + length - m_segmentOutput);
    }

    std::vector<std::uint8_t> Take() {
        m_samples.resize(static_cast<std::size_t>(m_frames) * m_frameBytes);
        // Growing left up to twice the sound's size behind; it is held while the sound plays.
        m_samples.shrink_to_fit();
        return std::move(m_samples);
    }

private:
    bool Accepts(const AVFrame& frame) const {
        return m_resampler && frame.sample_rate == m_sourceRate && frame.format == m_sourceFormat &&
               av_channel_layout_compare(&frame.ch_layout, m_frameLayout.get()) == 0;
    }

    bool Configure(const AVFrame& frame) {
        m_resampler.reset();
        m_segmentInput = 0;
        m_segmentOutput = 0;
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
        return true;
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

    // Converts up to `untilFrames` of the whole sound. Input goes in even when no output can
    // come of it yet (the start of a short sound, while the filter fills). Null input flushes,
    // a block at a time until nothing comes.
    void Convert(const std::uint8_t** input, int inputFrames, std::int64_t untilFrames) {
        const std::int64_t until = std::min(untilFrames, m_limitFrames);
        while (m_frames < until) {
            const int wanted =
                input ? std::max(1, swr_get_out_samples(m_resampler.get(), inputFrames))
                      : SIZE_DRAIN_BLOCK;
            const int room = static_cast<int>(std::min<std::int64_t>(wanted, until - m_frames));
            const std::size_t used = static_cast<std::size_t>(m_frames) * m_frameBytes;
            m_samples.resize(used + static_cast<std::size_t>(room) * m_frameBytes);
            std::uint8_t* output = m_samples.data() + used;
            const int made = swr_convert(m_resampler.get(), &output, room, input, inputFrames);
            if (made <= 0)
                return;
            m_frames += made;
            m_segmentOutput += made;
            // Input is taken whole by the first call; later calls only flush.
            if (input)
                return;
        }
    }

    CSoundFormat m_target;
    AVSampleFormat m_targetFormat;
    std::size_t m_frameBytes;
    std::int64_t m_limitFrames;
    AVChannelLayout m_targetLayout{};
    std::unique_ptr<SwrContext, CResamplerCloser> m_resampler;
    // The layout as the decoder gives it, to tell when it changes.
    CLayoutPtr m_frameLayout;
    int m_sourceRate = 0;
    // Frames in and out since the converter was made, to end its output at the input's length.
    std::int64_t m_segmentInput = 0;
    std::int64_t m_segmentOutput = 0;
    int m_sourceFormat = AV_SAMPLE_FMT_NONE;
    std::vector<std::uint8_t> m_samples;
    std::int64_t m_frames = 0;
};

// The WAV demuxer and its stream's decoder over bytes in memory, handing out decoded frames.
class CSoundReader {
public:
    CSoundReader() = default;
    CSoundReader(const CSoundReader&) = delete;
    CSoundReader& operator=(const CSoundReader&) = delete;

    // False where the bytes are no WAV or hold no stream that can be decoded.
    bool Open(const std::uint8_t* data, std::size_t size) {
        if (data == nullptr || size == 0)
            return false;
        // Only WAV, as the system player takes: no other demuxer reads the bytes (though one
        // packet of 16-bit PCM is probed, below).
        const AVInputFormat* wav = av_find_input_format("wav");
        if (wav == nullptr)
            return false;
        m_source = {data, size, 0};
        auto* readBuffer = static_cast<std::uint8_t*>(av_malloc(SIZE_READ_BUFFER));
        if (readBuffer == nullptr)
            return false;
        m_reader.reset(avio_alloc_context(readBuffer, SIZE_READ_BUFFER, 0, &m_source, ReadMemory,
                                          nullptr, SeekMemory));
        if (!m_reader) {
            av_free(readBuffer);
            return false;
        }
        AVFormatContext* opened = avformat_alloc_context();
        if (opened == nullptr)
            return false;
        opened->pb = m_reader.get();
        // The WAV demuxer has 16-bit PCM probed for other codecs hidden in it, through every
        // demuxer's probe at each doubling of up to 32 packets: most of the time a 3-second
        // sound took. The system player plays such data as PCM all the same, so the first packet
        // is as far as the probe goes.
        opened->probesize = 32;
        if (avformat_open_input(&opened, nullptr, wav, nullptr) < 0)
            return false;
        m_container.reset(opened);

        for (unsigned i = 0; i < m_container->nb_streams; ++i) {
            if (m_container->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                m_stream = static_cast<int>(i);
                break;
            }
        }
        if (m_stream < 0)
            return false;
        const AVStream* stream = m_container->streams[m_stream];
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (codec == nullptr)
            return false;
        m_decoder.reset(avcodec_alloc_context3(codec));
        if (!m_decoder || avcodec_parameters_to_context(m_decoder.get(), stream->codecpar) < 0)
            return false;
        m_decoder->pkt_timebase = stream->time_base;
        // A short sound decodes faster than threads start.
        m_decoder->thread_count = 1;
        if (avcodec_open2(m_decoder.get(), codec, nullptr) < 0)
            return false;
        m_packet.reset(av_packet_alloc());
        m_frame.reset(av_frame_alloc());
        return m_packet && m_frame;
    }

    // Hands each decoded frame to `take` until it returns false or the sound ends. A read error
    // ends the sound where it stands: a file cut short gives what it holds.
    template <class TTake> void ReadFrames(TTake&& take) {
        bool going = true;
        while (going && av_read_frame(m_container.get(), m_packet.get()) >= 0) {
            // A damaged packet is skipped, as players do; the next may decode.
            if (m_packet->stream_index == m_stream &&
                avcodec_send_packet(m_decoder.get(), m_packet.get()) >= 0)
                going = TakeReady(take);
            av_packet_unref(m_packet.get());
        }
        if (going && avcodec_send_packet(m_decoder.get(), nullptr) >= 0)
            TakeReady(take);
    }

private:
    template <class TTake> bool TakeReady(TTake& take) {
        while (avcodec_receive_frame(m_decoder.get(), m_frame.get()) >= 0) {
            const bool going = take(*m_frame);
            av_frame_unref(m_frame.get());
            if (!going)
                return false;
        }
        return true;
    }

    CMemorySource m_source;
    std::unique_ptr<AVIOContext, CReaderCloser> m_reader;
    // Declared after the reader it reads through, so it is closed first.
    std::unique_ptr<AVFormatContext, CFormatCloser> m_container;
    std::unique_ptr<AVCodecContext, CDecoderCloser> m_decoder;
    std::unique_ptr<AVPacket, CPacketCloser> m_packet;
    std::unique_ptr<AVFrame, CFrameCloser> m_frame;
    int m_stream = -1;
};

bool IsTargetValid(const CSoundFormat& target) {
    return ToAvFormat(target.sampleType) != AV_SAMPLE_FMT_NONE && target.sampleRate > 0 &&
           target.sampleRate <= LIMIT_RATE && target.channels > 0 &&
           target.channels <= LIMIT_TARGET_CHANNELS;
}

} // namespace

std::vector<std::uint8_t> DecodeSound(const std::uint8_t* data, std::size_t size,
                                      const CSoundFormat& target) {
    CSoundReader reader;
    if (!IsTargetValid(target) || !reader.Open(data, size))
        return {};
    CSampleCollector collector(target, ToAvFormat(target.sampleType));
    reader.ReadFrames([&collector](const AVFrame& frame) {
        // False when nothing after this frame can be converted either.
        return collector.Add(frame) && !collector.IsFull();
    });
    collector.Drain();
    return collector.Take();
}

bool HoldsSound(const std::uint8_t* data, std::size_t size, const CSoundFormat& target) {
    CSoundReader reader;
    if (!IsTargetValid(target) || !reader.Open(data, size))
        return false;
    bool holds = false;
    reader.ReadFrames([&holds](const AVFrame& frame) {
        if (frame.nb_samples <= 0)
            return true;
        // DecodeSound stops at the first samples it cannot convert: a file claiming a rate out
        // of bounds is refused here without being read to its end.
        holds = IsConvertible(frame);
        return false;
    });
    return holds;
}
