#include "platform/media/engine/sound_engine.h"

#include "platform/media/engine/sound_decoder.h"
#include "platform/media/engine/sound_output_internal.h"
#include "platform/media/engine/sound_pipe_internal.h"

#include <QCoreApplication>
#include <QEvent>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// How far decoding runs ahead of the server at most: a read held up this long (a busy machine's
// disk, a thread not run) is not heard, and a sound of any length costs the same memory. The
// pipe is topped up at each of the server's requests, so it stays this far ahead.
constexpr int SECONDS_AHEAD = 2;
constexpr std::size_t SIZE_PIPE_MIN = 64 * 1024;
constexpr std::size_t SIZE_PIPE_MAX = 8 * 1024 * 1024;
// Bytes decoded in one go before the pipe's room is looked at again.
constexpr std::size_t SIZE_DECODE_STEP = 16 * 1024;
// Until the server says what it takes at a request: a few refills a second.
constexpr std::size_t SHARE_REFILL = 8;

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

// The format the sound goes to the output in: its own where the server takes it, so that
// nothing converts it; else its own rate and type in stereo, else what every server takes.
CSoundFormat ChooseOutputFormat(const CSoundFormat& own) {
    if (CSoundOutput::Takes(own))
        return own;
    CSoundFormat stereo{own.sampleRate, 2, own.sampleType, 0};
    if (CSoundOutput::Takes(stereo))
        return stereo;
    stereo.sampleRate = 48000;
    return stereo;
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
    using CAnswered = std::function<void(bool taken, const std::string& reason)>;

    // UI thread. The receiver of answers lives there and is never deleted, so an answer made
    // as the program ends has somewhere to go.
    CSoundDecoding() : m_receiver(new CCallHost), m_thread([this] { Run(); }) {
        if (QCoreApplication* app = QCoreApplication::instance())
            m_receiver->moveToThread(app->thread());
    }
    CSoundDecoding(const CSoundDecoding&) = delete;
    CSoundDecoding& operator=(const CSoundDecoding&) = delete;

    // UI thread: opens the source for the output, starts it once its first samples are ready
    // and answers once the output has taken it or not.
    void Begin(const CSoundSource& source, CAnswered answered) {
        {
            std::lock_guard guard(m_lock);
            m_pending = CJob{++m_ticket, source, std::move(answered)};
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
        CAnswered answered;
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
        auto opened = std::make_unique<CSoundStream>();
        CSoundStream& stream = *opened;
        CSoundFormat target;
        if (!stream.Open(job.source, [&target](const CSoundFormat& own) {
                target = ChooseOutputFormat(own);
                return target;
            })) {
            const std::string reason = stream.GetError();
            opened.reset();
            Refuse(job, reason);
            return;
        }
        const std::size_t frameBytes = stream.GetFrameBytes();
        const std::size_t perSecond = static_cast<std::size_t>(target.sampleRate) * frameBytes;
        std::size_t capacity =
            std::clamp<std::size_t>(perSecond * SECONDS_AHEAD, SIZE_PIPE_MIN, SIZE_PIPE_MAX);
        capacity -= capacity % frameBytes;
        auto pipe = std::make_shared<CSamplePipe>(
            capacity, std::max(SIZE_DECODE_STEP, capacity / SHARE_REFILL), [this] {
                std::lock_guard guard(m_lock);
                m_wake.notify_one();
            });
        // Started as soon as the server's first request can be met, so the sound starts with
        // the click; the rest is decoded while the stream is being made.
        bool going = Fill(stream, pipe, job.ticket,
                          std::max(CSoundOutput::GetFirstRequest(target), frameBytes));
        if (pipe->GetHeld() == 0) {
            opened.reset();
            Refuse(job, "no samples decode");
            return;
        }
        if (!going)
            pipe->Finish();
        // Started only while still the newest when the output comes to it: a stop posted before
        // it is done first, and one after silences it.
        CSoundOutput::Get().Start(pipe, target, MakeAnswer(job),
                                  [this, ticket = job.ticket] { return IsNewest(ticket); });
        while (going) {
            {
                std::unique_lock guard(m_lock);
                m_wake.wait(guard, [&] { return !IsNewest(job.ticket) || pipe->IsWanting(); });
            }
            if (!IsNewest(job.ticket) || pipe->IsClosed())
                return;
            going = Fill(stream, pipe, job.ticket);
            // The output hears of the end whether or not it is waiting for samples: the server
            // may already hold them all and ask for nothing more, and the end is its cue to drain.
            if (!going) {
                pipe->Finish();
                CSoundOutput::Get().Feed(pipe);
            }
        }
    }

    // Decodes into the pipe while it has room, the sound is still wanted and the pipe holds less
    // than `enough`; false once the sound has ended.
    bool Fill(CSoundStream& stream, const std::shared_ptr<CSamplePipe>& pipe, std::uint64_t ticket,
              std::size_t enough = SIZE_PIPE_MAX) {
        m_step.resize(SIZE_DECODE_STEP);
        for (;;) {
            const std::size_t room = std::min(pipe->GetRoom(), m_step.size());
            if (room < stream.GetFrameBytes() || !IsNewest(ticket) || pipe->GetHeld() >= enough)
                return true;
            const std::size_t count = stream.Read(m_step.data(), room);
            if (count == 0)
                return false;
            // The output ran dry before these samples: it hears of them.
            if (pipe->Put(m_step.data(), count))
                CSoundOutput::Get().Feed(pipe);
        }
    }

    // The answer the UI thread hears, only while the sound is still the newest when it does.
    CAnswered MakeAnswer(CJob& job) {
        return [this, ticket = job.ticket,
                answered = std::move(job.answered)](bool taken, const std::string& reason) mutable {
            m_receiver->Post([this, ticket, taken, reason, answered = std::move(answered)] {
                if (IsNewest(ticket) && answered)
                    answered(taken, reason);
            });
        };
    }

    // The source is let go before the answer, so that the caller, once answered, holds the only
    // copy of a refused sound's bytes.
    void Refuse(CJob& job, const std::string& reason) {
        if (SoundMessages())
            std::fprintf(stderr, "plumvane: sound %s cannot play: %s\n",
                         job.source.path.empty() ? "(from memory)" : job.source.path.c_str(),
                         reason.c_str());
        job.source = {};
        MakeAnswer(job)(false, reason);
    }

    CCallHost* m_receiver;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::optional<CJob> m_pending;
    std::atomic<std::uint64_t> m_ticket = 0;
    // Decoding thread only: one step's samples on their way into the pipe.
    std::vector<std::uint8_t> m_step;
    std::thread m_thread; // last: it starts once everything above exists
};

// Never destroyed: its thread waits for work until the process ends.
CSoundDecoding& Decoding() {
    static auto* decoding = new CSoundDecoding;
    return *decoding;
}

} // namespace

void CSoundEngine::Play(const CSoundSource& source, CSoundEngine::CAnswered answered) {
    Stop();
    Decoding().Begin(source, std::move(answered));
}

void CSoundEngine::Stop() {
    Decoding().Cancel();
    CSoundOutput::Get().Silence();
}

void CSoundEngine::SetMessages(bool on) {
    SoundMessages() = on;
}
