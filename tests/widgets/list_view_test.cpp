/*
 * Exercises the list view on an open form: columns built from a definition text, rows and item
 * data that survive window creation, how inserts and deletes move the selection, and which changes
 * raise events. Each test creates its own list on the fixture's form. Count binds the fixture's
 * counters to the list, and the counters are compared after each group of actions.
 */
#include "platform/controls/list_view.h"

#include "platform/forms/win_form.h"
#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Four columns of five lines each. Judging by the expected values below, a group's third line is
// the alignment, its fourth the width and its fifth the title.
constexpr char COLUMNS_SECTIONS[] =
    "0\n-1\n0\n50\n序号\n0\n-1\n1\n280\n节名\n0\n-1\n1\n280\n资料\n0\n-1\n0\n50\n教案";

// Column 0 of every row, top to bottom.
std::vector<std::string> FirstColumn(const CListView& list) {
    std::vector<std::string> texts;
    for (int r = 0; r < list.GetRowCount(); ++r)
        texts.push_back(list.GetItemText(r, 0));
    return texts;
}

class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(m_form.Open(), 0); }
    void TearDown() override { m_form.Destroy(); }

    // Counts the list's events.
    void Count(CListView& list) {
        // Each handler increments its counter and returns 0 through the comma operator.
        list.Bind(
            EVT_ITEM_SELECTED, [this](CObjectBase&, int) { return ++m_selected, 0; });
        list.Bind(
            EVT_ITEM_CLICKED, [this](CObjectBase&, int) { return ++m_clicked, 0; });
        list.Bind(EVT_LBUTTON_DBLCLK, [this](CObjectBase&, int) { return ++m_doubleClicked, 0; });
    }

    CWinForm m_form;
    int m_selected = 0;
    int m_clicked = 0;
    int m_doubleClicked = 0;
};

} // namespace

TEST_F(ListViewTest, ColumnsFromTheDefinitionText) {
    struct CCase {
        const char* name;
        std::string definition;
        std::vector<std::string> titles;
        std::vector<int> widths;
        std::vector<int> aligns;
    };
    // A trailing group with fewer than five lines is dropped: the second group here has only three
    // lines, so one column remains.
    const CCase cases[] = {
        {"course sections",
         COLUMNS_SECTIONS,
         {"序号", "节名", "资料", "教案"},
         {50, 280, 280, 50},
         {0, 1, 1, 0}},
        {"incomplete last group ignored", "0\n-1\n1\n90\n名称\n0\n-1\n0", {"名称"}, {90}, {1}},
        {"empty text gives no columns", "", {}, {}, {}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CListView list;
        // Columns set before Create are checked only after the window exists, so they must carry
        // over into it.
        list.SetColumns(c.definition);
        ASSERT_TRUE(list.Create(m_form, 5, 5, 400, 200));
        ASSERT_EQ(list.GetColumnCount(), static_cast<int>(c.titles.size()));
        for (int i = 0; i < list.GetColumnCount(); ++i) {
            EXPECT_EQ(list.GetColumnTitle(i), c.titles[static_cast<std::size_t>(i)]);
            EXPECT_EQ(list.GetColumnWidth(i), c.widths[static_cast<std::size_t>(i)]);
            EXPECT_EQ(list.GetColumnAlign(i), c.aligns[static_cast<std::size_t>(i)]);
        }
    }
}

// Rows, texts and item data set before Create must still read back after it.
TEST_F(ListViewTest, RowsKeptBeforeAndAfterTheWindow) {
    CListView list;
    list.SetColumns(COLUMNS_SECTIONS);
    EXPECT_EQ(list.AppendRow(), 0);
    EXPECT_TRUE(list.SetItemText(0, 1, "开场"));
    EXPECT_TRUE(list.SetItemData(0, 42));
    ASSERT_TRUE(list.Create(m_form, 5, 5, 400, 200));
    EXPECT_EQ(list.GetItemText(0, 1), "开场");
    EXPECT_EQ(list.GetItemData(0), 42);
    list.SetColumnWidth(3, 120);
    EXPECT_EQ(list.GetColumnWidth(3), 120);

    // Out of range: refused, read as empty.
    EXPECT_FALSE(list.SetItemText(1, 0, "x"));
    // Column 4 lies past the four defined columns.
    EXPECT_FALSE(list.SetItemText(0, 4, "x"));
    EXPECT_EQ(list.GetItemText(0, 4), "");
    EXPECT_EQ(list.GetItemText(-1, 0), "");
    EXPECT_EQ(list.GetItemData(3), 0);
    EXPECT_FALSE(list.DeleteRow(5));
}

TEST_F(ListViewTest, InsertAndDeleteKeepTheSelectionOnItsRow) {
    CListView list;
    list.AddColumn("序号", 50);
    ASSERT_TRUE(list.Create(m_form, 5, 5, 400, 200));
    for (const char* text : {"a", "b", "c"})
        list.SetItemText(list.AppendRow(), 0, text);
    list.SelectRow(1);

    // Inserting above the selected row moves the selection with its row: b was row 1 and is now
    // row 2.
    EXPECT_EQ(list.InsertRow(0), 0);
    list.SetItemText(0, 0, "new");
    EXPECT_EQ(FirstColumn(list), (std::vector<std::string>{"new", "a", "b", "c"}));
    EXPECT_EQ(list.GetSelectedRow(), 2);
    EXPECT_EQ(list.GetItemText(list.GetSelectedRow(), 0), "b");

    EXPECT_EQ(list.InsertRow(99), 4); // out of range: at the end
    EXPECT_TRUE(list.DeleteRow(0));
    // Deleting row 0 moves the selection up from 2 to 1, so it stays on b.
    EXPECT_EQ(list.GetSelectedRow(), 1);
    EXPECT_TRUE(list.DeleteRow(1)); // the selected row goes, and the selection with it
    EXPECT_EQ(list.GetSelectedRow(), -1);
    // The row appended at index 4 has no text, so it reads as empty.
    EXPECT_EQ(FirstColumn(list), (std::vector<std::string>{"a", "c", ""}));

    // An out-of-range index leaves nothing selected.
    list.SelectRow(7);
    EXPECT_EQ(list.GetSelectedRow(), -1);
    list.SelectRow(0);
    list.DeleteAllRows();
    EXPECT_EQ(list.GetRowCount(), 0);
    EXPECT_EQ(list.GetSelectedRow(), -1);
}

// Calls made by code raise no selection event; only the ptest user actions do, and a repeated
// selection of the same row raises nothing.
TEST_F(ListViewTest, OnlyUserActionsRaiseEvents) {
    CListView list;
    list.AddColumn("名称", 100);
    ASSERT_TRUE(list.Create(m_form, 5, 5, 400, 200));
    for (int i = 0; i < 3; ++i)
        list.AppendRow();
    Count(list);

    list.SelectRow(2);
    list.DeleteRow(2);
    list.InsertRow(0);
    EXPECT_EQ(m_selected, 0);

    ptest::UserSelectRow(list, 1);
    ptest::UserSelectRow(list, 1); // the same row again: no change
    EXPECT_EQ(m_selected, 1);
    EXPECT_EQ(list.GetSelectedRow(), 1);

    ptest::UserClickRow(list, 2);
    EXPECT_EQ(list.GetSelectedRow(), 2);
    // A click on another row raises both a selection event and a click event.
    EXPECT_EQ(m_selected, 2);
    EXPECT_EQ(m_clicked, 1);

    // A double click on no row leaves nothing selected and still reaches the owner.
    ptest::UserDoubleClickRow(list, -1);
    EXPECT_EQ(list.GetSelectedRow(), -1);
    EXPECT_EQ(m_selected, 3);
    EXPECT_EQ(m_doubleClicked, 1);
}
