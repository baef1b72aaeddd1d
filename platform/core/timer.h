#pragma once

#include "platform/controls/win_control.h"

#include <cstdint>
#include <functional>

// A timer living as a 1 x 1 child of a form: Create it in the form, bind EVT_TIMER with the
// timer number as tag, then SetInterval. Without a window it does nothing; it stops when its
// window goes. Ticks run on the UI thread on the platform clock, so under virtual time they fire
// from ptest::AdvanceVirtualTime and PumpMessagesFor. Handle copies share the timer.
class CTimer : public CWinControl {
public:
    CTimer();
    CTimer(const CTimer& other) = default;
    CTimer& operator=(const CTimer& other) = default;

    // > 0 (re)starts with that period; 0 stops.
    void SetInterval(int ms);
    int GetInterval() const;
    bool IsRunning() const;
};

// UI-thread callbacks on the platform clock, for platform classes (timers, animation, expiry).
// Real time: driven by one Qt timer; virtual time: by ptest::AdvanceVirtualTime.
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
