#pragma once

// Virtual time for tests: once enabled, the platform clock (and with it every timer, sprite,
// GIF frame, notice expiry and PumpMessagesFor) moves only through AdvanceVirtualTime, StallUiFor
// and SetVirtualNow.

#include "platform/core/clock.h"

#include <cstdint>
#include <vector>

namespace ptest {

void EnableVirtualTime(const CLocalDateTime& localNow);
void DisableVirtualTime();
bool IsVirtualTime();
void SetVirtualNow(const CLocalDateTime& localNow);
// Moves virtual time forward as if the loop ran all the while (UI thread): pending events and
// notices are handled first, then every timer fires at its due time in order, with events
// handled after each, and the clock ends `ms` later. Timers keep their time left when the
// clock switches between real and virtual time.
void AdvanceVirtualTime(std::int64_t ms);
// Moves virtual time forward without running the loop, as if the UI thread were busy.
void StallUiFor(std::int64_t ms);
// Under virtual time, each reading of the clock moves it on by `ms` once read (0, the default:
// readings leave it alone), as if the UI thread worked that long between any two readings.
void SetVirtualMsPerClockRead(std::int64_t ms);
// Waits requested from PumpMessagesFor under virtual time, in order.
const std::vector<int>& GetPumpLog();
void ClearPumpLog();

} // namespace ptest
