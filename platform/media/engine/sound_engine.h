#pragma once

#include <cstddef>
#include <cstdint>

// Plays WAV sounds from memory, one at a time, on the UI thread: a new sound stops the one still
// playing. The bytes are copied. Without an audio output, or for bytes that hold no playable
// sound, nothing is heard and nothing is reported.
class CSoundEngine {
public:
    static void Play(const std::uint8_t* data, std::size_t size);
    static void Stop();
};
