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

// The source the hooks hold (timeSource); null while the system's clock counts.
CTimeSource* GetTimeSource();
