#pragma once

#include "platform/media/module_api/media_module_api.h"

#include <functional>

// The emoticon sound's voice: one sound at a time, played asynchronously on the default audio
// output. Lives in the media module with the decoders it needs.
class PLUMVANE_MEDIA_EXPORT CSoundEngine {
public:
    // UI thread. Stops the sound still playing and starts this one: opened, decoded and fed to
    // the output on a thread of the engine's own, a block ahead of what plays, so neither the
    // sound's length nor its file's size costs the UI thread or memory anything. `answered` runs
    // later on the UI thread, once: true when the first samples decoded, whether or not an output
    // exists to hear them; false where the source holds no sound or cannot be read. A sound
    // stopped or replaced before its answer is never answered, and never starts if it had not
    // yet.
    static void Play(const CSoundSource& source, std::function<void(bool taken)> answered);
    // UI thread. Stops the sound playing, and one still opening never starts.
    static void Stop();
    // Whether a sound that cannot play says why on stderr (off unless debugging).
    static void SetMessages(bool on);
};
