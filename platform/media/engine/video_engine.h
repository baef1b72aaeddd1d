#pragma once

// The module's video engine: FFmpeg's libraries demux and decode a file's pictures on a thread
// of the engine's own, and libswscale turns each into the picture an output asked for.

#include "platform/media/module_api/media_module_api.h"

#include <memory>

// Decoders that decode a picture at a reduced size (JPEG by halves, in its inverse transform)
// are asked to where the picture is much larger than any player shows: the number of halvings,
// at most maxHalvings, that takes width x height down to the smallest size still at least full
// HD in area.
PLUMVANE_MEDIA_EXPORT int ChooseDecodeHalvings(int width, int height, int maxHalvings);

// The threads a decoder opened while `players` decoders are open (itself included) uses: the
// machine's cores shared among them, and no more than a frame-threaded decoder gains from (each
// thread holds pictures of its own, 12 MB apiece for 4K).
PLUMVANE_MEDIA_EXPORT int CountDecoderThreads(int players);

PLUMVANE_MEDIA_EXPORT std::unique_ptr<CVideoEngine>
MakeFfmpegVideoEngine(CVideoEngineListener& listener);
