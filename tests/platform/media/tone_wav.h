#pragma once

// WAV files holding a sine tone of known pitch and amplitude, for the sound decoder's tests:
// PCM and float written here byte by byte, the codecs (ADPCM, G.711, MP3) made by ffmpeg
// (installed with the build tools).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace tonewav {

constexpr double TONE_HZ = 1000.0;
constexpr double TONE_AMPLITUDE = 0.5;

constexpr int TAG_PCM = 1;
constexpr int TAG_FLOAT = 3;
constexpr int TAG_EXTENSIBLE = 0xFFFE;

struct CToneWav {
    int formatTag = TAG_PCM;
    int subFormat = TAG_PCM; // what an EXTENSIBLE file holds: TAG_PCM or TAG_FLOAT
    int bits = 16;
    int channels = 1;
    int sampleRate = 48000;
    std::uint32_t channelMask = 0; // EXTENSIBLE only
    int toneChannel = -1;          // the one channel with the tone; -1: every channel
    double seconds = 0.5;
    bool bigEndian = false; // RIFX: the header and the samples big-endian
};

// A WAV file as it is written: chunk names and numbers, little-endian unless big-endian (RIFX).
struct CWavBytes {
    std::vector<std::uint8_t> bytes;
    bool bigEndian = false;
    void Text(const char* t) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(t[i]));
    }
    void Number(std::uint64_t v, int width) {
        for (int i = 0; i < width; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * (bigEndian ? width - 1 - i : i))));
    }
};

// Writes the tone's WAV a piece at a time to `put` (a span of bytes), so a file of any length
// never has to be held whole.
template <class TPut> void WriteToneWav(const CToneWav& spec, TPut&& put) {
    const bool extensible = spec.formatTag == TAG_EXTENSIBLE;
    const bool isFloat = (extensible ? spec.subFormat : spec.formatTag) == TAG_FLOAT;
    const int bytesPerSample = spec.bits / 8;
    const auto frames = static_cast<std::uint32_t>(std::lround(spec.seconds * spec.sampleRate));
    const std::uint32_t dataBytes = frames * static_cast<std::uint32_t>(spec.channels) *
                                    static_cast<std::uint32_t>(bytesPerSample);
    const std::uint32_t fmtBytes = extensible ? 40 : (isFloat ? 18 : 16);
    CWavBytes out;
    out.bigEndian = spec.bigEndian;
    out.Text(spec.bigEndian ? "RIFX" : "RIFF");
    out.Number(4 + 8 + fmtBytes + 8 + dataBytes, 4);
    out.Text("WAVE");
    out.Text("fmt ");
    out.Number(fmtBytes, 4);
    out.Number(static_cast<std::uint64_t>(spec.formatTag), 2);
    out.Number(static_cast<std::uint64_t>(spec.channels), 2);
    out.Number(static_cast<std::uint64_t>(spec.sampleRate), 4);
    out.Number(static_cast<std::uint64_t>(spec.sampleRate) *
                   static_cast<std::uint64_t>(spec.channels) *
                   static_cast<std::uint64_t>(bytesPerSample),
               4);
    out.Number(static_cast<std::uint64_t>(spec.channels * bytesPerSample), 2);
    out.Number(static_cast<std::uint64_t>(spec.bits), 2);
    if (extensible) {
        out.Number(22, 2);
        out.Number(static_cast<std::uint64_t>(spec.bits), 2);
        out.Number(spec.channelMask, 4);
        // The sub-format GUID: the format tag, then the fixed tail of the WAVE GUIDs.
        out.Number(static_cast<std::uint64_t>(spec.subFormat), 4);
        const std::uint8_t tail[] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                     0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        out.bytes.insert(out.bytes.end(), std::begin(tail), std::end(tail));
    } else if (isFloat) {
        out.Number(0, 2);
    }
    out.Text("data");
    out.Number(dataBytes, 4);
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        if (out.bytes.size() >= 64 * 1024) {
            put(out.bytes.data(), out.bytes.size());
            out.bytes.clear();
        }
        const double value =
            TONE_AMPLITUDE * std::sin(2.0 * std::numbers::pi * TONE_HZ * frame / spec.sampleRate);
        for (int channel = 0; channel < spec.channels; ++channel) {
            const double v = spec.toneChannel < 0 || spec.toneChannel == channel ? value : 0.0;
            if (isFloat && spec.bits == 32) {
                const float f = static_cast<float>(v);
                std::uint32_t raw = 0;
                std::memcpy(&raw, &f, 4);
                out.Number(raw, 4);
            } else if (isFloat) {
                std::uint64_t raw = 0;
                std::memcpy(&raw, &v, 8);
                out.Number(raw, 8);
            } else if (spec.bits == 8) {
                out.Number(static_cast<std::uint64_t>(std::lround(v * 127.0) + 128), 1);
            } else {
                const double full = std::ldexp(1.0, spec.bits - 1) - 1.0;
                out.Number(static_cast<std::uint64_t>(std::llround(v * full)), bytesPerSample);
            }
        }
    }
    put(out.bytes.data(), out.bytes.size());
}

inline std::vector<std::uint8_t> MakeToneWav(const CToneWav& spec) {
    std::vector<std::uint8_t> bytes;
    WriteToneWav(spec, [&](const std::uint8_t* data, std::size_t size) {
        bytes.insert(bytes.end(), data, data + size);
    });
    return bytes;
}

// The tone's WAV written to a file at `path`, however long; false where it cannot be written.
inline bool WriteToneWavFile(const QString& path, const CToneWav& spec) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool written = true;
    WriteToneWav(spec, [&](const std::uint8_t* data, std::size_t size) {
        written = written && file.write(reinterpret_cast<const char*>(data),
                                        static_cast<qint64>(size)) == static_cast<qint64>(size);
    });
    return written;
}

// A tone made by ffmpeg into `fileName` with the output options given, read back; empty when
// ffmpeg could not make it. Stereo puts the tone on the left only.
inline std::vector<std::uint8_t> MakeToneWithFfmpeg(const QTemporaryDir& dir,
                                                    const QString& fileName, int sampleRate,
                                                    int channels, double seconds,
                                                    const QStringList& outputOptions) {
    const QString tone =
        QString("%1*sin(2*PI*%2*t)").arg(TONE_AMPLITUDE).arg(TONE_HZ) + (channels == 2 ? "|0" : "");
    const QString path = QDir(dir.path()).filePath(fileName);
    const QStringList args =
        QStringList{"-loglevel",
                    "error",
                    "-y",
                    "-f",
                    "lavfi",
                    "-i",
                    QString("aevalsrc=exprs=%1:s=%2:d=%3").arg(tone).arg(sampleRate).arg(seconds)} +
        outputOptions + QStringList{path};
    if (QProcess::execute("ffmpeg", args) != 0)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// A tone coded by ffmpeg's encoder `codec` into a WAV file.
inline std::vector<std::uint8_t> MakeCodedToneWav(const QTemporaryDir& dir, const QString& codec,
                                                  int sampleRate, int channels, double seconds) {
    return MakeToneWithFfmpeg(dir, codec + ".wav", sampleRate, channels, seconds, {"-c:a", codec});
}

// A codec's own stream in a WAV whose fmt chunk names it by `formatTag` and nothing more.
inline std::vector<std::uint8_t> WrapInWav(int formatTag, int channels, int sampleRate,
                                           const std::vector<std::uint8_t>& stream) {
    CWavBytes out;
    out.Text("RIFF");
    out.Number(4 + 8 + 16 + 8 + stream.size(), 4);
    out.Text("WAVE");
    out.Text("fmt ");
    out.Number(16, 4);
    out.Number(static_cast<std::uint64_t>(formatTag), 2);
    out.Number(static_cast<std::uint64_t>(channels), 2);
    out.Number(static_cast<std::uint64_t>(sampleRate), 4);
    out.Number(16000, 4); // bytes a second: a guess the decoder does not use
    out.Number(1, 2);
    out.Number(0, 2);
    out.Text("data");
    out.Number(stream.size(), 4);
    out.bytes.insert(out.bytes.end(), stream.begin(), stream.end());
    return out.bytes;
}

} // namespace tonewav
