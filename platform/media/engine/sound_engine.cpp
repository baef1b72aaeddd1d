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

#include <memory>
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

} // namespace

bool CSoundEngine::Play(const std::uint8_t* data, std::size_t size) {
    CVoice& voice = Voice();
    Silence(voice);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    // Decoded even without an output, so that which sounds are taken does not depend on the
    // machine.
    const CSoundFormat target =
        device.isNull() ? CSoundFormat{} : ToSoundFormat(device.preferredFormat());
    std::vector<std::uint8_t> samples = DecodeSound(data, size, target);
    if (samples.empty())
        return false;
    const QAudioFormat format = ToAudioFormat(target);
    if (device.isNull() || !device.isFormatSupported(format))
        return true;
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
    return true;
}

void CSoundEngine::Stop() {
    Silence(Voice());
}
