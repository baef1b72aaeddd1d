#include "platform/testing/virtual_time.h"
#include "util/date_stamps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

namespace {

struct CStampCase {
    const char* name;
    double oleDate;
    std::int64_t start;
    std::int64_t end;
    std::int64_t stamp;
};

TEST(DayStampsTest, StampsOfOleDates) {
    // Stamps are yyyymmddhhmmss numbers. The fraction of the day is rounded to the nearest second:
    // 0.427083333 × 86400 is 36900 s, which is 10:15:00. Below zero, the whole part still picks
    // the day and the fraction counts forward, so -1.25 is 06:00 on the day before the epoch. NaN,
    // infinity and dates past year 9999 give 0 for all three stamps.
    const CStampCase cases[] = {
        {"midnight", 45352.0, 20240301000000, 20240301235959, 20240301000000},
        {"quarter past ten", 45352.427083333336, 20240301000000, 20240301235959, 20240301101500},
        {"last second rounds, not truncates", 45352.99998842592, 20240301000000, 20240301235959,
         20240301235959},
        {"half a second before midnight rounds into the next day", 45352.9999999, 20240302000000,
         20240302235959, 20240302000000},
        {"leap day", 45351.5, 20240229000000, 20240229235959, 20240229120000},
        {"end of a month", 45350.25, 20240228000000, 20240228235959, 20240228060000},
        {"end of a year", 45657.75, 20241231000000, 20241231235959, 20241231180000},
        {"first day of the next year", 45658.0, 20250101000000, 20250101235959, 20250101000000},
        {"epoch", 0.0, 18991230000000, 18991230235959, 18991230000000},
        {"before the epoch the fraction still counts forward", -1.25, 18991229000000,
         18991229235959, 18991229060000},
        {"not a number", std::nan(""), 0, 0, 0},
        {"infinite", std::numeric_limits<double>::infinity(), 0, 0, 0},
        {"beyond year 9999", 3e6, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetDayStartStamp(c.oleDate), c.start) << c.name;
        EXPECT_EQ(GetDayEndStamp(c.oleDate), c.end) << c.name;
        EXPECT_EQ(GetDateTimeStamp(c.oleDate), c.stamp) << c.name;
    }
}

TEST(DayStampsTest, OleDatesRoundTripToTheSecond) {
    // Covers both ends of the accepted range (year 100 and year 9999), a leap day and a time
    // before the epoch. Each one must come back to the same second.
    const CLocalDateTime cases[] = {
        {2024, 3, 1, 10, 15, 0},  {2024, 2, 29, 23, 59, 59},  {2023, 2, 28, 0, 0, 1},
        {2023, 3, 1, 12, 0, 0},   {1999, 12, 31, 23, 59, 59}, {2000, 1, 1, 0, 0, 0},
        {1899, 12, 29, 6, 30, 0}, {100, 1, 1, 0, 0, 0},       {9999, 12, 31, 23, 59, 59},
    };
    for (const auto& c : cases) {
        CLocalDateTime back;
        ASSERT_TRUE(OleDateToDateTime(DateTimeToOleDate(c), back)) << MakeDayStamp(c);
        EXPECT_EQ(MakeDayStamp(back), MakeDayStamp(c));
    }
    CLocalDateTime parts;
    ASSERT_TRUE(OleDateToDateTime(45352.0, parts));
    EXPECT_EQ(parts.dayOfWeek, 5); // 1 March 2024 was a Friday
    EXPECT_DOUBLE_EQ(DateTimeToOleDate({2024, 3, 1, 0, 0, 0}), 45352.0);
}

TEST(DayStampsTest, TodayAndNowFollowTheClockAcrossTheYearEnd) {
    // The clock is pinned to the last second of a year. Then 1000 is added and the stamps must
    // cross into the next year. All checks are EXPECT, so DisableVirtualTime runs even when one
    // fails.
    ptest::EnableVirtualTime({2024, 12, 31, 23, 59, 59});
    EXPECT_EQ(GetNowStamp(), 20241231235959);
    EXPECT_EQ(GetTodayStartStamp(), 20241231000000);
    EXPECT_EQ(GetTodayEndStamp(), 20241231235959);
    ptest::AdvanceVirtualTime(1000);
    EXPECT_EQ(GetNowStamp(), 20250101000000);
    EXPECT_EQ(GetTodayStartStamp(), 20250101000000);
    EXPECT_EQ(GetTodayEndStamp(), 20250101235959);
    ptest::DisableVirtualTime();
}

TEST(DayStampsTest, NowIsLocalTime) {
    // Converts a time_t to a stamp through localtime_r, so GetNowStamp must agree with local time,
    // not UTC, for the bracket below to hold.
    const auto localStamp = [](std::time_t t) {
        std::tm parts{};
        localtime_r(&t, &parts);
        return MakeDayStamp({parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                             parts.tm_min, parts.tm_sec});
    };
    // The precise clock, as the program reads it: std::time() reads a coarse one that can still
    // be in the last second for a few milliseconds after the precise clock has passed it.
    const auto preciseNow = [] {
        return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    };
    const std::int64_t before = localStamp(preciseNow());
    const std::int64_t now = GetNowStamp();
    const std::int64_t after = localStamp(preciseNow());
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

} // namespace
