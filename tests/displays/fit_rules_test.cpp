/*
 * Checks the pure fitting and wrapping rules. ComputeFitScale gives each axis its own per-mille
 * scale, floored after SnapQuotient lifts quotients lying just under a whole number, and
 * ComputeFitPermille gives 0 for quotients that are no usable number. WrapTextEvery,
 * ComputeCharsPerLine and the two font-measuring wraps cut text by counts of UTF-16 units.
 */
#include "displays/fit_rules.h"
#include "util/font_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct FitCase {
    const char* name;
    double boxWidth;
    double boxHeight;
    int pictureWidth;
    int pictureHeight;
    int scaleX;
    int scaleY;
};

TEST(FitRule, StretchesEachAxisIntoTheBox) {
    const FitCase cases[] = {
        {"same size", 416, 312, 416, 312, 1000, 1000},
        {"twice as large", 416, 312, 832, 624, 500, 500},
        {"square into a wide box", 416, 312, 300, 300, 1386, 1040},
        {"nine-grid cell", 130, 130, 390, 390, 333, 333},
        // (402 / 100) * 1000 is 4019.9999999999995 in doubles; without the snap it floors to 4019.
        {"quotient just below a whole number", 402, 201, 100, 50, 4020, 4020},
        {"undecodable picture", 416, 312, 0, 0, 0, 0},
        {"negative size", 416, 312, -5, -5, 0, 0},
        {"one axis undecodable", 416, 312, 416, 0, 1000, 0},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each axis is handled on its own: 300 into 416 gives 1386.67, floored to 1386; 300 into
        // 312 gives exactly 1040; 390 into a 130 cell gives 333.33, floored to 333. An axis of 0
        // or less yields 0 without touching the other.
        const CFitScale scale =
            ComputeFitScale(c.boxWidth, c.boxHeight, c.pictureWidth, c.pictureHeight);
        EXPECT_EQ(scale.x, c.scaleX);
        EXPECT_EQ(scale.y, c.scaleY);
    }
}

TEST(FitRule, SnapsOnlyWithinAMillionthOfTheNextWholeNumber) {
    struct SnapCase {
        double quotient;
        int floored;
    } const cases[] = {
        {999.9999995, 1000}, {999.999999, 1000}, {999.99999, 999},
        {1386.66, 1386},     {1000.0, 1000},     {0.0, 0},
    };
    // 999.999999 lies 0.000001 under 1000 and is lifted, while 999.99999 lies ten times further
    // off and floors to 999.
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(c.quotient);
        EXPECT_EQ(static_cast<int>(std::floor(SnapQuotient(c.quotient))), c.floored);
    }
}

TEST(FitRule, QuotientsThatAreNoNumberGiveZero) {
    // Division by zero, a quotient too large for the scale, and NaN all end in 0.
    EXPECT_EQ(ComputeFitPermille(416, 0), 0);
    EXPECT_EQ(ComputeFitPermille(1e300, 1e-300), 0); // would overflow a 32-bit scale
    EXPECT_EQ(ComputeFitPermille(std::numeric_limits<double>::quiet_NaN(), 10), 0);
}

TEST(WrapRule, CutsEveryNUnitsAndKeepsEveryCharacter) {
    struct WrapCase {
        const char* name;
        std::string text;
        int perLine;
        std::string wrapped;
    } const cases[] = {
        {"ten at four", "abcdefghij", 4, "abcd\nefgh\nij"},
        {"exact multiple has no trailing feed", "abcdefgh", 4, "abcd\nefgh"},
        {"one character", "a", 4, "a"},
        {"empty", "", 4, ""},
        {"wide characters count one unit each", "我们都是好朋友", 3, "我们都\n是好朋\n友"},
        {"existing line feeds count as characters", "ab\ncdef", 3, "ab\n\ncde\nf"},
        {"no usable line length keeps one line", "abcdefghij", 0, "abcdefghij"},
        // U+1F600 is two UTF-16 units; the cut never falls between them.
        {"surrogate pair stays whole",
         "abc\xF0\x9F\x98\x80"
         "de",
         4, "abc\xF0\x9F\x98\x80\nde"},
        {"surrogate pair counts two units",
         "\xF0\x9F\x98\x80"
         "abcd",
         4,
         "\xF0\x9F\x98\x80"
         "ab\ncd"},
    };
    // In "ab\ncdef" at 3, the old feed fills the first line's third unit, so a new feed follows it
    // and a blank line appears. "abc" plus the emoji is five units, one over four, because the
    // pair is never split.
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WrapTextEvery(c.text, c.perLine), c.wrapped);
    }
}

TEST(WrapRule, LineLengthFromTheWideCharacterWidth) {
    struct LengthCase {
        double width;
        int charWidth;
        int perLine;
    } const cases[] = {
        {430, 20, 21}, {420, 20, 21}, {420, 24, 17}, {430, 43, 10}, {420, 0, 0}, {420, -3, 0},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.charWidth);
        // 430 / 20 = 21.5 and 420 / 24 = 17.5 floor to 21 and 17; a character width of 0 or less
        // gives 0 per line.
        EXPECT_EQ(ComputeCharsPerLine(c.width, c.charWidth), c.perLine);
    }
}

} // namespace

namespace {

// The two wraps measure "我" in the given font and differ only in their widths.
TEST(WrapRule, CustomModulesWrapAt430AndMagicRulesAt420) {
    const std::string font = "宋体,24,0,0,0,0,0";
    const int wide = MeasureTextWidth("我", font);
    ASSERT_GT(wide, 0);
    const struct {
        const char* name;
        std::string (*wrap)(const std::string&, const std::string&);
        double width;
    } wraps[] = {{"custom module", WrapTextToWidth, 430}, {"magic rule", WrapRuleText, 420}};
    for (const auto& w : wraps) {
        SCOPED_TRACE(w.name);
        const int perLine = ComputeCharsPerLine(w.width, wide);
        ASSERT_GT(perLine, 0);
        // 'x' is narrower than "我" but still counts as one unit, so the cut falls after perLine
        // characters whatever their own width.
        const std::string text(static_cast<size_t>(perLine) + 1, 'x');
        EXPECT_EQ(w.wrap(text, font), std::string(static_cast<size_t>(perLine), 'x') + "\nx");
        EXPECT_EQ(w.wrap("", font), "");
    }
}

} // namespace
