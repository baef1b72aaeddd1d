/*
 * Tests how the status bar reads its part definition text and lays its parts out as labels inside
 * its widget. The definition is a newline-separated list read in groups of five fields, and a
 * trailing group with fewer fields is dropped. Going by the expected values, the first field of a
 * group is the width and the fourth is the text. Texts set before Create are held and shown once
 * the window exists, and later SetPartText calls update the label directly.
 */
#include "platform/controls/control_internal.h"
#include "platform/controls/status_bar.h"
#include "platform/forms/win_form.h"
#include "platform/testing/platform_test.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(StatusBarTest, ReadsPartDefinitionTexts) {
    struct CCase {
        const char* name;
        const char* definition;
        std::vector<int> widths;
        std::vector<std::string> texts;
    };
    // Split into fives, the first definition gives 80, 0, -1, "状态提示:", "" and then -1, 0, -1, "",
    // "", so there are two parts, 80 and -1 wide. In the second definition only 120, 0, -1, "就绪",
    // "" is whole, and the trailing -1, 0 is dropped.
    const CCase cases[] = {
        {"label and the rest",
         "80\n0\n-1\n状态提示:\n\n-1\n0\n-1\n\n",
         {80, -1},
         {"状态提示:", ""}},
        {"incomplete last group", "120\n0\n-1\n就绪\n\n-1\n0", {120}, {"就绪"}},
        {"empty", "", {}, {}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CStatusBar bar;
        bar.SetPartDefinition(c.definition);
        ASSERT_EQ(bar.GetPartCount(), static_cast<int>(c.widths.size()));
        for (std::size_t i = 0; i < c.widths.size(); ++i) {
            EXPECT_EQ(bar.GetPart(static_cast<int>(i)).width, c.widths[i]);
            EXPECT_EQ(bar.GetPart(static_cast<int>(i)).icon, -1);
            EXPECT_EQ(bar.GetPartText(static_cast<int>(i)), c.texts[i]);
        }
    }
}

TEST(StatusBarTest, PartsFillTheBarAndTextsReachTheirPart) {
    CWinForm host;
    ASSERT_NE(host.Open(), 0);
    CStatusBar bar;
    bar.SetPartDefinition("80\n0\n-1\n状态提示:\n\n-1\n0\n-1\n\n");
    bar.SetSizeGrip(true);
    EXPECT_TRUE(bar.SetPartText(1, "共检索到:0个局设置")); // held before the window
    // Only parts 0 and 1 exist, so index 2 is refused.
    EXPECT_FALSE(bar.SetPartText(2, "x"));
    // The last argument is the control id, read back by GetId.
    ASSERT_TRUE(bar.Create(host, 0, 0, 400, 30, 102));
    EXPECT_EQ(bar.GetId(), 102);
    // Lets pending work run so the labels have their final geometry before they are measured.
    ptest::RunUntilIdle();

    QWidget* widget = bar.GetCore().widget.data();
    ASSERT_NE(widget, nullptr);
    std::vector<QLabel*> labels;
    for (QObject* child : widget->children())
        if (auto* label = qobject_cast<QLabel*>(child))
            labels.push_back(label);
    ASSERT_EQ(labels.size(), 2u);
    // Sorting by x pairs each label with its part by position rather than by child order.
    std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
    EXPECT_EQ(labels[0]->width(), 80);
    EXPECT_EQ(labels[0]->text().toStdString(), "状态提示:");
    EXPECT_EQ(labels[1]->x(), 80);
    // A width of -1 makes the last part take the rest of the bar, while staying inside the
    // 400-pixel bar.
    EXPECT_GT(labels[1]->width(), 200) << "the last part reaches the grip";
    EXPECT_LE(labels[1]->x() + labels[1]->width(), 400);
    EXPECT_EQ(labels[1]->text().toStdString(), "共检索到:0个局设置");

    bar.SetPartText(1, "恭喜您！添加游戏局成功！");
    EXPECT_EQ(labels[1]->text().toStdString(), "恭喜您！添加游戏局成功！");
    EXPECT_EQ(bar.GetPartText(0), "状态提示:");
}

} // namespace
