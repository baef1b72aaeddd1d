#pragma once

#include "platform/media/module_api/media_module_api.h"

#include <cstddef>
#include <cstdint>

// The emoticon sound's voice: one sound at a time, played asynchronously on the default audio
// output. Lives in the media module with the decoders it needs.
class PLUMVANE_MEDIA_EXPORT CSoundEngine {
public:
    // Stops the sound still playing and starts these WAV bytes once they are decoded, which is
    // done on a thread of the engine's own (the caller may drop the bytes on return). True when
    // the bytes hold sound, whether or not an output exists to hear it: without an output, or
    // for bytes that do not decode, nothing is heard and nothing is reported.
    static bool Play(const std::uint8_t* data, std::size_t size);
    // Stops the sound playing, and one still being decoded never starts.
    static void Stop();
};
