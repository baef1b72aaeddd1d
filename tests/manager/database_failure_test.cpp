/*
 * Tests how the data manager's four editor pages report database failures: a row deleted by
 * another user, a write lock held by another program, and a read-only, full or damaged file.
 * FailurePages gives each page its table, the INSERT of its row "一号" and its failure texts.
 * OpenRow inserts the row, opens the form, selects the page and opens the row for editing, while
 * Finish destroys the form and empties the table. The fixture creates a wait meter before starting
 * the live database itself, and tears down in reverse order. Expected status texts are a page's
 * own failure text followed by a reason text.
 */
#include "manager_database_fixture.h"

#include "manager/data_manager_form.h"
#include "platform/testing/platform_test.h"
#include "support/course_editor_probe.h"
#include "support/data_manager_form_probe.h"
#include "support/editor_page_probe.h"
#include "support/product_editor_probe.h"
#include "support/query_list_panel_probe.h"
#include "support/quiz_editor_probe.h"
#include "support/round_editor_probe.h"
#include "support/sqlite_wait_meter.h"

#include <sqlite3.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The text for a locked database: alone after a refused query or date pick, and appended to a
// page's own text after a failed save or open.
constexpr const char TEXT_BUSY[] = "数据库正被其他程序占用，请稍后再试";

// Builds the jujson document for the round row: eight items, each with the same image, a name
// numbered 1 to 8 and a price equal to that number. For example, item 2 is
// ,{"img":"a.png","name":"奖2","price":2}, with the comma marking every item after the first.
std::string RoundDocument() {
    std::string items;
    for (int i = 1; i <= 8; ++i)
        items += std::string(i > 1 ? "," : "") + "{\"img\":\"a.png\",\"name\":\"奖" +
                 std::to_string(i) + "\",\"price\":" + std::to_string(i) + "}";
    return "{\"day\":20240301153000,\"imgs\":[" + items +
           "],\"index\":1,\"msg\":\"注\",\"name\":\"一号\"}";
}

// One page of the data manager with a stored row, stamped today, that it can open and save as
// it is.
struct CFailurePage {
    const char* name;
    // The form's page index, used both as the tab index and with FindEditorPage.
    int page;
    // The table that Finish empties and that count(*) checks read.
    const char* table;
    std::string row;           // INSERT of the row "一号"
    const char* updateFailure; // the page's text for a save of an opened row that failed
    const char* openFailure;   // the page's own text for a row that could not be opened
};

// Built once, on the first call; the tests index it by position, with [1] as the rounds page and
// [3] as the products page, so the order matters.
const std::vector<CFailurePage>& FailurePages() {
    static const std::vector<CFailurePage> pages = {
        {"quiz", CDataManagerForm::PAGE_QUIZ, "live_subject",
         "INSERT INTO live_subject(title,file,answer,word,subtime,substate) VALUES "
         "('一号','/q.png','答','词',20240301153000,0);",
         "修改题目失败", ""},
        {"rounds", CDataManagerForm::PAGE_ROUNDS, "live_ju",
         "INSERT INTO live_ju(juday,juindex,jujson,juname,justate) VALUES "
         "(20240301153000,1,'" +
             RoundDocument() + "','一号',0);",
         "对不起！修改游戏局失败！", "获取数据失败"},
        {"courses", CDataManagerForm::PAGE_COURSES, "live_edu",
         "INSERT INTO live_edu(eduname,edujson,edutime,edustate) VALUES ('一号',"
         "'{\"secs\":[{\"file\":\"a.png\",\"name\":\"一\",\"word\":\"甲\"}]}',20240301153000,0);",
         "修改课程失败", ""},
        {"products", CDataManagerForm::PAGE_PRODUCTS, "live_sps",
         "INSERT INTO live_sps(spname,bgpimg,price,spimgs,spword,way,sptime,spstate) VALUES "
         "('一号','/bg.png','9','{}','词',0,20240301153000,0);",
         "对不起！修改商品失败!", ""},
    };
    return pages;
}

// The data manager over a live.db opened on a file system that counts the busy waits instead
// of sleeping them.
class CDatabaseFailureTest : public CManagerDatabaseTest {
public:
    using CManagerDatabaseTest::QueryTexts;
    using CManagerDatabaseTest::RunSql;

protected:
    // The database is not opened by the base fixture, so SetUp can create the meter first and then
    // start the database itself.
    bool OpenOnSetUp() const override { return false; }

    void SetUp() override {
        CManagerDatabaseTest::SetUp();
        m_meter = std::make_unique<testenv::CSqliteWaitMeter>();
        // DB_OPEN_CREATED is expected, so every test, and each case of the last test, begins on a
        // newly created file.
        ASSERT_EQ(StartLiveDatabase(), DB_OPEN_CREATED);
    }

    // Teardown reverses setup: the form goes first, then the database is closed, then the base
    // fixture runs, and the meter is released last.
    void TearDown() override {
        m_form.Destroy();
        CloseLiveDatabase();
        CManagerDatabaseTest::TearDown();
        m_meter.reset();
    }

public:
    // The lock holder and the read-only and damaged-file cases reach the file through this path.
    std::string DatabasePath() const { return (m_folder / "src/data/live.db").string(); }

protected:
    // The page shown with its row listed and opened for editing.
    void OpenRow(const CFailurePage& page) {
        // The row is inserted before the form opens, so selecting the page lists exactly that one
        // row.
        ASSERT_TRUE(RunSql(page.row));
        ASSERT_NE(m_form.Open(), 0);
        ptest::UserSelectTab(CDataManagerFormProbe(m_form).GetTabControl(), page.page);
        ASSERT_EQ(ListRows(page).size(), 1u);
        // Double-clicking row 0 loads it into the editor; the title box showing the row's name
        // confirms it opened.
        ptest::UserDoubleClickRow(CQueryListPanelProbe(Panel(page)).GetList(), 0);
        ASSERT_EQ(TitleBox(page).GetText(), "一号");
    }

    void Finish(const CFailurePage& page) {
        m_form.Destroy();
        // Emptying the table means a later OpenRow on the same table again finds exactly one row.
        ASSERT_TRUE(RunSql(std::string("DELETE FROM ") + page.table + ";"));
    }

    CQueryListPanel& Panel(const CFailurePage& page) {
        // FindEditorPage is dereferenced unchecked, so page.page must name one of the form's
        // pages.
        return CEditorPageProbe(*m_form.FindEditorPage(page.page)).GetListPanel();
    }

    CEditBox& TitleBox(const CFailurePage& page) {
        switch (page.page) {
        case CDataManagerForm::PAGE_QUIZ:
            return CQuizEditorProbe(CDataManagerFormProbe(m_form).GetQuizEditor()).GetTitleBox();
        case CDataManagerForm::PAGE_ROUNDS:
            return CNineGridRoundEditorProbe(CDataManagerFormProbe(m_form).GetRoundEditor())
                .GetRoundNameBox();
        case CDataManagerForm::PAGE_COURSES:
            return CCourseEditorProbe(CDataManagerFormProbe(m_form).GetCourseEditor())
                .GetTitleBox();
        // The default branch serves PAGE_PRODUCTS and any other index.
        default:
            return CProductEditorProbe(CDataManagerFormProbe(m_form).GetProductEditor())
                .GetNameBox();
        }
    }

    CPushButton& SaveButton(const CFailurePage& page) {
        switch (page.page) {
        case CDataManagerForm::PAGE_QUIZ:
            return CQuizEditorProbe(CDataManagerFormProbe(m_form).GetQuizEditor()).GetSaveButton();
        case CDataManagerForm::PAGE_ROUNDS:
            return CNineGridRoundEditorProbe(CDataManagerFormProbe(m_form).GetRoundEditor())
                .GetSaveButton();
        case CDataManagerForm::PAGE_COURSES:
            return CCourseEditorProbe(CDataManagerFormProbe(m_form).GetCourseEditor())
                .GetSaveButton();
        default:
            return CProductEditorProbe(CDataManagerFormProbe(m_form).GetProductEditor())
                .GetSaveButton();
        }
    }

    // Copies the item texts in list order, so whole lists can be compared before and after a
    // failure.
    std::vector<std::string> ListRows(const CFailurePage& page) {
        std::vector<std::string> rows;
        const CCheckedListBox& list = CQueryListPanelProbe(Panel(page)).GetList();
        for (int row = 0; row < list.GetCount(); ++row)
            rows.push_back(list.GetItemText(row));
        return rows;
    }

    std::string StatusText() { return CDataManagerFormProbe(m_form).GetStatusBar().GetPartText(1); }

    std::unique_ptr<testenv::CSqliteWaitMeter> m_meter;

public:
    CDataManagerForm m_form;
};

// Another user of live.db deleted the row being edited: 保存 writes nothing, says it failed and
// keeps what was typed, on every page.
TEST_F(CDatabaseFailureTest, SavingARowDeletedMeanwhileFailsAndKeepsTheFields) {
    for (const CFailurePage& page : FailurePages()) {
        SCOPED_TRACE(page.name);
        ASSERT_NO_FATAL_FAILURE(OpenRow(page));
        // The row is deleted after it was opened, so the save targets a row that no longer exists.
        ASSERT_TRUE(RunSql(std::string("DELETE FROM ") + page.table + ";"));
        ptest::UserClick(SaveButton(page));
        EXPECT_EQ(StatusText(), page.updateFailure);
        // A count of 0 shows the failed save did not insert the row afresh.
        EXPECT_EQ(QueryTexts(std::string("SELECT count(*) FROM ") + page.table + ";"),
                  std::vector<std::string>{"0"});
        EXPECT_EQ(TitleBox(page).GetText(), "一号");
        ASSERT_NO_FATAL_FAILURE(Finish(page));
    }
}

// Another program holds the write lock: each list query, open and save waits briefly, says so,
// and keeps the listed rows and the fields.
TEST_F(CDatabaseFailureTest, ALockedDatabaseIsNamedAndKeepsTheListAndTheFields) {
    for (const CFailurePage& page : FailurePages()) {
        SCOPED_TRACE(page.name);
        ASSERT_NO_FATAL_FAILURE(OpenRow(page));
        const std::vector<std::string> listed = ListRows(page);
        // The holder takes the write lock on the same file through its own connection until
        // Release.
        testenv::CSqliteLockHolder holder(DatabasePath());
        ASSERT_TRUE(holder.Lock());

        m_meter->Reset();
        // The refused query may wait at most one busy timeout by the meter's count.
        ptest::UserClick(CQueryListPanelProbe(Panel(page)).GetQueryButton());
        EXPECT_EQ(StatusText(), TEXT_BUSY);
        EXPECT_EQ(ListRows(page), listed) << "a refused read is no empty table";
        EXPECT_LE(m_meter->GetWaitedMs(), DB_BUSY_TIMEOUT_MS);

        m_meter->Reset();
        ptest::UserType(TitleBox(page), "一号改");
        ptest::UserClick(SaveButton(page));
        EXPECT_EQ(StatusText(), std::string(page.updateFailure) + TEXT_BUSY);
        EXPECT_EQ(TitleBox(page).GetText(), "一号改");
        EXPECT_EQ(ListRows(page), listed);
        // The save is allowed up to two busy timeouts of waiting.
        EXPECT_LE(m_meter->GetWaitedMs(), 2 * DB_BUSY_TIMEOUT_MS);

        m_meter->Reset();
        ptest::UserDoubleClickRow(CQueryListPanelProbe(Panel(page)).GetList(), 0);
        // The failed open posts the page's open text with the busy text and leaves the typed title
        // in place.
        EXPECT_EQ(StatusText(), std::string(page.openFailure) + TEXT_BUSY);
        EXPECT_EQ(TitleBox(page).GetText(), "一号改");
        EXPECT_LE(m_meter->GetWaitedMs(), DB_BUSY_TIMEOUT_MS);

        // Once the other program lets go, the same save goes through.
        holder.Release();
        // Once the lock is released, the same unchanged fields save, and the status text must
        // contain the success text checked.
        ptest::UserClick(SaveButton(page));
        EXPECT_NE(StatusText().find("成功"), std::string::npos) << StatusText();
        ASSERT_NO_FATAL_FAILURE(Finish(page));
    }
}

// Another program holds the write lock while the streamer picks a day: the round number box
// keeps its number instead of proposing 1, which would repeat a round of the day, and the status
// bar says why.
TEST_F(CDatabaseFailureTest, ALockedDatabaseProposesNoRoundNumber) {
    const CFailurePage& page = FailurePages()[1];
    ASSERT_TRUE(RunSql(page.row));
    // With juindex 3 stored for the row's day, the editor proposes 4 as the next round number.
    ASSERT_TRUE(RunSql("UPDATE live_ju SET juindex=3;"));
    ASSERT_NE(m_form.Open(), 0);
    ptest::UserSelectTab(CDataManagerFormProbe(m_form).GetTabControl(), page.page);
    CNineGridRoundEditor& editor = CDataManagerFormProbe(m_form).GetRoundEditor();
    ASSERT_EQ(CNineGridRoundEditorProbe(editor).GetRoundNumberBox().GetText(), "4");

    testenv::CSqliteLockHolder holder(DatabasePath());
    ASSERT_TRUE(holder.Lock());
    // Under the lock, picking a new day cannot count that day's rounds, so the proposed number
    // stays 4 and the busy text is posted.
    ptest::UserSetDate(CNineGridRoundEditorProbe(editor).GetDatePicker(), 2024, 3, 2);
    EXPECT_EQ(CNineGridRoundEditorProbe(editor).GetRoundNumberBox().GetText(), "4");
    EXPECT_EQ(StatusText(), TEXT_BUSY);

    holder.Release();
    ptest::UserSetDate(CNineGridRoundEditorProbe(editor).GetDatePicker(), 2024, 3, 3);
    // 2024-03-03 has no stored rounds, so 1 is proposed; returning to 2024-03-01 gives 3 + 1 = 4.
    EXPECT_EQ(CNineGridRoundEditorProbe(editor).GetRoundNumberBox().GetText(), "1");
    ptest::UserSetDate(CNineGridRoundEditorProbe(editor).GetDatePicker(), 2024, 3, 1);
    EXPECT_EQ(CNineGridRoundEditorProbe(editor).GetRoundNumberBox().GetText(), "4");
}

// A database that fails as a whole is named after the page's own text; a duplicate name, the
// page's own case, keeps the page's text alone.
TEST_F(CDatabaseFailureTest, TheStatusBarSaysWhatIsWrongWithTheDatabase) {
    const CFailurePage& page = FailurePages()[3];
    // Each case gives its setup, run after the row is opened; the reason appended to the page's
    // failure text; and whether a list query fails too.
    const struct {
        const char* name;
        void (*apply)(CDatabaseFailureTest& test);
        const char* reason;
        bool readsFail = false;
    } cases[] = {
        {"duplicate name",
         [](CDatabaseFailureTest& test) {
             // A second product with the name "二号" is stored and then typed into the opened row,
             // so the save collides with it.
             ASSERT_TRUE(test.RunSql("INSERT INTO live_sps(spname,bgpimg,spimgs,way) VALUES "
                                     "('二号','','{}',0);"));
             ptest::UserType(
                 CProductEditorProbe(CDataManagerFormProbe(test.m_form).GetProductEditor())
                     .GetNameBox(),
                 "二号");
         },
         ""},
        {"read-only file",
         [](CDatabaseFailureTest& test) {
             // The global live database is reopened read-only over the same file, so the next
             // write is refused.
             ASSERT_TRUE(g_liveDatabase.Open(test.DatabasePath(), SQLITE_OPEN_READONLY));
         },
         "数据库文件为只读，无法保存修改"},
        {"disk full",
         [](CDatabaseFailureTest& test) {
             // max_page_count is capped at the current page_count so the file cannot grow, and
             // 100000 characters are typed so the save needs more pages.
             ASSERT_TRUE(test.RunSql(
                 "PRAGMA max_page_count=" + test.QueryTexts("PRAGMA page_count;").at(0) + ";"));
             ptest::UserType(
                 CProductEditorProbe(CDataManagerFormProbe(test.m_form).GetProductEditor())
                     .GetScriptBox(),
                 std::string(100000, 'w'));
         },
         "磁盘已满，数据库无法写入"},
        {"damaged file",
         [](CDatabaseFailureTest& test) {
             // Overwriting the first 100 bytes destroys the SQLite file header, so reads fail as
             // well as writes.
             std::fstream file(test.DatabasePath(),
                               std::ios::in | std::ios::out | std::ios::binary);
             file.write(std::string(100, 'x').data(), 100);
         },
         "数据库文件已损坏，无法读写", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenRow(page));
        ASSERT_NO_FATAL_FAILURE(c.apply(*this));
        ptest::UserClick(SaveButton(page));
        EXPECT_EQ(StatusText(), std::string(page.updateFailure) + c.reason);
        // The list keeps its one row after the failed save.
        EXPECT_EQ(ListRows(page).size(), 1u);
        if (c.readsFail) {
            ptest::UserClick(CQueryListPanelProbe(Panel(page)).GetQueryButton());
            EXPECT_EQ(StatusText(), c.reason);
            EXPECT_EQ(ListRows(page).size(), 1u) << "not shown as an empty table";
        }
        // A fresh file for the next case.
        m_form.Destroy();
        CloseLiveDatabase();
        std::filesystem::remove(DatabasePath());
        ASSERT_EQ(StartLiveDatabase(), DB_OPEN_CREATED);
    }
}

} // namespace
