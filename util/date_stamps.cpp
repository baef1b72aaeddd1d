/*
 * Converts between OLE dates, calendar parts and yyyymmddHHMMSS stamps. Calendar dates become
 * signed day counts relative to 1970-01-01, and DAYS_OLE_EPOCH shifts them to the OLE origin. The
 * three OLE stamp functions go through StampOf: it reads the parts with OleDateToDateTime, can
 * replace the time with a fixed one, and then packs them with MakeDayStamp. The "today" and "now"
 * stamps take their parts from GetCurrentDateTime instead.
 */
#include "util/date_stamps.h"

#include <cmath>

namespace {

constexpr std::int64_t SECONDS_PER_DAY = 86400;
constexpr double OLE_DATE_MIN = -657434.0; // 0100-01-01
constexpr double OLE_DATE_MAX = 2958466.0; // 10000-01-01, excluded

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // Years are counted from March, so January and February belong to the previous year and a leap
    // day falls at the end of a year.
    y -= m <= 2 ? 1 : 0;
    // Rounds down for negative years, so that era is a true floor of y / 400.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Day of the year counted from 1 March: 1 March gives (0 + 2) / 5 = 0, and 1 January gives
    // (1530 + 2) / 5 = 306.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, CLocalDateTime& out) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    out.year = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    out.month = m;
    out.day = d;
}

// Day number of the OLE origin relative to 1970-01-01, which is -25569.
const std::int64_t DAYS_OLE_EPOCH = DaysFromCivil(1899, 12, 30);

std::int64_t StampOf(double oleDate, bool keepTime, int timeOfDay) {
    CLocalDateTime parts;
    if (!OleDateToDateTime(oleDate, parts))
        return 0;
    // timeOfDay packs HHMMSS as one number: 235959 gives 23, 59 and 59.
    if (!keepTime) {
        parts.hour = timeOfDay / 10000;
        parts.minute = timeOfDay / 100 % 100;
        parts.second = timeOfDay % 100;
    }
    return MakeDayStamp(parts);
}

CLocalDateTime TodayAt(int hour, int minute, int second) {
    CLocalDateTime now = GetCurrentDateTime();
    now.hour = hour;
    now.minute = minute;
    now.second = second;
    return now;
}

} // namespace

bool OleDateToDateTime(double oleDate, CLocalDateTime& dateTime) {
    if (!std::isfinite(oleDate) || oleDate < OLE_DATE_MIN || oleDate >= OLE_DATE_MAX)
        return false;
    // The integer part counts days (towards the past for negative values) and the fraction is
    // always the time after midnight; whole seconds must come out exact, so round to the second.
    const double dayPart = std::trunc(oleDate);
    std::int64_t days = static_cast<std::int64_t>(dayPart);
    // Example: -1.25 gives a day part of -1 and a fraction of 0.25, which is 21600 seconds, so
    // 06:00 on 29 December 1899.
    std::int64_t seconds = std::llround(std::fabs(oleDate - dayPart) * SECONDS_PER_DAY);
    // Rounding can reach a full day (0.9999999 rounds to 86400 seconds), which then becomes
    // 00:00:00 of the next day.
    if (seconds >= SECONDS_PER_DAY) {
        seconds -= SECONDS_PER_DAY;
        days += 1;
    }
    CLocalDateTime out;
    CivilFromDays(DAYS_OLE_EPOCH + days, out);
    // Checked after the roll-over, because one more day on the last day of year 9999 would fall in
    // the year 10000.
    if (out.year < 100 || out.year > 9999)
        return false;
    out.hour = static_cast<int>(seconds / 3600);
    out.minute = static_cast<int>(seconds / 60 % 60);
    out.second = static_cast<int>(seconds % 60);
    out.millisecond = 0;
    // 0 is Sunday: the epoch day itself gives 4, which is Thursday, and a negative remainder is
    // moved back into 0..6.
    const std::int64_t weekday = (DAYS_OLE_EPOCH + days + 4) % 7; // 1970-01-01 was a Thursday
    out.dayOfWeek = static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
    dateTime = out;
    return true;
}

double DateTimeToOleDate(const CLocalDateTime& dateTime) {
    const std::int64_t days =
        DaysFromCivil(dateTime.year, dateTime.month, dateTime.day) - DAYS_OLE_EPOCH;
    const double fraction = (dateTime.hour * 3600.0 + dateTime.minute * 60.0 + dateTime.second +
                             dateTime.millisecond / 1000.0) /
                            static_cast<double>(SECONDS_PER_DAY);
    // For negative days the fraction is subtracted, mirroring how OleDateToDateTime reads it: 29
    // December 1899 at 06:00 gives -1.25.
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

std::int64_t MakeDayStamp(const CLocalDateTime& dateTime) {
    // The year times 10^10 sits in front of the ten digits of mmddHHMMSS, so the stamps sort in
    // time order as plain numbers.
    return static_cast<std::int64_t>(dateTime.year) * 10000000000LL +
           static_cast<std::int64_t>(dateTime.month) * 100000000LL +
           static_cast<std::int64_t>(dateTime.day) * 1000000LL + dateTime.hour * 10000LL +
           dateTime.minute * 100LL + dateTime.second;
}

std::int64_t GetDayStartStamp(double oleDate) {
    return StampOf(oleDate, false, 0);
}

std::int64_t GetDayEndStamp(double oleDate) {
    return StampOf(oleDate, false, 235959);
}

std::int64_t GetDateTimeStamp(double oleDate) {
    return StampOf(oleDate, true, 0);
}

std::int64_t GetTodayStartStamp() {
    return MakeDayStamp(TodayAt(0, 0, 0));
}

std::int64_t GetTodayEndStamp() {
    return MakeDayStamp(TodayAt(23, 59, 59));
}

std::int64_t GetNowStamp() {
    return MakeDayStamp(GetCurrentDateTime());
}
