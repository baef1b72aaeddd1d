#pragma once

// Opens the media module (the shared library with the video engine, the sound output and the
// FFmpeg libraries they use) the first time a video or a sound needs it.

#include "platform/media/module_api/media_module_api.h"

#include <functional>
#include <string>

// The module, or why it cannot be had: the loader's reason (dlerror), or that its entry refused
// this version.
struct CMediaModuleResult {
    CMediaModule* module = nullptr;
    std::string error;
};

// The module, opened on a worker thread the first time it is asked for, so the room keeps
// answering while the libraries load (tens of milliseconds). `ready` runs on the UI thread with
// the module or the reason (asked again by the next request), never inside the call, and
// requests are answered in the order made. The reason is printed on stderr under
// PLUMVANE_DEBUG=1. UI thread.
void RequestMediaModule(std::function<void(const CMediaModuleResult&)> ready);
// The module, opened now on the calling thread.
CMediaModuleResult LoadMediaModule();
// The module where it is open already; null otherwise (nothing of it can be playing then).
CMediaModule* FindLoadedMediaModule();
// The module's file: beside the program.
std::string GetMediaModulePath();
