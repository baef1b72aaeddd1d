#pragma once

// Opens the media module (the shared library with the video engine, the sound output and the
// FFmpeg libraries they use) the first time a video or a sound needs it.

#include "platform/media/module_api/media_module_api.h"

#include <functional>
#include <string>
#include <vector>

// The module, opened on a worker thread the first time it is asked for, so the room keeps
// answering while the libraries load (tens of milliseconds). `ready` runs on the UI thread with
// the module, or null where it cannot be found or opened (asked again by the next request): at
// once where the module is open already, later otherwise; every request made while it opens gets
// its answer. UI thread.
void RequestMediaModule(std::function<void(CMediaModule*)> ready);
// The module, opened now on the calling thread: looked for beside the program first, then where
// the build put it, so a program copied on its own still plays. Null where it cannot be found or
// opened (asked again next time). For tests that want the module at once.
CMediaModule* LoadMediaModule();
// The module where it is open already; null otherwise (nothing of it can be playing then).
CMediaModule* FindLoadedMediaModule();
// Why the last attempt to open the module failed: the loader's reason (dlerror) for each place
// tried, or that its entry refused this version; empty while it opened. Printed on stderr when
// the attempt fails under PLUMVANE_DEBUG=1.
std::string GetMediaModuleError();
// Where the module is looked for instead of the two places above; empty returns to them. For
// tests of a missing or broken module: a module opened from these places is not kept.
void SetMediaModuleLocations(std::vector<std::string> locations);
