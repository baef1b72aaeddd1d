#include "platform/controls/control_internal.h"
#include "platform/controls/edit_box.h"
#include "platform/controls/label.h"
#include "platform/controls/panel_base.h"
#include "platform/forms/win_form.h"
#include "platform/testing/platform_test.h"

#include <QFontMetrics>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A 2 x 2 solid red PNG in a temp folder of its own.
class PanelBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Made unique by the system: ctest runs these tests in processes side by side, and under
        // AddressSanitizer their fixtures sit at the same address in each.
        std::string pattern = (fs::temp_directory_path() / "plumvane_panel_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        QImage red(2, 2, QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        redPath = (folder / "red.png").string();
        ASSERT_TRUE(red.save(QString::fromStdString(redPath)));
        form.SetVisible(false);
        ASSERT_NE(form.Open(), 0);
    }
    void TearDown() override { fs::remove_all(folder); }

    QImage Grab(CWinControl& control) { return control.GetCore().widget->grab().toImage(); }

    fs::path folder;
    std::string redPath;
    CWinForm form;
};

TEST_F(PanelBaseTest, BackgroundPictureIsStretchedOverThePanelOnlyInStretchMode) {
    struct CCase {
        const char* name;
        bool stretch;
        QColor farCorner;
    };
    const CCase cases[] = {
        {"stretched", true, QColor(255, 0, 0)},
        {"own size", false, QColor(0x80, 0x80, 0x80)},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPanel panel;
        panel.SetBackgroundColor(0x808080);
        panel.SetBackgroundStretch(c.stretch);
        ASSERT_TRUE(panel.Create(form, 0, 0, 20, 10));
        ASSERT_TRUE(panel.SetBackgroundFile(redPath));
        const QImage shot = Grab(panel);
        EXPECT_EQ(shot.pixelColor(0, 0), QColor(255, 0, 0));
        EXPECT_EQ(shot.pixelColor(19, 9), c.farCorner);
    }
}

TEST_F(PanelBaseTest, MissingOrEmptyPictureLeavesThePlainColour) {
    CPanel panel;
    panel.SetBackgroundColor(0x0000FF); // COLORREF: red
    panel.SetBackgroundStretch(true);
    ASSERT_TRUE(panel.Create(form, 0, 0, 8, 8));
    ASSERT_TRUE(panel.SetBackgroundFile(redPath));
    EXPECT_FALSE(panel.SetBackgroundFile((folder / "missing.png").string()));
    EXPECT_FALSE(panel.HasBackgroundPicture());
    EXPECT_FALSE(panel.SetBackgroundFile(""));
    EXPECT_EQ(Grab(panel).pixelColor(4, 4), QColor(255, 0, 0));
}

TEST_F(PanelBaseTest, DoubleClicksOnPanelsAndLabelsAreRaised) {
    form.Show(); // the user acts on a shown form
    CPanel panel;
    CLabel label;
    int panelClicks = 0;
    int labelClicks = 0;
    panel.Bind(
        EVT_LBUTTON_DBLCLK, [&](CObjectBase&, int) { return ++panelClicks; });
    label.Bind(EVT_LBUTTON_DBLCLK, [&](CObjectBase&, int) { return ++labelClicks; });
    ASSERT_TRUE(panel.Create(form, 0, 0, 20, 20));
    ASSERT_TRUE(label.Create(form, 0, 30, 20, 20));
    ptest::UserDoubleClick(panel);
    ptest::UserDoubleClick(label);
    ptest::UserDoubleClick(label);
    EXPECT_EQ(panelClicks, 1);
    EXPECT_EQ(labelClicks, 2);
}

TEST_F(PanelBaseTest, EditMadeWithTextReportsNoChangeUntilItChanges) {
    form.Show(); // the user acts on a shown form
    CEditBox edit;
    edit.SetText("初始");
    int changes = 0;
    edit.Bind(EVT_TEXT_CHANGED, [&](CObjectBase&, int) { return ++changes; });
    ASSERT_TRUE(edit.Create(form, 0, 0, 80, 20));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(edit.GetText(), "初始");
    ptest::UserType(edit, "新");
    EXPECT_EQ(changes, 1);
}

} // namespace

namespace {

// Layouts measure a label's text in the label's font text; the label must draw in that font,
// also when the font text is empty (the system GUI font).
TEST(LabelTest, DrawsInTheFontItIsMeasuredIn) {
    CWinForm form;
    form.SetVisible(false);
    ASSERT_NE(form.Open(), 0);
    for (const char* fontText : {"", "宋体, 20, 1, 0, 0, 0, 0"}) {
        SCOPED_TRACE(fontText);
        CLabel label;
        label.SetText("软件名称:");
        label.SetFont(fontText);
        ASSERT_TRUE(label.Create(form, 0, 0, 10, 10));
        const QFontMetrics drawn(label.GetCore().widget->font());
        EXPECT_EQ(drawn.horizontalAdvance(QStringLiteral("软件名称:")), label.MeasureTextWidth());
        EXPECT_EQ(drawn.height(), label.MeasureTextHeight());
    }
}

} // namespace
