/*
 * Checks the magic-sensing settings readers and writers against config.ini through
 * CMagicSensingFixture, and checks the built-in answer list. Readers must give defaults when a key
 * is missing, empty or zero when it is blank, and clamped values when a number was edited by hand;
 * writers must round-trip through the readers. The rule text is stored as base64 of UTF-16, is
 * read leniently, and is cut when written so the settings read's value cap never garbles it. An
 * answer is picked by taking the UTC millisecond clock modulo the list size.
 */
#include "panels/magic_sensing_settings.h"

#include "config/constants.h"
#include "magic_sensing_fixture.h"
#include "platform/testing/virtual_time.h"
#include "util/font_text.h"
#include "util/utf16.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <iterator>
#include <string>

namespace {

using MagicSensingSettingsTest = CMagicSensingFixture;

// One row of the reader table: a config key and a reader whose result is turned into a string, so
// text and numeric readers compare the same way.
struct CReaderCase {
    const char* key;
    std::string (*read)();
};

// The first test's two expectation arrays are indexed by position in this table, so a new row
// needs a matching entry in both arrays.
const CReaderCase READERS[] = {
    {"sq_type", [] { return std::to_string(ReadMagicRuleType()); }},
    {"sq_text", ReadMagicRuleText},
    {"sq_font", ReadMagicRuleFont},
    {"sq_color", [] { return std::to_string(ReadMagicRuleColor()); }},
    {"sq_image", ReadMagicRuleImage},
    {"sq_light", [] { return std::to_string(ReadMagicBrightness()); }},
    {"sq_time", [] { return std::to_string(ReadMagicClearSeconds()); }},
    {"sqg_font", ReadMagicResultFont},
    {"sqg_color", [] { return std::to_string(ReadMagicResultColor()); }},
};

TEST_F(MagicSensingSettingsTest, ReadersGiveDefaultsWhenMissingAndEmptyOrZeroWhenBlank) {
    // A missing key gives the default, such as rule type 1 or 5 clear seconds. A present but empty
    // key gives 0 or "", so blank is not treated as missing.
    const std::string missing[] = {"1", "", GetDefaultFontText(), "0", "", "0", "5", "", "0"};
    const std::string blank[] = {"0", "", "", "0", "", "0", "0", "", "0"};
    for (std::size_t i = 0; i < std::size(READERS); ++i)
        EXPECT_EQ(READERS[i].read(), missing[i]) << READERS[i].key << " with no config.ini";
    for (const CReaderCase& reader : READERS)
        ASSERT_TRUE(WriteConfigText(reader.key, ""));
    for (std::size_t i = 0; i < std::size(READERS); ++i)
        EXPECT_EQ(READERS[i].read(), blank[i]) << READERS[i].key << " present but empty";

    // Numbers come from the leading digits: "12abc" reads as 12, and text with no digits reads as
    // 0.
    WriteConfigText("sq_time", "12abc");
    WriteConfigText("sq_light", "abc");
    EXPECT_EQ(ReadMagicClearSeconds(), 12);
    EXPECT_EQ(ReadMagicBrightness(), 0);
}

// config.ini may be edited by hand: a stored number outside what the spins and colour buttons
// can give is held to their range before it reaches the picture's brightness or a timer.
TEST_F(MagicSensingSettingsTest, ReadersHoldStoredNumbersToTheirRanges) {
    // Brightness is held to -100..100 and clear seconds to 0..60. Colours are held to at most
    // 0xFFFFFF, and the rule colour's low end is -1.
    const struct {
        const char* key;
        const char* stored;
        int (*read)();
        int expected;
    } cases[] = {
        {"sq_light", "2147483647", ReadMagicBrightness, 100},
        {"sq_light", "-2147483648", ReadMagicBrightness, -100},
        {"sq_light", "101", ReadMagicBrightness, 100},
        {"sq_light", "-55", ReadMagicBrightness, -55},
        {"sq_time", "2147483647", ReadMagicClearSeconds, 60},
        {"sq_time", "-3", ReadMagicClearSeconds, 0},
        {"sq_time", "0", ReadMagicClearSeconds, 0},
        {"sq_color", "2147483647", ReadMagicRuleColor, 0xFFFFFF},
        {"sq_color", "-2147483648", ReadMagicRuleColor, -1},
        {"sqg_color", "16777216", ReadMagicResultColor, 0xFFFFFF},
        {"sqg_color", "255", ReadMagicResultColor, 255},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteConfigText(c.key, c.stored));
        EXPECT_EQ(c.read(), c.expected) << c.key << "=" << c.stored;
    }
}

// Negative numbers are stored as plain decimal text, and non-ASCII fonts and paths come back
// unchanged.
TEST_F(MagicSensingSettingsTest, WritersStoreWhatReadersGiveBack) {
    WriteMagicRuleFont("黑体,20,1,0,0,0,0");
    WriteMagicRuleColor(-1);
    WriteMagicRuleImage("/pictures/规则.png");
    WriteMagicBrightness(-100);
    WriteMagicClearSeconds(60);
    WriteMagicResultFont("宋体,9,0,1,0,0,0");
    WriteMagicResultColor(0x00FF8000);
    EXPECT_EQ(RawValue("sq_color"), "-1");
    EXPECT_EQ(RawValue("sq_light"), "-100");
    EXPECT_EQ(ReadMagicRuleFont(), "黑体,20,1,0,0,0,0");
    EXPECT_EQ(ReadMagicRuleColor(), -1);
    EXPECT_EQ(ReadMagicRuleImage(), "/pictures/规则.png");
    EXPECT_EQ(ReadMagicBrightness(), -100);
    EXPECT_EQ(ReadMagicClearSeconds(), 60);
    EXPECT_EQ(ReadMagicResultFont(), "宋体,9,0,1,0,0,0");
    EXPECT_EQ(ReadMagicResultColor(), 0x00FF8000);
}

// The pinned raw values fix the exact stored encoding. The unpinned cases only need to read back,
// including mixed line breaks and a surrogate pair.
TEST_F(MagicSensingSettingsTest, RuleTextIsStoredAsBase64OfUtf16AndReadsBack) {
    struct Case {
        std::string text;
        const char* raw; // nullptr: not pinned
    } cases[] = {
        {"", ""},         {"ab", "YQBiAA=="},        {"abc", "YQBiAGMA"},
        {"我", "EWI="},   {"心理感应游戏", nullptr}, {"第一行\n第二行\r\n第三行", nullptr},
        {"笑😀", nullptr}, // a surrogate pair
    };
    for (const Case& c : cases) {
        WriteMagicRuleText(c.text);
        // A null raw value skips only the stored-form check; the read-back check still runs.
        if (c.raw != nullptr) {
            // Braced: the assertion macro ends in an else of its own.
            EXPECT_EQ(RawValue("sq_text"), c.raw) << c.text;
        }
        EXPECT_EQ(ReadMagicRuleText(), c.text);
    }
}

// Malformed stored values decode as far as they can instead of failing outright.
TEST_F(MagicSensingSettingsTest, RuleTextReadsLeniently) {
    struct Case {
        const char* raw;
        std::string expected;
    } cases[] = {
        {"YQBiAA==YwA=", "ab"}, // stops at the first "="
        {"YQBiAGMAZ", "abc"},   // a dangling single character is dropped
        {"YQBiAGM=", "abc"},    // an odd final byte is the low half of a last unit
        {"YQAAAGIA", "a"},      // up to the first zero unit
    };
    for (const Case& c : cases) {
        WriteConfigText("sq_text", c.raw);
        EXPECT_EQ(ReadMagicRuleText(), c.expected) << c.raw;
    }
}

// The settings read cuts values at 10 239 characters; a longer base64 value would decode to a
// garbled last character, so the writer keeps every stored rule within what reads back exactly.
TEST_F(MagicSensingSettingsTest, LongRuleTextsAreCutAtTheWriteNotGarbledAtTheRead) {
    // At 3839 units the text is 7678 bytes, and base64 turns that into 10240 characters, the most
    // the raw-size check below allows.
    const std::string full(LIMIT_MAGIC_RULE_UNITS, 'x');
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {std::string(LIMIT_MAGIC_RULE_UNITS - 1, 'x') + "我",
         std::string(LIMIT_MAGIC_RULE_UNITS - 1, 'x') + "我"},
        {full + "我", full},
        {std::string(LIMIT_MAGIC_RULE_UNITS - 1, 'x') + "我一",
         std::string(LIMIT_MAGIC_RULE_UNITS - 1, 'x') + "我"},
        // A pair that would straddle the limit is dropped whole.
        {std::string(LIMIT_MAGIC_RULE_UNITS - 1, 'x') + "😀",
         std::string(LIMIT_MAGIC_RULE_UNITS - 1, 'x')},
    };
    // Pins the limit so that the arithmetic in the cases stays tied to it.
    EXPECT_EQ(LIMIT_MAGIC_RULE_UNITS, 3839u);
    for (const Case& c : cases) {
        WriteMagicRuleText(c.text);
        EXPECT_LE(RawValue("sq_text").size(), CONFIG_MAX_VALUE_UNITS + 1);
        const std::string back = ReadMagicRuleText();
        // Unit counts are compared first, so a mismatch reports lengths rather than printing two
        // strings thousands of characters long.
        EXPECT_EQ(CountUtf16Units(back), CountUtf16Units(c.expected));
        EXPECT_TRUE(back == c.expected) << "text of " << CountUtf16Units(c.text) << " units";
    }
}

// The list holds 370 entries and keeps repeated phrases (one appears four times). Loading a second
// time replaces the list instead of appending to it.
TEST(MagicAnswerListTest, BuiltInAnswersKeepOrderAndRepeats) {
    CMagicAnswerList list;
    EXPECT_TRUE(list.phrases.empty());
    EXPECT_EQ(list.running, 0);
    list.LoadBuiltInAnswers();
    ASSERT_EQ(list.phrases.size(), 370u);
    EXPECT_EQ(list.phrases.front(), "寻求更多的选择");
    EXPECT_EQ(list.phrases[1], "不");
    EXPECT_EQ(list.phrases[2], "别忽视显而易见的东西");
    EXPECT_EQ(list.phrases.back(), "采取冒险的态度");
    EXPECT_EQ(std::count(list.phrases.begin(), list.phrases.end(), "明天再来试试"), 4);
    const std::vector<std::string> first = list.phrases;
    list.LoadBuiltInAnswers();
    EXPECT_EQ(list.phrases, first);
}

TEST(MagicAnswerListTest, PickAnswerMovesOnOneEntryPerMillisecond) {
    CMagicAnswerList list;
    // An empty list gives an empty string instead of dividing by zero.
    EXPECT_EQ(list.PickAnswerAt(123456), "") << "empty list";
    list.LoadBuiltInAnswers();
    // t is rounded down to a multiple of 370, so t itself picks index 0. For example, t + 370 *
    // 1000 + 5 picks index 5.
    const std::int64_t t = 1796783400000 - 1796783400000 % 370;
    struct Case {
        std::int64_t at;
        std::size_t index;
    } cases[] = {
        {t, 0}, {t + 1, 1}, {t + 369, 369}, {t + 370, 0}, {t + 371, 1}, {t + 370 * 1000 + 5, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.PickAnswerAt(c.at), list.phrases[c.index]) << c.at;
}

TEST_F(MagicSensingSettingsTest, PickAnswerReadsTheProgramClockAsUtc) {
    // The zone is pinned here as well: the runner may not pass TZ on.
    const char* previous = std::getenv("TZ");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    CMagicAnswerList list;
    list.LoadBuiltInAnswers();
    // 2026-12-09 10:30:00.000 in Shanghai is 02:30:00 UTC.
    const std::int64_t utcMs = 1796783400000;
    // The virtual now is a local time in the pinned zone, and it comes back as UTC epoch
    // milliseconds.
    EXPECT_EQ(CMagicAnswerList::GetAnswerClockMs(), utcMs);
    EXPECT_EQ(list.PickAnswer(), list.phrases[static_cast<std::size_t>(utcMs % 370)]);
    ptest::AdvanceVirtualTime(1);
    EXPECT_EQ(list.PickAnswer(), list.phrases[static_cast<std::size_t>((utcMs + 1) % 370)]);
    // After 370 ms in all, the index wraps back to where it started.
    ptest::AdvanceVirtualTime(369);
    EXPECT_EQ(list.PickAnswer(), list.phrases[static_cast<std::size_t>(utcMs % 370)]);
    // Daylight saving is not added: 12:00 summer time in Berlin reads as 11:00 UTC.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    ptest::SetVirtualNow(CLocalDateTime{2026, 7, 1, 12, 0, 0, 0, 3});
    // The Berlin summer local time converts to UTC with the one-hour summer offset taken off.
    EXPECT_EQ(CMagicAnswerList::GetAnswerClockMs(), 1782903600000);
    // TZ is unset again if it was absent before, rather than being left as an empty string.
    if (previous != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace
