#pragma once

#include <cstdint>

// The program's one source of time. Timers, sprite lifetimes, GIF frames, notice expiry,
// PumpMessagesFor and "now" all read it, so a test can switch it to virtual time and advance it.

struct CLocalDateTime {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 4; // 0 = Sunday
};

// Milliseconds on a monotonic scale (virtual under test).
std::int64_t GetTickCountMs();

// Local wall-clock time now.
CLocalDateTime GetCurrentDateTime();

// Whole seconds since 1970-01-01 UTC now.
std::int64_t GetUnixTimeNow();

namespace ptest {
// Virtual time for tests: once enabled, time moves only through Advance / SetNow.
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
} // namespace ptest
