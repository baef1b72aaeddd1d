#include "platform/media/engine/video_engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// Full HD: more than the largest window a player has.
constexpr long long FLOOR_DECODE_PIXELS = 1920LL * 1080;
constexpr int LIMIT_DECODER_THREADS = 2;
// A frame this late means a stall (a slow disk, a suspended machine), not a slow frame: the
// clock starts again from it instead of racing through the frames behind it.
constexpr double LIMIT_LATE_SECONDS = 0.5;
// Frames without a timestamp or a rate: the common rate of the videos streamers have.
constexpr double FALLBACK_FRAME_SECONDS = 1.0 / 25;
// Decoding errors in a row after which the rest of the media is taken as unreadable.
constexpr int LIMIT_DECODE_ERRORS = 64;

using CClock = std::chrono::steady_clock;

enum class CCommandKind { OPEN, PLAY, PAUSE, STOP };

struct CCommand {
    CCommandKind kind = CCommandKind::PLAY;
    std::string path;
    std::uint64_t ticket = 0;
};

// The display matrix's turn as ffmpeg's own autorotate reads it: degrees clockwise, one of 0,
// 90, 180 and 270 (other angles are shown unturned).
int ReadClockwiseTurn(const AVStream& stream) {
    const std::uint8_t* matrix =
        av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (matrix == nullptr)
        return 0;
    double theta =
        -std::round(av_display_rotation_get(reinterpret_cast<const std::int32_t*>(matrix)));
    if (std::isnan(theta))
        return 0;
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    for (const int turn : {90, 180, 270})
        if (std::fabs(theta - turn) < 1.0)
            return turn;
    return 0;
}

// The layout libswscale is asked to read: the deprecated full-range names become their plain
// layouts with the range said separately.
AVPixelFormat PlainLayout(AVPixelFormat format, bool& fullRange) {
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        fullRange = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        fullRange = true;
        return AV_PIX_FMT_YUV411P;
    default:
        return format;
    }
}

// The matrix of a frame; an unmarked one is taken as video is made (BT.709 above 576 lines,
// BT.601 below).
int SwsColorSpace(AVColorSpace space, int fullHeight) {
    switch (space) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return SWS_CS_ITU601;
    case AVCOL_SPC_FCC:
        return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M:
        return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    default:
        return fullHeight > 576 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

// Turns a picture of width x height a quarter, a half or three quarters clockwise into out.
void TurnPicture(const std::uint32_t* in, int width, int height, int stride, int turn,
                 std::vector<std::uint32_t>& out) {
    const int outWidth = turn == 180 ? width : height;
    const int outHeight = turn == 180 ? height : width;
    out.resize(static_cast<std::size_t>(outWidth) * outHeight);
    for (int y = 0; y < outHeight; ++y) {
        std::uint32_t* row = out.data() + static_cast<std::size_t>(y) * outWidth;
        for (int x = 0; x < outWidth; ++x) {
            int sx = 0, sy = 0;
            if (turn == 90) {
                sx = y;
                sy = height - 1 - x;
            } else if (turn == 180) {
                sx = width - 1 - x;
                sy = height - 1 - y;
            } else {
                sx = width - 1 - y;
                sy = x;
            }
            row[x] = in[static_cast<std::size_t>(sy) * stride + sx];
        }
    }
}

class CFfmpegVideoEngine final : public CVideoEngine {
public:
    explicit CFfmpegVideoEngine(CVideoEngineListener& listener)
        : m_listener(listener), m_thread([this] { Run(); }) {}
    CFfmpegVideoEngine(const CFfmpegVideoEngine&) = delete;
    CFfmpegVideoEngine& operator=(const CFfmpegVideoEngine&) = delete;
    ~CFfmpegVideoEngine() override {
        {
            std::lock_guard guard(m_lock);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    std::uint64_t Open(const char* path) override {
        std::uint64_t ticket = 0;
        {
            std::lock_guard guard(m_lock);
            ticket = ++m_lastTicket;
            // What was asked of earlier media no longer matters.
            m_commands.clear();
            m_commands.push_back({CCommandKind::OPEN, path != nullptr ? path : "", ticket});
        }
        m_wake.notify_all();
        return ticket;
    }
    void Play() override { Push(CCommandKind::PLAY); }
    void Pause() override { Push(CCommandKind::PAUSE); }
    void Stop() override { Push(CCommandKind::STOP); }

private:
    void Push(CCommandKind kind) {
        {
            std::lock_guard guard(m_lock);
            m_commands.push_back({kind, std::string(), 0});
        }
        m_wake.notify_all();
    }

    // --- The engine's thread ---------------------------------------------------------------

    void Run() {
        m_packet = av_packet_alloc();
        m_lastPacket = av_packet_alloc();
        m_frame = av_frame_alloc();
        for (;;) {
            CCommand command;
            bool haveCommand = false;
            {
                std::unique_lock guard(m_lock);
                if (!(m_playing && m_format != nullptr))
                    m_wake.wait(guard, [this] { return m_quit || !m_commands.empty(); });
                if (m_quit)
                    break;
                if (!m_commands.empty()) {
                    command = std::move(m_commands.front());
                    m_commands.pop_front();
                    haveCommand = true;
                }
            }
            if (haveCommand)
                Handle(command);
            else
                ShowNextFrame();
        }
        CloseMedia();
        sws_freeContext(m_scaler);
        sws_freeContext(m_shrinker);
        av_frame_free(&m_shown);
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        av_packet_free(&m_lastPacket);
    }

    void Handle(const CCommand& command) {
        switch (command.kind) {
        case CCommandKind::OPEN:
            CloseMedia();
            m_ticket = command.ticket;
            if (!command.path.empty())
                OpenMedia(command.path);
            break;
        case CCommandKind::PLAY:
            if (m_format == nullptr)
                return;
            if (m_atEnd && !Rewind())
                return;
            m_playing = true;
            // The picture shown stays for its own time before the next follows.
            m_clockSet = m_shownPts.has_value();
            if (m_clockSet) {
                m_clockBase = CClock::now();
                m_clockPts = *m_shownPts;
            }
            Report(CMediaEvent::PLAYING);
            break;
        case CCommandKind::PAUSE:
            if (m_format == nullptr)
                return;
            m_playing = false;
            Report(CMediaEvent::PAUSED);
            break;
        case CCommandKind::STOP:
            if (m_format == nullptr)
                return;
            m_playing = false;
            if (!Rewind())
                return;
            Report(CMediaEvent::STOPPED);
            break;
        }
    }

    // True while a newer Open or the end of the engine waits: a long open or read gives up.
    bool IsSuperseded() const { return m_quit.load() || m_lastTicket.load() != m_ticket; }
    static int Interrupt(void* engine) {
        return static_cast<const CFfmpegVideoEngine*>(engine)->IsSuperseded() ? 1 : 0;
    }

    void OpenMedia(const std::string& path) {
        if (!OpenFile(path) || !OpenDecoder(m_lowres)) {
            Fail();
            return;
        }
        // Refused before a frame is decoded where the stream says how big its frames are.
        if (m_fullWidth > 0 && m_fullHeight > 0) {
            int width = 0, height = 0;
            if (!AskSize(m_fullWidth >> m_lowres, m_fullHeight >> m_lowres, width, height)) {
                Fail();
                return;
            }
        }
        // A file is only open once its first picture is there: one without any fails as a file
        // that cannot play, never leaving an empty box.
        if (!DecodeFrame() || !ShowFrame()) {
            Fail();
            return;
        }
        Report(CMediaEvent::LOADED);
    }

    bool OpenFile(const std::string& path) {
        m_path = path;
        m_format = avformat_alloc_context();
        if (m_format == nullptr)
            return false;
        m_format->interrupt_callback = {&CFfmpegVideoEngine::Interrupt, this};
        if (avformat_open_input(&m_format, path.c_str(), nullptr, nullptr) < 0) {
            m_format = nullptr; // freed by the failed open
            return false;
        }
        if (avformat_find_stream_info(m_format, nullptr) < 0)
            return false;
        // The best picture stream; a cover picture of a song is no video. Every other stream
        // is left unread: every player is silent.
        m_stream = -1;
        long long bestPixels = -1;
        for (unsigned i = 0; i < m_format->nb_streams; ++i) {
            const AVStream* stream = m_format->streams[i];
            const AVCodecParameters* par = stream->codecpar;
            if (par->codec_type != AVMEDIA_TYPE_VIDEO ||
                (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0 ||
                avcodec_find_decoder(par->codec_id) == nullptr)
                continue;
            const long long pixels = static_cast<long long>(par->width) * par->height;
            if (pixels > bestPixels) {
                bestPixels = pixels;
                m_stream = static_cast<int>(i);
            }
        }
        if (m_stream < 0)
            return false;
        for (unsigned i = 0; i < m_format->nb_streams; ++i)
            m_format->streams[i]->discard =
                static_cast<int>(i) == m_stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        const AVStream& stream = *m_format->streams[m_stream];
        m_timeBase = av_q2d(stream.time_base);
        m_turn = ReadClockwiseTurn(stream);
        const AVRational rate =
            stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
        m_frameSeconds =
            rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : FALLBACK_FRAME_SECONDS;
        m_fullWidth = stream.codecpar->width;
        m_fullHeight = stream.codecpar->height;
        const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
        m_lowres = ChooseLowres(*decoder, m_fullWidth, m_fullHeight);
        m_keepPacket = CanDecodeSmaller(*decoder);
        return true;
    }

    // Only decoders of stand-alone pictures: one that predicts a picture from earlier ones
    // would drift when decoding at a smaller size.
    static bool CanDecodeSmaller(const AVCodec& decoder) {
        const AVCodecDescriptor* descriptor = avcodec_descriptor_get(decoder.id);
        return decoder.max_lowres > 0 && descriptor != nullptr &&
               (descriptor->props & AV_CODEC_PROP_INTRA_ONLY) != 0;
    }
    static int ChooseLowres(const AVCodec& decoder, int width, int height) {
        return CanDecodeSmaller(decoder) ? ChooseDecodeHalvings(width, height, decoder.max_lowres)
                                         : 0;
    }

    bool OpenDecoder(int lowres) {
        avcodec_free_context(&m_codec);
        const AVStream& stream = *m_format->streams[m_stream];
        const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
        m_codec = avcodec_alloc_context3(decoder);
        if (m_codec == nullptr || avcodec_parameters_to_context(m_codec, stream.codecpar) < 0)
            return false;
        m_codec->pkt_timebase = stream.time_base;
        m_codec->thread_count = CountDecoderThreads();
        m_codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        m_codec->lowres = lowres;
        if (avcodec_open2(m_codec, decoder, nullptr) < 0)
            return false;
        m_lowres = m_codec->lowres;
        m_inputEnded = false;
        return true;
    }

    void CloseMedia() {
        avcodec_free_context(&m_codec);
        avformat_close_input(&m_format);
        av_frame_unref(m_frame);
        av_packet_unref(m_lastPacket);
        m_havePending = false;
        m_playing = false;
        m_atEnd = false;
        m_inputEnded = false;
        m_shownPts.reset();
        m_clockSet = false;
        m_lastPts.reset();
    }

    void Fail() {
        CloseMedia();
        Report(CMediaEvent::FAILED);
    }

    // Back to the first picture: the last one stays shown until then, so a loop shows no black.
    bool Rewind() {
        avcodec_flush_buffers(m_codec);
        const AVStream& stream = *m_format->streams[m_stream];
        const std::int64_t start = stream.start_time != AV_NOPTS_VALUE ? stream.start_time : 0;
        if (av_seek_frame(m_format, m_stream, start, AVSEEK_FLAG_BACKWARD) < 0 &&
            avformat_seek_file(m_format, -1, INT64_MIN, 0, INT64_MAX, 0) < 0) {
            // A stream that cannot seek is opened again.
            const std::string path = m_path;
            avcodec_free_context(&m_codec);
            avformat_close_input(&m_format);
            if (!OpenFile(path) || !OpenDecoder(m_lowres)) {
                Fail();
                return false;
            }
        }
        av_frame_unref(m_frame);
        m_havePending = false;
        m_atEnd = false;
        m_inputEnded = false;
        m_shownPts.reset();
        m_clockSet = false;
        m_lastPts.reset();
        return true;
    }

    // The next decoded frame into m_frame; false at the end of what can be read.
    bool DecodeFrame() {
        int errors = 0;
        for (;;) {
            const int received = avcodec_receive_frame(m_codec, m_frame);
            if (received == 0) {
                if (ChooseLowresAgain()) {
                    // Decoded again at the size chosen for it: a huge picture is never held
                    // whole, a small one never shown coarse.
                    av_frame_unref(m_frame);
                    const bool ended = m_inputEnded;
                    if (m_lastPacket->data != nullptr)
                        avcodec_send_packet(m_codec, m_lastPacket);
                    if (ended) {
                        avcodec_send_packet(m_codec, nullptr);
                        m_inputEnded = true;
                    }
                    continue;
                }
                TakeTimestamp();
                m_havePending = true;
                return true;
            }
            if (received == AVERROR_EOF)
                return false;
            if (received != AVERROR(EAGAIN)) {
                // A damaged picture: the next one may decode.
                if (++errors > LIMIT_DECODE_ERRORS)
                    return false;
                continue;
            }
            if (m_inputEnded)
                return false;
            if (IsSuperseded())
                return false;
            const int read = av_read_frame(m_format, m_packet);
            if (read < 0) {
                // The end, or data cut short: what the decoder holds still comes out.
                avcodec_send_packet(m_codec, nullptr);
                m_inputEnded = true;
                continue;
            }
            if (m_packet->stream_index != m_stream) {
                av_packet_unref(m_packet);
                continue;
            }
            if (m_keepPacket) {
                av_packet_unref(m_lastPacket);
                av_packet_ref(m_lastPacket, m_packet);
            }
            const int sent = avcodec_send_packet(m_codec, m_packet);
            av_packet_unref(m_packet);
            if (sent < 0 && ++errors > LIMIT_DECODE_ERRORS)
                return false;
        }
    }

    // The frame's time in seconds; one without a timestamp follows the one before.
    void TakeTimestamp() {
        const std::int64_t pts = m_frame->best_effort_timestamp;
        double seconds = 0;
        if (pts != AV_NOPTS_VALUE)
            seconds = static_cast<double>(pts) * m_timeBase;
        else if (m_lastPts)
            seconds = *m_lastPts + m_frameSeconds;
        // Timestamps that go back (a damaged or joined file) are shown in order all the same.
        if (m_lastPts && seconds < *m_lastPts)
            seconds = *m_lastPts + m_frameSeconds;
        m_pendingPts = seconds;
        m_lastPts = seconds;
    }

    // A picture of another size in a stream of stand-alone pictures: its decoding size is
    // chosen again. True where the decoder was opened again for it.
    bool ChooseLowresAgain() {
        if (!m_keepPacket)
            return false;
        const int width = m_frame->width << m_lowres;
        const int height = m_frame->height << m_lowres;
        const int slack = (1 << m_lowres) - 1;
        if (std::abs(width - m_fullWidth) <= slack && std::abs(height - m_fullHeight) <= slack)
            return false;
        m_fullWidth = width;
        m_fullHeight = height;
        const int lowres = ChooseLowres(*m_codec->codec, width, height);
        if (lowres == m_lowres)
            return false;
        if (!OpenDecoder(lowres)) {
            m_inputEnded = true;
            return false;
        }
        return true;
    }

    // Decodes the next frame, waits for its time and shows it.
    void ShowNextFrame() {
        if (!m_havePending && !DecodeFrame()) {
            if (IsSuperseded())
                return;
            m_playing = false;
            m_atEnd = true;
            Report(CMediaEvent::ENDED);
            return;
        }
        const auto now = CClock::now();
        if (!m_clockSet || now - DueTime() > std::chrono::duration<double>(LIMIT_LATE_SECONDS)) {
            m_clockSet = true;
            m_clockBase = now;
            m_clockPts = m_pendingPts;
        }
        {
            std::unique_lock guard(m_lock);
            // A command (pause, another file, the end) cuts the wait short; the frame waits.
            if (m_wake.wait_until(guard, DueTime(),
                                  [this] { return m_quit || !m_commands.empty(); }))
                return;
        }
        ShowFrame();
    }

    CClock::time_point DueTime() const {
        return m_clockBase + std::chrono::duration_cast<CClock::duration>(
                                 std::chrono::duration<double>(m_pendingPts - m_clockPts));
    }

    std::uint32_t* ProvidePixels(int width, int height, int& stride) {
        std::lock_guard guard(m_lock);
        if (m_lastTicket != m_ticket)
            return nullptr; // superseded: nothing is shown anyway
        return m_listener.ProvidePixels(m_ticket, width, height, stride);
    }

    bool AskSize(int frameWidth, int frameHeight, int& width, int& height) {
        if (m_turn == 90 || m_turn == 270)
            std::swap(frameWidth, frameHeight);
        std::lock_guard guard(m_lock);
        if (m_lastTicket != m_ticket)
            return true; // superseded: nothing is shown anyway
        return m_listener.ChooseSize(m_ticket, frameWidth, frameHeight, width, height) &&
               width > 0 && height > 0;
    }

    // Converts the pending frame and hands it on; false where the output refused it.
    bool ShowFrame() {
        m_havePending = false;
        const int frameWidth = m_frame->width;
        const int frameHeight = m_frame->height;
        // The shape shown: square pixels, then turned.
        int shownWidth = frameWidth;
        const AVRational sar = m_frame->sample_aspect_ratio;
        if (sar.num > 0 && sar.den > 0 && sar.num != sar.den)
            shownWidth = std::max(1, static_cast<int>(std::lround(static_cast<double>(frameWidth) *
                                                                  sar.num / sar.den)));
        int width = 0, height = 0;
        if (!AskSize(shownWidth, frameHeight, width, height)) {
            av_frame_unref(m_frame);
            Fail();
            return false;
        }
        const bool quarter = m_turn == 90 || m_turn == 270;
        const int scaledWidth = quarter ? height : width;
        const int scaledHeight = quarter ? width : height;
        // An upright picture goes straight into the output's buffer where it offers one.
        int stride = 0;
        std::uint32_t* pixels = m_turn == 0 ? ProvidePixels(width, height, stride) : nullptr;
        if (pixels == nullptr) {
            // Rows of whole 64-byte lines, as libswscale writes fastest.
            m_pictureStride = (scaledWidth + 15) & ~15;
            m_picture.resize(static_cast<std::size_t>(m_pictureStride) * scaledHeight);
            pixels = m_picture.data();
            stride = m_pictureStride;
        }
        if (!Convert(scaledWidth, scaledHeight, pixels, stride)) {
            av_frame_unref(m_frame);
            return true; // a frame of a layout that cannot be read is skipped
        }
        m_shownPts = m_pendingPts;
        av_frame_unref(m_frame);
        CVideoPicture picture;
        if (m_turn == 0) {
            picture.pixels = pixels;
            picture.stride = stride;
        } else {
            TurnPicture(m_picture.data(), scaledWidth, scaledHeight, m_pictureStride, m_turn,
                        m_turned);
            picture.pixels = m_turned.data();
            picture.stride = width;
        }
        picture.width = width;
        picture.height = height;
        picture.frameWidth = quarter ? frameHeight : shownWidth;
        picture.frameHeight = quarter ? shownWidth : frameHeight;
        std::lock_guard guard(m_lock);
        if (m_lastTicket == m_ticket)
            m_listener.Present(m_ticket, picture);
        return true;
    }

    // libswscale scales planar YUV with its vector code but turns it into RGB while scaling
    // with plain C: a YUV frame shrunk for the window is therefore first scaled to the size
    // shown, keeping its range, and then turned into RGB at that size (4K to the room's 450 x
    // 800 in a sixth of the time). Other frames are converted in one pass.
    bool Convert(int width, int height, std::uint32_t* pixels, int stride) {
        bool fullRange = m_frame->color_range == AVCOL_RANGE_JPEG;
        const AVPixelFormat source =
            PlainLayout(static_cast<AVPixelFormat>(m_frame->format), fullRange);
        const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(source);
        if (layout == nullptr)
            return false;
        const bool rgb = (layout->flags & AV_PIX_FMT_FLAG_RGB) != 0;
        // Grey pictures (JPEG's among them) use the full range unless marked otherwise.
        if (!rgb && layout->nb_components <= 2 && m_frame->color_range != AVCOL_RANGE_MPEG)
            fullRange = true;
        // A frame made bigger is small: one pass (which also keeps the colour of a frame of a
        // few pixels, where the planar scaler loses it).
        const bool shrinks = static_cast<long long>(width) * height <
                             static_cast<long long>(m_frame->width) * m_frame->height;
        // Grey as well: shrunk in one pass its full range is taken as video range.
        const bool yuv = !rgb && shrinks;
        const int* matrix =
            sws_getCoefficients(SwsColorSpace(m_frame->colorspace, m_frame->height << m_lowres));
        const int range = fullRange ? 1 : 0;
        std::uint8_t* planes[4] = {reinterpret_cast<std::uint8_t*>(pixels), nullptr, nullptr,
                                   nullptr};
        const int strides[4] = {stride * 4, 0, 0, 0};
        if (!yuv) {
            m_scaler = sws_getCachedContext(m_scaler, m_frame->width, m_frame->height, source,
                                            width, height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr,
                                            nullptr, nullptr);
            if (m_scaler == nullptr)
                return false;
            if (!rgb)
                sws_setColorspaceDetails(m_scaler, matrix, range,
                                         sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16,
                                         1 << 16);
            return sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, m_frame->height, planes,
                             strides) > 0;
        }
        if (m_shown == nullptr || m_shown->width != width || m_shown->height != height) {
            av_frame_free(&m_shown);
            m_shown = av_frame_alloc();
            if (m_shown == nullptr)
                return false;
            m_shown->format = AV_PIX_FMT_YUV420P;
            m_shown->width = width;
            m_shown->height = height;
            if (av_frame_get_buffer(m_shown, 64) < 0) {
                av_frame_free(&m_shown);
                return false;
            }
        }
        // Shrinking a lot, each pixel shown still averages the ones it covers.
        m_shrinker =
            sws_getCachedContext(m_shrinker, m_frame->width, m_frame->height, source, width, height,
                                 AV_PIX_FMT_YUV420P, SWS_AREA, nullptr, nullptr, nullptr);
        m_scaler = sws_getCachedContext(m_scaler, width, height, AV_PIX_FMT_YUV420P, width, height,
                                        AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
        if (m_shrinker == nullptr || m_scaler == nullptr)
            return false;
        sws_setColorspaceDetails(m_shrinker, matrix, range, matrix, range, 0, 1 << 16, 1 << 16);
        sws_setColorspaceDetails(m_scaler, matrix, range, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0,
                                 1 << 16, 1 << 16);
        return sws_scale(m_shrinker, m_frame->data, m_frame->linesize, 0, m_frame->height,
                         m_shown->data, m_shown->linesize) > 0 &&
               sws_scale(m_scaler, m_shown->data, m_shown->linesize, 0, height, planes, strides) >
                   0;
    }

    void Report(CMediaEvent event) {
        std::lock_guard guard(m_lock);
        if (m_lastTicket == m_ticket)
            m_listener.OnEvent(m_ticket, event);
    }

    CVideoEngineListener& m_listener;

    // Shared with the callers; the listener is called with m_lock held, so a caller that has
    // returned from Open hears nothing more of earlier media.
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<CCommand> m_commands;
    // Changed under the lock, read without it where a long open or read asks whether to go on.
    std::atomic<std::uint64_t> m_lastTicket{0};
    std::atomic<bool> m_quit{false};

    // The engine thread's own.
    std::uint64_t m_ticket = 0;
    std::string m_path;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVPacket* m_packet = nullptr;
    AVPacket* m_lastPacket = nullptr; // the picture last sent, where it may be decoded again
    bool m_keepPacket = false;
    AVFrame* m_frame = nullptr;       // the one decoded frame held, waiting for its time
    SwsContext* m_scaler = nullptr;   // to RGB
    SwsContext* m_shrinker = nullptr; // YUV to the size shown
    AVFrame* m_shown = nullptr;       // a YUV frame at the size shown
    int m_stream = -1;
    int m_turn = 0;
    int m_lowres = 0;
    int m_fullWidth = 0;
    int m_fullHeight = 0;
    double m_timeBase = 0;
    double m_frameSeconds = FALLBACK_FRAME_SECONDS;
    bool m_havePending = false;
    double m_pendingPts = 0;
    std::optional<double> m_lastPts;
    std::optional<double> m_shownPts;
    bool m_playing = false;
    bool m_atEnd = false;
    bool m_inputEnded = false;
    bool m_clockSet = false;
    CClock::time_point m_clockBase;
    double m_clockPts = 0;
    std::vector<std::uint32_t> m_picture;
    int m_pictureStride = 0;
    std::vector<std::uint32_t> m_turned;

    std::thread m_thread; // last: it starts once everything above exists
};

} // namespace

int ChooseDecodeHalvings(int width, int height, int maxHalvings) {
    int halvings = 0;
    while (halvings < maxHalvings && width > 0 && height > 0) {
        const long long halfWidth = width >> (halvings + 1);
        const long long halfHeight = height >> (halvings + 1);
        if (halfWidth * halfHeight < FLOOR_DECODE_PIXELS)
            break;
        ++halvings;
    }
    return halvings;
}

int CountDecoderThreads() {
    return std::clamp(av_cpu_count(), 1, LIMIT_DECODER_THREADS);
}

std::unique_ptr<CVideoEngine> MakeFfmpegVideoEngine(CVideoEngineListener& listener) {
    return std::make_unique<CFfmpegVideoEngine>(listener);
}
