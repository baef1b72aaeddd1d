#pragma once

#include <cstdint>
#include <functional>

// UI-thread callbacks on the platform clock, for platform classes (timers, animation, expiry).
// Real time: driven by one Qt timer; under a time source (a test's virtual time): by the source.
class CTimerQueue {
public:
    using CTimerId = std::uint64_t;

    // Calls fn every periodMs (once when repeat is false), first after periodMs. Ids start at 1.
    static CTimerId AddTimer(std::int64_t periodMs, bool repeat, std::function<void()> fn);
    static void RemoveTimer(CTimerId id);
    static bool HasTimer(CTimerId id);
    // Tick of the next due callback, or -1.
    static std::int64_t GetNextDue();
};
