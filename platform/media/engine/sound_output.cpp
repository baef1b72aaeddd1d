#include "platform/media/engine/sound_layout_internal.h"
#include "platform/media/engine/sound_output_internal.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A connection that failed or ended is made again after this, doubled at each failure in a row
// up to the longest: a server that starts late or comes back is heard of within the longest,
// and a machine without one tries seldom.
constexpr pa_usec_t US_RETRY_FIRST = 250 * PA_USEC_PER_MSEC;
constexpr pa_usec_t US_RETRY_LONGEST = 2 * PA_USEC_PER_SEC;
// A server that accepts the connection but never answers (stopped, hung) is given up after
// this, and the connection made again, so nothing waits on it without end.
constexpr pa_usec_t US_CONNECT_LIMIT = 5 * PA_USEC_PER_SEC;
// A live server makes a stream in milliseconds; one that does not within this is hung, and the
// sound is answered as not played rather than left starting.
constexpr pa_usec_t US_STREAM_LIMIT = 3 * PA_USEC_PER_SEC;
// What the server holds ahead of what plays, the sink's own buffer included: small, so a stop is
// heard at once, large enough to ride out a busy machine.
constexpr pa_usec_t US_SERVER_AHEAD = 200 * PA_USEC_PER_MSEC;
// The most a sink's own buffer is waited for once the server has taken a sound's last samples.
constexpr pa_usec_t US_PLAYED_OUT_LONGEST = 2 * PA_USEC_PER_SEC;
// A connection counts as back (the back-off starts again from its first step, and the return is
// told) once it has held this long or made a stream: a server that drops the client right after
// each connection is still the same loss, retried at the back-off's pace.
constexpr pa_usec_t US_HELD = 1 * PA_USEC_PER_SEC;

pa_sample_format_t ToPulseFormat(ESampleType type) {
    switch (type) {
    case ESampleType::UINT8:
        return PA_SAMPLE_U8;
    case ESampleType::INT16:
        return PA_SAMPLE_S16NE;
    case ESampleType::INT32:
        return PA_SAMPLE_S32NE;
    case ESampleType::FLOAT:
        return PA_SAMPLE_FLOAT32NE;
    }
    return PA_SAMPLE_INVALID;
}

std::optional<pa_channel_position_t> ToPulsePosition(AVChannel channel, int channels) {
    switch (channel) {
    case AV_CHAN_FRONT_LEFT:
        return PA_CHANNEL_POSITION_FRONT_LEFT;
    case AV_CHAN_FRONT_RIGHT:
        return PA_CHANNEL_POSITION_FRONT_RIGHT;
    case AV_CHAN_FRONT_CENTER:
        return channels == 1 ? PA_CHANNEL_POSITION_MONO : PA_CHANNEL_POSITION_FRONT_CENTER;
    case AV_CHAN_LOW_FREQUENCY:
        return PA_CHANNEL_POSITION_LFE;
    case AV_CHAN_BACK_LEFT:
        return PA_CHANNEL_POSITION_REAR_LEFT;
    case AV_CHAN_BACK_RIGHT:
        return PA_CHANNEL_POSITION_REAR_RIGHT;
    case AV_CHAN_FRONT_LEFT_OF_CENTER:
        return PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER;
    case AV_CHAN_FRONT_RIGHT_OF_CENTER:
        return PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER;
    case AV_CHAN_BACK_CENTER:
        return PA_CHANNEL_POSITION_REAR_CENTER;
    case AV_CHAN_SIDE_LEFT:
        return PA_CHANNEL_POSITION_SIDE_LEFT;
    case AV_CHAN_SIDE_RIGHT:
        return PA_CHANNEL_POSITION_SIDE_RIGHT;
    case AV_CHAN_TOP_CENTER:
        return PA_CHANNEL_POSITION_TOP_CENTER;
    case AV_CHAN_TOP_FRONT_LEFT:
        return PA_CHANNEL_POSITION_TOP_FRONT_LEFT;
    case AV_CHAN_TOP_FRONT_CENTER:
        return PA_CHANNEL_POSITION_TOP_FRONT_CENTER;
    case AV_CHAN_TOP_FRONT_RIGHT:
        return PA_CHANNEL_POSITION_TOP_FRONT_RIGHT;
    case AV_CHAN_TOP_BACK_LEFT:
        return PA_CHANNEL_POSITION_TOP_REAR_LEFT;
    case AV_CHAN_TOP_BACK_CENTER:
        return PA_CHANNEL_POSITION_TOP_REAR_CENTER;
    case AV_CHAN_TOP_BACK_RIGHT:
        return PA_CHANNEL_POSITION_TOP_REAR_RIGHT;
    default:
        return std::nullopt;
    }
}

// The server's names for the format's channels, in the order the decoder writes them (the
// layout of its mask, or the usual one for the count); nothing where a channel has no name
// there.
std::optional<pa_channel_map> ToPulseMap(const CSoundFormat& format) {
    if (format.channels <= 0 || format.channels > static_cast<int>(PA_CHANNELS_MAX))
        return std::nullopt;
    AVChannelLayout layout{};
    ChooseChannelLayout(format, layout);
    pa_channel_map map{};
    map.channels = static_cast<std::uint8_t>(format.channels);
    std::optional<pa_channel_map> result = map;
    for (int i = 0; i < format.channels; ++i) {
        const std::optional<pa_channel_position_t> position =
            ToPulsePosition(av_channel_layout_channel_from_index(&layout, static_cast<unsigned>(i)),
                            format.channels);
        if (!position) {
            result.reset();
            break;
        }
        result->map[i] = *position;
    }
    av_channel_layout_uninit(&layout);
    if (result && pa_channel_map_valid(&*result) == 0)
        result.reset();
    return result;
}

pa_sample_spec ToPulseSpec(const CSoundFormat& format) {
    pa_sample_spec spec{};
    spec.format = ToPulseFormat(format.sampleType);
    spec.rate = static_cast<std::uint32_t>(std::max(format.sampleRate, 0));
    spec.channels = static_cast<std::uint8_t>(std::clamp(format.channels, 0, 255));
    return spec;
}

} // namespace

// Everything below runs on the main loop's thread, but for Post.
class CSoundOutput::CImpl {
public:
    CImpl() {
        m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        m_loop = pa_threaded_mainloop_new();
        if (m_loop == nullptr || m_wakeFd < 0) {
            m_lostReason = std::string(SOUND_NO_OUTPUT) + ": the sound output cannot start";
            return;
        }
        pa_threaded_mainloop_set_name(m_loop, "plumvane-audio");
        m_api = pa_threaded_mainloop_get_api(m_loop);
        // Made before the loop runs, so without its lock.
        m_api->io_new(m_api, m_wakeFd, PA_IO_EVENT_INPUT, &CImpl::OnPosted, this);
        Post([this] { Connect(); });
        if (pa_threaded_mainloop_start(m_loop) < 0) {
            m_api = nullptr;
            m_lostReason = std::string(SOUND_NO_OUTPUT) + ": the sound output cannot start";
        }
    }

    // Any thread: runs `work` on the loop's thread, in the order posted; never waits on it.
    void Post(std::function<void()> work) {
        {
            std::lock_guard guard(m_postedLock);
            m_posted.push_back(std::move(work));
        }
        const std::uint64_t one = 1;
        if (m_wakeFd >= 0) [[maybe_unused]]
            const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
    }
    bool IsRunning() const { return m_api != nullptr; }
    const std::string& GetLostReason() const { return m_lostReason; }

    void Start(std::shared_ptr<CSamplePipe> pipe, const CSoundFormat& format, CAnswered answered) {
        EndVoice("replaced by a newer sound");
        auto voice = std::make_unique<CVoice>();
        voice->pipe = std::move(pipe);
        voice->format = format;
        voice->answered = std::move(answered);
        voice->spec = ToPulseSpec(format);
        voice->frameBytes = pa_sample_spec_valid(&voice->spec) ? pa_frame_size(&voice->spec) : 0;
        m_voice = std::move(voice);
        if (m_ready) {
            MakeStream();
        } else if (m_context == nullptr) {
            // Between the back-off's tries: a sound asked for tries at once, so the first one
            // after the server is back is heard. Its failure is told to the voice.
            FreeTimer(m_timer);
            m_askedTry = true;
            Connect();
        }
        // Otherwise the connection is being made: the stream follows once it is.
    }

    void Feed(const std::shared_ptr<CSamplePipe>& pipe) {
        if (m_voice && m_voice->pipe == pipe)
            Write(*m_voice);
    }

    void Silence() { EndVoice("stopped"); }

private:
    struct CVoice {
        std::shared_ptr<CSamplePipe> pipe;
        CSoundFormat format;
        pa_sample_spec spec{};
        std::size_t frameBytes = 0;
        CAnswered answered;
        pa_stream* stream = nullptr;
        // The drain asked for, then the latency after it.
        pa_operation* drain = nullptr;
        bool draining = false;
        // The stream's making, then the sink's play-out of its last samples.
        pa_time_event* limit = nullptr;
    };

    static void OnPosted(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(fd, &count, sizeof count);
        auto* impl = static_cast<CImpl*>(self);
        std::vector<std::function<void()>> posted;
        {
            std::lock_guard guard(impl->m_postedLock);
            posted.swap(impl->m_posted);
        }
        for (auto& work : posted)
            work();
    }

    pa_time_event* MakeTimer(pa_usec_t after, pa_time_event_cb_t fire, void* userdata) {
        timeval when{};
        pa_timeval_add(pa_gettimeofday(&when), after);
        return m_api->time_new(m_api, &when, fire, userdata);
    }
    void FreeTimer(pa_time_event*& timer) {
        if (timer != nullptr)
            m_api->time_free(timer);
        timer = nullptr;
    }

    // The connection, and a limit on how long it may take.
    void Connect() {
        FreeTimer(m_timer);
        m_context = pa_context_new(m_api, "Plumvane");
        if (m_context == nullptr) {
            Lose("the sound output cannot start");
            return;
        }
        pa_context_set_state_callback(m_context, &CImpl::OnContextState, this);
        // Never a server of our own making: the desktop's, or none.
        // A failure told at once has been handled by the state's callback already.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            if (m_context != nullptr)
                Lose(pa_strerror(pa_context_errno(m_context)));
            return;
        }
        if (m_context != nullptr && !m_ready)
            m_timer = MakeTimer(US_CONNECT_LIMIT, &CImpl::OnConnectLimit, this);
    }

    static void OnContextState(pa_context* context, void* self) {
        auto* impl = static_cast<CImpl*>(self);
        if (context != impl->m_context)
            return;
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            impl->OnReady();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            impl->Lose(pa_strerror(pa_context_errno(context)));
            break;
        default:
            break;
        }
    }

    void OnReady() {
        FreeTimer(m_timer);
        m_ready = true;
        m_askedTry = false;
        m_timer = MakeTimer(US_HELD, &CImpl::OnHeld, this);
        if (m_voice && m_voice->stream == nullptr)
            MakeStream();
    }

    // The connection holds: the next loss starts the back-off afresh, and is a loss of its own.
    void Hold() {
        if (m_held)
            return;
        m_held = true;
        m_retryAfter = US_RETRY_FIRST;
        if (std::exchange(m_toldLost, false))
            std::fprintf(stderr, "plumvane: the sound output is back\n");
    }
    static void OnHeld(pa_mainloop_api*, pa_time_event* timer, const timeval*, void* self) {
        auto* impl = static_cast<CImpl*>(self);
        if (impl->m_timer == timer)
            impl->FreeTimer(impl->m_timer);
        impl->Hold();
    }

    // A time event that fired stays until freed.
    static void OnConnectLimit(pa_mainloop_api*, pa_time_event* timer, const timeval*, void* self) {
        auto* impl = static_cast<CImpl*>(self);
        if (impl->m_timer == timer)
            impl->FreeTimer(impl->m_timer);
        impl->Lose("the sound server does not answer");
    }
    static void OnRetry(pa_mainloop_api*, pa_time_event* timer, const timeval*, void* self) {
        auto* impl = static_cast<CImpl*>(self);
        if (impl->m_timer == timer)
            impl->FreeTimer(impl->m_timer);
        impl->Connect();
    }

    // The connection failed or ended: the sound playing ends, the loss is told once, and the
    // connection is made again after the back-off.
    void Lose(const std::string& reason) {
        m_ready = false;
        m_held = false;
        m_lostReason = std::string(SOUND_NO_OUTPUT) + ": " + reason;
        EndVoice(m_lostReason);
        if (pa_context* context = std::exchange(m_context, nullptr)) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            // Not inside its own callback.
            Post([context] { pa_context_unref(context); });
        }
        if (!std::exchange(m_toldLost, true))
            std::fprintf(stderr, "plumvane: %s; sounds are silent until it comes back\n",
                         m_lostReason.c_str());
        FreeTimer(m_timer);
        m_timer = MakeTimer(m_retryAfter, &CImpl::OnRetry, this);
        // A try a sound asked for keeps the idle retries' pace.
        if (!std::exchange(m_askedTry, false))
            m_retryAfter = std::min(m_retryAfter * 2, US_RETRY_LONGEST);
    }

    void MakeStream() {
        CVoice& voice = *m_voice;
        const std::optional<pa_channel_map> map = ToPulseMap(voice.format);
        if (voice.frameBytes == 0 || !map) {
            EndVoice("the output takes no such format");
            return;
        }
        voice.stream = pa_stream_new(m_context, "表情声音", &voice.spec, &*map);
        if (voice.stream == nullptr) {
            EndVoice(pa_strerror(pa_context_errno(m_context)));
            return;
        }
        pa_stream_set_state_callback(voice.stream, &CImpl::OnStreamState, this);
        pa_stream_set_write_callback(voice.stream, &CImpl::OnWritable, this);
        pa_buffer_attr buffer{};
        buffer.maxlength = static_cast<std::uint32_t>(-1);
        buffer.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(US_SERVER_AHEAD, &voice.spec));
        buffer.prebuf = static_cast<std::uint32_t>(-1);
        buffer.minreq = static_cast<std::uint32_t>(-1);
        buffer.fragsize = static_cast<std::uint32_t>(-1);
        // The sink's latency is left as it is: asking it to follow the stream's buffer makes the
        // server set the sink up again first, and the sound starts a sink's cycle late (80 ms
        // behind paplay's where the sink ran slow), while a sink left alone mixes it in at once.
        if (pa_stream_connect_playback(voice.stream, nullptr, &buffer, PA_STREAM_NOFLAGS, nullptr,
                                       nullptr) < 0) {
            EndVoice(pa_strerror(pa_context_errno(m_context)));
            return;
        }
        voice.limit = MakeTimer(US_STREAM_LIMIT, &CImpl::OnStreamLimit, this);
    }

    static void OnStreamState(pa_stream* stream, void* self) {
        auto* impl = static_cast<CImpl*>(self);
        if (!impl->m_voice || impl->m_voice->stream != stream)
            return;
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY: {
            CVoice& voice = *impl->m_voice;
            impl->FreeTimer(voice.limit);
            impl->Hold();
            if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream))
                voice.pipe->SetWantedRoom(granted->minreq);
            if (CAnswered answered = std::exchange(voice.answered, nullptr))
                answered(true, {});
            if (impl->m_voice && impl->m_voice->stream == stream)
                impl->Write(*impl->m_voice);
            break;
        }
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            impl->EndVoice(pa_strerror(pa_context_errno(pa_stream_get_context(stream))));
            break;
        default:
            break;
        }
    }

    static void OnStreamLimit(pa_mainloop_api*, pa_time_event* timer, const timeval*, void* self) {
        auto* impl = static_cast<CImpl*>(self);
        // The server is hung: the connection goes with every stream on it (those of voices
        // that ended while it hung included, which would otherwise wait on it for good), and the
        // server drops them once it answers again.
        if (impl->m_voice && impl->m_voice->limit == timer) {
            impl->FreeTimer(impl->m_voice->limit);
            impl->Lose("the sound server does not answer");
        }
    }

    static void OnWritable(pa_stream* stream, std::size_t, void* self) {
        auto* impl = static_cast<CImpl*>(self);
        if (impl->m_voice && impl->m_voice->stream == stream)
            impl->Write(*impl->m_voice);
    }

    // Gives the server what it asks for, as far as the pipe holds; once the pipe is drained the
    // stream plays out what the server holds, and only then ends. A pipe that ran dry is not the
    // end: its next samples come through Feed.
    void Write(CVoice& voice) {
        pa_stream* stream = voice.stream;
        if (stream == nullptr || pa_stream_get_state(stream) != PA_STREAM_READY)
            return;
        std::size_t wanted = pa_stream_writable_size(stream);
        if (wanted == static_cast<std::size_t>(-1))
            return;
        while (wanted >= voice.frameBytes) {
            void* data = nullptr;
            std::size_t size = wanted;
            if (pa_stream_begin_write(stream, &data, &size) < 0 || data == nullptr)
                break;
            size = std::min(size, wanted);
            size -= size % voice.frameBytes;
            const std::size_t taken = voice.pipe->Take(static_cast<char*>(data), size);
            if (taken == 0) {
                pa_stream_cancel_write(stream);
                break;
            }
            if (pa_stream_write(stream, data, taken, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
                EndVoice("the sound server refused the samples");
                return;
            }
            wanted -= taken;
        }
        if (!voice.draining && voice.pipe->IsDrained()) {
            voice.draining = true;
            voice.drain = pa_stream_drain(stream, &CImpl::OnDrained, this);
        }
    }

    // The server has mixed the last sample into the sink, whose own buffer still holds it: the
    // voice ends once that has played, as the stream's latency says, since a stream that leaves
    // sooner takes its unplayed end with it.
    static void OnDrained(pa_stream* stream, int, void* self) {
        auto* impl = static_cast<CImpl*>(self);
        if (!impl->m_voice || impl->m_voice->stream != stream)
            return;
        CVoice& voice = *impl->m_voice;
        pa_operation_unref(std::exchange(voice.drain, nullptr));
        voice.drain = pa_stream_update_timing_info(stream, &CImpl::OnLastTiming, impl);
        if (voice.drain == nullptr)
            impl->EndVoice("ended");
    }
    static void OnLastTiming(pa_stream* stream, int success, void* self) {
        auto* impl = static_cast<CImpl*>(self);
        if (!impl->m_voice || impl->m_voice->stream != stream)
            return;
        CVoice& voice = *impl->m_voice;
        pa_operation_unref(std::exchange(voice.drain, nullptr));
        pa_usec_t left = 0;
        int negative = 0;
        if (success == 0 || pa_stream_get_latency(stream, &left, &negative) < 0 || negative != 0)
            left = 0;
        if (left == 0) {
            impl->EndVoice("ended");
            return;
        }
        impl->FreeTimer(voice.limit);
        voice.limit =
            impl->MakeTimer(std::min(left, US_PLAYED_OUT_LONGEST), &CImpl::OnPlayedOut, impl);
    }
    static void OnPlayedOut(pa_mainloop_api*, pa_time_event* timer, const timeval*, void* self) {
        auto* impl = static_cast<CImpl*>(self);
        if (impl->m_voice && impl->m_voice->limit == timer)
            impl->EndVoice("ended");
    }

    // The voice ends; one not yet answered is answered with `reason`.
    void EndVoice(const std::string& reason) {
        std::unique_ptr<CVoice> voice = std::move(m_voice);
        if (!voice)
            return;
        FreeTimer(voice->limit);
        if (voice->drain != nullptr) {
            pa_operation_cancel(voice->drain);
            pa_operation_unref(voice->drain);
        }
        if (pa_stream* stream = voice->stream) {
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            pa_stream_set_state_callback(stream, &CImpl::OnLeftStreamState, this);
            // One still being made cannot be taken back yet: it is once the server has made it.
            const pa_stream_state_t state = pa_stream_get_state(stream);
            if (state == PA_STREAM_READY)
                pa_stream_disconnect(stream);
            else if (state != PA_STREAM_CREATING)
                Let(stream);
        }
        voice->pipe->Close();
        if (voice->answered)
            voice->answered(false, reason.starts_with(SOUND_NO_OUTPUT)
                                       ? reason
                                       : std::string(SOUND_NO_OUTPUT) + ": " + reason);
    }

    // A stream of a voice that ended, on its way out.
    static void OnLeftStreamState(pa_stream* stream, void* self) {
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            pa_stream_disconnect(stream);
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            static_cast<CImpl*>(self)->Let(stream);
            break;
        default:
            break;
        }
    }
    void Let(pa_stream* stream) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        // Not inside its own callback.
        Post([stream] { pa_stream_unref(stream); });
    }

    pa_threaded_mainloop* m_loop = nullptr;
    pa_mainloop_api* m_api = nullptr;
    int m_wakeFd = -1;
    std::mutex m_postedLock;
    std::vector<std::function<void()>> m_posted;
    // The loop's thread only.
    pa_context* m_context = nullptr;
    bool m_ready = false;
    bool m_toldLost = false;
    bool m_held = false;
    // The connection being made was asked for by a sound, not by the back-off.
    bool m_askedTry = false;
    std::string m_lostReason = SOUND_NO_OUTPUT;
    pa_time_event* m_timer = nullptr;
    pa_usec_t m_retryAfter = US_RETRY_FIRST;
    std::unique_ptr<CVoice> m_voice;
};

CSoundOutput::CSoundOutput() : m_impl(new CImpl) {}

CSoundOutput& CSoundOutput::Get() {
    static auto* output = new CSoundOutput;
    return *output;
}

std::size_t CSoundOutput::GetFirstRequest(const CSoundFormat& format) {
    const pa_sample_spec spec = ToPulseSpec(format);
    return pa_sample_spec_valid(&spec) != 0 ? pa_usec_to_bytes(US_SERVER_AHEAD, &spec) : 0;
}

bool CSoundOutput::Takes(const CSoundFormat& format) {
    const pa_sample_spec spec = ToPulseSpec(format);
    return format.sampleRate > 0 && format.channels > 0 && pa_sample_spec_valid(&spec) != 0 &&
           ToPulseMap(format).has_value();
}

void CSoundOutput::Start(std::shared_ptr<CSamplePipe> pipe, const CSoundFormat& format,
                         CAnswered answered, std::function<bool()> wanted) {
    if (!m_impl->IsRunning()) {
        pipe->Close();
        answered(false, m_impl->GetLostReason());
        return;
    }
    m_impl->Post([impl = m_impl, pipe = std::move(pipe), format, answered = std::move(answered),
                  wanted = std::move(wanted)]() mutable {
        if (wanted && !wanted()) {
            pipe->Close();
            return;
        }
        impl->Start(std::move(pipe), format, std::move(answered));
    });
}

void CSoundOutput::Feed(std::shared_ptr<CSamplePipe> pipe) {
    m_impl->Post([impl = m_impl, pipe = std::move(pipe)] { impl->Feed(pipe); });
}

void CSoundOutput::Silence() {
    m_impl->Post([impl = m_impl] { impl->Silence(); });
}
