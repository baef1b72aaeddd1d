/*
 * Tests the tab control with three panels that are created in the form and then added to it as
 * pages. The fixture binds EVT_TAB_CHANGED to log the selected index and whether its page is
 * already visible, and binds EVT_RESIZED on each page to log its resizes. SetUp clears the log
 * after adding the pages, so only events caused by the tests remain. The tests check the
 * following: the first added page is selected; only user switches raise; pages take the control's
 * size below the tab strip; oversized pages grow and scroll; and pages are dropped when the form's
 * window goes away.
 */
#include "platform/controls/button_base.h"
#include "platform/controls/panel_base.h"
#include "platform/controls/tab_control.h"
#include "platform/forms/win_form.h"
#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The pages are panels made in the form and then handed to the tab control, as the data
// manager does.
class TabControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(form.Open(), 0);
        form.SetOuterSize(600, 400);
        // Made at 1 by 1; the tests give it its size with Move.
        ASSERT_TRUE(tab.Create(form, 0, 0, 1, 1));
        tab.Bind(EVT_TAB_CHANGED, [this](CObjectBase&, int) {
            const int i = tab.GetSelectedIndex();
            log.push_back("tab " + std::to_string(i) +
                          (pages[i].IsVisible() ? " shown" : " hidden"));
            return 0;
        });
        const char* titles[] = {"互动题目管理", "九宫格游戏管理", "教学资料管理"};
        for (int i = 0; i < 3; ++i) {
            pages[i].Bind(EVT_RESIZED, [this, i](CObjectBase&, int) {
                log.push_back("resized " + std::to_string(i));
                return 0;
            });
            ASSERT_TRUE(pages[i].Create(form, 0, 0, 1, 1));
            // AddPage returns the new page's index, 0 to 2 in order.
            ASSERT_EQ(tab.AddPage(pages[i], titles[i]), i);
        }
        log.clear();
    }
    std::string Shown() const {
        std::string shown;
        for (const CPanel& p : pages)
            shown += p.IsVisible() ? '1' : '0';
        return shown;
    }

    CWinForm form;
    CTabControl tab;
    CPanel pages[3];
    std::vector<std::string> log;
};

TEST_F(TabControlTest, FirstPageIsSelectedAndOnlyTheSelectedPageShows) {
    EXPECT_EQ(tab.GetPageCount(), 3);
    EXPECT_EQ(tab.GetPageTitle(1), "九宫格游戏管理");
    EXPECT_EQ(tab.GetSelectedIndex(), 0);
    EXPECT_EQ(Shown(), "100");
}

TEST_F(TabControlTest, UserSwitchRaisesAfterTheNewPageShowsAndProgramSelectionIsSilent) {
    ptest::UserSelectTab(tab, 2);
    // Selecting the tab that is already selected raises nothing, so only one "tab 2" entry is
    // expected.
    ptest::UserSelectTab(tab, 2); // the selected tab again: no change
    // A program selection shows page 1 and hides the others without any log entry.
    tab.SelectPage(1);
    EXPECT_EQ(Shown(), "010");
    // 7 lies past the three pages, so the selection stays at 1.
    tab.SelectPage(7);
    EXPECT_EQ(tab.GetSelectedIndex(), 1);
    ptest::UserSelectTab(tab, 0);
    const std::vector<std::string> expected = {"tab 2 shown", "tab 0 shown"};
    EXPECT_EQ(log, expected);
}

TEST_F(TabControlTest, PagesFollowTheTabControlsSizeAtOnce) {
    tab.Move(0, 0, 500, 300);
    ptest::RunUntilIdle();
    for (const CPanel& page : pages) {
        EXPECT_EQ(page.GetWidth(), 500);
        // The height falls between 250 and 300 because the tab strip takes the top of the
        // 300-pixel control.
        EXPECT_GT(page.GetHeight(), 250);
        EXPECT_LT(page.GetHeight(), 300) << "below the tabs";
    }
    // The one move resizes page 2 exactly once.
    EXPECT_EQ(std::count(log.begin(), log.end(), "resized 2"), 1);
}

// Where a control reaches past the page area, the page grows to hold it and scrolls by the bars
// it shows, and each control can be scrolled into view whole, none left under a bar; a page that
// fits keeps the page area's size, as a page with no scrolling would.
TEST_F(TabControlTest, APageLargerThanThePageAreaScrollsAndOneThatFitsDoesNot) {
    const struct {
        const char* name;
        int left;
        int top;
        bool fits;
    } cases[] = {{"inside", 300, 200, true},
                 {"past the right edge", 560, 20, false},
                 {"past the bottom", 20, 340, false},
                 {"past the bottom, at the right edge", 370, 340, false},
                 {"past both", 560, 340, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPushButton button;
        ASSERT_TRUE(button.Create(pages[1], c.left, c.top, 120, 30));
        // Changing the height and back forces a new page layout after the button is added in each
        // case.
        tab.Move(0, 0, 500, 301);
        tab.Move(0, 0, 500, 300);
        ptest::UserSelectTab(tab, 1);
        EXPECT_EQ(ptest::FindControlsNotShownWhole(form), std::vector<std::string>());
        EXPECT_TRUE(ptest::IsReachable(button));
        EXPECT_EQ(ptest::FindControlsOutsideParents(form), std::vector<std::string>());
        if (c.fits) {
            EXPECT_EQ(pages[1].GetWidth(), 500);
            // A page that fits keeps the page area's size, the same as page 0, which holds no
            // controls.
            EXPECT_EQ(pages[1].GetHeight(), pages[0].GetHeight());
        } else {
            // A 120 by 30 button at (left, top) needs the page to reach at least left+120 wide and
            // top+30 high; at (560, 20) that means at least 680 wide inside a 500-wide control.
            EXPECT_GE(pages[1].GetWidth(), c.left + 120);
            EXPECT_GE(pages[1].GetHeight(), c.top + 30);
        }
        // Destroyed so that each case starts with page 1 empty.
        button.Destroy();
        ptest::RunUntilIdle();
    }
}

TEST_F(TabControlTest, ANewWindowStartsWithoutPages) {
    // Destroying the form clears the tab control's pages and its selection, as the next two checks
    // show.
    form.Destroy();
    ptest::RunUntilIdle();
    EXPECT_EQ(tab.GetPageCount(), 0);
    EXPECT_EQ(tab.GetSelectedIndex(), -1);
    ASSERT_NE(form.Open(), 0);
    ASSERT_TRUE(tab.Create(form, 0, 0, 100, 100));
    ASSERT_TRUE(pages[1].Create(form, 0, 0, 1, 1));
    EXPECT_EQ(tab.AddPage(pages[1], "九宫格游戏管理"), 0);
    // pages[0] lost its window with the form and is not created again, so AddPage refuses it with
    // -1.
    EXPECT_EQ(tab.AddPage(pages[0], "互动题目管理"), -1) << "a page without a window";
    EXPECT_EQ(tab.GetSelectedIndex(), 0);
}

} // namespace
