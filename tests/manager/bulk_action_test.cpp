#include "manager_database_fixture.h"

#include "manager/data_manager_form.h"
#include "platform/testing/platform_test.h"
#include "support/data_manager_form_probe.h"
#include "support/editor_page_probe.h"
#include "support/product_editor_probe.h"
#include "support/query_list_panel_probe.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// One page of the data manager as its bulk buttons see it.
struct CBulkPage {
    const char* name;
    int page;
    const char* table;
    const char* stateColumn;
    bool asks;               // the page asks Yes/No before the action
    const char* failureText; // what the status bar shows when the action was not written
};

const CBulkPage BULK_PAGES[] = {
    {"quiz", CDataManagerForm::PAGE_QUIZ, "live_subject", "substate", false, ""},
    {"rounds", CDataManagerForm::PAGE_ROUNDS, "live_ju", "justate", false,
     "对不起！修改游戏局失败！"},
    {"courses", CDataManagerForm::PAGE_COURSES, "live_edu", "edustate", true, "修改课程失败"},
    {"products", CDataManagerForm::PAGE_PRODUCTS, "live_sps", "spstate", true,
     "对不起！修改商品失败!"},
};

enum class CAction { DISABLE, ENABLE, DELETE };

// The data manager over three of today's rows in each table; the row with _id 2 can be made to
// refuse every change by a trigger, which fails the middle statement of a bulk action.
class CBulkActionTest : public CManagerDatabaseTest {
protected:
    void TearDown() override {
        m_form.Destroy();
        CManagerDatabaseTest::TearDown();
    }

    void OpenOn(const CBulkPage& page, int state) {
        for (const char* name : {"一号", "二号", "三号"})
            AddRow(page.table, name, STAMP_NOW, state);
        ASSERT_NE(m_form.Open(), 0);
        ptest::UserSelectTab(CDataManagerFormProbe(m_form).GetTabControl(), page.page);
    }

    void GuardRow2(const CBulkPage& page, const char* what) {
        ASSERT_TRUE(RunSql(std::string("CREATE TRIGGER guard2 BEFORE ") + what + " ON " +
                           page.table + " WHEN old._id=2 BEGIN SELECT RAISE(ABORT,'kept'); END;"));
    }

    CQueryListPanel& Panel(const CBulkPage& page) {
        return CEditorPageProbe(*m_form.FindEditorPage(page.page)).GetListPanel();
    }

    // Every row checked by hand, so the three buttons are enabled.
    void CheckEveryRow(const CBulkPage& page) {
        for (int row = 0; row < CQueryListPanelProbe(Panel(page)).GetList().GetCount(); ++row)
            ptest::UserToggleRow(CQueryListPanelProbe(Panel(page)).GetList(), row);
    }

    void Press(const CBulkPage& page, CAction action) {
        if (page.asks || action == CAction::DELETE)
            ptest::AnswerMessageBox(IDYES);
        CQueryListPanel& panel = Panel(page);
        CPushButton& button =
            action == CAction::DELETE    ? CQueryListPanelProbe(panel).GetDeleteButton()
            : action == CAction::DISABLE ? CQueryListPanelProbe(panel).GetDisableButton()
                                         : CQueryListPanelProbe(panel).GetEnableButton();
        ptest::UserClick(button);
    }

    // _id, state and (for rounds) the day of every stored row.
    std::vector<std::string> StoredRows(const CBulkPage& page) {
        const std::string day = page.page == CDataManagerForm::PAGE_ROUNDS ? "juday" : "0";
        return QueryTexts("SELECT _id||'/'||" + std::string(page.stateColumn) + "||'/'||" + day +
                          " FROM " + page.table + " ORDER BY _id;");
    }

    std::vector<std::string> ListRows(const CBulkPage& page) {
        std::vector<std::string> rows;
        const CCheckedListBox& list = CQueryListPanelProbe(Panel(page)).GetList();
        for (int row = 0; row < list.GetCount(); ++row)
            rows.push_back(list.GetItemText(row) + (list.IsChecked(row) ? "+" : "-"));
        return rows;
    }

    std::string StatusText() { return CDataManagerFormProbe(m_form).GetStatusBar().GetPartText(1); }

    CDataManagerForm m_form;
};

struct CFailureCase {
    CAction action;
    int stateBefore;
    const char* trigger; // what the trigger refuses
};

const CFailureCase FAILURE_CASES[] = {
    {CAction::DISABLE, 0, "UPDATE"},
    {CAction::ENABLE, 1, "UPDATE"},
    {CAction::DELETE, 0, "DELETE"},
};

TEST_F(CBulkActionTest, AFailingRowInTheMiddleLeavesEveryRowAsItWas) {
    for (const CBulkPage& page : BULK_PAGES) {
        for (const CFailureCase& c : FAILURE_CASES) {
            SCOPED_TRACE(std::string(page.name) + " action " +
                         std::to_string(static_cast<int>(c.action)));
            ASSERT_NO_FATAL_FAILURE(OpenOn(page, c.stateBefore));
            ASSERT_NO_FATAL_FAILURE(GuardRow2(page, c.trigger));
            CheckEveryRow(page);
            const std::vector<std::string> storedBefore = StoredRows(page);
            const std::vector<std::string> listBefore = ListRows(page);
            ASSERT_EQ(listBefore.size(), 3u);
            const std::string statusBefore = StatusText();

            Press(page, c.action);

            EXPECT_EQ(StoredRows(page), storedBefore) << "row 3 went first and came back";
            EXPECT_EQ(ListRows(page), listBefore) << "listed and checked for another try";
            EXPECT_EQ(StatusText(), *page.failureText ? page.failureText : statusBefore);
            EXPECT_EQ(ptest::GetPendingAnswerCount(), 0);

            // Without the guard the same rows, checked again, go whole: the streamer unticks
            // one (which enables the buttons again) and ticks them all with 全选.
            ASSERT_TRUE(RunSql("DROP TRIGGER guard2;"));
            ptest::UserToggleRow(CQueryListPanelProbe(Panel(page)).GetList(), 0);
            ptest::UserClick(CQueryListPanelProbe(Panel(page)).GetSelectAllBox());
            ASSERT_TRUE(CQueryListPanelProbe(Panel(page)).GetSelectAllBox().IsChecked());
            Press(page, c.action);
            if (c.action == CAction::DELETE) {
                EXPECT_TRUE(StoredRows(page).empty());
                EXPECT_TRUE(ListRows(page).empty());
            } else {
                const int now = c.action == CAction::DISABLE ? 1 : 0;
                for (const std::string& row : QueryTexts("SELECT " + std::string(page.stateColumn) +
                                                         " FROM " + page.table + ";"))
                    EXPECT_EQ(row, std::to_string(now));
            }

            m_form.Destroy();
            ASSERT_TRUE(RunSql(std::string("DELETE FROM ") + page.table + ";"));
            ASSERT_TRUE(RunSql("DELETE FROM sqlite_sequence;"));
        }
    }
}

// Another user of live.db deleted a checked row after the list was read: a state change of the
// checked rows changes none of them and says so, as a save of a row that is gone does.
TEST_F(CBulkActionTest, AStateChangeOfARowDeletedMeanwhileChangesNothing) {
    for (const CBulkPage& page : BULK_PAGES) {
        for (const CAction action : {CAction::DISABLE, CAction::ENABLE}) {
            SCOPED_TRACE(std::string(page.name) +
                         (action == CAction::DISABLE ? " disable" : " enable"));
            ASSERT_NO_FATAL_FAILURE(OpenOn(page, action == CAction::DISABLE ? 0 : 1));
            CheckEveryRow(page);
            ASSERT_TRUE(RunSql(std::string("DELETE FROM ") + page.table + " WHERE _id=2;"));
            const std::vector<std::string> storedBefore = StoredRows(page);
            const std::vector<std::string> listBefore = ListRows(page);
            const std::string statusBefore = StatusText();

            Press(page, action);

            EXPECT_EQ(StoredRows(page), storedBefore);
            EXPECT_EQ(ListRows(page), listBefore) << "listed and checked as they were";
            EXPECT_EQ(StatusText(), *page.failureText ? page.failureText : statusBefore);

            m_form.Destroy();
            ASSERT_TRUE(RunSql(std::string("DELETE FROM ") + page.table + ";"));
            ASSERT_TRUE(RunSql("DELETE FROM sqlite_sequence;"));
        }
    }
}

// A delete that was not written keeps the record being edited: the next save still updates
// the opened row instead of inserting a copy.
TEST_F(CBulkActionTest, AFailedDeleteKeepsTheOpenedRecord) {
    const CBulkPage& page = BULK_PAGES[3];
    ASSERT_NO_FATAL_FAILURE(OpenOn(page, 0));
    ASSERT_NO_FATAL_FAILURE(GuardRow2(page, "DELETE"));
    ptest::UserDoubleClickRow(CQueryListPanelProbe(Panel(page)).GetList(), 2); // 一号, _id 1
    ASSERT_EQ(
        CProductEditorProbe(CDataManagerFormProbe(m_form).GetProductEditor()).GetProduct()._id, 1);
    CheckEveryRow(page);
    Press(page, CAction::DELETE);
    EXPECT_EQ(
        CProductEditorProbe(CDataManagerFormProbe(m_form).GetProductEditor()).GetProduct()._id, 1);
}

// A file that cannot be written (another program holds it read-only, the disk turned
// read-only) refuses the first write; nothing is removed from the list, and the status bar says
// why.
TEST_F(CBulkActionTest, AReadOnlyDatabaseDeletesNothing) {
    const CBulkPage& page = BULK_PAGES[1];
    ASSERT_NO_FATAL_FAILURE(OpenOn(page, 0));
    CheckEveryRow(page);
    ASSERT_TRUE(RunSql("PRAGMA query_only=1;"));
    Press(page, CAction::DELETE);
    ASSERT_TRUE(RunSql("PRAGMA query_only=0;"));
    EXPECT_EQ(StoredRows(page).size(), 3u);
    EXPECT_EQ(ListRows(page).size(), 3u);
    EXPECT_EQ(StatusText(), std::string(page.failureText) + "数据库文件为只读，无法保存修改");
}

} // namespace
