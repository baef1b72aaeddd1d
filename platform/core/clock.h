#pragma once

#include <cstdint>

// The program's one source of time. Timers, sprite lifetimes, GIF frames, notice expiry,
// PumpMessagesFor and "now" all read it, so a test can put a stepped clock in its place
// (time_source.h).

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

// Milliseconds on a monotonic scale (the time source's while one is set).
std::int64_t GetTickCountMs();

// Local wall-clock time now.
CLocalDateTime GetCurrentDateTime();

// Whole seconds since 1970-01-01 UTC now.
std::int64_t GetUnixTimeNow();
