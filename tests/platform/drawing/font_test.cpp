/*
 * Checks CGdiFont, which is read from a comma-separated font text giving face, point size, bold,
 * italic, underline, strikeout and angle, or built from a face and a size. Fields that are missing
 * or invalid keep the system font's values, which in these cases are FONT_SYSTEM_FACE at 9 points.
 * The other tests cover the pixel height at each screen DPI, the "comma and blank" description
 * that reads back to the same font, text measured through the CJK font that Qt picks for 宋体, and
 * the styles carried over to a QFont.
 */
#include "platform/drawing/font.h"
#include "platform/drawing/font_internal.h"
#include "platform/drawing/screen.h"
#include "platform/testing/platform_test.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <string>

namespace {

// TearDown puts the DPI override back to 0 after each test, so a DPI set by one test does not leak
// into the next.
class FontTest : public ::testing::Test {
protected:
    void TearDown() override { ptest::SetScreenDpiY(0); }

    // The text is parsed into a default-built font, so any field the text leaves out keeps the
    // default's value.
    static CGdiFont FromText(const std::string& text) {
        CGdiFont font;
        font.ConstructFromText(text);
        return font;
    }
};

// One row per font text, holding the values each getter should return.
struct CParseCase {
    const char* name;
    std::string text;
    std::string face;
    int points;
    bool bold;
    bool italic;
    bool underline;
    bool strikeOut;
    int angle;
};

TEST_F(FontTest, ReadsFontTextsFieldByFieldOverTheSystemFont) {
    // Only a field equal to 1 after trimming switches a style on, so "2", "true" and "01" stay off
    // while " 1 " sets strikeout. An angle of 3700 becomes 100 after removing a full turn of 3600.
    // A size of 2147483647 is still held to 512.
    const CParseCase cases[] = {
        {"program form", "宋体,12,1,0,1,0,0", "宋体", 12, true, false, true, false, 0},
        {"description form", "宋体, 12, 1, 0, 1, 0, 0", "宋体", 12, true, false, true, false, 0},
        {"empty face keeps the system face", ",13,0,0,0,0,0", FONT_SYSTEM_FACE, 13, false, false,
         false, false, 0},
        {"face alone keeps the system size", "Noto Sans", "Noto Sans", 9, false, false, false,
         false, 0},
        {"empty text is the system font", "", FONT_SYSTEM_FACE, 9, false, false, false, false, 0},
        {"size 0 keeps the system size", "宋体,0,0,0,0,0,0", "宋体", 9, false, false, false, false,
         0},
        {"negative size keeps the system size", "宋体,-4", "宋体", 9, false, false, false, false,
         0},
        {"leading number of the size", "宋体,14pt", "宋体", 14, false, false, false, false, 0},
        {"only exactly 1 switches on", "宋体,12,2,true,01, 1 ,0", "宋体", 12, false, false, false,
         true, 0},
        {"angle modulo a full turn", "宋体,12,0,0,0,0,3700", "宋体", 12, false, false, false, false,
         100},
        {"fields after the seventh ignored", "宋体,12,0,0,0,0,0,1,1", "宋体", 12, false, false,
         false, false, 0},
        // Font texts come from config.ini: a size past what the font chooser offers would draw
        // a clock of hundreds of megabytes.
        {"size held to the chooser's largest", "宋体,3000", "宋体", 512, false, false, false, false,
         0},
        {"largest size a stored number can hold", "宋体,2147483647", "宋体", 512, false, false,
         false, false, 0},
        {"tabs and line breaks trimmed", "\t宋体\r\n,\t12 ", "宋体", 12, false, false, false, false,
         0},
    };
    for (const auto& c : cases) {
        const CGdiFont font = FromText(c.text);
        EXPECT_EQ(font.GetFace(), c.face) << c.name;
        EXPECT_EQ(font.GetPointSize(), c.points) << c.name;
        EXPECT_EQ(font.GetWeight() == CGdiFont::WEIGHT_BOLD, c.bold) << c.name;
        EXPECT_EQ(font.IsItalic(), c.italic) << c.name;
        EXPECT_EQ(font.IsUnderline(), c.underline) << c.name;
        EXPECT_EQ(font.IsStrikeOut(), c.strikeOut) << c.name;
        EXPECT_EQ(font.GetAngle(), c.angle) << c.name;
    }
    // The program form and the description form of the same font compare equal.
    EXPECT_EQ(FromText("宋体,13,0,0,0,0,0"), FromText("宋体, 13, 0, 0, 0, 0, 0"));
}

// Forty ASCII F's are cut to 31 bytes. Forty 宋 keep 31 characters of 3 UTF-8 bytes each, 93 bytes
// in all, so the cut counts characters and never splits one.
TEST_F(FontTest, FaceIsLimitedTo31Units) {
    const std::string longFace(40, 'F');
    EXPECT_EQ(FromText(longFace + ",12").GetFace(), std::string(31, 'F'));
    std::string chinese;
    for (int i = 0; i < 40; ++i)
        chinese += "宋";
    EXPECT_EQ(FromText(chinese).GetFace().size(), 31u * 3);
}

TEST_F(FontTest, PixelHeightFollowsTheScreenDpi) {
    struct CCase {
        int dpi;
        int points;
        int pixels;
    };
    // Pixels are about points × dpi / 72: 13 pt at 96 dpi is 17.33 and gives 17, while 10 pt at
    // 144 dpi gives 20 exactly.
    const CCase cases[] = {{96, 13, 17}, {96, 9, 12}, {96, 10, 13}, {120, 12, 20}, {144, 10, 20}};
    for (const auto& c : cases) {
        ptest::SetScreenDpiY(c.dpi);
        CGdiFont font;
        font.ConstructFromFace("宋体", c.points);
        EXPECT_EQ(font.GetPixelHeight(), c.pixels) << c.points << " pt at " << c.dpi;
        // The point size stays as given, whatever the DPI.
        EXPECT_EQ(font.GetPointSize(), c.points) << c.points << " pt at " << c.dpi;
    }
}

TEST_F(FontTest, DescriptionJoinsWithCommaAndBlank) {
    EXPECT_EQ(FromText("宋体,13,0,0,0,0,0").ToDescription(), "宋体, 13, 0, 0, 0, 0, 0");
    EXPECT_EQ(FromText("宋体,12,1,1,1,1,900").ToDescription(), "宋体, 12, 1, 1, 1, 1, 900");
    CGdiFont odd;
    // Size 0 keeps the system size, which is why the description shows 9.
    odd.ConstructFromFace("A,B", 0);
    // A face holding "," would shift every field; it is left out so the text reads back.
    EXPECT_EQ(odd.ToDescription(), ", 9, 0, 0, 0, 0, 0");
    EXPECT_EQ(FromText(odd.ToDescription()).GetPointSize(), 9);
}

// The reference QFont is set to the same pixel height as the font under test, so widths and
// heights can be compared directly. An empty string measures 0 by 0.
TEST_F(FontTest, SongFaceMeasuresWithTheCjkFont) {
    const CGdiFont song = FromText("宋体,13,0,0,0,0,0");
    QFont uming(QStringLiteral("AR PL UMing CN"));
    uming.setPixelSize(song.GetPixelHeight());
    const QFontMetrics reference(uming);

    EXPECT_EQ(QFontInfo(ToQFont(song)).family(), QStringLiteral("AR PL UMing CN"));
    const CSizeValue size = MeasureText("字字字", song);
    EXPECT_EQ(size.width, 3 * reference.horizontalAdvance(QStringLiteral("字")));
    EXPECT_EQ(size.width, 3 * song.GetPixelHeight()); // full-width glyphs are one em wide
    EXPECT_EQ(size.height, reference.height());
    EXPECT_EQ(MeasureText("", song).width, 0);
    EXPECT_EQ(MeasureText("", song).height, 0);
}

// 16 pixels for 12 pt matches 12 × 96 / 72. Unlike the check on QFontInfo above, the QFont's
// family stays as written.
TEST_F(FontTest, QtFontCarriesStyles) {
    const QFont font = ToQFont("宋体,12,1,1,1,1,0");
    EXPECT_EQ(font.pixelSize(), 16);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.underline());
    EXPECT_TRUE(font.strikeOut());
    EXPECT_EQ(font.family(), QStringLiteral("宋体"));
}

} // namespace
