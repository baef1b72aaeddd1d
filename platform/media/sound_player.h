#pragma once

#include <cstdint>
#include <vector>

// Plays WAV sounds from memory, asynchronously, one at a time: a new sound stops the one still
// playing. The bytes are copied at once, so the caller may drop its buffer. Without an audio
// output (or for bytes that hold no sound) nothing is heard and nothing is reported.
class CSoundPlayer {
public:
    static void Play(const std::vector<std::uint8_t>& wavBytes);
    static void Stop();
};
