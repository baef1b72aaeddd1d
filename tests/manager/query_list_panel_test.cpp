/*
 * Drives a query-list panel through simulated clicks, typing and row toggles over a fixture
 * database, then checks the rows it ends with, their item data ids, the status texts and the
 * button states. The fixture answers the panel's query request by running the products config, so
 * each filter click, keyword edit or query-button press goes out through EVT_LIST_QUERY and back
 * into RunListQuery. Each result then comes back through EVT_LIST_STATUS into m_status. Inner
 * controls are reached through CQueryListPanelProbe. Each test binds its own handlers for the
 * bulk, open and layout events to record what the panel raises.
 */
#include "manager_database_fixture.h"

#include "manager/query_list_panel.h"
#include "platform/forms/win_form.h"
#include "platform/testing/platform_test.h"
#include "support/query_list_panel_probe.h"
#include "util/font_text.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// The panel as a page holds it: in a shown form, running the product query on every request
// and recording what it raises.
class CQueryListPanelTest : public CManagerDatabaseTest {
protected:
    // The form is opened and sized before Create so the panel gets a shown parent. Both handlers
    // are bound before Create, so anything raised while the panel is created would be recorded;
    // the first test checks that nothing is.
    void SetUp() override {
        CManagerDatabaseTest::SetUp();
        ASSERT_NE(m_form.Open(), 0);
        m_form.Move(0, 0, 1200, 800);
        // Counts each request and answers it by running whatever config m_config points at, which
        // is the products one in every shown test.
        m_panel.Bind(EVT_LIST_QUERY, [this](CObjectBase&, int) {
            ++m_queries;
            m_panel.RunListQuery(*m_config);
            return 0;
        });
        m_panel.Bind(EVT_LIST_STATUS, [this](CObjectBase&, int, const std::string& text) {
            m_status.push_back(text);
            return 0;
        });
        // The 300 width does not last: the layout test shows that Move replaces any requested
        // width with one taken from the font.
        ASSERT_TRUE(m_panel.Create(m_form, 0, 0, 300, 700));
    }

    // Undoes SetUp in reverse order, so the form is gone before the base fixture's teardown runs.
    void TearDown() override {
        m_form.Destroy();
        CManagerDatabaseTest::TearDown();
    }

    // A fresh probe is made on each call, so no reference to an earlier list is held from one
    // query to the next.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int row = 0; row < CQueryListPanelProbe(m_panel).GetList().GetCount(); ++row)
            rows.push_back(CQueryListPanelProbe(m_panel).GetList().GetItemText(row));
        return rows;
    }

    // Same walk as Rows, but reads each row's item data. The tests treat this as the row's _id,
    // numbered from 1 in AddRow order.
    std::vector<int> Ids() {
        std::vector<int> ids;
        for (int row = 0; row < CQueryListPanelProbe(m_panel).GetList().GetCount(); ++row)
            ids.push_back(CQueryListPanelProbe(m_panel).GetList().GetItemData(row));
        return ids;
    }

    // Enabled states of 全选, 删除所选项, 全部停用, 全部启用 as "1"/"0".
    std::string ButtonStates() {
        // Appends one character per control in the order named above, so "1000" means only 全选 is
        // enabled.
        std::string states;
        for (CWinControl* control :
             std::initializer_list<CWinControl*>{&CQueryListPanelProbe(m_panel).GetSelectAllBox(),
                                                 &CQueryListPanelProbe(m_panel).GetDeleteButton(),
                                                 &CQueryListPanelProbe(m_panel).GetDisableButton(),
                                                 &CQueryListPanelProbe(m_panel).GetEnableButton()})
            states += control->IsEnabled() ? "1" : "0";
        return states;
    }

    CWinForm m_form;
    CQueryListPanel m_panel;
    // Every query the panel requests therefore lists live_sps rows, and its status counts them as
    // 商品.
    const CQueryListConfig* m_config = &CQueryListPanel::CONFIG_PRODUCTS;
    // Counts only requests that arrive through EVT_LIST_QUERY, not the calls tests make to
    // RunListQuery directly.
    int m_queries = 0;
    // Every status text the panel raised, oldest first; tests read back() for the latest one.
    std::vector<std::string> m_status;
};

// Tag 2 is 今天 here, so the loop checks that the other four tags start unchecked; no rows are
// listed and all four bulk controls are disabled.
TEST_F(CQueryListPanelTest, NewPanelShowsTodayCheckedAndAnEmptyList) {
    EXPECT_TRUE(
        CQueryListPanelProbe(m_panel).GetFilterButton(CQueryListPanel::FILTER_TODAY).IsChecked());
    for (int tag : {1, 3, 4, 5})
        EXPECT_FALSE(CQueryListPanelProbe(m_panel).GetFilterButton(tag).IsChecked()) << tag;
    EXPECT_EQ(m_panel.GetGroupBox().GetText(), "数据查询:(双击表项进行修改)");
    EXPECT_EQ(CQueryListPanelProbe(m_panel).GetList().GetCount(), 0);
    EXPECT_EQ(ButtonStates(), "0000");
    EXPECT_EQ(m_queries, 0) << "checking 今天 at creation runs no query";
    EXPECT_TRUE(m_status.empty());
}

// One case: the filter tag to click, the text to type, and the expected ids from top to bottom.
struct CFilterCase {
    const char* name;
    int filter;
    const char* keyword;
    std::vector<int> ids;
};

// Seven rows are stored, then each case clicks a filter, types a keyword and compares ids. Rows
// list newest id first, so 全部 gives 7 down to 1.
TEST_F(CQueryListPanelTest, FiltersAndKeywordsSelectTheRightRows) {
    AddRow("live_sps", "苹果", 20240301000000, 0);    // 1: first second of today
    AddRow("live_sps", "香蕉", 20240301235959, 1);    // 2: last second of today
    AddRow("live_sps", "band", 20240229235959, 0);    // 3: yesterday
    AddRow("live_sps", "50%折扣", 20240302000000, 0); // 4: tomorrow
    // A stamp of 0 counts as before today, which is why filter 3 lists id 5.
    AddRow("live_sps", "a_b", 0, 1);                  // 5: never stamped
    AddRow("live_sps", "it's", 20240301120000, 0);    // 6
    AddRow("live_sps", "x and y", 20240301120000, 0); // 7

    // Worked case "enabled with 'and'": filter 5 keeps the state-0 rows 7, 6, 4, 3 and 1, and the
    // keyword then keeps names containing "and" in any case, leaving 7 (x and y) and 3 (band). The
    // last two cases type SQL-looking text and expect no row, so the keyword is matched only as
    // text inside a name.
    const std::vector<CFilterCase> cases = {
        {"all", 1, "", {7, 6, 5, 4, 3, 2, 1}},
        {"today takes both ends of the day", 2, "", {7, 6, 2, 1}},
        {"past is before today, time 0 included", 3, "", {5, 3}},
        {"disabled", 4, "", {5, 2}},
        {"enabled", 5, "", {7, 6, 4, 3, 1}},
        {"blank keyword adds nothing", 2, "   ", {7, 6, 2, 1}},
        {"keyword is trimmed", 1, " 苹果 ", {1}},
        {"underscore is a wildcard", 1, "b_n", {3}},
        {"percent is a wildcard", 1, "5%扣", {4}},
        {"ASCII letters match in any case", 1, "A", {7, 5, 3}},
        {"today with 'and' in the keyword", 2, "and", {7}},
        {"past with 'and' in the keyword", 3, "and", {3}},
        {"past with a keyword", 3, "b", {5, 3}},
        {"disabled with a keyword", 4, "香", {2}},
        {"enabled with 'and' in the keyword", 5, "and", {7, 3}},
        {"a quote is searched for", 1, "it's", {6}},
        {"a quote cannot widen the search", 1, "' or ''='", {}},
        {"nor list another table", 1, "%' union select _id,sql,0 from sqlite_master --", {}},
    };
    // Each case starts from an empty keyword, cleared at the end of the case before, so only its
    // own filter and keyword apply.
    for (const CFilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The click and the typing each raise a query; the checks read only the state after the
        // last one.
        ptest::UserClick(CQueryListPanelProbe(m_panel).GetFilterButton(c.filter));
        ptest::UserType(CQueryListPanelProbe(m_panel).GetKeywordBox(), c.keyword);
        EXPECT_EQ(Ids(), c.ids);
        // The status gives the number of rows listed, e.g. "计检索到4个商品" for today with no keyword.
        EXPECT_EQ(m_status.back(), "计检索到" + std::to_string(c.ids.size()) + "个商品");
        // The reported tag must match the button just clicked, which produced these ids.
        EXPECT_EQ(CQueryListPanelProbe(m_panel).GetFilterTag(), c.filter);
        ptest::UserType(CQueryListPanelProbe(m_panel).GetKeywordBox(), "");
    }
}

// One page config: the table it reads, the labels expected for a state-0 row named 开 and a state-1
// row named 关, and the status texts for zero and two rows.
struct CConfigCase {
    const char* table;
    const CQueryListConfig* config;
    const char* enabledRow;
    const char* disabledRow;
    const char* emptyStatus;
    const char* status;
};

// RunListQuery is called directly with each config, so the panel lists whichever table the config
// names regardless of m_config. Earlier tables keep their rows, but each config reads only its
// own.
TEST_F(CQueryListPanelTest, EachPageListsItsTableWithItsLabelsAndStatus) {
    const std::vector<CConfigCase> cases = {
        {"live_subject", &CQueryListPanel::CONFIG_QUESTIONS, "开[启用]", "关[停用]",
         "计检索到0道题目", "计检索到2道题目"},
        {"live_ju", &CQueryListPanel::CONFIG_ROUNDS, "开[启用]", "关[停用]", "共检索到:0个局设置",
         "共检索到:2个局设置"},
        {"live_edu", &CQueryListPanel::CONFIG_COURSES, "开[启用]", "关[停用]", "计检索到0个课程",
         "计检索到2个课程"},
        {"live_sps", &CQueryListPanel::CONFIG_PRODUCTS, "开[可播]", "关[停播]", "计检索到0个商品",
         "计检索到2个商品"},
    };
    for (const CConfigCase& c : cases) {
        SCOPED_TRACE(c.table);
        m_panel.RunListQuery(*c.config);
        // Checked before any row is added, so the empty status and the disabled 全选 are both seen.
        EXPECT_TRUE(Rows().empty());
        EXPECT_EQ(m_status.back(), c.emptyStatus);
        EXPECT_FALSE(CQueryListPanelProbe(m_panel).GetSelectAllBox().IsEnabled());

        AddRow(c.table, "开", STAMP_NOW, 0);
        AddRow(c.table, "关", STAMP_NOW, 1);
        m_panel.RunListQuery(*c.config);
        // Rows list highest id first: 关, inserted second as id 2, appears above 开.
        EXPECT_EQ(Rows(), (std::vector<std::string>{c.disabledRow, c.enabledRow}));
        EXPECT_EQ(Ids(), (std::vector<int>{2, 1}));
        EXPECT_EQ(m_status.back(), c.status);
    }
}

// Only states 0 and 1 get a word label; any other state is shown as its number inside the
// brackets, here 7.
TEST_F(CQueryListPanelTest, AStateOutsideZeroAndOneShowsItsNumber) {
    AddRow("live_sps", "怪", STAMP_NOW, 7);
    m_panel.RunListQuery(CQueryListPanel::CONFIG_PRODUCTS);
    EXPECT_EQ(Rows(), std::vector<std::string>{"怪[7]"});
}

// Two keyword edits make two requests, clicking the already-checked 今天 makes a third, and the
// query button a fourth.
TEST_F(CQueryListPanelTest, EveryKeywordChangeRunsOneQuery) {
    ptest::UserType(CQueryListPanelProbe(m_panel).GetKeywordBox(), "苹");
    ptest::UserType(CQueryListPanelProbe(m_panel).GetKeywordBox(), "苹果");
    EXPECT_EQ(m_queries, 2);
    ptest::UserClick(CQueryListPanelProbe(m_panel).GetFilterButton(CQueryListPanel::FILTER_TODAY));
    EXPECT_EQ(m_queries, 3) << "clicking the checked filter queries again";
    ptest::UserClick(CQueryListPanelProbe(m_panel).GetQueryButton());
    EXPECT_EQ(m_queries, 4);
}

// One tick enables all three bulk buttons, checking 全选 adds only 删除所选项, and a new query leaves
// only 全选 enabled.
TEST_F(CQueryListPanelTest, ButtonsFollowTheMarksAndTheSelection) {
    for (const char* name : {"一", "二", "三"})
        AddRow("live_sps", name, STAMP_NOW, 0);
    m_panel.RunListQuery(CQueryListPanel::CONFIG_PRODUCTS);
    EXPECT_EQ(ButtonStates(), "1000") << "after a query: only 全选";

    ptest::UserToggleRow(CQueryListPanelProbe(m_panel).GetList(), 0);
    EXPECT_EQ(ButtonStates(), "1111");
    ptest::UserToggleRow(CQueryListPanelProbe(m_panel).GetList(), 0);
    EXPECT_EQ(ButtonStates(), "1000") << "count back to 0";

    ptest::UserClick(CQueryListPanelProbe(m_panel).GetSelectAllBox());
    EXPECT_TRUE(CQueryListPanelProbe(m_panel).GetSelectAllBox().IsChecked());
    EXPECT_EQ(ButtonStates(), "1100") << "全选 leaves the state buttons as they were";
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(CQueryListPanelProbe(m_panel).GetList().IsChecked(row));

    ptest::UserToggleRow(CQueryListPanelProbe(m_panel).GetList(), 1);
    // After 全选 and one row toggle, the probe reports a checked count of -1, and the panel treats
    // that as a selection.
    EXPECT_EQ(CQueryListPanelProbe(m_panel).GetCheckedCount(), -1);
    EXPECT_EQ(ButtonStates(), "1111") << "a count of -1 enables all three";

    ptest::UserClick(CQueryListPanelProbe(m_panel).GetSelectAllBox());
    EXPECT_EQ(ButtonStates(), "1011") << "unchecking 全选 disables only 删除所选项";
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(CQueryListPanelProbe(m_panel).GetList().IsChecked(row));

    // 全选 is checked again. The query then clears the row ticks but keeps that check, so the
    // buttons fall back to "1000".
    ptest::UserClick(CQueryListPanelProbe(m_panel).GetSelectAllBox());
    m_panel.RunListQuery(CQueryListPanel::CONFIG_PRODUCTS);
    EXPECT_TRUE(CQueryListPanelProbe(m_panel).GetSelectAllBox().IsChecked())
        << "a query keeps 全选's check";
    EXPECT_FALSE(CQueryListPanelProbe(m_panel).GetList().IsChecked(0));
    EXPECT_EQ(ButtonStates(), "1000");
}

// Each bulk button raises one event carrying the ticked rows' ids in list order. Rows list newest
// first, so ticking rows 0 and 2 hands over ids 3 then 1, recorded as "31".
TEST_F(CQueryListPanelTest, BulkButtonsHandTheCheckedIdsTopToBottom) {
    for (const char* name : {"一", "二", "三"})
        AddRow("live_sps", name, STAMP_NOW, 0);
    m_panel.RunListQuery(CQueryListPanel::CONFIG_PRODUCTS);
    std::vector<std::string> raised;
    // State is 1 from 全部停用 and 0 from 全部启用, as the cases expect. The handler also checks that the
    // list passed along is the panel's own.
    m_panel.Bind(EVT_LIST_SET_STATE,
                 [&](CObjectBase&, int, const CIntArray& ids, CCheckedListBox& list, int state) {
                     std::string text = "state" + std::to_string(state) + ":";
                     for (int id : ids)
                         text += std::to_string(id);
                     raised.push_back(text);
                     EXPECT_TRUE(list.IsSameControl(CQueryListPanelProbe(m_panel).GetList()));
                     return 0;
                 });
    m_panel.Bind(EVT_LIST_DELETE, [&](CObjectBase&, int, const CIntArray& ids, CCheckedListBox&) {
        std::string text = "delete:";
        for (int id : ids)
            text += std::to_string(id);
        raised.push_back(text);
        return 0;
    });

    const struct {
        CPushButton& button;
        const char* expected;
    } cases[] = {{CQueryListPanelProbe(m_panel).GetDisableButton(), "state1:31"},
                 {CQueryListPanelProbe(m_panel).GetEnableButton(), "state0:31"},
                 {CQueryListPanelProbe(m_panel).GetDeleteButton(), "delete:31"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        raised.clear();
        // 全选 ticks all three rows, and unticking row 1 then leaves rows 0 and 2.
        ptest::UserClick(CQueryListPanelProbe(m_panel).GetSelectAllBox());
        ptest::UserToggleRow(CQueryListPanelProbe(m_panel).GetList(),
                             1); // rows 0 and 2 stay checked: ids 3 and 1
        ptest::UserClick(c.button);
        EXPECT_EQ(raised, std::vector<std::string>{c.expected});
        EXPECT_FALSE(CQueryListPanelProbe(m_panel).GetSelectAllBox().IsChecked());
        EXPECT_EQ(ButtonStates(), "1100") << "row 1 is still selected";
        // The new query clears the ticks so the next case starts from none; 全选 was already
        // unchecked by the button click.
        m_panel.RunListQuery(CQueryListPanel::CONFIG_PRODUCTS);
    }

    // Enabled but with nothing checked: nothing is raised and 全选 keeps its check.
    raised.clear();
    // Row 0 ends ticked, then 全选 is checked and unchecked, which clears every tick. 全部停用 is still
    // enabled but raises nothing.
    ptest::UserToggleRow(CQueryListPanelProbe(m_panel).GetList(), 0);
    ptest::UserToggleRow(CQueryListPanelProbe(m_panel).GetList(), 1);
    ptest::UserToggleRow(CQueryListPanelProbe(m_panel).GetList(), 1);
    ptest::UserClick(CQueryListPanelProbe(m_panel).GetSelectAllBox());
    ptest::UserClick(
        CQueryListPanelProbe(m_panel).GetSelectAllBox()); // checked, then unchecked: no marks left
    ptest::UserClick(CQueryListPanelProbe(m_panel).GetDisableButton());
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(CQueryListPanelProbe(m_panel).GetCheckedCount(), 1);
}

// One way of listing again, with the row to tick and double-click afterwards and the id both
// actions must carry.
struct CRequeryCase {
    const char* name;
    std::function<void(CQueryListPanel&)> requery;
    std::vector<std::string> rows; // the list after the query
    int pickedRow;                 // ticked and then double-clicked
    int pickedId;                  // what the bulk event and the open event carry
};

// After each kind of query the rows, their labels and what a tick or a double click acts on
// are those of the new list, never the rows shown before at the same places.
TEST_F(CQueryListPanelTest, MarksLabelsAndTheOpenedRowFollowEachQuery) {
    AddRow("live_sps", "苹果", STAMP_NOW, 0);        // 1
    AddRow("live_sps", "香蕉", STAMP_NOW, 1);        // 2
    // Stamped on an earlier day, so of the filters used here only 全部 lists it.
    AddRow("live_sps", "苹果干", 20230101120000, 0); // 3
    AddRow("live_sps", "橙子", STAMP_NOW, 0);        // 4
    // Worked case "全部 with a keyword": 苹果 matches ids 3 and 1, listed 3 first, so row 1 must act
    // on id 1.
    const std::vector<CRequeryCase> cases = {
        {"a keyword",
         [](CQueryListPanel& panel) {
             ptest::UserType(CQueryListPanelProbe(panel).GetKeywordBox(), "苹果");
         },
         {"苹果[可播]"},
         0,
         1},
        {"全部 with a keyword",
         [](CQueryListPanel& panel) {
             ptest::UserType(CQueryListPanelProbe(panel).GetKeywordBox(), "苹果");
             ptest::UserClick(
                 CQueryListPanelProbe(panel).GetFilterButton(CQueryListPanel::FILTER_ALL));
         },
         {"苹果干[可播]", "苹果[可播]"},
         1,
         1},
        {"停用",
         [](CQueryListPanel& panel) {
             ptest::UserClick(
                 CQueryListPanelProbe(panel).GetFilterButton(CQueryListPanel::FILTER_DISABLED));
         },
         {"香蕉[停播]"},
         0,
         2},
        {"a state written under the list",
         [](CQueryListPanel& panel) {
             // The store changes under the shown list, and only the query button brings 橙子 in as
             // 停播. Ids 4, 2, 1 then put id 1 at row 2.
             ASSERT_TRUE(RunSql("UPDATE live_sps SET spstate=1 WHERE _id=4;"));
             ptest::UserClick(CQueryListPanelProbe(panel).GetQueryButton());
         },
         {"橙子[停播]", "香蕉[停播]", "苹果[可播]"},
         2,
         1},
        {"a row deleted under the list",
         [](CQueryListPanel& panel) {
             // With id 2 gone, row 1 of the new list is id 1, although row 1 of the list before
             // was 香蕉.
             ASSERT_TRUE(RunSql("DELETE FROM live_sps WHERE _id=2;"));
             ptest::UserClick(CQueryListPanelProbe(panel).GetQueryButton());
         },
         {"橙子[可播]", "苹果[可播]"},
         1,
         1},
    };
    std::vector<int> opened;
    m_panel.Bind(EVT_LIST_OPEN, [&](CObjectBase&, int, int id) {
        opened.push_back(id);
        return 0;
    });
    CIntArray handed;
    m_panel.Bind(EVT_LIST_SET_STATE,
                 [&](CObjectBase&, int, const CIntArray& ids, CCheckedListBox&, int) {
                     handed = ids;
                     return 0;
                 });
    for (const CRequeryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the store for each case: every row but id 2 goes back to state 0, and id 2 is put
        // back if a case deleted it. Each case therefore starts from the same four rows.
        ASSERT_TRUE(RunSql("UPDATE live_sps SET spstate=0 WHERE _id<>2;"));
        ASSERT_TRUE(RunSql("INSERT OR IGNORE INTO live_sps(_id,spname,bgpimg,spimgs,way,sptime,"
                           "spstate) VALUES (2,'香蕉','','{}',0," +
                           std::to_string(STAMP_NOW) + ",1);"));
        // An empty keyword and 今天 give a list of 4, 2, 1. Every row is then ticked through 全选 and
        // row 0 opened, leaving stale marks that the requery has to drop.
        ptest::UserType(CQueryListPanelProbe(m_panel).GetKeywordBox(), "");
        ptest::UserClick(
            CQueryListPanelProbe(m_panel).GetFilterButton(CQueryListPanel::FILTER_TODAY));
        // Every row of the list before ticked, one opened.
        ptest::UserClick(CQueryListPanelProbe(m_panel).GetSelectAllBox());
        ptest::UserDoubleClickRow(CQueryListPanelProbe(m_panel).GetList(), 0);

        c.requery(m_panel);
        // ASSERT ends the case if the rows differ, since the picked row would then point at
        // something else.
        ASSERT_EQ(Rows(), c.rows);
        for (int row = 0; row < CQueryListPanelProbe(m_panel).GetList().GetCount(); ++row)
            EXPECT_FALSE(CQueryListPanelProbe(m_panel).GetList().IsChecked(row)) << row;

        opened.clear();
        handed.clear();
        // The tick, the bulk action and the double-click on the same row must all carry the new
        // list's id for that row.
        ptest::UserToggleRow(CQueryListPanelProbe(m_panel).GetList(), c.pickedRow);
        ptest::UserClick(CQueryListPanelProbe(m_panel).GetDisableButton());
        EXPECT_EQ(handed, CIntArray{c.pickedId});
        ptest::UserDoubleClickRow(CQueryListPanelProbe(m_panel).GetList(), c.pickedRow);
        EXPECT_EQ(opened, std::vector<int>{c.pickedId});
        // A case can leave 全选 checked. Unchecking it here makes the next case's 全选 click a check
        // rather than an uncheck.
        if (CQueryListPanelProbe(m_panel).GetSelectAllBox().IsChecked())
            ptest::UserClick(CQueryListPanelProbe(m_panel).GetSelectAllBox());
    }
}

// A double-click on row -1, meaning no selection, opens nothing. Row 1 opens id 1, the older of
// two rows listed newest first.
TEST_F(CQueryListPanelTest, DoubleClickOpensTheSelectedRow) {
    AddRow("live_sps", "一", STAMP_NOW, 0);
    AddRow("live_sps", "二", STAMP_NOW, 0);
    m_panel.RunListQuery(CQueryListPanel::CONFIG_PRODUCTS);
    std::vector<int> opened;
    m_panel.Bind(EVT_LIST_OPEN, [&](CObjectBase&, int, int id) {
        opened.push_back(id);
        return 0;
    });
    ptest::UserDoubleClickRow(CQueryListPanelProbe(m_panel).GetList(), -1);
    EXPECT_TRUE(opened.empty()) << "no row selected";
    ptest::UserDoubleClickRow(CQueryListPanelProbe(m_panel).GetList(), 1);
    EXPECT_EQ(opened, std::vector<int>{1});
}

// Whatever width Move asks for, 50 or 900, the panel ends 18 character widths plus 80 wide and
// reports that width through EVT_LIST_LAYOUT. With an 8-pixel character, that is 224.
TEST_F(CQueryListPanelTest, PanelWidthComesFromTheFontWhateverTheOwnerGives) {
    std::vector<std::vector<int>> layouts;
    m_panel.Bind(EVT_LIST_LAYOUT, [&](CObjectBase&, int, int left, int top, int width, int height) {
        layouts.push_back({left, top, width, height});
        return 0;
    });
    const int cw = GetDefaultCharSize().width;
    for (int width : {50, 900}) {
        m_panel.Move(4, 6, width, 640);
        EXPECT_EQ(m_panel.GetWidth(), 18 * cw + 80);
        EXPECT_EQ(m_panel.GetHeight(), 640);
        ASSERT_FALSE(layouts.empty());
        EXPECT_EQ(layouts.back(), (std::vector<int>{4, 6, 18 * cw + 80, 640}));
    }
    EXPECT_GT(CQueryListPanelProbe(m_panel).GetSelectAllBox().GetWidth(), 0);
    // The delete button starts 5 pixels right of 全选's right edge.
    EXPECT_EQ(CQueryListPanelProbe(m_panel).GetDeleteButton().GetLeft(),
              CQueryListPanelProbe(m_panel).GetSelectAllBox().GetLeft() +
                  CQueryListPanelProbe(m_panel).GetSelectAllBox().GetWidth() + 5);
}

// Overrides OpenOnSetUp to return false, so the panel runs with no database open.
class CQueryListPanelNoDatabaseTest : public CQueryListPanelTest {
protected:
    bool OpenOnSetUp() const override { return false; }
};

// With no database the query lists nothing but still raises a status with a zero count.
TEST_F(CQueryListPanelNoDatabaseTest, ListsNothingWithoutADatabase) {
    ptest::UserClick(CQueryListPanelProbe(m_panel).GetFilterButton(CQueryListPanel::FILTER_ALL));
    EXPECT_EQ(CQueryListPanelProbe(m_panel).GetList().GetCount(), 0);
    EXPECT_EQ(m_status.back(), "计检索到0个商品");
}

} // namespace
