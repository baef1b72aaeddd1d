#pragma once

// The module's video engine: FFmpeg's libraries demux and decode a file's pictures on a thread
// of the engine's own, and libswscale turns each into the picture an output asked for.

#include "platform/media/module_api/media_module_api.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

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

// The time an engine keeps, in nanoseconds: the steady clock in the program; tests give one
// they move on themselves, so that what they measure does not depend on the machine's load.
class CVideoClock {
public:
    virtual ~CVideoClock() = default;
    virtual std::int64_t Now() = 0;
    // Waits, with `held` locked on entry and on return, until the clock reaches `until`
    // (INT64_MAX: no time), `wake` is notified, or for no reason: the caller looks again.
    // `ready` (read with `held` locked) says whether the engine has work waiting: a clock that
    // tests drive uses it to know when the engine has done all it can at the time.
    virtual void Wait(std::unique_lock<std::mutex>& held, std::condition_variable& wake,
                      std::int64_t until, const std::function<bool()>& ready) = 0;
};

// The program's trim of its heaps, which an engine calls once its decoder's threads have ended
// (null: none). The program owns the process's heap policy; the module never sets one of its own.
PLUMVANE_MEDIA_EXPORT void LendHeapTrim(void (*trim)());

PLUMVANE_MEDIA_EXPORT CVideoClock& GetSteadyVideoClock();

PLUMVANE_MEDIA_EXPORT std::unique_ptr<CVideoEngine>
MakeFfmpegVideoEngine(CVideoEngineListener& listener, CVideoClock& clock = GetSteadyVideoClock());
