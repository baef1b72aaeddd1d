/*
 * Checks how the default font description follows the DPI scale and the screen DPI, and that text
 * measurement agrees with that font. The fixture's TearDown resets the global scale to 1.0 and the
 * test screen DPI to 0 after each test, because every font function reads both as process-wide
 * state.
 */
#include "platform/drawing/screen.h"
#include "platform/testing/platform_test.h"
#include "util/font_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FontTextTest : public ::testing::Test {
protected:
    void TearDown() override {
        g_dpiScale = 1.0;
        ptest::SetScreenDpiY(0);
    }
};

struct CScaleCase {
    double scale;
    int size;
};

TEST_F(FontTextTest, DefaultSizeFallsWithTheDpiScale) {
    // Each scale pairs with the size the default description must carry, falling from 13 at 1.0 to
    // 6 at 3.0, and that size must come out the same at either screen DPI.
    const CScaleCase cases[] = {{1.0, 13}, {1.25, 12}, {1.5, 10}, {1.75, 9},
                                {2.0, 8},  {2.5, 7},   {3.0, 6}};
    for (const auto& c : cases) {
        const std::string expected = "宋体, " + std::to_string(c.size) + ", 0, 0, 0, 0, 0";
        g_dpiScale = c.scale;
        // The description goes through pixels and back: the size must survive at the 96-DPI
        // test screen and at the screen DPI that goes with the scale.
        for (const int dpi : {96, static_cast<int>(96 * c.scale)}) {
            ptest::SetScreenDpiY(dpi);
            EXPECT_EQ(GetDefaultFontText(), expected) << "scale " << c.scale << " dpi " << dpi;
        }
    }
}

struct CSizeCase {
    double scale;
    const char* size;
    int expected;
};

TEST_F(FontTextTest, DefaultOfSizeUsesTheSameRule) {
    // Inputs that do not parse to a positive size give 9 at scale 1.0, while a parsed size is
    // reduced according to the scale.
    const CSizeCase cases[] = {
        {1.5, "18", 12},                 // no remainder
        {1.25, "18", 16},                // 14 + 2
        {1.0, "18", 18},  {1.0, "0", 9}, // below 1: the system's size
        {1.0, "abc", 9},  {3.0, "2", 2}, // 0 + 2
    };
    for (const auto& c : cases) {
        g_dpiScale = c.scale;
        EXPECT_EQ(GetDefaultFontTextOfSize(c.size),
                  "宋体, " + std::to_string(c.expected) + ", 0, 0, 0, 0, 0")
            << c.size << " at " << c.scale;
    }
}

TEST_F(FontTextTest, MeasuresInTheDefaultFont) {
    const CSizeValue charSize = GetDefaultCharSize();
    EXPECT_EQ(charSize.width, MeasureTextWidth("字", GetDefaultFontText()));
    EXPECT_EQ(charSize.height, MeasureTextHeight("字", GetDefaultFontText()));
    EXPECT_GT(charSize.width, 0);
    // The default line height is the measured text height plus 6 pixels.
    EXPECT_EQ(GetDefaultLineHeight("江"), MeasureTextHeight("江", GetDefaultFontText()) + 6);
    // The description parser also takes the form without spaces after commas; each of these
    // characters is as wide as the reference one, and the empty string measures 0 both ways.
    EXPECT_EQ(MeasureTextWidth("保存", "宋体,13,0,0,0,0,0"), 2 * charSize.width);
    EXPECT_EQ(MeasureTextWidth("", "宋体,13,0,0,0,0,0"), 0);
    EXPECT_EQ(MeasureTextHeight("", "宋体,13,0,0,0,0,0"), 0);
}

} // namespace
