/*
 * Tests the checked list box on a hidden form that SetUp opens and shows. SetUp logs each
 * selection, check and double-click event with the row read back from the list, so each test
 * compares the log against the user actions it simulated. Program calls such as SetChecked,
 * SelectRow and DeleteItem are expected to leave the log empty.
 */
#include "platform/checked_list_box.h"
#include "platform/control_core.h"
#include "platform/testing/platform_test.h"
#include "platform/win_form.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CHiddenHost : public CWinForm {
public:
    CHiddenHost() { SetVisible(false); }
};

class CheckedListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(host.Open(), 0);
        host.Show(); // the user acts on a shown form
        list.Bind(EVT_SELECTION_CHANGED, [this](CObjectBase&, int) {
            log.push_back("select " + std::to_string(list.GetSelectedRow()));
            return 0;
        });
        list.Bind(EVT_CHECK_CHANGED, [this](CObjectBase&, int) {
            // The check handler reports the selected row, which is the toggled row only because a
            // user toggle selects its row first.
            const int row = list.GetSelectedRow();
            log.push_back("check " + std::to_string(row) + (list.IsChecked(row) ? " on" : " off"));
            return 0;
        });
        list.Bind(EVT_LBUTTON_DBLCLK, [this](CObjectBase&, int) {
            log.push_back("open " + std::to_string(list.GetSelectedRow()));
            return 0;
        });
    }
    void Fill() {
        // Rows carry data 100 + i so tests can tell which rows survived deletes.
        for (int i = 0; i < 4; ++i)
            list.AddItem("第" + std::to_string(i) + "行[启用]", 100 + i);
    }

    CHiddenHost host;
    CCheckedListBox list;
    std::vector<std::string> log;
};

TEST_F(CheckedListBoxTest, RowsSetBeforeTheWindowAreShownAndProgramChangesRaiseNothing) {
    Fill();
    list.SetChecked(1, true);
    list.SelectRow(2);
    ASSERT_TRUE(list.Create(host, 0, 0, 200, 200));
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetItemText(3), "第3行[启用]");
    EXPECT_EQ(list.GetItemData(3), 103);
    EXPECT_TRUE(list.IsChecked(1));
    EXPECT_EQ(list.GetSelectedRow(), 2);

    list.SetChecked(0, true);
    list.SetChecked(1, false);
    list.SelectRow(3);
    // Selecting past the end clears the selection instead of keeping row 3.
    list.SelectRow(9); // out of range: no selection
    EXPECT_EQ(list.GetSelectedRow(), -1);
    EXPECT_FALSE(list.SetChecked(4, true));
    EXPECT_EQ(list.GetItemData(-1), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(CheckedListBoxTest, TogglingAMarkSelectsItsRowFirst) {
    Fill();
    ASSERT_TRUE(list.Create(host, 0, 0, 200, 200));
    // Both toggles select row 2, but only the first raises a selection event, since the row is
    // already selected the second time.
    ptest::UserToggleRow(list, 2);
    ptest::UserToggleRow(list, 2);
    ptest::UserSelectRow(list, 0);
    ptest::UserDoubleClickRow(list, 1);
    const std::vector<std::string> expected = {"select 2", "check 2 on", "check 2 off",
                                               "select 0", "select 1",   "open 1"};
    EXPECT_EQ(log, expected);
}

TEST_F(CheckedListBoxTest, DeletingRowsKeepsMarksAndSelectionOnTheirRows) {
    Fill();
    ASSERT_TRUE(list.Create(host, 0, 0, 200, 200));
    list.SetChecked(0, true);
    list.SetChecked(3, true);
    list.SelectRow(3);
    // Walk from the top deleting checked rows, as owners do after a bulk delete.
    for (int row = 0; row < list.GetCount();) {
        // A deleted row is replaced by the next one, so the index only advances past unchecked
        // rows. Rows 0 and 3 go, leaving data 101 and 102.
        if (list.IsChecked(row))
            ASSERT_TRUE(list.DeleteItem(row));
        else
            ++row;
    }
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItemData(0), 101);
    EXPECT_EQ(list.GetItemData(1), 102);
    EXPECT_EQ(list.GetSelectedRow(), -1) << "the selected row went";
    list.SelectRow(1);
    // Deleting a row above the selection moves the selection up one, from 1 to 0.
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetSelectedRow(), 0);
    EXPECT_FALSE(list.DeleteItem(5));
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetSelectedRow(), -1);
    EXPECT_TRUE(log.empty());
}

TEST_F(CheckedListBoxTest, UserActionsNeedAWindowAndAnEnabledList) {
    Fill();
    // A toggle before Create is ignored, as are the toggle and double-click on the disabled list.
    ptest::UserToggleRow(list, 0);
    ASSERT_TRUE(list.Create(host, 0, 0, 200, 200));
    list.SetDisabled(true);
    ptest::UserToggleRow(list, 0);
    ptest::UserDoubleClickRow(list, 0);
    EXPECT_FALSE(list.IsChecked(0));
    EXPECT_TRUE(log.empty());
}

// The space bar toggles the selected row through the list's own item handling, which Qt
// reports like a program change; it must still reach the owner.
TEST_F(CheckedListBoxTest, SpaceBarTogglesTheSelectedRow) {
    Fill();
    ASSERT_TRUE(list.Create(host, 0, 0, 200, 200));
    ptest::UserSelectRow(list, 3);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(list.GetCore().widget.data(), &space);
    const std::vector<std::string> expected = {"select 3", "check 3 on"};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(list.IsChecked(3));
}

} // namespace
