/*
 * Exercises the data manager form through probes that reach its tab control, status bar and the
 * four editor pages' query list panels, driving it with simulated user actions over the fixture's
 * database. The tests check what opening fills, and that each tab selection reruns that page's
 * query and posts its count to the status bar's second part. They also check which status sources
 * replace the text, that Esc leaves the window open while closing resets the pages, and how the
 * window lays itself out when maximised and when restored. Each test uses the one fixture form,
 * which TearDown destroys before the base fixture's own teardown.
 */
#include "manager_database_fixture.h"

#include "manager/data_manager_form.h"
#include "platform/drawing/screen.h"
#include "platform/testing/whole_controls.h"
#include "support/data_manager_form_probe.h"
#include "support/editor_page_probe.h"
#include "support/query_list_panel_probe.h"

#include <string>
#include <vector>

namespace {

class CDataManagerFormTest : public CManagerDatabaseTest {
protected:
    void TearDown() override {
        m_form.Destroy();
        CManagerDatabaseTest::TearDown();
    }

    // Part 1 holds the pages' messages; part 0 is the fixed label, 80 wide, checked in the first
    // test.
    std::string StatusText() { return CDataManagerFormProbe(m_form).GetStatusBar().GetPartText(1); }

    // The count is the number of items in the panel's checked list, that is, the rows its last
    // query listed.
    static int RowCount(CQueryListPanel& panel) {
        return CQueryListPanelProbe(panel).GetList().GetCount();
    }

    CDataManagerForm m_form;
};

TEST_F(CDataManagerFormTest, OpensMaximisedOnTheQuizPageWithOnlyItsListFilled) {
    for (const char* table : {"live_subject", "live_ju", "live_edu", "live_sps"})
        AddRow(table, "今日", STAMP_NOW, 0);
    // Open returns nonzero for a fresh opening; the Esc test shows that a second Open of an
    // existing window returns 0.
    ASSERT_NE(m_form.Open(), 0);

    EXPECT_EQ(m_form.GetCaption(), "数据管理器-Plumvane");
    EXPECT_EQ(m_form.GetWindowState(), CWinForm::SHOW_MAXIMIZED);
    EXPECT_TRUE(m_form.HasMaximizeBox());
    EXPECT_FALSE(m_form.IsEscCloses());
    CTabControl& tabs = CDataManagerFormProbe(m_form).GetTabControl();
    ASSERT_EQ(tabs.GetPageCount(), 4);
    const char* titles[] = {"互动题目管理", "九宫格游戏管理", "教学资料管理", "带货商品管理"};
    for (int page = 0; page < 4; ++page)
        EXPECT_EQ(tabs.GetPageTitle(page), titles[page]);
    EXPECT_EQ(tabs.GetSelectedIndex(), 0);

    EXPECT_EQ(CDataManagerFormProbe(m_form).GetStatusBar().GetPartText(0), "状态提示:");
    EXPECT_EQ(CDataManagerFormProbe(m_form).GetStatusBar().GetPart(0).width, 80);
    // The quiz page's opening query fills its list but leaves the status text part empty.
    EXPECT_EQ(StatusText(), "") << "the quiz page's first count is not shown";
    EXPECT_EQ(
        RowCount(CEditorPageProbe(CDataManagerFormProbe(m_form).GetQuizEditor()).GetListPanel()),
        1);
    EXPECT_EQ(
        RowCount(CEditorPageProbe(CDataManagerFormProbe(m_form).GetRoundEditor()).GetListPanel()),
        0);
    EXPECT_EQ(
        RowCount(CEditorPageProbe(CDataManagerFormProbe(m_form).GetCourseEditor()).GetListPanel()),
        0);
    EXPECT_EQ(
        RowCount(CEditorPageProbe(CDataManagerFormProbe(m_form).GetProductEditor()).GetListPanel()),
        0);

    // The status bar spans the bottom and the tabs take the rest.
    const CStatusBar& bar = CDataManagerFormProbe(m_form).GetStatusBar();
    // The bar's bottom edge meets the client area's bottom, and the tab height plus the bar height
    // equals the client height.
    EXPECT_EQ(bar.GetTop() + bar.GetHeight(), m_form.GetClientHeight());
    EXPECT_EQ(bar.GetWidth(), m_form.GetClientWidth());
    EXPECT_EQ(tabs.GetHeight(), m_form.GetClientHeight() - bar.GetHeight());
}

// One tab selection: the page index, the table that gets a new row just before, and the status
// text that page's query must post.
struct CPageCase {
    int page;
    const char* table;
    const char* status;
};

TEST_F(CDataManagerFormTest, SwitchingToAPageRunsItsQueryEveryTime) {
    ASSERT_NE(m_form.Open(), 0);
    CQueryListPanel* panels[] = {
        &CEditorPageProbe(CDataManagerFormProbe(m_form).GetQuizEditor()).GetListPanel(),
        &CEditorPageProbe(CDataManagerFormProbe(m_form).GetRoundEditor()).GetListPanel(),
        &CEditorPageProbe(CDataManagerFormProbe(m_form).GetCourseEditor()).GetListPanel(),
        &CEditorPageProbe(CDataManagerFormProbe(m_form).GetProductEditor()).GetListPanel()};
    // Pages 1 to 3 come before page 0, so the quiz page, whose table was empty when it was queried
    // on opening, lists a row only if selecting it queries again.
    const std::vector<CPageCase> cases = {{1, "live_ju", "共检索到:1个局设置"},
                                          {2, "live_edu", "计检索到1个课程"},
                                          {3, "live_sps", "计检索到1个商品"},
                                          {0, "live_subject", "计检索到1道题目"}};
    for (const CPageCase& c : cases) {
        SCOPED_TRACE(c.table);
        AddRow(c.table, "新", STAMP_NOW, 0);
        ptest::UserSelectTab(CDataManagerFormProbe(m_form).GetTabControl(), c.page);
        EXPECT_EQ(RowCount(*panels[c.page]), 1);
        EXPECT_EQ(StatusText(), c.status);
    }

    // Away and back again: the page's current filter applies.
    ptest::UserSelectTab(CDataManagerFormProbe(m_form).GetTabControl(), 3);
    // With the product page shown, its disabled filter is chosen and a disabled row with state 1
    // is added afterwards, so only a query run on returning to page 3 under that filter can list
    // it.
    ptest::UserClick(
        CQueryListPanelProbe(
            CEditorPageProbe(CDataManagerFormProbe(m_form).GetProductEditor()).GetListPanel())
            .GetFilterButton(CQueryListPanel::FILTER_DISABLED));
    AddRow("live_sps", "停", STAMP_NOW, 1);
    ptest::UserSelectTab(CDataManagerFormProbe(m_form).GetTabControl(), 0);
    ptest::UserSelectTab(CDataManagerFormProbe(m_form).GetTabControl(), 3);
    EXPECT_EQ(CQueryListPanelProbe(
                  CEditorPageProbe(CDataManagerFormProbe(m_form).GetProductEditor()).GetListPanel())
                  .GetList()
                  .GetItemText(0),
              "停[停播]");
    // A count of 1 means the enabled row added earlier is left out, so the filter chosen before
    // leaving still holds.
    EXPECT_EQ(StatusText(), "计检索到1个商品");
}

TEST_F(CDataManagerFormTest, AnyPageStatusReplacesTheLastOneButForeignTagsDoNot) {
    ASSERT_NE(m_form.Open(), 0);
    // RaiseStatusText on any editor page sets part 1, whether or not that page is shown.
    CDataManagerFormProbe(m_form).GetRoundEditor().RaiseStatusText("局");
    EXPECT_EQ(StatusText(), "局");
    CDataManagerFormProbe(m_form).GetProductEditor().RaiseStatusText("商品");
    EXPECT_EQ(StatusText(), "商品") << "from a hidden page too";
    // Calls naming the form itself as the source, with tags 5 and 103, leave the text as it was.
    m_form.ShowStatusText(m_form, 5, "外来");
    m_form.ShowStatusText(m_form, 103, "外来");
    EXPECT_EQ(StatusText(), "商品");
}

TEST_F(CDataManagerFormTest, EscKeepsItOpenAndClosingStartsAfreshNextTime) {
    AddRow("live_subject", "题", STAMP_NOW, 0);
    ASSERT_NE(m_form.Open(), 0);
    // Esc leaves the window open, in line with IsEscCloses being false at opening.
    ptest::UserPressEsc(m_form);
    EXPECT_TRUE(m_form.HasWindow());
    EXPECT_EQ(m_form.Open(), 0) << "a second opening only finds it";

    CQueryListPanel& quizList =
        CEditorPageProbe(CDataManagerFormProbe(m_form).GetQuizEditor()).GetListPanel();
    // The quiz filter and keyword are changed and page 2 is shown, so that each has something to
    // be reset by closing.
    ptest::UserClick(CQueryListPanelProbe(quizList).GetFilterButton(CQueryListPanel::FILTER_ALL));
    ptest::UserType(CQueryListPanelProbe(quizList).GetKeywordBox(), "无");
    ptest::UserSelectTab(CDataManagerFormProbe(m_form).GetTabControl(), 2);
    // The course page's query posted a status text, so an empty text after reopening proves the
    // reset.
    EXPECT_NE(StatusText(), "");

    // RunUntilIdle lets the close finish before the test checks that the window is gone.
    ptest::UserCloseBox(m_form);
    ptest::RunUntilIdle();
    EXPECT_FALSE(m_form.HasWindow());
    ASSERT_NE(m_form.Open(), 0);
    EXPECT_EQ(CDataManagerFormProbe(m_form).GetTabControl().GetSelectedIndex(), 0);
    EXPECT_EQ(StatusText(), "");
    // The quizList reference is reused after reopening, and the panel is back on the today filter
    // with an empty keyword, listing the one row added before the first opening.
    EXPECT_TRUE(
        CQueryListPanelProbe(quizList).GetFilterButton(CQueryListPanel::FILTER_TODAY).IsChecked());
    EXPECT_FALSE(
        CQueryListPanelProbe(quizList).GetFilterButton(CQueryListPanel::FILTER_ALL).IsChecked());
    EXPECT_EQ(CQueryListPanelProbe(quizList).GetKeywordBox().GetText(), "");
    EXPECT_EQ(RowCount(quizList), 1);
}

// Every page shows each of its controls whole, with its caption whole: maximised on the smallest
// screen the program is made for, where every page fits its page area and none scrolls, and
// restored beside the live room (830 columns of the test screen), narrower than the product page's
// and the quiz page's controls reach, where the page scrolls to each one.
TEST_F(CDataManagerFormTest, EveryPageShowsEachControlWholeMaximisedAndRestoredBesideTheRoom) {
    // Two layouts are checked: maximised, and restored with the room window open and kept clear.
    const struct {
        const char* name;
        bool restored;
    } cases[] = {{"maximised", false}, {"restored beside the room", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRoomStandIn room;
        room.SetKeptClear(true);
        // Only the restored case opens the room window.
        if (c.restored && room.Open() == 0)
            FAIL() << "the room's stand-in did not open";
        ASSERT_NE(m_form.Open(), 0);
        if (c.restored) {
            m_form.SetShowState(CWinForm::SHOW_NORMAL);
            ptest::RunUntilIdle();
            // Restored, the form starts where the room ends and fills the rest of the width: on
            // the 1280-column test screen, a room 450 wide leaves the form 830 wide from column
            // 450.
            ASSERT_EQ(m_form.GetWidth(), GetScreenWidth() - room.GetWidth());
            ASSERT_EQ(m_form.GetLeft(), room.GetWidth());
        } else {
            // Maximised, the client area spans the whole screen width.
            ASSERT_EQ(m_form.GetClientWidth(), GetScreenWidth());
        }
        CTabControl& tabs = CDataManagerFormProbe(m_form).GetTabControl();
        const CPanelBase* pages[] = {&CDataManagerFormProbe(m_form).GetQuizEditor(),
                                     &CDataManagerFormProbe(m_form).GetRoundEditor(),
                                     &CDataManagerFormProbe(m_form).GetCourseEditor(),
                                     &CDataManagerFormProbe(m_form).GetProductEditor()};
        for (int page = 0; page < 4; ++page) {
            SCOPED_TRACE(page);
            ptest::UserSelectTab(tabs, page);
            // Each finder returns the names of offending controls, so an empty vector means none
            // was found on this page.
            EXPECT_EQ(ptest::FindControlsNotShownWhole(m_form), std::vector<std::string>());
            EXPECT_EQ(ptest::FindControlsOutsideParents(m_form), std::vector<std::string>());
            EXPECT_EQ(ptest::FindClippedCaptions(m_form), std::vector<std::string>());
            EXPECT_EQ(ptest::FindControlsNotWhole(m_form), std::vector<std::string>());
            // Restored pages may be wider than the tabs and scroll, so the width check is only
            // made maximised.
            if (c.restored)
                continue;
            EXPECT_EQ(pages[page]->GetWidth(), tabs.GetWidth()) << "scrolls where it fits";
        }
        // The form and the room are destroyed each round so the next case opens both afresh;
        // RunUntilIdle carries out the pending destruction.
        m_form.Destroy();
        room.Destroy();
        ptest::RunUntilIdle();
    }
}

TEST_F(CDataManagerFormTest, ARestoredWindowSnapsToSixtyPercentOnEveryMove) {
    // 60 % of the test screen (1280 x 1024), truncated, whatever size the maximised window had.
    ASSERT_EQ(GetScreenWidth(), 1280);
    ASSERT_EQ(GetScreenHeight(), 1024);
    ASSERT_NE(m_form.Open(), 0);
    m_form.SetShowState(CWinForm::SHOW_NORMAL);
    ptest::RunUntilIdle();
    ptest::UserMove(m_form, 30, 40);
    // 1280 × 0.6 = 768 and 1024 × 0.6 = 614.4, truncated to 614; the move keeps its left of 30.
    EXPECT_EQ(m_form.GetWidth(), 768);
    EXPECT_EQ(m_form.GetHeight(), 614);
    EXPECT_EQ(m_form.GetLeft(), 30);

    // A resize to 300 x 200 is undone by the next move, which snaps back to 768 x 614.
    ptest::UserResize(m_form, 300, 200);
    ptest::UserMove(m_form, 50, 60);
    EXPECT_EQ(m_form.GetWidth(), 768);
    EXPECT_EQ(m_form.GetHeight(), 614);
}

} // namespace
