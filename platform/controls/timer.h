#pragma once

#include "platform/controls/win_control.h"
#include "platform/core/timer_queue.h"

#include <cstdint>
#include <functional>

// A timer living as a 1 x 1 child of a form: Create it in the form, bind EVT_TIMER with the
// timer number as tag, then SetInterval. Without a window it does nothing; it stops when its
// window goes. Ticks run on the UI thread on the platform clock, so under a test's virtual time
// they fire as that time moves on. Handle copies share the timer.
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
