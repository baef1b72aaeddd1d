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

// The threads a decoder of width x height pictures opened while `players` decoders are open
// (itself included) uses: the machine's cores shared among them, two and one more for each full
// HD of a picture, and no more than fit the memory a player may hold (each thread of a
// frame-threaded decoder holds pictures of its own, 12 MB apiece for 4K).
PLUMVANE_MEDIA_EXPORT int CountDecoderThreads(int players, int width, int height);

PLUMVANE_MEDIA_EXPORT std::unique_ptr<CVideoEngine>
MakeFfmpegVideoEngine(CVideoEngineListener& listener);
