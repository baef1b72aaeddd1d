#include "platform/media/engine/sound_engine.h"

#include "platform/media/sound_player.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QMediaDevices>

namespace {

struct CSoundState {
    // UI thread only: the sink playing now and the samples it reads.
    QAudioSink* sink = nullptr;
    QBuffer* buffer = nullptr;
};

CSoundState& State() {
    static CSoundState state;
    return state;
}

void StopCurrent(CSoundState& state) {
    if (state.sink) {
        state.sink->stop();
        delete state.sink;
        state.sink = nullptr;
    }
    delete state.buffer;
    state.buffer = nullptr;
}

} // namespace

void CSoundEngine::Play(const std::uint8_t* data, std::size_t size) {
    CSoundState& state = State();
    StopCurrent(state);
    const CWavFormat wav = ParseWavFormat(data, size);
    if (!wav.valid)
        return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    QAudioFormat format;
    format.setSampleRate(wav.sampleRate);
    format.setChannelCount(wav.channels);
    format.setSampleFormat(wav.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return;
    state.buffer = new QBuffer();
    state.buffer->setData(reinterpret_cast<const char*>(data + wav.dataOffset),
                          static_cast<qsizetype>(wav.dataSize));
    state.buffer->open(QIODevice::ReadOnly);
    state.sink = new QAudioSink(device, format);
    state.sink->start(state.buffer);
}

void CSoundEngine::Stop() {
    StopCurrent(State());
}
