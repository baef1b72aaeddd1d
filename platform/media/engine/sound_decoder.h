#pragma once

#include "platform/media/module_api/media_module_api.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// How the audio output takes each sample.
enum class ESampleType { UINT8, INT16, INT32, FLOAT };

// The audio output's format: interleaved samples of one type, at one rate.
struct CSoundFormat {
    int sampleRate = 48000;
    int channels = 2;
    ESampleType sampleType = ESampleType::INT16;
    // Which channels, in FFmpeg's mask bits, in their order; 0 (or a mask that names another
    // count) is the usual layout for the count.
    std::uint64_t channelMask = 0;
};

// Decodes a WAV, whatever codec it carries (PCM of any width and either byte order, float,
// ADPCM, G.711, MP3), into interleaved samples of the target format, a block at a time as they
// are asked for: memory stays the same whatever the sound's length, and a file is read as it
// plays, never whole. Reads only the source and writes no file. Not thread-safe; one thread at
// a time.
class PLUMVANE_MEDIA_EXPORT CSoundStream {
public:
    CSoundStream();
    ~CSoundStream();
    CSoundStream(const CSoundStream&) = delete;
    CSoundStream& operator=(const CSoundStream&) = delete;

    // Reads the header and what the demuxer needs to start. False, with a reason, where the
    // source cannot be read, is no WAV, carries a codec no decoder takes, or the target is no
    // format; the stream then gives nothing.
    bool Open(const CSoundSource& source, const CSoundFormat& target);
    // The same, with the target chosen once the sound's own format is known (its rate, channels
    // and layout, and the nearest sample type the output has): where the two are the same the
    // samples are given as decoded, without conversion.
    bool Open(const CSoundSource& source,
              const std::function<CSoundFormat(const CSoundFormat& own)>& chooseTarget);
    // Writes up to `capacity` bytes of the next samples into `out`, in whole frames; returns how
    // many. 0 once the sound has ended: at its end, where the rest cannot be read or decoded, or
    // where the file was cut short or rewritten since it was opened (what it held until then is
    // given, and nothing of what replaced it). A file plays what it held when opened: renamed over
    // or removed, it plays on from the file opened; still being written, what was written then.
    std::size_t Read(std::uint8_t* out, std::size_t capacity);
    // Bytes of one frame (a sample of every channel) of the target; 0 before a successful Open.
    std::size_t GetFrameBytes() const;
    // Why Open failed; empty after one that worked.
    const std::string& GetError() const;

private:
    class CImpl;
    std::unique_ptr<CImpl> m_impl;
};
