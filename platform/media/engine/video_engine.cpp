#include "platform/media/engine/video_engine.h"
#include "platform/media/engine/ffmpeg_error_internal.h"

#include "platform/media/engine/hdr_to_sdr.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libavutil/display.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// Full HD: more than the largest window a player has.
constexpr long long FLOOR_DECODE_PIXELS = 1920LL * 1080;
// Frame threads beyond this add a frame's memory each and little speed; below it, a decoder
// takes two threads and one more for each full HD of its pictures.
constexpr int LIMIT_DECODER_THREADS = 8;
// Each frame thread holds pictures of its own: no more threads than hold this many pixels
// together (three for 4K, a peak of about 150 MB for a 4K player).
constexpr long long LIMIT_THREAD_PIXELS = 3LL * 3840 * 2160;
// A frame this late means a stall (a slow disk, a suspended machine), not slow decoding: the
// clock starts again from it instead of dropping every frame behind it.
constexpr double LIMIT_STALL_SECONDS = 2.0;
// Behind its clock, a player still shows a picture this often, however late it is.
constexpr double LIMIT_DROP_SECONDS = 0.25;
// In a format whose timestamps may jump (MPEG-TS, program streams), a timestamp this far past
// where the frame before ended is a break in the stream (a joined or damaged recording), not a
// picture held that long: the clock starts again from it.
constexpr double LIMIT_GAP_SECONDS = 2.0;
// Frames without a timestamp or a rate: the common rate of the videos streamers have.
constexpr double FALLBACK_FRAME_SECONDS = 1.0 / 25;
// Seeking ahead to a picture, the pictures no other is predicted from are skipped up to this long
// before it: more than a decoder holds back to put its pictures in order.
constexpr double LIMIT_SKIP_AHEAD_SECONDS = 0.5;
// Decoding steps kept to find a picture's own duration by: more than any decoder holds back.
constexpr std::size_t LIMIT_KEPT_STEPS = 64;
// Decoding errors in a row after which the rest of the media is taken as unreadable.
constexpr int LIMIT_DECODE_ERRORS = 64;
// Within a pass, a failure or a break looks at the file on disk at most this often: a damaged
// file is not looked at for every picture.
constexpr double LIMIT_LOOK_SECONDS = 1.0;

constexpr std::int64_t NANOS = 1000000000;
constexpr std::int64_t NO_TIME = INT64_MAX;

std::int64_t ToNanos(double seconds) {
    return std::llround(seconds * static_cast<double>(NANOS));
}

class CSteadyVideoClock final : public CVideoClock {
public:
    std::int64_t Now() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void Wait(std::unique_lock<std::mutex>& held, std::condition_variable& wake, std::int64_t until,
              const std::function<bool()>&) override {
        if (until == NO_TIME)
            wake.wait(held);
        else
            wake.wait_until(held,
                            std::chrono::steady_clock::time_point(std::chrono::nanoseconds(until)));
    }
};

// Engines with a decoder open, in the whole program: they share the machine's cores.
std::atomic<int> g_openDecoders{0};

// The program's own trim of its heaps (its heap policy's owner), once it has lent it.
std::atomic<void (*)()> g_trimHeaps{nullptr};

// A decoded frame's time in seconds, where it ends where no picture follows it, and whether it
// starts the clock again after the frame before (ended at jumpFrom).
struct CTiming {
    double pts = 0;
    double duration = 0;
    bool jump = false;
    double jumpFrom = 0;
};

// What a file on disk was when it was opened: written again in place, or replaced by another,
// one of these changes.
struct CFileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0; // nanoseconds

    bool operator==(const CFileIdentity&) const = default;
};

// The regular file at the path as it is now; none where there is no regular file there.
std::optional<CFileIdentity> LookAtFile(const std::string& path) {
    struct stat seen {};
    if (::stat(path.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode))
        return std::nullopt;
    return CFileIdentity{seen.st_dev, seen.st_ino, seen.st_size,
                         static_cast<std::int64_t>(seen.st_mtim.tv_sec) * 1000000000 +
                             seen.st_mtim.tv_nsec};
}

enum class CCommandKind { OPEN, PLAY, PAUSE, STOP, HIDE, SHOW };

struct CCommand {
    CCommandKind kind = CCommandKind::PLAY;
    std::string path;
    std::uint64_t ticket = 0;
    bool loop = false;
};

// One converter per transfer for every player: its tables take milliseconds to build and are
// only read once built. Built on the first HDR frame that needs it.
const CHdrToSdr& SharedHdrToSdr(CHdrTransfer transfer) {
    if (transfer == CHdrTransfer::HLG) {
        static const CHdrToSdr hlg(CHdrTransfer::HLG);
        return hlg;
    }
    static const CHdrToSdr pq(CHdrTransfer::PQ);
    return pq;
}

// The stream's display matrix: from its parameters where the headers have them there, from the
// stream itself in older ones.
const std::int32_t* FindDisplayMatrix(const AVStream& stream) {
    constexpr std::size_t MATRIX_BYTES = 9 * sizeof(std::int32_t);
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 31, 100)
    const AVPacketSideData* side =
        av_packet_side_data_get(stream.codecpar->coded_side_data,
                                stream.codecpar->nb_coded_side_data, AV_PKT_DATA_DISPLAYMATRIX);
    if (side == nullptr || side->size < MATRIX_BYTES)
        return nullptr;
    return reinterpret_cast<const std::int32_t*>(side->data);
#else
    std::size_t size = 0;
    const std::uint8_t* matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (matrix == nullptr || size < MATRIX_BYTES)
        return nullptr;
    return reinterpret_cast<const std::int32_t*>(matrix);
#endif
}

// The display matrix's turn as ffmpeg's own autorotate reads it: degrees clockwise, one of 0,
// 90, 180 and 270 (other angles are shown unturned).
int ReadClockwiseTurn(const AVStream& stream) {
    const std::int32_t* matrix = FindDisplayMatrix(stream);
    if (matrix == nullptr)
        return 0;
    double theta = -std::round(av_display_rotation_get(matrix));
    if (std::isnan(theta))
        return 0;
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    for (const int turn : {90, 180, 270})
        if (std::fabs(theta - turn) < 1.0)
            return turn;
    return 0;
}

// A frame's own duration in its time base; 0 where it has none.
std::int64_t FrameDuration(const AVFrame& frame) {
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
    return frame.duration;
#else
    return frame.pkt_duration;
#endif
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

// The matrix of a frame; an unmarked one is guessed from its full size as players guess it
// (high definition from 1280 columns or more than 576 lines, standard definition below).
int SwsColorSpace(AVColorSpace space, int fullWidth, int fullHeight) {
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
        return fullWidth >= 1280 || fullHeight > 576 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

// The HDR transfer of a frame shown through the SDR conversion; none for SDR frames.
std::optional<CHdrTransfer> FindHdrTransfer(const AVFrame& frame) {
    if (frame.color_primaries != AVCOL_PRI_BT2020)
        return std::nullopt;
    if (frame.color_trc == AVCOL_TRC_ARIB_STD_B67)
        return CHdrTransfer::HLG;
    if (frame.color_trc == AVCOL_TRC_SMPTE2084)
        return CHdrTransfer::PQ;
    return std::nullopt;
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
    CFfmpegVideoEngine(CVideoEngineListener& listener, CVideoClock& clock)
        : m_listener(listener), m_clock(clock), m_thread([this] { Run(); }) {}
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

    std::uint64_t Open(const char* path, bool loop) override {
        std::uint64_t ticket = 0;
        {
            std::lock_guard guard(m_lock);
            ticket = ++m_lastTicket;
            // What was asked of earlier media no longer matters.
            m_commands.clear();
            m_commands.push_back({CCommandKind::OPEN, path != nullptr ? path : "", ticket, loop});
        }
        m_wake.notify_all();
        return ticket;
    }
    void Play() override { Push(CCommandKind::PLAY); }
    void Pause() override { Push(CCommandKind::PAUSE); }
    void Stop() override { Push(CCommandKind::STOP); }
    void SetShown(bool shown) override { Push(shown ? CCommandKind::SHOW : CCommandKind::HIDE); }

private:
    void Push(CCommandKind kind) {
        {
            std::lock_guard guard(m_lock);
            m_commands.push_back({kind, std::string(), 0, false});
        }
        m_wake.notify_all();
    }

    // --- The engine's thread ---------------------------------------------------------------

    void Run() {
        m_packet = av_packet_alloc();
        m_lastPacket = av_packet_alloc();
        m_frame = av_frame_alloc();
        m_aheadFrame = av_frame_alloc();
        for (;;) {
            CCommand command;
            bool haveCommand = false;
            {
                std::unique_lock guard(m_lock);
                if (!IsAdvancing())
                    while (!HasWork())
                        m_clock.Wait(guard, m_wake, NO_TIME, m_hasWork);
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
        sws_freeContext(m_hdrScaler);
        av_frame_free(&m_shown);
        av_frame_free(&m_frame);
        av_frame_free(&m_aheadFrame);
        av_packet_free(&m_packet);
        av_packet_free(&m_lastPacket);
    }

    // Playing media that has a next picture to show, or the end of the last one to wait for.
    bool IsAdvancing() const { return m_playing && m_format != nullptr && !m_resting && !m_hidden; }

    void Handle(const CCommand& command) {
        switch (command.kind) {
        case CCommandKind::OPEN:
            CloseMedia();
            m_ticket = command.ticket;
            m_loop = command.loop;
            m_failure.clear();
            if (!command.path.empty())
                OpenMedia(command.path);
            break;
        case CCommandKind::PLAY:
            // Playing already (a loop's next pass included): its time goes on undisturbed.
            if (m_format == nullptr || m_playing)
                return;
            if (m_still && (m_atEnd || m_loop)) {
                // The one picture is on screen already: nothing changes until told otherwise.
                m_resting = true;
            } else if (m_atEnd) {
                if (!TakeDecoderBack())
                    return;
                const CPass pass = Rewind();
                if (pass == CPass::FAILED)
                    return;
                // Nothing more to show: the last picture stays.
                m_resting = pass == CPass::EMPTY;
            }
            m_playing = true;
            // The picture shown stays for its own time before the next follows.
            m_clockSet = m_shownPts.has_value();
            if (m_clockSet)
                StartClock(m_clock.Now(), *m_shownPts);
            Report(CMediaEvent::PLAYING);
            break;
        case CCommandKind::PAUSE:
            if (m_format == nullptr)
                return;
            m_playing = false;
            m_resting = false;
            Report(CMediaEvent::PAUSED);
            break;
        case CCommandKind::STOP:
            if (m_format == nullptr)
                return;
            m_playing = false;
            m_resting = false;
            if (!TakeDecoderBack() || Rewind() == CPass::FAILED)
                return;
            if (m_hidden)
                LetDecoderGo();
            Report(CMediaEvent::STOPPED);
            break;
        case CCommandKind::HIDE:
            // The clock goes on as it was: nothing is decoded, or held decoded, until the media
            // is shown again. Media opened hidden (a room's player waits to be shown until its
            // media is ready) keeps the decoder that has its first picture.
            m_hidden = true;
            if (m_playing)
                LetDecoderGo();
            break;
        case CCommandKind::SHOW:
            if (!m_hidden)
                return;
            m_hidden = false;
            ShowAgain();
            break;
        }
    }

    // Hidden: the decoder goes, and the frames it holds with it (a 4K decoder's threads hold
    // hundreds of MB); where the stream is, and the picture shown, stay.
    void LetDecoderGo() {
        if (m_codec == nullptr || m_decoderAway)
            return;
        av_frame_unref(m_frame);
        m_havePending = false;
        ForgetAhead();
        CloseDecoder();
        m_decoderAway = true;
        if (void (*trim)() = g_trimHeaps.load(); trim != nullptr)
            trim();
    }

    // The decoder again, for a command that decodes while hidden; false where it cannot be opened
    // (the media has failed then).
    bool TakeDecoderBack() {
        if (!m_decoderAway)
            return true;
        m_decoderAway = false;
        if (!OpenDecoder(m_lowres)) {
            Fail();
            return false;
        }
        return true;
    }

    // Shown again: on from the picture the clock has reached (a paused media, from the one
    // shown), from the key frame before it where the decoder went meanwhile.
    void ShowAgain() {
        const bool fresh = m_decoderAway;
        if (!TakeDecoderBack())
            return;
        const bool moving = IsAdvancing() && m_clockSet;
        if (!fresh && !moving)
            return;
        const std::optional<double> shown = m_shownPts;
        const double shownDuration = m_shownDuration;
        if (!moving) {
            if (shown)
                SeekTo(*shown);
        } else {
            const std::int64_t now = m_clock.Now();
            const double passStart = m_firstFramePts.value_or(0);
            double reached = m_rebase ? passStart + static_cast<double>(now - m_rebaseAt) / NANOS
                                      : m_clockPts + static_cast<double>(now - m_clockBase) / NANOS;
            const double next = m_havePending ? m_pending.pts
                                : shown       ? *shown + shownDuration
                                              : passStart;
            // Near enough, with the decoder kept: a late decoder's drops take it there.
            if (!fresh && reached < next + LIMIT_DROP_SECONDS)
                return;
            if (m_loop && m_fileEnd && *m_fileEnd > passStart && reached >= *m_fileEnd)
                reached = passStart + std::fmod(reached - passStart, *m_fileEnd - passStart);
            SeekTo(reached);
        }
        // Landed on the picture on screen: it stays as it is, not made again.
        if (m_format != nullptr && m_havePending && shown && m_pending.pts == *shown) {
            av_frame_unref(m_frame);
            m_havePending = false;
            m_shownPts = shown;
            m_shownDuration = shownDuration;
        }
    }

    // The picture showing at `seconds` decoded and waiting, due now: from the key frame before
    // it, or from the first picture where the file does not seek. Past the end, the pass ends.
    void SeekTo(double seconds) {
        const std::int64_t now = m_clock.Now();
        bool sought = false;
        if (!m_reopenToRewind) {
            avcodec_flush_buffers(m_codec);
            const auto ts = static_cast<std::int64_t>(std::floor(seconds / m_timeBase));
            sought = avformat_seek_file(m_format, m_stream, INT64_MIN, ts, ts, 0) >= 0;
        }
        if (sought)
            ForgetPass();
        else if (Rewind() == CPass::FAILED)
            return;
        m_passWhole = false;
        // The clock goes on while the pictures up to it are decoded: a command meanwhile (hidden
        // again, another file) is taken at once, and what is late then is dropped as a late
        // decoder's pictures are.
        StartClock(now, seconds);
        for (;;) {
            {
                std::lock_guard guard(m_lock);
                if (HasWork())
                    break;
            }
            // Well before the picture, those no other picture is predicted from are not decoded.
            m_codec->skip_frame = m_lastPts && *m_lastPts < seconds - LIMIT_SKIP_AHEAD_SECONDS
                                      ? AVDISCARD_NONREF
                                      : AVDISCARD_DEFAULT;
            if (!m_havePending && !DecodeFrame())
                break;
            if (m_pending.pts + m_pending.duration > seconds)
                break;
            av_frame_unref(m_frame);
            m_havePending = false;
        }
        if (m_codec != nullptr)
            m_codec->skip_frame = AVDISCARD_DEFAULT;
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
                m_failure = "frames of " + std::to_string(m_fullWidth) + " x " +
                            std::to_string(m_fullHeight) + " are larger than a player holds";
                Fail();
                return;
            }
        }
        // A file is only open once its first picture is there: one without any fails as a file
        // that cannot play, never leaving an empty box.
        if (!DecodeFrame()) {
            if (m_format != nullptr) {
                if (m_failure.empty())
                    m_failure = "no picture could be decoded";
                Fail();
            }
            return;
        }
        m_firstFramePts = m_pending.pts;
        if (!ShowFrame())
            return;
        Report(CMediaEvent::LOADED);
    }

    bool OpenFile(const std::string& path) {
        m_path = path;
        m_format = avformat_alloc_context();
        if (m_format == nullptr)
            return Explain("out of memory", AVERROR(ENOMEM));
        m_format->interrupt_callback = {&CFfmpegVideoEngine::Interrupt, this};
        // Looked at first: a file written again during the open is seen as changed later.
        m_opened = LookAtFile(path);
        int result = avformat_open_input(&m_format, path.c_str(), nullptr, nullptr);
        if (result < 0) {
            m_format = nullptr; // freed by the failed open
            return Explain("cannot open the file", result);
        }
        result = avformat_find_stream_info(m_format, nullptr);
        if (result < 0)
            return Explain("cannot read the file's streams", result);
        m_stream = ChooseStream(*m_format);
        if (m_stream < 0)
            return Explain("no video stream that can be decoded", m_stream);
        // Every other stream is left unread: every player is silent.
        for (unsigned i = 0; i < m_format->nb_streams; ++i)
            m_format->streams[i]->discard =
                static_cast<int>(i) == m_stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        const AVStream& stream = *m_format->streams[m_stream];
        m_timeBase = av_q2d(stream.time_base);
        m_stepsInDecodeOrder = std::strstr(m_format->iformat->name, "mp4") != nullptr;
        m_mayJump = (m_format->iformat->flags & AVFMT_TS_DISCONT) != 0;
        m_steps.clear();
        m_lastDts = AV_NOPTS_VALUE;
        m_turn = ReadClockwiseTurn(stream);
        const AVRational rate =
            stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
        m_frameSeconds =
            rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : FALLBACK_FRAME_SECONDS;
        m_fileEnd = FindEnd(*m_format, stream);
        m_fullWidth = stream.codecpar->width;
        m_fullHeight = stream.codecpar->height;
        const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
        m_lowres = ChooseLowres(*decoder, m_fullWidth, m_fullHeight);
        m_keepPacket = CanDecodeSmaller(*decoder);
        m_keysUnmarked = false;
        return true;
    }

    // Where the stream says its pictures end, in seconds: the stream's own length, else the
    // file's. None where timestamps may jump (a length there is guessed from the bit rate).
    static std::optional<double> FindEnd(const AVFormatContext& format, const AVStream& stream) {
        if ((format.iformat->flags & AVFMT_TS_DISCONT) != 0)
            return std::nullopt;
        if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
            const std::int64_t start = stream.start_time != AV_NOPTS_VALUE ? stream.start_time : 0;
            return static_cast<double>(start + stream.duration) * av_q2d(stream.time_base);
        }
        if (format.duration != AV_NOPTS_VALUE && format.duration > 0) {
            const std::int64_t start = format.start_time != AV_NOPTS_VALUE ? format.start_time : 0;
            return static_cast<double>(start + format.duration) / AV_TIME_BASE;
        }
        return std::nullopt;
    }

    // The file's own choice of video stream (its default one first); a cover picture of a song
    // is no video, so where that is the choice, the first other video stream that can be decoded.
    static int ChooseStream(const AVFormatContext& format) {
        const int best = av_find_best_stream(const_cast<AVFormatContext*>(&format),
                                             AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        auto isMovingPicture = [&format](int i) {
            const AVStream* stream = format.streams[i];
            return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                   (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0 &&
                   avcodec_find_decoder(stream->codecpar->codec_id) != nullptr;
        };
        if (best >= 0 && isMovingPicture(best))
            return best;
        for (unsigned i = 0; i < format.nb_streams; ++i)
            if (isMovingPicture(static_cast<int>(i)))
                return static_cast<int>(i);
        return best >= 0 ? AVERROR_STREAM_NOT_FOUND : best;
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

    // False leaves no decoder: the media then cannot play.
    bool OpenDecoder(int lowres) {
        CloseDecoder();
        const AVStream& stream = *m_format->streams[m_stream];
        const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
        m_codec = avcodec_alloc_context3(decoder);
        if (m_codec == nullptr)
            return Explain("cannot make a decoder", AVERROR(ENOMEM));
        int result = avcodec_parameters_to_context(m_codec, stream.codecpar);
        if (result < 0) {
            avcodec_free_context(&m_codec);
            return Explain("cannot set up the decoder", result);
        }
        m_codec->pkt_timebase = stream.time_base;
        m_codec->thread_count = CountDecoderThreads(g_openDecoders.load() + 1,
                                                    m_fullWidth >> lowres, m_fullHeight >> lowres);
        m_codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        m_codec->lowres = lowres;
        result = avcodec_open2(m_codec, decoder, nullptr);
        if (result < 0) {
            // Never flushed or fed: a context that failed to open must not be touched again.
            avcodec_free_context(&m_codec);
            return Explain(std::string("cannot open the ") + decoder->name + " decoder", result);
        }
        ++g_openDecoders;
        m_decoderCounted = true;
        m_lowres = m_codec->lowres;
        m_inputEnded = false;
        AwaitKey();
        return true;
    }

    void CloseDecoder() {
        if (m_decoderCounted)
            --g_openDecoders;
        m_decoderCounted = false;
        avcodec_free_context(&m_codec);
    }

    // Keeps the first reason a media cannot play; false, for the caller to return.
    bool Explain(const std::string& what, int code) {
        if (m_failure.empty())
            m_failure = what + ": " + DescribeError(code);
        return false;
    }

    void CloseMedia() {
        const bool decoded = m_codec != nullptr;
        CloseDecoder();
        avformat_close_input(&m_format);
        // What the heaps of the decoder's ended threads still hold goes back as well.
        if (void (*trim)() = g_trimHeaps.load(); decoded && trim != nullptr)
            trim();
        av_frame_unref(m_frame);
        av_packet_unref(m_lastPacket);
        m_havePending = false;
        ForgetAhead();
        m_playing = false;
        m_resting = false;
        m_atEnd = false;
        m_still = false;
        m_inputEnded = false;
        m_clockSet = false;
        m_rebase = false;
        m_firstPacketSeen = false;
        m_firstPos = -1;
        m_firstTs = AV_NOPTS_VALUE;
        m_firstFramePts.reset();
        m_reopenToRewind = false;
        m_passWhole = true;
        m_decoderAway = false;
        m_opened.reset();
        m_refused.reset();
        m_lookedAt.reset();
        ForgetTimes();
    }

    void ForgetTimes() {
        m_shownPts.reset();
        m_lastPts.reset();
        m_lastEnd = 0;
        m_framesThisPass = 0;
        m_dropped = 0;
        m_pending.jump = false;
    }

    void Fail() {
        const std::string reason = m_failure.empty() ? "the media cannot play" : m_failure;
        m_failure.clear();
        CloseMedia();
        Report(CMediaEvent::FAILED, reason.c_str());
    }

    enum class CPass { PICTURE, EMPTY, FAILED };

    // Back to the first picture, decoded and waiting for its time: the last one stays shown
    // until then, so a loop shows no black. EMPTY where the pass yields no picture, FAILED where
    // the file could not be opened again (the media has failed then).
    CPass Rewind() {
        // Each pass looks once at the file: one written again or replaced plays from its start.
        const ReopenResult changed = ReopenIfChanged(false);
        if (changed == ReopenResult::FAILED)
            return CPass::FAILED;
        // A file gone or replaced by one that does not open is not opened again: what is open
        // goes back as near its start as a seek brings it.
        const bool kept = changed == ReopenResult::KEPT;
        if (changed != ReopenResult::REOPENED) {
            if (!m_reopenToRewind && !SeekToFirstPacket())
                m_reopenToRewind = true;
            if (m_reopenToRewind && (kept ? !SeekToFirstPacket() : !Reopen()))
                return kept ? CPass::EMPTY : CPass::FAILED;
        }
        ForgetPass();
        if (!DecodeFrame())
            return m_format == nullptr ? CPass::FAILED : CPass::EMPTY;
        // Landed after the first picture (a seek the format does not do exactly): from now
        // on this file is opened again for each pass.
        if (!m_reopenToRewind && !kept && m_firstFramePts && m_pending.pts > *m_firstFramePts) {
            m_reopenToRewind = true;
            if (!Reopen())
                return CPass::FAILED;
            ForgetPass();
            if (!DecodeFrame())
                return m_format == nullptr ? CPass::FAILED : CPass::EMPTY;
        }
        return CPass::PICTURE;
    }

    // To the file's first packet. Where timestamps may jump (MPEG-TS, program streams) FFmpeg
    // seeks by decoding time and lands after the first key frame, so there the seek goes to
    // the first packet's byte; elsewhere to its time, with no later bound than that.
    bool SeekToFirstPacket() {
        avcodec_flush_buffers(m_codec);
        AwaitKey();
        const int flags = m_format->iformat->flags;
        if (m_firstPos >= 0 && (flags & AVFMT_TS_DISCONT) != 0 &&
            (flags & AVFMT_NO_BYTE_SEEK) == 0 &&
            avformat_seek_file(m_format, -1, INT64_MIN, m_firstPos, m_firstPos, AVSEEK_FLAG_BYTE) >=
                0)
            return true;
        const AVStream& stream = *m_format->streams[m_stream];
        const std::int64_t start = m_firstTs != AV_NOPTS_VALUE           ? m_firstTs
                                   : stream.start_time != AV_NOPTS_VALUE ? stream.start_time
                                                                         : 0;
        return avformat_seek_file(m_format, m_stream, INT64_MIN, start, start, 0) >= 0;
    }

    // A stream that cannot seek, or does not seek exactly, is opened again.
    bool Reopen() {
        const std::string path = m_path;
        const int lowres = m_lowres;
        CloseDecoder();
        avformat_close_input(&m_format);
        if (!OpenFile(path) || !OpenDecoder(lowres)) {
            Fail();
            return false;
        }
        return true;
    }

    // KEPT: the file on disk is gone or does not open, and what is open plays on.
    enum class ReopenResult { UNCHANGED, KEPT, REOPENED, FAILED };

    // Where the file on disk is no longer the one opened (written again in place, or replaced)
    // and the new one opens as a video, it is opened instead, from its start: nothing of the old
    // file's index or offsets is read in the new bytes. A file gone, or replaced by one that does
    // not open, plays on from what is open. `rare`: asked on a failure or a break, where the
    // file is looked at no more than once in LIMIT_LOOK_SECONDS.
    ReopenResult ReopenIfChanged(bool rare) {
        if (rare) {
            const std::int64_t now = m_clock.Now();
            if (m_lookedAt && now - *m_lookedAt < ToNanos(LIMIT_LOOK_SECONDS))
                return ReopenResult::UNCHANGED;
            m_lookedAt = now;
        }
        const std::optional<CFileIdentity> now = LookAtFile(m_path);
        if (now && m_opened && *now == *m_opened)
            return ReopenResult::UNCHANGED;
        if (!now || !m_opened || now == m_refused)
            return ReopenResult::KEPT;
        if (!OpensAsVideo(m_path)) {
            m_refused = now;
            return ReopenResult::KEPT;
        }
        const std::string path = m_path;
        CloseDecoder();
        avformat_close_input(&m_format);
        av_packet_unref(m_lastPacket);
        m_firstPacketSeen = false;
        m_firstPos = -1;
        m_firstTs = AV_NOPTS_VALUE;
        m_firstFramePts.reset();
        m_reopenToRewind = false;
        m_refused.reset();
        if (!OpenFile(path) || !OpenDecoder(m_lowres)) {
            Fail();
            return ReopenResult::FAILED;
        }
        return ReopenResult::REOPENED;
    }

    // On a failure or a break: true where the file had changed and was opened again (decoding
    // goes on with the new one) or could not be (the media has failed: m_format is null).
    bool IsReopenedOnFailure() {
        const ReopenResult changed = ReopenIfChanged(true);
        return changed == ReopenResult::REOPENED || changed == ReopenResult::FAILED;
    }

    // Whether the file opens with a video stream that can be decoded (read up to its streams).
    bool OpensAsVideo(const std::string& path) {
        AVFormatContext* format = avformat_alloc_context();
        if (format == nullptr)
            return false;
        format->interrupt_callback = {&CFfmpegVideoEngine::Interrupt, this};
        if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
            return false;
        const bool video =
            avformat_find_stream_info(format, nullptr) >= 0 && ChooseStream(*format) >= 0;
        avformat_close_input(&format);
        return video;
    }

    // Pictures before the stream's first key frame need one from before it: they are skipped.
    void AwaitKey() {
        m_awaitingKey = true;
        m_skippedBeforeKey = 0;
    }

    void ForgetPass() {
        av_frame_unref(m_frame);
        m_codec->skip_frame = AVDISCARD_DEFAULT;
        m_havePending = false;
        ForgetAhead();
        m_atEnd = false;
        m_inputEnded = false;
        m_clockSet = false;
        m_rebase = false;
        m_passWhole = true;
        ForgetTimes();
    }

    void ForgetAhead() {
        av_frame_unref(m_aheadFrame);
        m_haveAhead = false;
    }

    // The next decoded frame into m_frame; false at the end of what can be read, or where the
    // decoder could not be opened again (the media has failed then: m_format is null).
    bool DecodeFrame() {
        if (m_haveAhead) {
            std::swap(m_frame, m_aheadFrame);
            m_pending = m_ahead;
            m_haveAhead = false;
            m_havePending = true;
            return true;
        }
        int errors = 0;
        for (;;) {
            const int received = avcodec_receive_frame(m_codec, m_frame);
            if (received == 0) {
                if (IsBreak() && IsReopenedOnFailure()) {
                    av_frame_unref(m_frame);
                    if (m_format == nullptr)
                        return false;
                    errors = 0;
                    continue;
                }
                const int again = ChooseLowresAgain();
                if (again < 0) {
                    Fail();
                    return false;
                }
                if (again > 0) {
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
                if (!m_firstFramePts)
                    m_firstFramePts = m_pending.pts;
                m_havePending = true;
                ++m_framesThisPass;
                return true;
            }
            if (received == AVERROR_EOF)
                return false;
            if (received != AVERROR(EAGAIN)) {
                // A damaged picture, or a file written again under the player.
                if (IsReopenedOnFailure()) {
                    if (m_format == nullptr)
                        return false;
                    errors = 0;
                    continue;
                }
                // The next one may decode.
                if (++errors > LIMIT_DECODE_ERRORS)
                    return Explain("the pictures cannot be decoded", received);
                continue;
            }
            if (m_inputEnded)
                return false;
            if (IsSuperseded())
                return false;
            const int read = av_read_frame(m_format, m_packet);
            if (read < 0) {
                if (read == AVERROR_EOF && m_awaitingKey && m_skippedBeforeKey > 0 &&
                    !m_keysUnmarked) {
                    // No packet was marked as a key frame: this stream does not mark them, and
                    // is decoded from its first packet after all.
                    m_keysUnmarked = true;
                    if (SeekToFirstPacket()) {
                        m_awaitingKey = false;
                        continue;
                    }
                }
                if (read != AVERROR_EOF) {
                    if (IsReopenedOnFailure()) {
                        if (m_format == nullptr)
                            return false;
                        errors = 0;
                        continue;
                    }
                }
                // The end, or data cut short: what the decoder holds still comes out.
                if (read != AVERROR_EOF)
                    Explain("the file cannot be read further", read);
                avcodec_send_packet(m_codec, nullptr);
                m_inputEnded = true;
                continue;
            }
            if (m_packet->stream_index != m_stream) {
                av_packet_unref(m_packet);
                continue;
            }
            NoteDecodeStep(*m_packet);
            if (!m_firstPacketSeen) {
                // Where each pass starts again.
                m_firstPacketSeen = true;
                m_firstPos = m_packet->pos;
                m_firstTs = m_packet->dts != AV_NOPTS_VALUE ? m_packet->dts : m_packet->pts;
            }
            if (m_awaitingKey) {
                if ((m_packet->flags & AV_PKT_FLAG_KEY) == 0 && !m_keysUnmarked) {
                    ++m_skippedBeforeKey;
                    av_packet_unref(m_packet);
                    continue;
                }
                m_awaitingKey = false;
            }
            if (m_keepPacket) {
                av_packet_unref(m_lastPacket);
                av_packet_ref(m_lastPacket, m_packet);
            }
            const int sent = avcodec_send_packet(m_codec, m_packet);
            av_packet_unref(m_packet);
            if (sent < 0) {
                if (IsReopenedOnFailure()) {
                    if (m_format == nullptr)
                        return false;
                    errors = 0;
                    continue;
                }
                if (++errors > LIMIT_DECODE_ERRORS)
                    return Explain("the pictures cannot be decoded", sent);
            }
        }
    }

    // Whether the decoded frame's time goes back, or lies more than LIMIT_GAP_SECONDS beyond
    // where the frame before ended: a break in the stream, or a file written again under the
    // player whose new pictures are read at the old one's offsets.
    bool IsBreak() const {
        const std::int64_t pts = m_frame->best_effort_timestamp;
        if (!m_lastPts || pts == AV_NOPTS_VALUE)
            return false;
        const double seconds = static_cast<double>(pts) * m_timeBase;
        return seconds < *m_lastPts || seconds > m_lastEnd + LIMIT_GAP_SECONDS;
    }

    // The frame's time and duration in seconds: its own duration, else the stream's frame
    // interval, says where it ends where no picture follows (most writers give every frame the
    // nominal interval, a still's too: the next picture's time is what ends a picture). One
    // without a timestamp follows the one before. One that goes back, or, where the format may
    // jump, lies more than LIMIT_GAP_SECONDS beyond where the one before ended, is a break: the
    // clock starts again from it, after the frame before has had its time.
    void TakeTimestamp() {
        const std::int64_t pts = m_frame->best_effort_timestamp;
        const std::int64_t ownDuration = FindSampleDuration(pts).value_or(FrameDuration(*m_frame));
        double duration =
            ownDuration > 0 ? static_cast<double>(ownDuration) * m_timeBase : m_frameSeconds;
        double seconds = 0;
        if (pts != AV_NOPTS_VALUE)
            seconds = static_cast<double>(pts) * m_timeBase;
        else if (m_lastPts)
            seconds = m_lastEnd;
        // Matroska writers give the last picture the average interval of a whole recording
        // whose stills were dropped: the file's end bounds it.
        if (m_fileEnd && *m_fileEnd > seconds)
            duration = std::min(duration, *m_fileEnd - seconds);
        m_pending.jump = false;
        if (m_lastPts &&
            (seconds < *m_lastPts || (m_mayJump && seconds > m_lastEnd + LIMIT_GAP_SECONDS))) {
            m_pending.jump = true;
            m_pending.jumpFrom = m_lastEnd;
        }
        m_pending.pts = seconds;
        m_pending.duration = duration;
        m_lastPts = seconds;
        m_lastEnd = seconds + duration;
    }

    // MP4 (and QuickTime) give each sample a duration in decoding order: the step to the next
    // sample's decoding time, where the picture that step belongs to is the one presented at
    // the sample's decoding time (a screen recorder's still is one long step). The decoder's own
    // frame durations follow the packets it was fed, so with reordered pictures they are not the
    // picture's: its duration is looked up by its time among the steps read.
    void NoteDecodeStep(const AVPacket& packet) {
        if (!m_stepsInDecodeOrder || packet.dts == AV_NOPTS_VALUE)
            return;
        if (m_lastDts != AV_NOPTS_VALUE && packet.dts > m_lastDts) {
            m_steps.emplace_back(m_lastDts, packet.dts - m_lastDts);
            if (m_steps.size() > LIMIT_KEPT_STEPS)
                m_steps.pop_front();
        }
        m_lastDts = packet.dts;
    }
    std::optional<std::int64_t> FindSampleDuration(std::int64_t pts) const {
        if (pts == AV_NOPTS_VALUE)
            return std::nullopt;
        for (const auto& [dts, step] : m_steps)
            if (dts == pts)
                return step;
        return std::nullopt;
    }

    // A picture of another size in a stream of stand-alone pictures: its decoding size is
    // chosen again. 1 where the decoder was opened again for it, 0 where it stays, -1 where it
    // could not be opened again.
    int ChooseLowresAgain() {
        if (!m_keepPacket)
            return 0;
        const int width = m_frame->width << m_lowres;
        const int height = m_frame->height << m_lowres;
        const int slack = (1 << m_lowres) - 1;
        if (std::abs(width - m_fullWidth) <= slack && std::abs(height - m_fullHeight) <= slack)
            return 0;
        m_fullWidth = width;
        m_fullHeight = height;
        const int lowres = ChooseLowres(*m_codec->codec, width, height);
        if (lowres == m_lowres)
            return 0;
        av_frame_unref(m_frame);
        return OpenDecoder(lowres) ? 1 : -1;
    }

    // Decodes the next frame, waits for its time and shows it; drops it where its time is
    // over; at the end, waits out the last picture's time and ends the pass.
    void ShowNextFrame() {
        if (!m_havePending && !DecodeFrame()) {
            if (IsSuperseded() || m_format == nullptr)
                return;
            FinishPass();
            return;
        }
        const std::int64_t now = m_clock.Now();
        if (!m_clockSet)
            StartClock(now, m_pending.pts);
        else if (m_rebase)
            StartClock(m_rebaseAt, m_pending.pts); // the next pass, after the last picture
        else if (m_pending.jump)
            StartClock(DueTime(m_pending.jumpFrom), m_pending.pts); // after the picture before
        m_rebase = false;
        m_pending.jump = false;
        const std::int64_t due = DueTime(m_pending.pts);
        if (now - due > ToNanos(LIMIT_STALL_SECONDS)) {
            StartClock(now, m_pending.pts);
        } else if (now > due + ToNanos(m_pending.duration) &&
                   now - m_lastShownAt < ToNanos(LIMIT_DROP_SECONDS)) {
            const bool over = IsTimeOver(now);
            if (m_format == nullptr)
                return;
            if (over) {
                // Dropped, and until decoding catches up, the pictures no other picture is
                // predicted from are not decoded at all.
                av_frame_unref(m_frame);
                m_havePending = false;
                ++m_dropped;
                m_codec->skip_frame = AVDISCARD_NONREF;
                return;
            }
        }
        m_codec->skip_frame = AVDISCARD_DEFAULT;
        if (WaitUntil(DueTime(m_pending.pts)))
            return;
        ShowFrame();
    }

    // Whether the pending picture's time is over: the next picture is due (a picture written
    // with the nominal interval may be a still that lasts until then), else no picture
    // follows it in this pass, or the next starts the clock again, and its own time is over.
    bool IsTimeOver(std::int64_t now) {
        if (!m_haveAhead) {
            std::swap(m_frame, m_aheadFrame);
            const CTiming pending = m_pending;
            const bool decoded = DecodeFrame();
            if (m_format == nullptr)
                return false; // failed: nothing is shown anyway
            std::swap(m_frame, m_aheadFrame);
            if (decoded)
                m_ahead = m_pending;
            m_pending = pending;
            m_havePending = true;
            m_haveAhead = decoded;
        }
        return !m_haveAhead || m_ahead.jump || now >= DueTime(m_ahead.pts);
    }

    // The end of a pass: the last picture stays for its time, then the end is reported; media
    // that loops goes on with its first picture as that time ends.
    void FinishPass() {
        const std::int64_t end =
            m_shownPts && m_clockSet ? DueTime(*m_shownPts + m_shownDuration) : m_clock.Now();
        if (WaitUntil(end))
            return;
        // Said with FFmpeg's own messages (shown while debugging).
        if (m_dropped > 0)
            av_log(nullptr, AV_LOG_INFO,
                   "%s: %lld of %d decoded frames dropped late in this pass\n", m_path.c_str(),
                   m_dropped, m_framesThisPass);
        m_dropped = 0;
        // A media of one picture shows nothing new when it plays again.
        if (m_framesThisPass == 1 && m_passWhole)
            m_still = true;
        Report(CMediaEvent::ENDED);
        if (!m_loop) {
            m_playing = false;
            m_atEnd = true;
            return;
        }
        if (!m_still) {
            const CPass pass = Rewind();
            if (pass == CPass::FAILED)
                return;
            m_still = pass == CPass::EMPTY;
        }
        if (m_still) {
            // The last picture stays: nothing is decoded again.
            m_resting = true;
        } else {
            m_clockSet = true;
            m_rebase = true;
            m_rebaseAt = end;
        }
        Report(CMediaEvent::PLAYING);
    }

    bool HasWork() const { return m_quit || !m_commands.empty(); }

    // Waits until the time, cut short by a command (pause, another file, the end): true where
    // it was.
    bool WaitUntil(std::int64_t time) {
        std::unique_lock guard(m_lock);
        while (!HasWork()) {
            if (m_clock.Now() >= time)
                return false;
            m_clock.Wait(guard, m_wake, time, m_hasWork);
        }
        return true;
    }

    void StartClock(std::int64_t base, double pts) {
        m_clockSet = true;
        m_clockBase = base;
        m_clockPts = pts;
    }
    std::int64_t DueTime(double pts) const { return m_clockBase + ToNanos(pts - m_clockPts); }

    // The listener is called with no lock held; what it hears carries the ticket.
    std::uint32_t* ProvidePixels(int width, int height, int& stride) {
        if (IsSuperseded())
            return nullptr; // nothing is shown anyway
        return m_listener.ProvidePixels(m_ticket, width, height, stride);
    }

    bool AskSize(int frameWidth, int frameHeight, int& width, int& height) {
        if (m_turn == 90 || m_turn == 270)
            std::swap(frameWidth, frameHeight);
        if (IsSuperseded())
            return true; // nothing is shown anyway
        return m_listener.ChooseSize(m_ticket, frameWidth, frameHeight, width, height) &&
               width > 0 && height > 0;
    }

    // Converts the pending frame and hands it on; false where the output refused it (the
    // media has failed then).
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
            m_failure = "frames of " + std::to_string(shownWidth) + " x " +
                        std::to_string(frameHeight) + " are larger than a player holds";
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
        m_shownPts = m_pending.pts;
        m_shownDuration = m_pending.duration;
        m_lastShownAt = m_clock.Now();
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
        if (!IsSuperseded())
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
        const int* matrix = sws_getCoefficients(SwsColorSpace(
            m_frame->colorspace, m_frame->width << m_lowres, m_frame->height << m_lowres));
        const int range = fullRange ? 1 : 0;
        if (!rgb) {
            if (const std::optional<CHdrTransfer> transfer = FindHdrTransfer(*m_frame))
                return ConvertHdr(*transfer, source, range, width, height, pixels, stride);
        }
        // A frame made bigger is small: one pass (which also keeps the colour of a frame of a
        // few pixels, where the planar scaler loses it).
        const bool shrinks = static_cast<long long>(width) * height <
                             static_cast<long long>(m_frame->width) * m_frame->height;
        // Grey as well: shrunk in one pass its full range is taken as video range.
        const bool yuv = !rgb && shrinks;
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
        if (!ShrinkYuv(source, AV_PIX_FMT_YUV420P, matrix, range, width, height))
            return false;
        m_scaler = sws_getCachedContext(m_scaler, width, height, AV_PIX_FMT_YUV420P, width, height,
                                        AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
        if (m_scaler == nullptr)
            return false;
        sws_setColorspaceDetails(m_scaler, matrix, range, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0,
                                 1 << 16, 1 << 16);
        return sws_scale(m_scaler, m_shown->data, m_shown->linesize, 0, height, planes, strides) >
               0;
    }

    // The frame shrunk to width x height as planar YUV (`layout`, 4:2:0) of its own matrix and
    // range, into m_shown; each pixel shown still averages the ones it covers.
    bool ShrinkYuv(AVPixelFormat source, AVPixelFormat layout, const int* matrix, int range,
                   int width, int height) {
        if (m_shown == nullptr || m_shown->width != width || m_shown->height != height ||
            m_shown->format != layout) {
            av_frame_free(&m_shown);
            m_shown = av_frame_alloc();
            if (m_shown == nullptr)
                return false;
            m_shown->format = layout;
            m_shown->width = width;
            m_shown->height = height;
            if (av_frame_get_buffer(m_shown, 64) < 0) {
                av_frame_free(&m_shown);
                return false;
            }
        }
        m_shrinker =
            sws_getCachedContext(m_shrinker, m_frame->width, m_frame->height, source, width, height,
                                 layout, SWS_AREA, nullptr, nullptr, nullptr);
        if (m_shrinker == nullptr)
            return false;
        sws_setColorspaceDetails(m_shrinker, matrix, range, matrix, range, 0, 1 << 16, 1 << 16);
        return sws_scale(m_shrinker, m_frame->data, m_frame->linesize, 0, m_frame->height,
                         m_shown->data, m_shown->linesize) > 0;
    }

    // HDR: libswscale makes the BT.2020 signal as 16-bit RGB at the size shown (a frame shrunk
    // for the window first as 16-bit YUV, as SDR frames are), and the tone mapping turns that
    // into SDR BT.709, so its cost follows the picture shown, not the frame.
    bool ConvertHdr(CHdrTransfer transfer, AVPixelFormat source, int range, int width, int height,
                    std::uint32_t* pixels, int stride) {
        const int* matrix = sws_getCoefficients(SWS_CS_BT2020);
        const bool shrinks = static_cast<long long>(width) * height <
                             static_cast<long long>(m_frame->width) * m_frame->height;
        const AVFrame* from = m_frame;
        AVPixelFormat layout = source;
        if (shrinks) {
            if (!ShrinkYuv(source, AV_PIX_FMT_YUV420P16, matrix, range, width, height))
                return false;
            from = m_shown;
            layout = AV_PIX_FMT_YUV420P16;
        }
        m_hdrScaler = sws_getCachedContext(
            m_hdrScaler, from->width, from->height, layout, width, height, AV_PIX_FMT_RGB48,
            shrinks ? SWS_POINT : SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (m_hdrScaler == nullptr)
            return false;
        sws_setColorspaceDetails(m_hdrScaler, matrix, range, matrix, 1, 0, 1 << 16, 1 << 16);
        const int rgbStride = width * 3;
        m_rgb48.resize(static_cast<std::size_t>(rgbStride) * height);
        std::uint8_t* planes[4] = {reinterpret_cast<std::uint8_t*>(m_rgb48.data()), nullptr,
                                   nullptr, nullptr};
        const int strides[4] = {rgbStride * 2, 0, 0, 0};
        if (sws_scale(m_hdrScaler, from->data, from->linesize, 0, from->height, planes, strides) <=
            0)
            return false;
        SharedHdrToSdr(transfer).Convert(m_rgb48.data(), rgbStride, pixels, stride, width, height);
        return true;
    }

    // `reason`: why the media failed, told before the event.
    void Report(CMediaEvent event, const char* reason = nullptr) {
        if (IsSuperseded())
            return;
        if (reason != nullptr)
            m_listener.ExplainFailure(m_ticket, reason);
        m_listener.OnEvent(m_ticket, event);
    }

    CVideoEngineListener& m_listener;
    CVideoClock& m_clock;

    // Shared with the callers; never held while the listener is called.
    std::mutex m_lock;
    const std::function<bool()> m_hasWork = [this] { return HasWork(); };
    std::condition_variable m_wake;
    std::deque<CCommand> m_commands;
    // Changed under the lock, read without it where a long open or read asks whether to go on.
    std::atomic<std::uint64_t> m_lastTicket{0};
    std::atomic<bool> m_quit{false};

    // The engine thread's own.
    std::uint64_t m_ticket = 0;
    std::string m_path;
    std::string m_failure; // the first reason the media cannot play
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    bool m_decoderCounted = false; // m_codec is open and counted in g_openDecoders
    AVPacket* m_packet = nullptr;
    AVPacket* m_lastPacket = nullptr; // the picture last sent, where it may be decoded again
    bool m_keepPacket = false;
    AVFrame* m_frame = nullptr;       // the decoded frame held, waiting for its time
    SwsContext* m_scaler = nullptr;   // to RGB
    SwsContext* m_shrinker = nullptr; // YUV to the size shown
    AVFrame* m_shown = nullptr;       // a YUV frame at the size shown
    SwsContext* m_hdrScaler = nullptr;
    std::vector<std::uint16_t> m_rgb48;
    int m_stream = -1;
    int m_turn = 0;
    int m_lowres = 0;
    int m_fullWidth = 0;
    int m_fullHeight = 0;
    double m_timeBase = 0;
    double m_frameSeconds = FALLBACK_FRAME_SECONDS;
    std::optional<double> m_fileEnd; // where the pictures end, where the file says
    // The decoded frame waiting for its time.
    bool m_havePending = false;
    CTiming m_pending;
    // The frame after it, decoded early where the pending one is late, to learn whether its
    // time is over.
    AVFrame* m_aheadFrame = nullptr;
    bool m_haveAhead = false;
    CTiming m_ahead;
    // The frame decoded last (and where it ends), and the picture shown last.
    std::optional<double> m_lastPts;
    double m_lastEnd = 0;
    std::optional<double> m_shownPts;
    double m_shownDuration = 0;
    std::int64_t m_lastShownAt = 0;
    // Where a pass starts: the first packet of the stream, and the first picture's time.
    bool m_firstPacketSeen = false;
    std::int64_t m_firstPos = -1;
    std::int64_t m_firstTs = AV_NOPTS_VALUE;
    std::optional<double> m_firstFramePts;
    bool m_reopenToRewind = false; // seeking does not return to the first picture
    // The file as it was opened, a changed one that did not open as a video, and when the
    // file was last looked at for a failure or a break.
    std::optional<CFileIdentity> m_opened;
    std::optional<CFileIdentity> m_refused;
    std::optional<std::int64_t> m_lookedAt;
    // Reading up to the first key frame of a pass; what was skipped before it; and whether this
    // file marks no key frames at all (then nothing is skipped).
    bool m_awaitingKey = true;
    int m_skippedBeforeKey = 0;
    bool m_keysUnmarked = false;
    // Samples' durations in decoding order (MP4): each decoding time and the step after it.
    bool m_stepsInDecodeOrder = false;
    bool m_mayJump = false; // the format's timestamps may jump forward
    std::deque<std::pair<std::int64_t, std::int64_t>> m_steps;
    std::int64_t m_lastDts = AV_NOPTS_VALUE;
    bool m_loop = false;
    // The next pass's first picture is due when the last one's time ended.
    bool m_rebase = false;
    std::int64_t m_rebaseAt = 0;
    int m_framesThisPass = 0;
    long long m_dropped = 0;
    bool m_playing = false;
    bool m_resting = false; // playing a one-picture media that is on screen
    bool m_atEnd = false;
    bool m_still = false;       // the media holds one picture
    bool m_hidden = false;      // nothing decoded while the clock goes on
    bool m_passWhole = true;    // the pass began at its first picture (not where a seek landed)
    bool m_decoderAway = false; // closed while hidden, m_format still open
    bool m_inputEnded = false;
    bool m_clockSet = false;
    std::int64_t m_clockBase = 0;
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

int CountDecoderThreads(int players, int width, int height) {
    const long long pixels = std::max(1LL, static_cast<long long>(width) * height);
    const long long byNeed = 2 + pixels / FLOOR_DECODE_PIXELS;
    const long long byMemory = LIMIT_THREAD_PIXELS / pixels;
    const int limit = static_cast<int>(
        std::clamp(std::min(byNeed, byMemory), 1LL, static_cast<long long>(LIMIT_DECODER_THREADS)));
    return std::clamp(av_cpu_count() / std::max(players, 1), 1, limit);
}

void LendHeapTrim(void (*trim)()) {
    g_trimHeaps.store(trim);
}

CVideoClock& GetSteadyVideoClock() {
    static CSteadyVideoClock clock;
    return clock;
}

std::unique_ptr<CVideoEngine> MakeFfmpegVideoEngine(CVideoEngineListener& listener,
                                                    CVideoClock& clock) {
    return std::make_unique<CFfmpegVideoEngine>(listener, clock);
}
