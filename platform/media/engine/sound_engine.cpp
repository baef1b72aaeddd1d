#include "platform/media/engine/sound_engine.h"

#include "platform/media/engine/sound_decoder.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QMetaObject>
#include <QPointer>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The one voice. UI thread only: the sink plays from the buffer, which reads the samples in
// place, so the three go together.
struct CVoice {
    std::vector<std::uint8_t> samples;
    std::unique_ptr<QBuffer> buffer;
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
    voice.buffer.reset();
    voice.samples = {};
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

// Starts the decoded sound on the voice. UI thread.
void StartVoice(std::vector<std::uint8_t> samples, const CSoundFormat& target) {
    CVoice& voice = Voice();
    Silence(voice);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    const QAudioFormat format = ToAudioFormat(target);
    if (samples.empty() || device.isNull() || !device.isFormatSupported(format))
        return;
    voice.samples = std::move(samples);
    voice.buffer = std::make_unique<QBuffer>();
    voice.buffer->setData(
        QByteArray::fromRawData(reinterpret_cast<const char*>(voice.samples.data()),
                                static_cast<qsizetype>(voice.samples.size())));
    voice.buffer->open(QIODevice::ReadOnly);
    voice.sink = std::make_unique<QAudioSink>(device, format);
    QAudioSink* sink = voice.sink.get();
    // A finished sound gives its samples back. The sink is deleted outside its own signal and
    // its own events, and only while no newer sound took its place.
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink](QAudio::State state) {
        if (state != QAudio::IdleState)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [finished = QPointer<QAudioSink>(sink)] {
                if (finished && Voice().sink.get() == finished)
                    Silence(Voice());
            },
            Qt::QueuedConnection);
    });
    sink->start(voice.buffer.get());
}

// Decodes sounds on a thread of its own, so the room keeps drawing while a long or high-rate
// sound is converted (a tenth of a second and more). Only the newest sound matters: one asked
// for while another decodes takes its place, and a decoded sound that is no longer the newest
// is dropped.
class CSoundDecoding {
public:
    // UI thread. The receiver of decoded sounds lives there and is never deleted, so a sound
    // decoded as the program ends has somewhere to go.
    CSoundDecoding() : m_receiver(new QObject), m_thread([this] { Run(); }) {}
    CSoundDecoding(const CSoundDecoding&) = delete;
    CSoundDecoding& operator=(const CSoundDecoding&) = delete;

    // UI thread: decodes the bytes (a copy of them) for the target and starts them once done.
    void Begin(const std::uint8_t* data, std::size_t size, const CSoundFormat& target) {
        {
            std::lock_guard guard(m_lock);
            m_pending = CJob{++m_ticket, std::vector<std::uint8_t>(data, data + size), target};
        }
        m_wake.notify_one();
    }
    // UI thread: the sound asked for last is no longer wanted.
    void Cancel() {
        std::lock_guard guard(m_lock);
        ++m_ticket;
        m_pending.reset();
    }

private:
    struct CJob {
        std::uint64_t ticket = 0;
        std::vector<std::uint8_t> bytes;
        CSoundFormat target;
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
            auto samples = std::make_shared<std::vector<std::uint8_t>>(
                DecodeSound(job.bytes.data(), job.bytes.size(), job.target));
            job.bytes = {};
            QMetaObject::invokeMethod(
                m_receiver,
                [this, ticket = job.ticket, samples, target = job.target] {
                    if (IsNewest(ticket))
                        StartVoice(std::move(*samples), target);
                },
                Qt::QueuedConnection);
        }
    }

    bool IsNewest(std::uint64_t ticket) {
        std::lock_guard guard(m_lock);
        return ticket == m_ticket;
    }

    QObject* m_receiver;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::optional<CJob> m_pending;
    std::uint64_t m_ticket = 0;
    std::thread m_thread; // last: it starts once everything above exists
};

// Never destroyed, like the voice: its thread waits for work until the process ends.
CSoundDecoding& Decoding() {
    static auto* decoding = new CSoundDecoding;
    return *decoding;
}

} // namespace

bool CSoundEngine::Play(const std::uint8_t* data, std::size_t size) {
    Stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    // Taken or refused the same way with or without an output, so that which sounds are taken
    // does not depend on the machine. Decoded in full even without one, so that a machine
    // without sound takes the streamer's path up to the output.
    const CSoundFormat target =
        device.isNull() ? CSoundFormat{} : ToSoundFormat(device.preferredFormat());
    if (!HoldsSound(data, size, target))
        return false;
    Decoding().Begin(data, size, target);
    return true;
}

void CSoundEngine::Stop() {
    Decoding().Cancel();
    Silence(Voice());
}
