#include "platform/media/engine/sound_engine.h"

#include "platform/media/engine/sound_decoder.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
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
// How often the decoding thread looks for room while the output plays what it holds.
constexpr auto INTERVAL_REFILL = std::chrono::milliseconds(10);
// Past what the output still holds when the last sample went in, before its stream is closed.
constexpr int MS_END_MARGIN = 50;

// Decoded samples on their way from the decoding thread to the output, a bounded ring.
class CSamplePipe {
public:
    explicit CSamplePipe(std::size_t capacity) : m_ring(capacity) {}

    // Decoding thread.
    std::size_t GetRoom() const {
        std::lock_guard guard(m_lock);
        return m_ring.size() - m_held;
    }
    // Adds up to the room's worth of bytes; true when the output had run dry waiting for them.
    bool Put(const std::uint8_t* data, std::size_t size) {
        std::lock_guard guard(m_lock);
        size = std::min(size, m_ring.size() - m_held);
        const std::size_t tail = (m_head + m_held) % m_ring.size();
        const std::size_t first = std::min(size, m_ring.size() - tail);
        std::memcpy(m_ring.data() + tail, data, first);
        std::memcpy(m_ring.data(), data + first, size - first);
        m_held += size;
        return std::exchange(m_starved, false);
    }
    // Nothing more comes; true when the output had run dry (it must hear that it is over).
    bool Finish() {
        std::lock_guard guard(m_lock);
        m_finished = true;
        return std::exchange(m_starved, false);
    }
    bool IsClosed() const {
        std::lock_guard guard(m_lock);
        return m_closed;
    }
    std::size_t GetHeld() const {
        std::lock_guard guard(m_lock);
        return m_held;
    }

    // Output side (the audio thread).
    std::size_t Take(char* out, std::size_t capacity) {
        std::lock_guard guard(m_lock);
        const std::size_t size = std::min(capacity, m_held);
        const std::size_t first = std::min(size, m_ring.size() - m_head);
        std::memcpy(out, m_ring.data() + m_head, first);
        std::memcpy(out + first, m_ring.data(), size - first);
        m_head = (m_head + size) % m_ring.size();
        m_held -= size;
        if (size == 0 && !m_finished)
            m_starved = true;
        return size;
    }
    bool IsDrained() const {
        std::lock_guard guard(m_lock);
        return m_finished && m_held == 0;
    }
    // The output is gone: decoding for it stops.
    void Close() {
        std::lock_guard guard(m_lock);
        m_closed = true;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::uint8_t> m_ring;
    std::size_t m_head = 0;
    std::size_t m_held = 0;
    bool m_finished = false;
    bool m_closed = false;
    bool m_starved = false;
};

// The output's view of the pipe: what the sink pulls from, on the audio thread, never waiting.
class CPipeDevice final : public QIODevice {
public:
    explicit CPipeDevice(std::shared_ptr<CSamplePipe> pipe) : m_pipe(std::move(pipe)) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        return static_cast<qint64>(m_pipe->GetHeld()) + QIODevice::bytesAvailable();
    }
    bool atEnd() const override { return m_pipe->IsDrained(); }
    // Samples (or the end) came after the output ran dry; it stopped asking until told.
    void Nudge() { emit readyRead(); }

protected:
    qint64 readData(char* data, qint64 capacity) override {
        return static_cast<qint64>(m_pipe->Take(data, static_cast<std::size_t>(capacity)));
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::shared_ptr<CSamplePipe> m_pipe;
};

// The thread the audio output lives on, with an event loop of its own. Qt Multimedia's device
// list and each stream's setup wait on the sound server (5 to 15 ms the first time a sound
// plays), which the room's UI thread must not; nothing else of the program uses Qt Multimedia.
class CAudioThread {
public:
    // UI thread, once. Stopped as the application ends, before the libraries' own teardown.
    CAudioThread() : m_thread(new QThread), m_host(new QObject) {
        m_thread->setObjectName("plumvane-audio");
        m_host->moveToThread(m_thread);
        m_thread->start();
        qAddPostRoutine(&CAudioThread::StopAtExit);
    }
    CAudioThread(const CAudioThread&) = delete;
    CAudioThread& operator=(const CAudioThread&) = delete;

    // Runs `work` on the audio thread, in the order posted.
    template <class TWork> void Post(TWork&& work) {
        QMetaObject::invokeMethod(m_host, std::forward<TWork>(work), Qt::QueuedConnection);
    }
    // Runs `work` on the audio thread and waits for its result; never from the audio thread.
    template <class TResult, class TWork> TResult Ask(TWork&& work) {
        TResult result{};
        QMetaObject::invokeMethod(m_host, std::forward<TWork>(work), Qt::BlockingQueuedConnection,
                                  &result);
        return result;
    }
    QObject* GetHost() const { return m_host; }

private:
    static void StopAtExit();

    QThread* m_thread;
    QObject* m_host;
};

// Never destroyed; its thread is stopped as the application ends.
CAudioThread& Audio() {
    static auto* audio = new CAudioThread;
    return *audio;
}

// The one voice. Audio thread only: the sink pulls from the device, which reads the pipe, so the
// three go together.
struct CVoice {
    std::shared_ptr<CSamplePipe> pipe;
    std::unique_ptr<CPipeDevice> device;
    std::unique_ptr<QAudioSink> sink;
};

// Never destroyed: a sink outliving the application at exit is left to the process's end.
CVoice& Voice() {
    static auto* voice = new CVoice;
    return *voice;
}

void Silence(CVoice& voice) {
    if (voice.sink)
        voice.sink->stop();
    voice.sink.reset();
    voice.device.reset();
    if (voice.pipe)
        voice.pipe->Close();
    voice.pipe.reset();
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
// holds has played, and only while no newer sound took its place.
void EndAfterLastSample(QAudioSink* sink) {
    const qsizetype held = std::max<qsizetype>(0, sink->bufferSize() - sink->bytesFree());
    const auto heldMs = static_cast<int>(
        sink->format().durationForBytes(static_cast<qint32>(std::min<qsizetype>(held, INT32_MAX))) /
        1000);
    QTimer::singleShot(heldMs + MS_END_MARGIN, Audio().GetHost(),
                       [finished = QPointer<QAudioSink>(sink)] {
                           if (finished && Voice().sink.get() == finished)
                               Silence(Voice());
                       });
}

// Starts the sound on the voice, pulling from the pipe the decoding thread fills. Audio thread.
void StartVoice(const std::shared_ptr<CSamplePipe>& pipe, const CSoundFormat& target) {
    CVoice& voice = Voice();
    Silence(voice);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    const QAudioFormat format = ToAudioFormat(target);
    if (device.isNull() || !device.isFormatSupported(format)) {
        pipe->Close();
        return;
    }
    voice.pipe = pipe;
    voice.device = std::make_unique<CPipeDevice>(pipe);
    voice.sink = std::make_unique<QAudioSink>(device, format);
    QAudioSink* sink = voice.sink.get();
    CPipeDevice* source = voice.device.get();
    // Idle is the end only once the pipe is drained; before, the output ran dry and the next
    // samples nudge it on. The sink is never deleted inside its own signal.
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink, source](QAudio::State state) {
        if (state == QAudio::IdleState && source->atEnd())
            EndAfterLastSample(sink);
    });
    sink->start(source);
}

// The voice is silenced and its thread ended while the application and the sound server's
// connection still exist.
void CAudioThread::StopAtExit() {
    CAudioThread& audio = Audio();
    QMetaObject::invokeMethod(
        audio.m_host, [] { Silence(Voice()); }, Qt::BlockingQueuedConnection);
    audio.m_thread->quit();
    audio.m_thread->wait();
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
    CSoundDecoding() : m_receiver(new QObject), m_thread([this] { Run(); }) {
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
        job.target = Audio().Ask<CSoundFormat>([] { return ChooseTarget(); });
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
        auto pipe = std::make_shared<CSamplePipe>(capacity);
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
                m_wake.wait_for(guard, INTERVAL_REFILL, [&] {
                    return !IsNewest(job.ticket) || pipe->IsClosed() ||
                           pipe->GetRoom() >= SIZE_DECODE_STEP;
                });
            }
            if (!IsNewest(job.ticket) || pipe->IsClosed())
                return;
            going = Fill(stream, *pipe, job.ticket);
            if (!going && pipe->Finish())
                Nudge(*pipe);
        }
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
        QMetaObject::invokeMethod(
            m_receiver,
            [this, ticket = job.ticket, taken = pipe != nullptr,
             answered = std::move(job.answered)] {
                if (IsNewest(ticket) && answered)
                    answered(taken);
            },
            Qt::QueuedConnection);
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
            if (voice.sink && voice.sink->state() == QAudio::IdleState && voice.device->atEnd())
                EndAfterLastSample(voice.sink.get());
        });
    }

    QObject* m_receiver;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::optional<CJob> m_pending;
    std::atomic<std::uint64_t> m_ticket = 0;
    // Decoding thread only: one step's samples on their way into the pipe.
    std::vector<std::uint8_t> m_step;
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
