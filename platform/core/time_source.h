#pragma once

// Platform-internal: a clock put in the system clock's place (a test's stepped clock).

#include "platform/core/clock.h"

#include <cstdint>

// While a source is set, every reading of the clock comes from it, the timer queue fires only when
// the source moves it on (RunDueTimers), and PumpMessagesFor hands its waits to it.
class CTimeSource {
public:
    virtual ~CTimeSource() = default;
    virtual std::int64_t GetTickMs() = 0;
    virtual CLocalDateTime GetLocalNow() = 0;
    // A wait of the UI thread in PumpMessagesFor: the source moves its time on, running the loop.
    virtual void WaitOnUiThread(int ms) = 0;
};

// Null returns to the system's clock. The source must outlive its time as the clock; whoever
// switches moves the timers (ShiftTimers) so that each keeps the time it had left.
void SetTimeSource(CTimeSource* source);
CTimeSource* GetTimeSource();
