#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The PCM layout of a WAV file and where its samples lie in the bytes.
struct CWavFormat {
    bool valid = false;
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0; // 8 or 16
    std::size_t dataOffset = 0;
    std::size_t dataSize = 0;
};

// Reads the RIFF/WAVE header: PCM 8 or 16 bit, 1 or 2 channels. Every chunk length is checked
// against the bytes, so a truncated or hostile file gives an invalid format, never a read past
// the end. A data chunk that claims more than is there is cut to what is there.
CWavFormat ParseWavFormat(const std::uint8_t* data, std::size_t size);

// Plays WAV sounds from memory, asynchronously, one at a time: a new sound stops the one still
// playing. The bytes are copied, so the caller may drop its buffer at once. Without an audio
// output (or for bytes that are no PCM WAV) nothing is heard and nothing is reported.
class CSoundPlayer {
public:
    static void Play(const std::vector<std::uint8_t>& wavBytes);
    static void Stop();
};
