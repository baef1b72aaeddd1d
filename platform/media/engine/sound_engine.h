#pragma once

#include "platform/media/module_api/media_module_api.h"

#include <functional>
#include <string>

// The emoticon sound's voice: one sound at a time, played asynchronously on the default audio
// output. Lives in the media module with the decoders it needs.
class PLUMVANE_MEDIA_EXPORT CSoundEngine {
public:
    // UI thread. Stops the sound still playing and starts this one: opened, decoded and fed to
    // the output on a thread of the engine's own, a block ahead of what plays, so neither the
    // sound's length nor its file's size costs the UI thread or memory anything. `answered` runs
    // later on the UI thread, once: true when its stream was made on a live sound server; false,
    // with the reason, where the source holds no sound or cannot be read, or there is no sound
    // server (the output connects again by itself; see CSoundOutput). A sound stopped or replaced
    // before its answer is never answered, and never starts if it had not yet.
    using CAnswered = std::function<void(bool taken, const std::string& reason)>;
    static void Play(const CSoundSource& source, CAnswered answered);
    // UI thread. Stops the sound playing, and one still opening never starts.
    static void Stop();
    // Whether a sound that cannot play says why on stderr (off unless debugging).
    static void SetMessages(bool on);
};
