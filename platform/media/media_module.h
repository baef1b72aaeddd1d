#pragma once

// Opens the media module (the shared library with the video engine, the sound output and the
// FFmpeg libraries they use) the first time a video or a sound needs it.

#include "platform/media/module_api/media_module_api.h"

#include <string>
#include <vector>

// The module, opened on the first call: looked for beside the program first, then where the
// build put it, so a program copied on its own still plays. Null where it cannot be found or
// opened (asked again next time); videos and sounds then fail as media that cannot play.
CMediaModule* LoadMediaModule();
// The module where it is open already; null otherwise (nothing of it can be playing then).
CMediaModule* FindLoadedMediaModule();
// Where the module is looked for instead of the two places above; empty returns to them. For
// tests of a missing or broken module.
void SetMediaModuleLocations(std::vector<std::string> locations);
