#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Plays WAV sounds asynchronously, one at a time: a new sound stops the one still playing.
// Nothing of a sound is read or decoded on the UI thread; the media module is opened, and the
// sound opened and decoded as it plays, off it. Without an audio output (or for a source that
// holds no sound) nothing is heard and nothing is reported.
class CSoundPlayer {
public:
    // A WAV held in memory; the bytes are copied at once, so the caller may drop its buffer.
    static void Play(const std::vector<std::uint8_t>& wavBytes);
    // A WAV file, read as it plays: any length, any size, and what it holds when it starts (from
    // the file opened, though another takes its name or it is removed). A file that cannot be
    // read is silent.
    static void PlayFile(const std::string& wavPath);
    // Stops the sound playing; one still starting (the module or the file still opening) never
    // starts.
    static void Stop();
    // Whether the sound asked for last is still starting: neither taken nor refused yet.
    static bool IsStarting();
};
