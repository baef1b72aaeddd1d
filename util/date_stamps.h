#pragma once

#include "platform/core/clock.h"

#include <cstdint>

// Day stamps: signed 64-bit numbers whose decimal digits are yyyymmddHHMMSS of a local date and
// time (20240301153000 is 1 March 2024, 15:30:00). A whole day is the closed range
// yyyymmdd000000 .. yyyymmdd235959.
//
// Date-time values handed in are OLE dates, the form date pickers deliver: days since
// 30 December 1899 as a double, the fraction being the time of day (for negative values the
// fraction still counts forward from midnight of the day).

// Calendar parts of an OLE date, rounded to the nearest second. False for NaN, infinities and
// dates outside the years 100..9999.
bool OleDateToDateTime(double oleDate, CLocalDateTime& dateTime);
// OLE date of calendar parts (milliseconds included).
double DateTimeToOleDate(const CLocalDateTime& dateTime);

// yyyymmdd000000 of the value's date; 0 when the value has no calendar date.
std::int64_t GetDayStartStamp(double oleDate);
// yyyymmdd235959 of the value's date; 0 when the value has no calendar date.
std::int64_t GetDayEndStamp(double oleDate);
// yyyymmddHHMMSS of the value; 0 when the value has no calendar date.
std::int64_t GetDateTimeStamp(double oleDate);

// The same from the current local time of the platform clock.
std::int64_t GetTodayStartStamp();
std::int64_t GetTodayEndStamp();
std::int64_t GetNowStamp();

// yyyymmddHHMMSS of calendar parts.
std::int64_t MakeDayStamp(const CLocalDateTime& dateTime);
