#pragma once

// The module's answer to "does this file play?", asked of a file the streamer has just picked,
// so that one that cannot play is refused there with its reason instead of showing nothing on
// air. Each call blocks its caller until the file has been tried: never the UI thread.

#include "platform/media/module_api/media_module_api.h"

#include <string>

// Opens the file with the module's own video engine, as a player would, and waits for its first
// picture or its failure; where it fails, looks into the container to say why in terms a
// streamer knows (a recording cut off, sound only, only a cover picture).
PLUMVANE_MEDIA_EXPORT CMediaCheck CheckVideoFile(const std::string& path);
// Opens the file as the emoticon's voice would, a WAV of any codec, and decodes its first
// samples; where that fails, names the format the bytes really hold (an MP3 under a WAV name).
PLUMVANE_MEDIA_EXPORT CMediaCheck CheckSoundFile(const std::string& path);
