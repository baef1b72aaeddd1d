/*
 * Tests the about dialog: its fixed frame and texts, the layout it derives from the name caption's
 * measured width w and doubled height d at two DPIs, snapping back from a user resize, a second
 * Open keeping the window, and each way of closing destroying only the window. The fixture's form
 * lives for the whole test, so TearDown destroys any window left, drains the loop and resets the
 * DPI that the layout test changes.
 */
#include "platform/controls/label.h"
#include "platform/drawing/screen.h"
#include "platform/testing/platform_test.h"
#include "support/about_form_probe.h"
#include "update/about_form.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Plain bounds, compared field by field, so a failure names which edge is off.
struct CRect {
    int left;
    int top;
    int width;
    int height;
};

CRect BoundsOf(const CWinControl& control) {
    return {control.GetLeft(), control.GetTop(), control.GetWidth(), control.GetHeight()};
}

void ExpectBounds(const CWinControl& control, const CRect& expected, const char* what) {
    SCOPED_TRACE(what);
    const CRect actual = BoundsOf(control);
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.height, expected.height);
}

class AboutFormTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (m_form.HasWindow())
            m_form.Destroy();
        // Drains what closing or destroying posted before the DPI is reset and the next test
        // starts.
        ptest::RunUntilIdle();
        ptest::SetScreenDpiY(0);
    }

    CAboutForm m_form;
};

TEST_F(AboutFormTest, ShowsNameVersionAndAuthor) {
    ASSERT_NE(m_form.Open(), 0);
    EXPECT_EQ(m_form.GetCaption(), "关于本软件-Plumvane");
    EXPECT_FALSE(m_form.HasMaximizeBox());
    EXPECT_FALSE(m_form.HasMinimizeBox());
    EXPECT_TRUE(m_form.HasCloseBox());
    EXPECT_EQ(m_form.GetBorderStyle(), CWinForm::BORDER_FIXED_DIALOG);
    EXPECT_TRUE(m_form.IsEscCloses());
    // Each label's window, text and alignment are checked; the captions align right against their
    // values, which align left.
    const struct {
        const CLabel& label;
        const char* text;
        int align;
    } rows[] = {
        {CAboutFormProbe(m_form).GetNameCaption(), "软件名称:", CLabel::ALIGN_RIGHT},
        {CAboutFormProbe(m_form).GetVersionCaption(), "软件版本:", CLabel::ALIGN_RIGHT},
        {CAboutFormProbe(m_form).GetAuthorCaption(), "作者:", CLabel::ALIGN_RIGHT},
        {CAboutFormProbe(m_form).GetNameValue(), "Plumvane", CLabel::ALIGN_LEFT},
        {CAboutFormProbe(m_form).GetVersionValue(), "1.0.0 正式版", CLabel::ALIGN_LEFT},
        {CAboutFormProbe(m_form).GetAuthorValue(), TEXT_ABOUT_AUTHOR, CLabel::ALIGN_LEFT},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_TRUE(row.label.HasWindow());
        EXPECT_EQ(row.label.GetText(), row.text);
        EXPECT_EQ(row.label.GetAlignment(), row.align);
    }
    EXPECT_EQ(CAboutFormProbe(m_form).GetCloseButton().GetText(), "关闭");
}

// The rows and the form's size follow the measured caption "软件名称:", whatever the font's size.
TEST_F(AboutFormTest, LayoutFollowsTheMeasuredCaption) {
    int previousWidth = 0;
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        ptest::SetScreenDpiY(dpi);
        ASSERT_NE(m_form.Open(), 0);
        const int w = CAboutFormProbe(m_form).GetNameCaption().MeasureTextWidth();
        const int d = 2 * CAboutFormProbe(m_form).GetNameCaption().MeasureTextHeight();
        ASSERT_GT(w, 0);
        ASSERT_GT(d, 0);
        // This offsets the close button from x = 3w + 10, and integer division truncates toward
        // zero: w = 50 gives a = 5 and a left of 165, while w = 64 gives a = -2 and a left of 200.
        const int a = (60 - w) / 2;
        ExpectBounds(CAboutFormProbe(m_form).GetNameCaption(), {10, 10, w, d}, "name caption");
        ExpectBounds(CAboutFormProbe(m_form).GetNameValue(), {w + 20, 10, 3 * w, d}, "name value");
        // The rows step down by d + 10 from a top of 10: with d = 24 the tops are 10, 44 and 78.
        ExpectBounds(CAboutFormProbe(m_form).GetVersionCaption(), {10, d + 20, w, d},
                     "version caption");
        ExpectBounds(CAboutFormProbe(m_form).GetVersionValue(), {w + 20, d + 20, 3 * w, d},
                     "version value");
        ExpectBounds(CAboutFormProbe(m_form).GetAuthorCaption(), {10, 2 * d + 30, w, d},
                     "author caption");
        ExpectBounds(CAboutFormProbe(m_form).GetAuthorValue(), {w + 20, 2 * d + 30, 3 * w, d},
                     "author value");
        ExpectBounds(CAboutFormProbe(m_form).GetCloseButton(), {a + 3 * w + 10, 11 * d + 50, w, d},
                     "close button");
        // With w = 50 and d = 24, the form must be 380 wide and 388 high.
        EXPECT_EQ(m_form.GetWidth(), 6 * w + 80);
        EXPECT_EQ(m_form.GetHeight(), 12 * d + 100);
        // The larger font of the higher DPI gives a larger form.
        EXPECT_GT(m_form.GetWidth(), previousWidth);
        previousWidth = m_form.GetWidth();

        // Any other size snaps back.
        ptest::UserResize(m_form, 900, 200);
        ptest::RunUntilIdle();
        EXPECT_EQ(m_form.GetWidth(), 6 * w + 80);
        EXPECT_EQ(m_form.GetHeight(), 12 * d + 100);
        // Destroyed so that the next DPI's Open builds a fresh window with that DPI's font.
        m_form.Destroy();
    }
}

TEST_F(AboutFormTest, SecondOpenKeepsTheWindow) {
    ASSERT_NE(m_form.Open(), 0);
    const CWinHandle first = m_form.GetHandle();
    // Open returns 0 when the window already exists and leaves its handle unchanged.
    EXPECT_EQ(m_form.Open(), 0);
    EXPECT_EQ(m_form.GetHandle(), first);
}

TEST_F(AboutFormTest, CloseButtonEscAndCloseBoxDestroyTheWindowOnly) {
    const struct {
        const char* how;
        // Captureless lambdas convert to this plain function pointer.
        void (*close)(CAboutForm&);
    } ways[] = {
        {"关闭",
         [](CAboutForm& form) { ptest::UserClick(CAboutFormProbe(form).GetCloseButton()); }},
        {"Esc", [](CAboutForm& form) { ptest::UserPressEsc(form); }},
        {"close box", [](CAboutForm& form) { ptest::UserCloseBox(form); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        ASSERT_NE(m_form.Open(), 0);
        way.close(m_form);
        // HasWindow is checked only after the loop drains, so a destroy that is posted rather than
        // done at once still counts.
        ptest::RunUntilIdle();
        EXPECT_FALSE(m_form.HasWindow());
    }
    // Reopened, the same object shows the same texts again.
    ASSERT_NE(m_form.Open(), 0);
    EXPECT_EQ(CAboutFormProbe(m_form).GetNameValue().GetText(), "Plumvane");
    EXPECT_EQ(CAboutFormProbe(m_form).GetVersionValue().GetText(), "1.0.0 正式版");
    EXPECT_EQ(m_form.GetCaption(), "关于本软件-Plumvane");
}

} // namespace
