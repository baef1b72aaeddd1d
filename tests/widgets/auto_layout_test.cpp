/*
 * Tests the layout helpers that size and place controls in a form from program-wide metrics:
 * character width, line height, horizontal and vertical gaps, top and layout font. The fixture
 * swaps in fixed metrics (CW 17, LH 20, gaps 5 and 10, top 15) and restores the old ones
 * afterwards, so expected rectangles can be worked out by hand. A width of 0 becomes one character
 * more than the caption's UTF-16 length, and a height of 0 becomes one line. Placement puts a
 * control right of its left neighbour and below its upper one; only CreateControlBeside and
 * PlaceControlBeside centre a control without an upper neighbour on the line.
 */
#include "widgets/auto_layout.h"

#include "platform/controls/button_base.h"
#include "platform/controls/label.h"
#include "platform/forms/win_form.h"
#include "util/font_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int CW = 17; // character width used by the placement tests
constexpr int LH = 20; // line height used by the placement tests

// Every test starts from known metrics and gives the program-wide values back afterwards, so the
// order of tests never matters.
class AutoLayoutTest : public ::testing::Test {
protected:
    // All six globals are saved before being overwritten, and TearDown destroys the form before
    // restoring them, so later tests see the original values.
    void SetUp() override {
        m_saved = {g_layoutCharWidth, g_layoutLineHeight, g_layoutGapX,
                   g_layoutGapY,      g_layoutTop,        g_layoutFontText};
        g_layoutCharWidth = CW;
        g_layoutLineHeight = LH;
        g_layoutGapX = 5;
        g_layoutGapY = 10;
        g_layoutTop = 15;
        g_layoutFontText = GetDefaultFontText();
        // Controls are created as children of this form, so it must be open before any test
        // creates one; a return of 0 means the open failed.
        ASSERT_NE(m_form.Open(), 0);
    }
    void TearDown() override {
        m_form.Destroy();
        g_layoutCharWidth = m_saved.charWidth;
        g_layoutLineHeight = m_saved.lineHeight;
        g_layoutGapX = m_saved.gapX;
        g_layoutGapY = m_saved.gapY;
        g_layoutTop = m_saved.top;
        g_layoutFontText = m_saved.fontText;
    }

    // A neighbour made in the form at a known place.
    void MakeNeighbour(CWinControl& control, int left, int top, int width, int height) {
        ASSERT_TRUE(control.Create(m_form, left, top, width, height));
    }

    struct CSaved {
        int charWidth, lineHeight, gapX, gapY, top;
        std::string fontText;
    } m_saved{};
    CWinForm m_form;
};

struct CRect {
    int left, top, width, height;
};

CRect RectOf(const CWinControl& control) {
    return {control.GetLeft(), control.GetTop(), control.GetWidth(), control.GetHeight()};
}

// Each field is compared separately so a failure shows which one differs.
void ExpectRect(const CWinControl& control, CRect expected) {
    const CRect got = RectOf(control);
    EXPECT_EQ(got.left, expected.left);
    EXPECT_EQ(got.top, expected.top);
    EXPECT_EQ(got.width, expected.width);
    EXPECT_EQ(got.height, expected.height);
}

} // namespace

TEST(AutoLayoutInit, SetsMetricsFromTheDefaultFontAndTheGivenTop) {
    const std::string saved = g_layoutFontText;
    // Measuring happens in whatever layout font was current; the default font replaces it after.
    g_layoutFontText = "宋体,30,0,0,0,0,0";
    // After measuring, InitAutoLayout installs the default font: width comes from 字 and height
    // from 江 plus 6 in the font current at the call. The second call therefore measures the
    // default font and must match the default character size and line height, reset the gaps to 5
    // and 10, and take the given top.
    InitAutoLayout(15);
    EXPECT_EQ(g_layoutCharWidth, MeasureTextWidth("字", "宋体,30,0,0,0,0,0"));
    EXPECT_GT(g_layoutCharWidth, GetDefaultCharSize().width);
    EXPECT_EQ(g_layoutLineHeight, MeasureTextHeight("江", "宋体,30,0,0,0,0,0") + 6);
    EXPECT_EQ(g_layoutFontText, GetDefaultFontText());

    InitAutoLayout(20);
    EXPECT_GT(g_layoutCharWidth, 0);
    EXPECT_EQ(g_layoutCharWidth, GetDefaultCharSize().width);
    EXPECT_EQ(g_layoutLineHeight, GetDefaultLineHeight("江"));
    EXPECT_EQ(g_layoutGapX, 5);
    EXPECT_EQ(g_layoutGapY, 10);
    EXPECT_EQ(g_layoutTop, 20);
    EXPECT_EQ(g_layoutFontText, GetDefaultFontText());
    // Only the font text is restored here; the metrics stay as InitAutoLayout set them, and the
    // fixture tests overwrite them in their own SetUp.
    g_layoutFontText = saved;
}

TEST(AutoLayoutInit, CharSizeFallsBackToTheDefaultFont) {
    const std::string saved = g_layoutFontText;
    // With an empty layout font, GetLayoutCharSize installs the default font first, so the size it
    // returns is the default character size.
    g_layoutFontText.clear();
    const CSizeValue size = GetLayoutCharSize();
    EXPECT_EQ(g_layoutFontText, GetDefaultFontText());
    EXPECT_EQ(size.width, GetDefaultCharSize().width);
    EXPECT_EQ(size.height, GetDefaultCharSize().height);
    g_layoutFontText = saved;
}

TEST_F(AutoLayoutTest, WidthAndHeightFollowTheCaption) {
    struct CCase {
        const char* name;
        std::string caption;
        int width, height;
        int expectedWidth, expectedHeight;
    };
    // Width 0 becomes the caption's UTF-16 unit count plus one, times CW: 保存 gives (2 + 1) * 17 =
    // 51, an empty caption (0 + 1) * 17 = 17, and the four-byte character counts 2 units. Height 0
    // becomes LH, and nonzero sizes are kept as given.
    const CCase cases[] = {
        {"two characters and one spare", "保存", 0, 0, 3 * CW, LH},
        {"empty caption gets one character", "", 0, 0, CW, LH},
        {"latin letters count one each", "OK", 0, 0, 3 * CW, LH},
        {"a character beyond the BMP counts two", "\xF0\xA0\x80\x80", 0, 0, 3 * CW, LH},
        {"given sizes stay", "保存", 80, 33, 80, 33},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPushButton button;
        button.SetText(c.caption);
        CreateControlAt(m_form, button, 0, 0, c.width, c.height, "", false);
        EXPECT_EQ(button.GetWidth(), c.expectedWidth);
        EXPECT_EQ(button.GetHeight(), c.expectedHeight);
    }
}

TEST_F(AutoLayoutTest, CreateAtUsesTheGapsForZeroAndSetsTipAndFont) {
    CPushButton corner;
    corner.SetText("保存");
    // Left and top of 0 are replaced by gapX 5 and gapY 10. The final true applies
    // g_layoutFontText, and the tip comes from the sixth argument.
    CreateControlAt(m_form, corner, 0, 0, 0, 0, "存一下", true);
    ExpectRect(corner, {5, 10, 3 * CW, LH});
    EXPECT_EQ(corner.GetToolTip(), "存一下");
    EXPECT_EQ(corner.GetFont(), g_layoutFontText);

    CPushButton placed;
    placed.SetFont("宋体,20,0,0,0,0,0");
    CreateControlAt(m_form, placed, 40, 60, 70, 25, "", false);
    ExpectRect(placed, {40, 60, 70, 25});
    EXPECT_EQ(placed.GetToolTip(), "");
    EXPECT_EQ(placed.GetFont(), "宋体,20,0,0,0,0,0"); // no font flag: the control keeps its own
}

TEST_F(AutoLayoutTest, BesideWithoutUpperNeighbourCentresOnTheLine) {
    struct CCase {
        const char* name;
        int height;
        int expectedTop;
    };
    // A height of 0 or exactly LH puts the top at gapY 10; any other height gives (height - LH) /
    // 2 with integer division truncating toward zero: 30 gives 5, 25 gives 2, 17 gives -1 and 16
    // gives -2. Left is always gapX 5.
    const CCase cases[] = {
        {"taller than a line", 30, 5},
        {"height 0 takes the top gap", 0, 10},
        {"exactly a line takes the top gap", LH, 10},
        {"lower than a line starts above the top", 16, -2},
        {"odd difference truncates toward zero", 17, -1},
        {"odd difference above the line", 25, 2},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLabel label;
        label.SetText("名称");
        CreateControlBeside(m_form, label, nullptr, nullptr, 0, c.height, "", false);
        EXPECT_EQ(label.GetTop(), c.expectedTop);
        EXPECT_EQ(label.GetLeft(), 5);
        EXPECT_EQ(label.GetHeight(), c.height == 0 ? LH : c.height);
    }
}

TEST_F(AutoLayoutTest, BesideFollowsItsNeighbours) {
    CPushButton left;
    MakeNeighbour(left, 8, 40, 50, 22);
    CPushButton upper;
    MakeNeighbour(upper, 100, 30, 60, 25);
    CPushButton unmade; // a neighbour without a window counts as 0, 0, 0 x 0

    struct CCase {
        const char* name;
        const CWinControl* left;
        const CWinControl* upper;
        int height;
        CRect expected;
    };
    // Left is the left neighbour's left plus width plus gapX, 8 + 50 + 5 = 63, and top is the
    // upper neighbour's top plus height plus gapY, 30 + 25 + 10 = 65. A left neighbour alone does
    // not lend its top: the line rule applies, giving 10, or 5 when centring height 30.
    const CCase cases[] = {
        {"both neighbours", &left, &upper, 0, {63, 65, 3 * CW, LH}},
        {"left only, line height", &left, nullptr, 0, {63, 10, 3 * CW, LH}},
        {"left only, taller: centred", &left, nullptr, 30, {63, 5, 3 * CW, 30}},
        {"upper only", nullptr, &upper, 30, {5, 65, 3 * CW, 30}},
        {"upper neighbour never centres", nullptr, &upper, 16, {5, 65, 3 * CW, 16}},
        {"neighbours without windows", &unmade, &unmade, 0, {5, 10, 3 * CW, LH}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPushButton created;
        created.SetText("确定");
        CreateControlBeside(m_form, created, c.left, c.upper, 0, c.height, "", false);
        ExpectRect(created, c.expected);

        // PlaceControlBeside on an existing control must produce the same rectangle as creating it
        // beside. The button therefore starts elsewhere at 1 x 1, which shows that both position
        // and size are replaced.
        CPushButton moved;
        moved.SetText("确定");
        MakeNeighbour(moved, 300, 300, 1, 1);
        PlaceControlBeside(moved, c.left, c.upper, 0, c.height);
        ExpectRect(moved, c.expected);

        // The offset moves only the left edge; top and size stay as in the plain placement.
        PlaceControlBesideOffset(moved, c.left, c.upper, 0, c.height, 7);
        ExpectRect(moved,
                   {c.expected.left + 7, c.expected.top, c.expected.width, c.expected.height});
    }
}

TEST_F(AutoLayoutTest, NextToNeverCentres) {
    CPushButton left;
    MakeNeighbour(left, 8, 40, 50, 22);
    CPushButton upper;
    MakeNeighbour(upper, 100, 30, 60, 25);

    struct CCase {
        const char* name;
        const CWinControl* left;
        const CWinControl* upper;
        int height;
        CRect expected;
    };
    // Without an upper neighbour every height starts at gapY 10, whereas CreateControlBeside gives
    // 5 for height 30 and -2 for height 16.
    const CCase cases[] = {
        {"no neighbours, tall", nullptr, nullptr, 30, {5, 10, 3 * CW, 30}},
        {"no neighbours, low", nullptr, nullptr, 16, {5, 10, 3 * CW, 16}},
        {"no neighbours, height 0", nullptr, nullptr, 0, {5, 10, 3 * CW, LH}},
        {"both neighbours", &left, &upper, 0, {63, 65, 3 * CW, LH}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPushButton moved;
        moved.SetText("取消");
        MakeNeighbour(moved, 300, 300, 1, 1);
        PlaceControlNextTo(moved, c.left, c.upper, 0, c.height);
        ExpectRect(moved, c.expected);
    }
}

TEST_F(AutoLayoutTest, PlacingLeavesTipAndFontAlone) {
    CPushButton button;
    button.SetText("确定");
    CreateControlAt(m_form, button, 0, 0, 0, 0, "提示", false);
    const std::string font = button.GetFont();
    // Placing with a width of 40 moves and resizes the control, but the tip and font set at
    // creation must stay.
    PlaceControlBeside(button, nullptr, nullptr, 40, 0);
    EXPECT_EQ(button.GetToolTip(), "提示");
    EXPECT_EQ(button.GetFont(), font);
}
