#pragma once

#include "platform/media/module_api/media_module_api.h"

#include <cstddef>
#include <cstdint>

// The emoticon sound's voice: one sound at a time, played asynchronously on the default audio
// output. Lives in the media module with the decoders it needs.
class PLUMVANE_MEDIA_EXPORT CSoundEngine {
public:
    // Decodes the WAV bytes at once (the caller may drop them on return) and starts playing them;
    // the sound still playing stops first. True when the bytes hold sound, whether or not an
    // output exists to hear it: without an output, or for bytes that do not decode, nothing is
    // heard and nothing is reported.
    static bool Play(const std::uint8_t* data, std::size_t size);
    static void Stop();
};
