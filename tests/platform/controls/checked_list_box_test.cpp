/*
 * Tests the checked list box against the Qt list view it creates. Alongside the logged-event
 * checks it reads the view's model directly. ShownRows encodes each displayed row as text, mark
 * and highlight, and KeptRows builds the same string from the list's own accessors. Every case in
 * the table must give the same answer both ways. Other tests send real key and mouse events to the
 * view, check that long texts are cut only for display, and check that a new set of rows starts
 * scrolled to the top.
 */
#include "platform/controls/checked_list_box.h"
#include "platform/controls/control_internal.h"
#include "platform/forms/win_form.h"
#include "platform/testing/platform_test.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <functional>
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
        // Reading the row back from the list inside each handler records what an owner would see
        // at the moment the event fires.
        list.Bind(EVT_SELECTION_CHANGED, [this](CObjectBase&, int) {
            log.push_back("select " + std::to_string(list.GetSelectedRow()));
            return 0;
        });
        list.Bind(EVT_CHECK_CHANGED, [this](CObjectBase&, int) {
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
    list.SelectRow(9); // out of range: no selection
    EXPECT_EQ(list.GetSelectedRow(), -1);
    EXPECT_FALSE(list.SetChecked(4, true));
    EXPECT_EQ(list.GetItemData(-1), 0);
    EXPECT_TRUE(log.empty());
}

// A row in sight is laid out at every paint: it shows the start of a long text, cut between
// characters, while the list keeps the whole text.
TEST_F(CheckedListBoxTest, LongRowTextsAreShownCutAndKeptWhole) {
    std::string longText;
    // Each repeat is five UTF-16 units: three 名 and an emoji pair. After 204 repeats (1020 units)
    // the next three 名 reach 1023, and the emoji would take units 1023 and 1024, so the shown text
    // stops at 1023.
    for (int i = 0; i < 100000; ++i)
        longText += "名名名😀";
    list.AddItem("短[启用]", 1);
    list.AddItem(longText, 2);
    ASSERT_TRUE(list.Create(host, 0, 0, 200, 200));
    // qobject_cast yields null if the core widget is not a QListView, which the ASSERT then
    // reports.
    auto* view = qobject_cast<QListView*>(list.GetCore().widget.data());
    ASSERT_NE(view, nullptr);
    const auto shown = [view](int row) {
        return view->model()->data(view->model()->index(row, 0), Qt::DisplayRole).toString();
    };
    EXPECT_EQ(shown(0), QString::fromStdString("短[启用]"));
    // 1024 units would end inside a pair: the pair is left out whole.
    EXPECT_EQ(shown(1).size(), 1023);
    EXPECT_TRUE(QString::fromStdString(longText).startsWith(shown(1)));
    // The whole 500000-unit text is still returned by GetItemText.
    EXPECT_EQ(list.GetItemText(1), longText);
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
    for (int row = 0; row < list.GetCount();)
        if (list.IsChecked(row))
            ASSERT_TRUE(list.DeleteItem(row));
        else
            ++row;
    // Rows 0 and 3 are removed, and the remaining data 101 and 102 show the middle rows kept their
    // order.
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItemData(0), 101);
    EXPECT_EQ(list.GetItemData(1), 102);
    EXPECT_EQ(list.GetSelectedRow(), -1) << "the selected row went";
    list.SelectRow(1);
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

// What the window shows, row by row: text, "+" for a check mark, "*" for the highlight.
std::vector<std::string> ShownRows(CCheckedListBox& list) {
    std::vector<std::string> rows;
    // If the core widget is not a QListView, no rows are returned.
    auto* view = qobject_cast<QListView*>(list.GetCore().widget.data());
    if (!view)
        return rows;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        std::string shown = index.data(Qt::DisplayRole).toString().toStdString();
        // Unchecked rows get "-", so every row ends in a mark character.
        shown += index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? "+" : "-";
        // The highlight comes from the view's selection model, not the list, so a selection the
        // view kept after the list dropped it shows up as an extra "*".
        if (view->selectionModel()->isSelected(index))
            shown += "*";
        rows.push_back(shown);
    }
    return rows;
}

// The same from the list's own rows.
std::vector<std::string> KeptRows(const CCheckedListBox& list) {
    std::vector<std::string> rows;
    // Only the row equal to GetSelectedRow is starred, so at most one row carries "*".
    for (int row = 0; row < list.GetCount(); ++row)
        rows.push_back(list.GetItemText(row) + (list.IsChecked(row) ? "+" : "-") +
                       (row == list.GetSelectedRow() ? "*" : ""));
    return rows;
}

std::vector<CCheckedListItem> Requeried(std::initializer_list<const char*> texts) {
    std::vector<CCheckedListItem> items;
    // Requeried rows take data 200, 201 and so on and start unchecked, standing for a fresh query
    // result.
    int data = 200;
    for (const char* text : texts)
        items.push_back({text, data++, false});
    return items;
}

struct CShownCase {
    const char* name;
    std::function<void(CCheckedListBox&)> change;
    std::vector<std::string> expected;
};

// A window that keeps an old mark, label or highlight after the rows changed under it shows
// the streamer something other than what a bulk action will act on.
TEST_F(CheckedListBoxTest, TheWindowShowsTheRowsAfterEveryChange) {
    // SetItems drops every mark and the highlight. A user toggle of row 1 after 全选 unchecks and
    // highlights it. Deleting checked rows 0 and 2 with row 3 selected leaves 第1 and 第3, still
    // highlighting 第3. Deleting the highlighted row leaves no highlight, and DeleteCheckedItems
    // returns how many rows it removed.
    const std::vector<CShownCase> cases = {
        {"a query replaces marked and selected rows",
         [](CCheckedListBox& l) {
             l.SetChecked(1, true);
             l.SelectRow(1);
             l.SetItems(Requeried({"甲[停用]", "乙[启用]"}));
         },
         {"甲[停用]-", "乙[启用]-"}},
        {"全选 then a shorter query",
         [](CCheckedListBox& l) {
             l.SetAllChecked(true);
             l.SetItems(Requeried({"甲[启用]"}));
         },
         {"甲[启用]-"}},
        {"a user mark then a query",
         [](CCheckedListBox& l) {
             ptest::UserToggleRow(l, 2);
             l.SetItems(Requeried({"甲", "乙", "丙"}));
         },
         {"甲-", "乙-", "丙-"}},
        {"全选 and one mark taken off",
         [](CCheckedListBox& l) {
             l.SetAllChecked(true);
             ptest::UserToggleRow(l, 1);
         },
         {"第0行[启用]+", "第1行[启用]-*", "第2行[启用]+", "第3行[启用]+"}},
        {"checked rows removed, the highlight follows its row",
         [](CCheckedListBox& l) {
             l.SetChecked(0, true);
             l.SetChecked(2, true);
             l.SelectRow(3);
             EXPECT_EQ(l.DeleteCheckedItems(), 2);
         },
         {"第1行[启用]-", "第3行[启用]-*"}},
        {"the highlighted row checked and removed",
         [](CCheckedListBox& l) {
             l.SetChecked(1, true);
             l.SelectRow(1);
             l.DeleteCheckedItems();
         },
         {"第0行[启用]-", "第2行[启用]-", "第3行[启用]-"}},
        {"nothing checked, nothing removed",
         [](CCheckedListBox& l) {
             l.SelectRow(2);
             EXPECT_EQ(l.DeleteCheckedItems(), 0);
         },
         {"第0行[启用]-", "第1行[启用]-", "第2行[启用]-*", "第3行[启用]-"}},
        {"a row added after a query",
         [](CCheckedListBox& l) {
             l.SetItems(Requeried({"甲"}));
             l.AddItem("乙", 7);
             l.SetChecked(1, true);
         },
         {"甲-", "乙+"}},
        {"marks cleared together",
         [](CCheckedListBox& l) {
             l.SetAllChecked(true);
             l.SetAllChecked(false);
             l.SelectRow(0);
         },
         {"第0行[启用]-*", "第1行[启用]-", "第2行[启用]-", "第3行[启用]-"}},
        {"emptied", [](CCheckedListBox& l) { l.Clear(); }, {}},
    };
    ASSERT_TRUE(list.Create(host, 0, 0, 200, 200));
    for (const CShownCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same four unchecked rows with no selection.
        list.Clear();
        Fill();
        c.change(list);
        EXPECT_EQ(KeptRows(list), c.expected);
        // Comparing both readings with one expected list catches a view that lags the list as well
        // as a list that is itself wrong.
        EXPECT_EQ(ShownRows(list), c.expected);
    }
}

// After a query the user's mark and the row's data belong to the row now shown there.
TEST_F(CheckedListBoxTest, AMarkAfterAQueryLandsOnTheNewRow) {
    Fill();
    ASSERT_TRUE(list.Create(host, 0, 0, 200, 200));
    // The mark on the old row 3 must not carry over into the two requeried rows.
    ptest::UserToggleRow(list, 3);
    list.SetItems(Requeried({"甲", "乙"}));
    // The log is cleared so only events on the new rows are compared.
    log.clear();
    ptest::UserToggleRow(list, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"select 1", "check 1 on"}));
    EXPECT_EQ(list.GetItemData(1), 201);
    ptest::UserDoubleClickRow(list, 0);
    EXPECT_EQ(log.back(), "open 0");
    // The double-click selected row 0, so its data is read through the selection and must be the
    // requeried 200.
    EXPECT_EQ(list.GetItemData(list.GetSelectedRow()), 200);
}

// A real click on a row's check box, through the view's own mouse handling.
TEST_F(CheckedListBoxTest, AMouseClickOnTheMarkTogglesIt) {
    Fill();
    ASSERT_TRUE(list.Create(host, 0, 0, 200, 200));
    auto* view = qobject_cast<QListView*>(list.GetCore().widget.data());
    ASSERT_NE(view, nullptr);
    const QRect rect = view->visualRect(view->model()->index(2, 0));
    // The mark sits at the row's left end, before the text.
    const QPointF at(rect.left() + rect.height() / 2.0, rect.center().y());
    // The press carries the left button as held and the release carries none, as in a real click,
    // and both go to the viewport where the view handles mouse input.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &event);
    }
    EXPECT_TRUE(list.IsChecked(2));
    EXPECT_EQ(log, (std::vector<std::string>{"select 2", "check 2 on"}));
}

// A query shows its new rows from the top, wherever the streamer had scrolled the old ones.
TEST_F(CheckedListBoxTest, ANewListStartsAtItsTop) {
    // Two hundred rows in a 100-pixel-high list make the view scrollable, and the ASSERT confirms
    // the scroll happened before the second SetItems.
    std::vector<CCheckedListItem> many;
    for (int i = 0; i < 200; ++i)
        many.push_back({"行" + std::to_string(i), i, false});
    list.SetItems(many);
    ASSERT_TRUE(list.Create(host, 0, 0, 200, 100));
    auto* view = qobject_cast<QListView*>(list.GetCore().widget.data());
    ASSERT_NE(view, nullptr);
    view->scrollToBottom();
    ASSERT_GT(view->verticalScrollBar()->value(), 0);
    // The same rows are set again, so the reset to the top comes from SetItems itself, not from a
    // change in content.
    list.SetItems(many);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
}

} // namespace
