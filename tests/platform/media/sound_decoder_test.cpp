#include "platform/media/engine/sound_decoder.h"
#include "platform/media/engine/sound_decoder_internal.h"
#include "support/pcm_wav.h"
#include "tone_wav.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tonewav;
using wavmake::MakeWav;

// A level in a case's table: the tone is on this channel, lowered by a downmix by an amount the
// test does not fix, yet clearly heard.
constexpr double LEVEL_DOWNMIXED = -1.0;

const CSoundFormat FLOAT_STEREO_48K{48000, 2, ESampleType::FLOAT};

int BytesPerSample(ESampleType type) {
    switch (type) {
    case ESampleType::UINT8:
        return 1;
    case ESampleType::INT16:
        return 2;
    case ESampleType::INT32:
    case ESampleType::FLOAT:
        return 4;
    }
    return 1;
}

// One output sample, read as the output would, as a fraction of full scale.
double ReadSample(const std::uint8_t* p, ESampleType type) {
    switch (type) {
    case ESampleType::UINT8:
        return (p[0] - 128) / 128.0;
    case ESampleType::INT16: {
        std::int16_t v = 0;
        std::memcpy(&v, p, 2);
        return v / 32768.0;
    }
    case ESampleType::INT32: {
        std::int32_t v = 0;
        std::memcpy(&v, p, 4);
        return v / 2147483648.0;
    }
    case ESampleType::FLOAT: {
        float v = 0;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
    return 0;
}

// What one output channel holds between two times: its RMS level and how often it crosses zero
// (twice per cycle of a tone).
struct CChannelMeasure {
    double rms = 0;
    int crossings = 0;
};

CChannelMeasure MeasureChannel(const std::vector<std::uint8_t>& samples, const CSoundFormat& format,
                               int channel, double fromSeconds, double toSeconds) {
    const int sampleBytes = BytesPerSample(format.sampleType);
    const std::size_t frameBytes = static_cast<std::size_t>(sampleBytes * format.channels);
    const auto first = static_cast<std::size_t>(fromSeconds * format.sampleRate);
    const auto last = std::min(static_cast<std::size_t>(toSeconds * format.sampleRate),
                               samples.size() / frameBytes);
    CChannelMeasure out;
    double sum = 0;
    double previous = 0;
    for (std::size_t frame = first; frame < last; ++frame) {
        const double v = ReadSample(samples.data() + frame * frameBytes +
                                        static_cast<std::size_t>(channel * sampleBytes),
                                    format.sampleType);
        sum += v * v;
        if (frame > first && ((previous < 0) != (v < 0)))
            ++out.crossings;
        previous = v;
    }
    if (last > first)
        out.rms = std::sqrt(sum / static_cast<double>(last - first));
    return out;
}

// The whole sound as the stream gives it, pulled a block of odd size at a time as an output
// pulls (a block need not end on a frame).
std::vector<std::uint8_t> DecodeAll(const CSoundSource& source, const CSoundFormat& target) {
    CSoundStream stream;
    std::vector<std::uint8_t> samples;
    if (!stream.Open(source, target))
        return samples;
    std::vector<std::uint8_t> block(3001);
    while (const std::size_t count = stream.Read(block.data(), block.size())) {
        EXPECT_EQ(count % stream.GetFrameBytes(), 0u);
        samples.insert(samples.end(), block.begin(), block.begin() + static_cast<long>(count));
    }
    EXPECT_EQ(stream.Read(block.data(), block.size()), 0u) << "a stream that ended stays ended";
    return samples;
}

std::vector<std::uint8_t> DecodeAll(const std::vector<std::uint8_t>& bytes,
                                    const CSoundFormat& target) {
    return DecodeAll({{}, std::make_shared<const std::vector<std::uint8_t>>(bytes)}, target);
}

double SecondsOf(const std::vector<std::uint8_t>& samples, const CSoundFormat& format) {
    const auto frameBytes =
        static_cast<std::size_t>(BytesPerSample(format.sampleType) * format.channels);
    return static_cast<double>(samples.size() / frameBytes) / format.sampleRate;
}

// Every WAV a system player plays comes out of the decoder as the tone it holds: as long as it
// is, at its level, on the channel it is on, and at its pitch (a sample width or rate read wrong
// gives noise, the wrong length or the wrong pitch). The outputs vary too, as devices do.
// The readers take every seek that lands inside the bytes or exactly at their end (where a chunk
// that ends the file leaves the demuxer), and refuse every other, from each starting point.
TEST(SoundDecoder, ReadersSeekWithinTheBytesAndToTheirEnd) {
    constexpr std::int64_t REFUSED = -1;
    const struct {
        const char* name;
        std::int64_t offset;
        int whence;
        std::int64_t position;
        std::int64_t size;
        std::int64_t expected;
    } cases[] = {
        {"start", 0, SEEK_SET, 30, 100, 0},
        {"inside", 44, SEEK_SET, 0, 100, 44},
        {"exactly the end", 100, SEEK_SET, 0, 100, 100},
        {"past the end", 101, SEEK_SET, 0, 100, REFUSED},
        {"before the start", -1, SEEK_SET, 50, 100, REFUSED},
        {"on from here", 8, SEEK_CUR, 36, 100, 44},
        {"back from here", -36, SEEK_CUR, 36, 100, 0},
        {"from here exactly to the end", 64, SEEK_CUR, 36, 100, 100},
        {"from here past the end", 65, SEEK_CUR, 36, 100, REFUSED},
        {"from here before the start", -37, SEEK_CUR, 36, 100, REFUSED},
        {"the end itself", 0, SEEK_END, 0, 100, 100},
        {"back from the end to the start", -100, SEEK_END, 0, 100, 0},
        {"past the end from the end", 1, SEEK_END, 0, 100, REFUSED},
        {"before the start from the end", -101, SEEK_END, 0, 100, REFUSED},
        {"no bytes, at their end", 0, SEEK_SET, 0, 0, 0},
        {"no bytes, past their end", 1, SEEK_CUR, 0, 0, REFUSED},
        {"largest offset", INT64_MAX, SEEK_CUR, 36, 100, REFUSED},
        {"smallest offset", INT64_MIN, SEEK_END, 0, 100, REFUSED},
        {"no such starting point", 0, 7, 0, 100, REFUSED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseSeekPosition(c.offset, c.whence, c.position, c.size), c.expected);
    }
}

TEST(SoundDecoder, EveryWavVariantGivesTheToneItHolds) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const double a = TONE_AMPLITUDE;
    struct CCase {
        std::string name;
        std::vector<std::uint8_t> bytes;
        CSoundFormat target;
        double seconds;
        double lengthSlack;         // seconds; a codec's last block or delay may add silence
        std::vector<double> levels; // the tone's amplitude on each output channel
        double levelTolerance;      // relative
    };
    const auto coded = [&](const char* codec, int rate, int channels) {
        return MakeCodedToneWav(dir, codec, rate, channels, 1.0);
    };
    const CSoundFormat int16Stereo48k{48000, 2, ESampleType::INT16};
    const std::vector<CCase> cases = {
        {"8-bit mono 8 kHz",
         MakeToneWav({.bits = 8, .sampleRate = 8000}),
         FLOAT_STEREO_48K,
         0.5,
         0.005,
         {a, a},
         0.03},
        {"16-bit stereo 44.1 kHz, tone on the right",
         MakeToneWav({.channels = 2, .sampleRate = 44100, .toneChannel = 1}),
         FLOAT_STEREO_48K,
         0.5,
         0.005,
         {0, a},
         0.02},
        {"24-bit mono 48 kHz", MakeToneWav({.bits = 24}), int16Stereo48k, 0.5, 0.005, {a, a}, 0.02},
        {"32-bit stereo 96 kHz, tone on the left",
         MakeToneWav({.bits = 32, .channels = 2, .sampleRate = 96000, .toneChannel = 0}),
         FLOAT_STEREO_48K,
         0.5,
         0.005,
         {a, 0},
         0.02},
        {"16-bit mono 8 kHz to an 8-bit mono output",
         MakeToneWav({.sampleRate = 8000}),
         {8000, 1, ESampleType::UINT8},
         0.5,
         0.005,
         {a},
         0.03},
        {"float mono 44.1 kHz",
         MakeToneWav({.formatTag = TAG_FLOAT, .bits = 32, .sampleRate = 44100}),
         {44100, 2, ESampleType::INT16},
         0.5,
         0.005,
         {a, a},
         0.02},
        {"double stereo 48 kHz",
         MakeToneWav({.formatTag = TAG_FLOAT, .bits = 64, .channels = 2}),
         FLOAT_STEREO_48K,
         0.5,
         0.005,
         {a, a},
         0.02},
        {"EXTENSIBLE 24-bit stereo 96 kHz, tone on the left",
         MakeToneWav({.formatTag = TAG_EXTENSIBLE,
                      .bits = 24,
                      .channels = 2,
                      .sampleRate = 96000,
                      .channelMask = 0x3,
                      .toneChannel = 0}),
         FLOAT_STEREO_48K,
         0.5,
         0.005,
         {a, 0},
         0.02},
        {"EXTENSIBLE float 5.1 to a 5.1 output, tone on the front right",
         MakeToneWav({.formatTag = TAG_EXTENSIBLE,
                      .subFormat = TAG_FLOAT,
                      .bits = 32,
                      .channels = 6,
                      .channelMask = 0x3F,
                      .toneChannel = 1}),
         {48000, 6, ESampleType::INT32},
         0.5,
         0.005,
         {0, a, 0, 0, 0, 0},
         0.02},
        {"EXTENSIBLE 16-bit 5.1 to stereo, tone on the front left",
         MakeToneWav(
             {.formatTag = TAG_EXTENSIBLE, .channels = 6, .channelMask = 0x3F, .toneChannel = 0}),
         FLOAT_STEREO_48K,
         0.5,
         0.005,
         {LEVEL_DOWNMIXED, 0},
         0.02},
        {"IMA ADPCM mono 22.05 kHz",
         coded("adpcm_ima_wav", 22050, 1),
         FLOAT_STEREO_48K,
         1.0,
         0.1,
         {a, a},
         0.06},
        {"MS ADPCM stereo 44.1 kHz, tone on the left",
         coded("adpcm_ms", 44100, 2),
         FLOAT_STEREO_48K,
         1.0,
         0.1,
         {a, 0},
         0.06},
        {"mu-law mono 8 kHz",
         coded("pcm_mulaw", 8000, 1),
         FLOAT_STEREO_48K,
         1.0,
         0.005,
         {a, a},
         0.03},
        {"A-law mono 8 kHz",
         coded("pcm_alaw", 8000, 1),
         FLOAT_STEREO_48K,
         1.0,
         0.005,
         {a, a},
         0.03},
        {"MP3 stereo 44.1 kHz, tone on the left",
         coded("libmp3lame", 44100, 2),
         FLOAT_STEREO_48K,
         1.0,
         0.08,
         {a, 0},
         0.1},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty()) << "ffmpeg made no file";
        const std::vector<std::uint8_t> samples = DecodeAll(c.bytes, c.target);
        const auto frameBytes =
            static_cast<std::size_t>(BytesPerSample(c.target.sampleType) * c.target.channels);
        ASSERT_FALSE(samples.empty());
        EXPECT_EQ(samples.size() % frameBytes, 0u);
        // Codecs only ever add: delay before, padding after.
        const double seconds = SecondsOf(samples, c.target);
        EXPECT_GE(seconds, c.seconds - 0.001);
        EXPECT_LE(seconds, c.seconds + c.lengthSlack);
        // The middle, clear of a codec's delay and a converter's filter at both ends.
        const double from = c.seconds / 4;
        const double to = c.seconds * 3 / 4;
        const double toneRms = a / std::sqrt(2.0);
        ASSERT_EQ(c.levels.size(), static_cast<std::size_t>(c.target.channels));
        for (int channel = 0; channel < c.target.channels; ++channel) {
            SCOPED_TRACE("channel " + std::to_string(channel));
            const double level = c.levels[static_cast<std::size_t>(channel)];
            const CChannelMeasure measure = MeasureChannel(samples, c.target, channel, from, to);
            if (level == 0) {
                EXPECT_LT(measure.rms, 0.01 * toneRms);
                continue;
            }
            if (level == LEVEL_DOWNMIXED) {
                EXPECT_GT(measure.rms, 0.25 * toneRms);
                EXPECT_LT(measure.rms, toneRms * (1 + c.levelTolerance));
            } else {
                EXPECT_NEAR(measure.rms, level / std::sqrt(2.0),
                            c.levelTolerance * level / std::sqrt(2.0));
            }
            const double cycles = TONE_HZ * (to - from);
            EXPECT_NEAR(measure.crossings, 2 * cycles, 0.01 * 2 * cycles);
        }
    }
}

// Two MP3 streams joined end to end, the second at half the rate: the converter is made again
// where the rate changes, so the second half keeps its pitch and length and the first loses
// nothing to the change.
TEST(SoundDecoder, RateChangingMidwayKeepsPitchAndLength) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList rawMp3 = {"-c:a",           "libmp3lame", "-write_xing", "0",
                                "-id3v2_version", "0",          "-f",          "mp3"};
    std::vector<std::uint8_t> joined = MakeToneWithFfmpeg(dir, "a.mp3", 44100, 1, 0.5, rawMp3);
    const std::vector<std::uint8_t> second =
        MakeToneWithFfmpeg(dir, "b.mp3", 22050, 1, 0.5, rawMp3);
    ASSERT_FALSE(joined.empty());
    ASSERT_FALSE(second.empty());
    joined.insert(joined.end(), second.begin(), second.end());
    const std::vector<std::uint8_t> wav = WrapInWav(0x55, 1, 44100, joined);

    const std::vector<std::uint8_t> samples = DecodeAll(wav, FLOAT_STEREO_48K);
    // Each encoder adds its delay and pads its last frame.
    const double seconds = SecondsOf(samples, FLOAT_STEREO_48K);
    EXPECT_GE(seconds, 1.0);
    EXPECT_LE(seconds, 1.16);
    const double toneRms = TONE_AMPLITUDE / std::sqrt(2.0);
    for (const auto& [from, to] : {std::pair{0.1, 0.4}, std::pair{0.75, 1.0}}) {
        SCOPED_TRACE("from " + std::to_string(from) + " s");
        const CChannelMeasure measure = MeasureChannel(samples, FLOAT_STEREO_48K, 0, from, to);
        EXPECT_NEAR(measure.rms, toneRms, 0.1 * toneRms);
        EXPECT_NEAR(measure.crossings, 2 * TONE_HZ * (to - from), 0.01 * 2 * TONE_HZ * (to - from));
    }
}

// A converter holds back the end of a sound for its filter, and lowering the rate it lets nothing
// out of a short one: every sound, however short, keeps its length at the output's rate, and
// nothing is added after it.
TEST(SoundDecoder, ShortSoundsKeepTheirLength) {
    struct CCase {
        int frames;
        int sourceRate;
        int targetRate;
    };
    const CCase cases[] = {
        {10, 48000, 8000},    {10, 48000, 44100},   {40, 48000, 8000},
        {100, 96000, 8000},   {64, 8000, 48000},    {1000, 8000, 48000},
        {1000, 44100, 48000}, {1000, 48000, 48000}, {24000, 48000, 8000},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames at " + std::to_string(c.sourceRate) +
                     " Hz to " + std::to_string(c.targetRate) + " Hz");
        const std::vector<std::uint8_t> wav = MakeToneWav(
            {.sampleRate = c.sourceRate, .seconds = static_cast<double>(c.frames) / c.sourceRate});
        const CSoundFormat target{c.targetRate, 1, ESampleType::INT16};
        const auto expected =
            std::lround(static_cast<double>(c.frames) * c.targetRate / c.sourceRate);
        EXPECT_EQ(DecodeAll(wav, target).size() / 2, static_cast<std::size_t>(expected));
    }
}

// Bytes that are no WAV, or hold no sound, give nothing; a file cut short gives what it holds,
// and one with chunks of its own still gives its samples. What a header claims is held to what
// the file holds. Nothing reads past the bytes (the sanitized build checks).
TEST(SoundDecoder, DamagedBytesGiveWhatTheyHoldOrNothing) {
    const std::vector<std::uint8_t> tone = MakeToneWav({});
    std::vector<std::uint8_t> hostileFmt = MakeWav(1, 1, 16, 10, 10);
    hostileFmt[16] = 0xFF; // the fmt chunk claims 64 KiB
    hostileFmt[17] = 0xFF;
    const auto withHeader = [](int tag, int channels, int bits, int rate) {
        std::vector<std::uint8_t> wav = MakeWav(tag, channels, bits, 400, 400, 0x37);
        for (int i = 0; i < 4; ++i)
            wav[24 + i] = static_cast<std::uint8_t>(rate >> (8 * i));
        return wav;
    };
    // A chunk of odd length is followed by a pad byte; the samples start after it.
    std::vector<std::uint8_t> oddChunk = MakeWav(1, 1, 16, 8000, 8000);
    const std::uint8_t junk[] = {'j', 'u', 'n', 'k', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    oddChunk.insert(oddChunk.begin() + 36, std::begin(junk), std::end(junk));
    std::vector<std::uint8_t> unknownExtensible =
        MakeToneWav({.formatTag = TAG_EXTENSIBLE, .channels = 2, .channelMask = 0x3});
    unknownExtensible[44] = 0x34; // the sub-format GUID names no codec
    unknownExtensible[45] = 0x12;
    struct CCase {
        const char* name;
        std::vector<std::uint8_t> bytes;
        double seconds; // 0: nothing
    };
    const CCase cases[] = {
        {"nothing", {}, 0},
        {"no RIFF", std::vector<std::uint8_t>(64, 0x41), 0},
        {"cut inside the header", {'R', 'I', 'F', 'F', 1, 0}, 0},
        {"no samples", MakeWav(1, 1, 16, 0, 0), 0},
        {"a fmt chunk longer than the file", hostileFmt, 0},
        {"no channels", withHeader(1, 0, 16, 8000), 0},
        {"a rate of zero", withHeader(1, 1, 16, 0), 0},
        {"a rate of 2 GHz", withHeader(1, 1, 16, 2000000000), 0},
        {"samples of no width", withHeader(1, 1, 0, 8000), 0},
        {"an unknown format tag", withHeader(0x1234, 1, 16, 8000), 0},
        {"an EXTENSIBLE sub-format of no codec", unknownExtensible, 0},
        {"MP3 that is noise", withHeader(0x55, 1, 16, 8000), 0},
        {"an odd-length chunk before the samples", oddChunk, 0.5},
        {"a data chunk longer than the file", MakeWav(1, 1, 16, 100000, 8000), 0.5},
        {"cut in the middle of the samples",
         std::vector<std::uint8_t>(tone.begin(), tone.begin() + 44 + 24000), 0.25},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> samples = DecodeAll(c.bytes, FLOAT_STEREO_48K);
        if (c.seconds == 0)
            EXPECT_TRUE(samples.empty());
        else
            EXPECT_NEAR(SecondsOf(samples, FLOAT_STEREO_48K), c.seconds, 0.005);
    }

    // A rate of 100 Hz makes 26 KB last 130 s: what the file holds plays whole, with no cut.
    const std::vector<std::uint8_t> slow = withHeader(1, 1, 16, 100);
    std::vector<std::uint8_t> endless(slow.begin(), slow.begin() + 40);
    const std::uint32_t dataBytes = 130 * 100 * 2;
    for (int i = 0; i < 4; ++i)
        endless.push_back(static_cast<std::uint8_t>(dataBytes >> (8 * i)));
    endless.resize(endless.size() + dataBytes, 0x11);
    const CSoundFormat small{8000, 1, ESampleType::INT16};
    EXPECT_EQ(DecodeAll(endless, small).size(), std::size_t{130} * 8000 * 2);

    // An output that is no format takes nothing, and says so.
    for (const CSoundFormat& target :
         {CSoundFormat{0, 2, ESampleType::FLOAT}, CSoundFormat{48000, 0, ESampleType::FLOAT},
          CSoundFormat{-1, -1, ESampleType::INT16}}) {
        CSoundStream stream;
        EXPECT_FALSE(
            stream.Open({{}, std::make_shared<const std::vector<std::uint8_t>>(tone)}, target));
        EXPECT_FALSE(stream.GetError().empty());
        EXPECT_TRUE(DecodeAll(tone, target).empty());
    }
}

// The loudest sample of a channel, as a fraction of full scale: noise reaches it, the tone
// never passes its amplitude.
double PeakOf(const std::vector<std::uint8_t>& samples, const CSoundFormat& format) {
    const int sampleBytes = BytesPerSample(format.sampleType);
    double peak = 0;
    for (std::size_t at = 0; at + static_cast<std::size_t>(sampleBytes) <= samples.size();
         at += static_cast<std::size_t>(sampleBytes))
        peak = std::max(peak, std::abs(ReadSample(samples.data() + at, format.sampleType)));
    return peak;
}

// A big-endian WAV (RIFX, from some Mac and older audio tools) is the tone it holds, at its
// level and pitch, never full-scale noise from its samples read the wrong way round. A RIFX
// header FFmpeg does not read (a fmt chunk with an extension, as float files carry) is refused.
TEST(SoundDecoder, BigEndianWavGivesTheToneOrNothing) {
    const double a = TONE_AMPLITUDE;
    struct CCase {
        const char* name;
        CToneWav spec;
        bool mayBeRefused;
    };
    const CCase cases[] = {
        {"16-bit mono 48 kHz", {.bits = 16, .bigEndian = true}, false},
        {"24-bit stereo 44.1 kHz",
         {.bits = 24, .channels = 2, .sampleRate = 44100, .bigEndian = true},
         false},
        {"32-bit mono 48 kHz", {.bits = 32, .bigEndian = true}, false},
        {"8-bit mono 8 kHz", {.bits = 8, .sampleRate = 8000, .bigEndian = true}, false},
        {"float mono 48 kHz, fmt with an extension",
         {.formatTag = TAG_FLOAT, .bits = 32, .bigEndian = true},
         true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> samples = DecodeAll(MakeToneWav(c.spec), FLOAT_STEREO_48K);
        if (samples.empty() && c.mayBeRefused)
            continue;
        ASSERT_FALSE(samples.empty());
        EXPECT_NEAR(SecondsOf(samples, FLOAT_STEREO_48K), c.spec.seconds, 0.005);
        EXPECT_LT(PeakOf(samples, FLOAT_STEREO_48K), a * 1.05);
        const CChannelMeasure measure = MeasureChannel(samples, FLOAT_STEREO_48K, 0, 0.1, 0.4);
        EXPECT_NEAR(measure.rms, a / std::sqrt(2.0), 0.03 * a / std::sqrt(2.0));
        EXPECT_NEAR(measure.crossings, 2 * TONE_HZ * 0.3, 0.01 * 2 * TONE_HZ * 0.3);
    }
}

// A file is read as it plays, so neither its length nor its size is bounded: a sound of three
// minutes and one larger than 64 MiB are heard to their last second, at their pitch.
TEST(SoundDecoder, LongAndLargeFilesPlayToTheirEnd) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct CCase {
        const char* name;
        CToneWav spec;
        CSoundFormat target;
        std::int64_t minFileBytes;
    };
    const CCase cases[] = {
        {"three minutes at 8 kHz", {.sampleRate = 8000, .seconds = 180}, FLOAT_STEREO_48K, 0},
        {"over 64 MiB",
         {.channels = 2, .sampleRate = 48000, .seconds = 360},
         {48000, 2, ESampleType::INT16},
         std::int64_t{64} << 20},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("long.wav");
        ASSERT_TRUE(WriteToneWavFile(path, c.spec));
        ASSERT_GT(QFileInfo(path).size(), c.minFileBytes);
        CSoundStream stream;
        ASSERT_TRUE(stream.Open({path.toStdString(), nullptr}, c.target));
        const std::size_t perSecond =
            static_cast<std::size_t>(c.target.sampleRate) * stream.GetFrameBytes();
        // Only the last second is kept, as an output keeps only what it is about to play.
        std::vector<std::uint8_t> block(64 * 1024);
        std::vector<std::uint8_t> lastSecond;
        std::size_t total = 0;
        while (const std::size_t count = stream.Read(block.data(), block.size())) {
            total += count;
            lastSecond.insert(lastSecond.end(), block.begin(),
                              block.begin() + static_cast<long>(count));
            if (lastSecond.size() > perSecond)
                lastSecond.erase(lastSecond.begin(),
                                 lastSecond.end() - static_cast<long>(perSecond));
        }
        EXPECT_NEAR(static_cast<double>(total) / static_cast<double>(perSecond), c.spec.seconds,
                    0.005);
        const CChannelMeasure end = MeasureChannel(lastSecond, c.target, 0, 0.1, 0.9);
        EXPECT_NEAR(end.rms, TONE_AMPLITUDE / std::sqrt(2.0), 0.03 * TONE_AMPLITUDE);
        EXPECT_NEAR(end.crossings, 2 * TONE_HZ * 0.8, 0.01 * 2 * TONE_HZ * 0.8);
    }
}

// A file plays what it held when the sound started, from the file opened: replaced by a rename
// or removed while it plays, it plays to its end; still being written, at least what it held
// (whatever length its header claims); cut short or rewritten where it was read, it ends where
// it stands, with nothing of what replaced it (no noise), and nothing crashes.
TEST(SoundDecoder, AFilePlaysWhatItHeldWhenOpened) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const CSoundFormat target{48000, 1, ESampleType::FLOAT};
    constexpr int HEADER_BYTES = 44;
    constexpr int BYTES_PER_SECOND = 96000;
    const QByteArray noise(400000, '\x7f');
    const auto rewrite = [&](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadWrite) && file.seek(HEADER_BYTES) &&
               file.write(noise) == noise.size();
    };
    const auto renameOver = [&](const QString& path) {
        const QString other = path + ".new";
        QFile file(other);
        return file.open(QIODevice::WriteOnly) && file.write(noise) == noise.size() &&
               (file.close(),
                std::rename(other.toUtf8().constData(), path.toUtf8().constData()) == 0);
    };
    // The whole ten seconds, written on to the file that holds its first four.
    const std::vector<std::uint8_t> whole = MakeToneWav({.sampleRate = 48000, .seconds = 10});
    const auto writeOn = [&](const QString& path) {
        QFile file(path);
        const qint64 held = file.size();
        return file.open(QIODevice::Append) &&
               file.write(reinterpret_cast<const char*>(whole.data()) + held,
                          static_cast<qint64>(whole.size()) - held) ==
                   static_cast<qint64>(whole.size()) - held;
    };
    struct CCase {
        const char* name;
        int heldSeconds;                // of the ten at the start; the header claims ten
        std::uint32_t claimedDataBytes; // 0 where the header keeps its own
        std::function<bool(const QString& path)> change;
        double minRest; // seconds heard after the change, from one second in
        double maxRest;
    };
    const CCase cases[] = {
        {"cut short", 10, 0,
         [](const QString& path) { return QFile::resize(path, 44 + 5 * 96000); }, 0, 1},
        {"rewritten in place", 10, 0, rewrite, 0, 1},
        {"replaced by a rename", 10, 0, renameOver, 9, 9.01},
        {"removed", 10, 0, [](const QString& path) { return QFile::remove(path); }, 9, 9.01},
        {"still being written", 4, 0, writeOn, 3, 9.01},
        {"still being written, of no length yet", 4, 0xFFFFFFFF, writeOn, 3, 9.01},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("playing.wav");
        {
            std::vector<std::uint8_t> held(whole.begin(), whole.begin() + HEADER_BYTES +
                                                              c.heldSeconds * BYTES_PER_SECOND);
            if (c.claimedDataBytes != 0)
                std::memcpy(held.data() + HEADER_BYTES - 4, &c.claimedDataBytes, 4);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(reinterpret_cast<const char*>(held.data()),
                                 static_cast<qint64>(held.size())),
                      static_cast<qint64>(held.size()));
        }
        CSoundStream stream;
        ASSERT_TRUE(stream.Open({path.toStdString(), nullptr}, target));
        std::vector<std::uint8_t> played(48000 * 4);
        std::size_t filled = 0;
        while (filled < played.size()) {
            const std::size_t count = stream.Read(played.data() + filled, played.size() - filled);
            ASSERT_GT(count, 0u);
            filled += count;
        }
        ASSERT_TRUE(c.change(path));
        std::vector<std::uint8_t> after(4096);
        std::vector<std::uint8_t> rest;
        while (const std::size_t count = stream.Read(after.data(), after.size()))
            rest.insert(rest.end(), after.begin(), after.begin() + static_cast<long>(count));
        // What the reader had taken in before the change may still come.
        EXPECT_GE(SecondsOf(rest, target), c.minRest);
        EXPECT_LT(SecondsOf(rest, target), c.maxRest);
        EXPECT_LT(PeakOf(rest, target), TONE_AMPLITUDE * 1.05);
    }
}

} // namespace
