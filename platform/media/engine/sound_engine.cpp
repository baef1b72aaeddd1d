#include "platform/media/engine/sound_engine.h"

#include "platform/media/engine/sound_decoder.h"
#include "platform/media/engine/sound_pipe_internal.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

// How far decoding runs ahead of the output: enough to ride out a busy machine, little enough
// that a sound of any length costs the same memory.
constexpr int SECONDS_AHEAD = 1;
constexpr std::size_t SIZE_PIPE_MIN = 64 * 1024;
constexpr std::size_t SIZE_PIPE_MAX = 8 * 1024 * 1024;
// Bytes decoded in one go before the pipe's room is looked at again.
constexpr std::size_t SIZE_DECODE_STEP = 16 * 1024;
// The decoding thread sleeps until the output has taken this share of the pipe: a few refills a
// second, with most of a second still ahead of the output at each.
constexpr std::size_t SHARE_REFILL = 4;
// Past what the output still holds when the last sample went in, before its stream is closed.
constexpr int MS_END_MARGIN = 50;
// How long the decoding thread waits for the audio thread's answer, and the application's end
// for the audio thread. Qt 6.4's PulseAudio sink waits without end for a stream that fails to
// open: an audio thread that does not answer within this is left where it stands, and a new one
// takes the next sound.
constexpr auto LIMIT_AUDIO_ANSWER = std::chrono::seconds(5);
constexpr int LIMIT_AUDIO_STOP_MS = 5000;
// Audio threads left stuck before sounds go unheard rather than costing another thread each.
constexpr int LIMIT_AUDIO_THREADS = 3;

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* token);
extern "C" void __tsan_release(void* token);
#endif

// Runs the calls posted to it on its thread, in the order posted. Qt's event queue hands a call
// over behind locks a thread sanitizer cannot see (Qt is not built with it), so a sanitized
// build is told of the hand-off, after the call is made and before it runs.
class CCallHost final : public QObject {
public:
    template <class TWork> void Post(TWork&& work) {
        auto* call = new CCall(std::function<void()>(std::forward<TWork>(work)));
#if defined(__SANITIZE_THREAD__)
        __tsan_release(this);
#endif
        QCoreApplication::postEvent(this, call);
    }

protected:
    bool event(QEvent* event) override {
#if defined(__SANITIZE_THREAD__)
        __tsan_acquire(this);
#endif
        if (event->type() != CCall::GetType())
            return QObject::event(event);
        static_cast<CCall*>(event)->work();
        return true;
    }

private:
    struct CCall final : QEvent {
        explicit CCall(std::function<void()> w) : QEvent(GetType()), work(std::move(w)) {}
        static QEvent::Type GetType() {
            static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
            return type;
        }
        std::function<void()> work;
    };
};

// The one voice of an audio thread: the sink pulls from the device, which reads the pipe, so the
// three go together. Used on its audio thread only.
struct CVoice {
    std::shared_ptr<CSamplePipe> pipe;
    std::unique_ptr<CPipeDevice> device;
    std::unique_ptr<QAudioSink> sink;
};

// Silenced before its thread ends; a thread left stuck keeps its own.
CVoice& Voice() {
    thread_local CVoice voice;
    return voice;
}

// The voice is emptied before anything of it is deleted: deleting a sink turns the event loop
// (Qt 6.4's PulseAudio sink does), and whatever runs there, a newer sound's start included,
// finds an empty voice and keeps what it sets up.
void Silence(CVoice& voice) {
    CVoice gone = std::exchange(voice, {});
    if (gone.pipe)
        gone.pipe->Close();
    if (gone.sink)
        gone.sink->stop();
    gone.sink.reset();
    gone.device.reset();
}

// The thread the audio output lives on, with an event loop of its own. Qt Multimedia's device
// list and each stream's setup wait on the sound server (5 to 15 ms the first time a sound
// plays), which the room's UI thread must not; nothing else of the program uses Qt Multimedia.
class CAudioThread {
public:
    CAudioThread() : m_thread(new QThread), m_host(new CCallHost) {
        m_thread->setObjectName("plumvane-audio");
        m_host->moveToThread(m_thread);
        m_thread->start();
    }
    CAudioThread(const CAudioThread&) = delete;
    CAudioThread& operator=(const CAudioThread&) = delete;

    // Runs `work` on the audio thread, in the order posted.
    template <class TWork> void Post(TWork&& work) { m_host->Post(std::forward<TWork>(work)); }
    // Runs `work` on the audio thread and waits for its result, at most `limit`: nothing where
    // the thread did not come to it in time. Never from the audio thread.
    template <class TResult, class TWork>
    std::optional<TResult> Ask(TWork work, std::chrono::milliseconds limit) {
        struct CReply {
            std::mutex lock;
            std::condition_variable done;
            std::optional<TResult> result;
        };
        auto reply = std::make_shared<CReply>();
        Post([reply, work = std::move(work)] {
            TResult result = work();
            std::lock_guard guard(reply->lock);
            reply->result = std::move(result);
            reply->done.notify_all();
        });
        std::unique_lock guard(reply->lock);
        reply->done.wait_for(guard, limit, [&] { return reply->result.has_value(); });
        return reply->result;
    }
    // Silences the voice and ends the thread; false where it did not end within `limitMs`, and
    // is left as it stands.
    bool Stop(int limitMs) {
        Post([] {
            Silence(Voice());
            QThread::currentThread()->quit();
        });
        return m_thread->wait(QDeadlineTimer(limitMs));
    }

private:
    QThread* m_thread;
    CCallHost* m_host;
};

// The current audio thread's voice is silenced and its thread ended while the application and
// the sound server's connection still exist; one stuck in the output is not waited for beyond a
// bound, and the program still ends.
void StopAudioAtExit();

std::atomic<CAudioThread*>& CurrentAudio() {
    static std::atomic<CAudioThread*> current = nullptr;
    return current;
}

// Never destroyed; its thread is stopped as the application ends. First asked for on the UI
// thread (a sound's start or stop).
CAudioThread& Audio() {
    static std::once_flag once;
    std::call_once(once, [] {
        CurrentAudio() = new CAudioThread;
        qAddPostRoutine(&StopAudioAtExit);
    });
    return *CurrentAudio().load();
}

// Whether an audio thread was left where it stood. One waiting inside Qt's PulseAudio sink makes
// the sound server's teardown at exit abort (its lock still has a waiter).
std::atomic<bool>& AudioLeftStuck() {
    static std::atomic<bool> stuck = false;
    return stuck;
}

// The current audio thread did not answer in time: the next sounds go to a new one, while few
// enough were left behind; false where none was made. Decoding thread.
bool ReplaceStuckAudio() {
    static int replaced = 0;
    AudioLeftStuck() = true;
    if (replaced == LIMIT_AUDIO_THREADS)
        return false;
    ++replaced;
    // Kept, as the current one is, though it is never asked for again.
    static auto* left = new std::vector<CAudioThread*>;
    left->push_back(CurrentAudio());
    CurrentAudio() = new CAudioThread;
    return true;
}

// The process ends with the status it was given, without the teardown still to come: the
// libraries' own, which would wait on or abort at an audio thread left stuck.
void EndBeforeLibraryTeardown(int status, void*) {
    std::fflush(nullptr);
    _exit(status);
}

void StopAudioAtExit() {
    CAudioThread* audio = CurrentAudio().load();
    if (audio != nullptr && !audio->Stop(LIMIT_AUDIO_STOP_MS))
        AudioLeftStuck() = true;
    // Runs before every exit handler registered earlier, the sound libraries' among them.
    if (AudioLeftStuck()) {
        std::fprintf(stderr, "plumvane: the audio output is stuck; the program ends without it\n");
        on_exit(&EndBeforeLibraryTeardown, nullptr);
    }
}

CSoundFormat ToSoundFormat(const QAudioFormat& format) {
    CSoundFormat out;
    if (format.sampleRate() > 0)
        out.sampleRate = format.sampleRate();
    if (format.channelCount() > 0)
        out.channels = format.channelCount();
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
        out.sampleType = ESampleType::UINT8;
        break;
    case QAudioFormat::Int32:
        out.sampleType = ESampleType::INT32;
        break;
    case QAudioFormat::Float:
        out.sampleType = ESampleType::FLOAT;
        break;
    default:
        out.sampleType = ESampleType::INT16;
        break;
    }
    return out;
}

QAudioFormat ToAudioFormat(const CSoundFormat& format) {
    QAudioFormat out;
    out.setSampleRate(format.sampleRate);
    out.setChannelCount(format.channels);
    switch (format.sampleType) {
    case ESampleType::UINT8:
        out.setSampleFormat(QAudioFormat::UInt8);
        break;
    case ESampleType::INT16:
        out.setSampleFormat(QAudioFormat::Int16);
        break;
    case ESampleType::INT32:
        out.setSampleFormat(QAudioFormat::Int32);
        break;
    case ESampleType::FLOAT:
        out.setSampleFormat(QAudioFormat::Float);
        break;
    }
    return out;
}

// Once the last sample went to the output, its stream is closed after what the output still
// holds has played, and only while no newer sound took its place. A timer of the sink's own, so
// that it goes with the sink.
void EndAfterLastSample(QAudioSink* sink) {
    const qsizetype held = std::max<qsizetype>(0, sink->bufferSize() - sink->bytesFree());
    const auto heldMs = static_cast<int>(
        sink->format().durationForBytes(static_cast<qint32>(std::min<qsizetype>(held, INT32_MAX))) /
        1000);
    QTimer::singleShot(heldMs + MS_END_MARGIN, sink, [sink] {
        if (Voice().sink.get() == sink)
            Silence(Voice());
    });
}

// Starts the sound on the voice, pulling from the pipe the decoding thread fills. Audio thread.
void StartVoice(const std::shared_ptr<CSamplePipe>& pipe, const CSoundFormat& target) {
    CVoice& voice = Voice();
    Silence(voice);
    // A newer sound started while the old sink was deleted: it keeps the voice.
    const QAudioDevice device = voice.sink ? QAudioDevice() : QMediaDevices::defaultAudioOutput();
    const QAudioFormat format = ToAudioFormat(target);
    if (device.isNull() || !device.isFormatSupported(format)) {
        pipe->Close();
        return;
    }
    voice.pipe = pipe;
    voice.device = std::make_unique<CPipeDevice>(pipe);
    voice.sink = std::make_unique<QAudioSink>(device, format);
    QAudioSink* sink = voice.sink.get();
    // Idle is the end only once the pipe is drained; before, the output ran dry and the next
    // samples nudge it on. A change told while the sink is stopped or deleted (its destructor
    // turns the event loop) finds it gone from the voice, and is no news. The sink is never
    // deleted inside its own signal.
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink, pipe](QAudio::State state) {
        if (state == QAudio::IdleState && Voice().sink.get() == sink && pipe->IsDrained())
            EndAfterLastSample(sink);
    });
    sink->start(voice.device.get());
}

// The output's format: what the default device prefers, or the usual format without one, so
// that which sounds are taken does not depend on the machine. Audio thread.
CSoundFormat ChooseTarget() {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    return device.isNull() ? CSoundFormat{} : ToSoundFormat(device.preferredFormat());
}

// Whether refusals are told on stderr; set by whichever thread opens the module.
std::atomic<bool>& SoundMessages() {
    static std::atomic<bool> on = false;
    return on;
}

// Opens and decodes sounds on a thread of its own, a block ahead of the output, so the room
// keeps drawing whatever the sound's length, rate or file size. Only the newest sound matters:
// one asked for while another opens or plays takes its place, and one that is no longer the
// newest is dropped wherever it stands.
class CSoundDecoding {
public:
    // UI thread. The receiver of answers lives there and is never deleted, so an answer made
    // as the program ends has somewhere to go.
    CSoundDecoding() : m_receiver(new CCallHost), m_thread([this] { Run(); }) {
        if (QCoreApplication* app = QCoreApplication::instance())
            m_receiver->moveToThread(app->thread());
    }
    CSoundDecoding(const CSoundDecoding&) = delete;
    CSoundDecoding& operator=(const CSoundDecoding&) = delete;

    // UI thread: opens the source for the output, starts it once its first samples are ready
    // and answers.
    void Begin(const CSoundSource& source, std::function<void(bool)> answered) {
        {
            std::lock_guard guard(m_lock);
            m_pending = CJob{++m_ticket, source, {}, std::move(answered)};
        }
        m_wake.notify_one();
    }
    // UI thread: the sound asked for last is no longer wanted.
    void Cancel() {
        {
            std::lock_guard guard(m_lock);
            ++m_ticket;
            m_pending.reset();
        }
        m_wake.notify_one();
    }
    bool IsNewest(std::uint64_t ticket) const { return ticket == m_ticket.load(); }

private:
    struct CJob {
        std::uint64_t ticket = 0;
        CSoundSource source;
        CSoundFormat target;
        std::function<void(bool)> answered;
    };

    void Run() {
        pthread_setname_np(pthread_self(), "plumvane-sound");
        for (;;) {
            CJob job;
            {
                std::unique_lock guard(m_lock);
                m_wake.wait(guard, [this] { return m_pending.has_value(); });
                job = std::move(*m_pending);
                m_pending.reset();
            }
            Play(job);
        }
    }

    void Play(CJob& job) {
        job.target = AskTarget();
        auto opened = std::make_unique<CSoundStream>();
        CSoundStream& stream = *opened;
        if (!stream.Open(job.source, job.target)) {
            const std::string reason = stream.GetError();
            opened.reset();
            Refuse(job, reason);
            return;
        }
        const std::size_t frameBytes = stream.GetFrameBytes();
        const std::size_t perSecond = static_cast<std::size_t>(job.target.sampleRate) * frameBytes;
        std::size_t capacity =
            std::clamp<std::size_t>(perSecond * SECONDS_AHEAD, SIZE_PIPE_MIN, SIZE_PIPE_MAX);
        capacity -= capacity % frameBytes;
        auto pipe = std::make_shared<CSamplePipe>(
            capacity, std::max(SIZE_DECODE_STEP, capacity / SHARE_REFILL), [this] {
                std::lock_guard guard(m_lock);
                m_wake.notify_one();
            });
        // Started with as much as the pipe holds (a short sound whole), so the output never
        // waits at the start.
        bool going = Fill(stream, *pipe, job.ticket);
        if (pipe->GetHeld() == 0) {
            opened.reset();
            Refuse(job, "no samples decode");
            return;
        }
        if (!going)
            pipe->Finish();
        Answer(job, pipe);
        while (going) {
            {
                std::unique_lock guard(m_lock);
                m_wake.wait(guard, [&] { return !IsNewest(job.ticket) || pipe->IsWanting(); });
            }
            if (!IsNewest(job.ticket) || pipe->IsClosed())
                return;
            going = Fill(stream, *pipe, job.ticket);
            if (!going && pipe->Finish())
                Nudge(*pipe);
        }
    }

    // The output's format, asked of the audio thread. One that does not answer in time is
    // stuck in the output: the next sounds go to a new one, and this sound is decoded for the
    // usual format all the same. Once no new one is made, sounds are no longer heard, and are
    // answered without waiting.
    CSoundFormat AskTarget() {
        if (m_outputLost)
            return CSoundFormat{};
        if (const std::optional<CSoundFormat> target =
                Audio().Ask<CSoundFormat>([] { return ChooseTarget(); }, LIMIT_AUDIO_ANSWER))
            return *target;
        if (SoundMessages())
            std::fprintf(stderr, "plumvane: the audio output does not answer\n");
        m_outputLost = !ReplaceStuckAudio();
        return CSoundFormat{};
    }

    // Decodes into the pipe while it has room and the sound is still wanted; false once the
    // sound has ended.
    bool Fill(CSoundStream& stream, CSamplePipe& pipe, std::uint64_t ticket) {
        m_step.resize(SIZE_DECODE_STEP);
        for (;;) {
            const std::size_t room = std::min(pipe.GetRoom(), m_step.size());
            if (room < stream.GetFrameBytes() || !IsNewest(ticket))
                return true;
            const std::size_t count = stream.Read(m_step.data(), room);
            if (count == 0)
                return false;
            if (pipe.Put(m_step.data(), count))
                Nudge(pipe);
        }
    }

    // Starts the sound on the audio thread and answers on the UI thread, each only while it is
    // still the newest sound when that thread comes to it.
    void Answer(CJob& job, const std::shared_ptr<CSamplePipe>& pipe) {
        if (pipe)
            Audio().Post([this, ticket = job.ticket, pipe, target = job.target] {
                if (IsNewest(ticket))
                    StartVoice(pipe, target);
                else
                    pipe->Close();
            });
        m_receiver->Post([this, ticket = job.ticket, taken = pipe != nullptr,
                          answered = std::move(job.answered)] {
            if (IsNewest(ticket) && answered)
                answered(taken);
        });
    }

    // The source is let go before the answer, so that the caller, once answered, holds the only
    // copy of a refused sound's bytes.
    void Refuse(CJob& job, const std::string& reason) {
        if (SoundMessages())
            std::fprintf(stderr, "plumvane: sound %s cannot play: %s\n",
                         job.source.path.empty() ? "(from memory)" : job.source.path.c_str(),
                         reason.c_str());
        job.source = {};
        Answer(job, nullptr);
    }

    // Tells the output that the pipe it ran dry on has more (or its end). An output that ran dry
    // just before the pipe's end was marked reads nothing more and stays idle, so its end is
    // seen here rather than by a change of its state.
    void Nudge(const CSamplePipe& pipe) {
        Audio().Post([which = &pipe] {
            CVoice& voice = Voice();
            if (voice.pipe.get() != which || !voice.device)
                return;
            voice.device->Nudge();
            if (voice.sink && voice.sink->state() == QAudio::IdleState && voice.pipe->IsDrained())
                EndAfterLastSample(voice.sink.get());
        });
    }

    CCallHost* m_receiver;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::optional<CJob> m_pending;
    std::atomic<std::uint64_t> m_ticket = 0;
    // Decoding thread only: one step's samples on their way into the pipe, and whether the
    // audio output was given up.
    std::vector<std::uint8_t> m_step;
    bool m_outputLost = false;
    std::thread m_thread; // last: it starts once everything above exists
};

// Never destroyed, like the voice: its thread waits for work until the process ends.
CSoundDecoding& Decoding() {
    static auto* decoding = new CSoundDecoding;
    return *decoding;
}

} // namespace

void CSoundEngine::Play(const CSoundSource& source, std::function<void(bool taken)> answered) {
    Stop();
    Decoding().Begin(source, std::move(answered));
}

void CSoundEngine::Stop() {
    Decoding().Cancel();
    Audio().Post([] { Silence(Voice()); });
}

void CSoundEngine::SetMessages(bool on) {
    SoundMessages() = on;
}
