/*
 * Checks the live database's stored format and how it starts. It covers the exact CREATE texts,
 * the column order, the defaults and the unique product name, then how starts over successive runs
 * version the file. It also covers how a folder that cannot be made, a file that is not a database
 * or another program's lock are reported, and how a transaction keeps all of its writes or none.
 * CLiveDatabaseTest has the database ready before each test; CLiveDatabaseRunsTest turns that off
 * so each test calls StartLiveDatabase, OpenLiveDatabase and CloseLiveDatabase itself, in the
 * order a real run would. Raw stored values are read back with QueryTexts and QueryInt64, not
 * through the record classes.
 */
#include "live_database_fixture.h"

#include "support/sqlite_wait_meter.h"

#include "data/course_record.h"
#include "data/emoticon_table.h"
#include "data/nine_grid_round_record.h"
#include "data/product_record.h"
#include "data/quiz_question_record.h"

#include <sqlite3.h>

#include <fstream>

namespace {

// Expected CREATE statements, each with its semicolon, listed in the sorted order of their text
// (live_edu before live_ju, and so on). That is the order both BuildLiveSchemaTexts must return
// and the ORDER BY sql query below yields, so a changed column, type or default must be changed
// here as well.
const std::vector<std::string> SCHEMA_TEXTS = {
    "CREATE TABLE live_edu (_id integer primary key autoincrement,edujson text NOT "
    "NULL,eduname VARCHAR(120) NOT NULL,edustate INT(2) DEFAULT 0,edutime LONG DEFAULT 0);",
    "CREATE TABLE live_ju (_id integer primary key autoincrement,juday LONG DEFAULT "
    "0,juindex INT(2) DEFAULT 1,jujson TEXT NOT NULL,juname VARCHAR(120) NOT NULL,justate "
    "INT(2) DEFAULT 0);",
    "CREATE TABLE live_sps (_id integer primary key autoincrement,bgpimg text NOT "
    "NULL,price varchar(30) NULL,spimgs TEXT NOT NULL,spname VARCHAR(255) NOT NULL,spstate "
    "INT(2) DEFAULT 0,sptime LONG DEFAULT 0,spword TEXT NULL,way INT(2) NOT NULL,UNIQUE "
    "(spname));",
    "CREATE TABLE live_subject (_id integer primary key autoincrement,answer TEXT NOT "
    "NULL,file TEXT NOT NULL,substate INT(2) DEFAULT 0,subtime LONG DEFAULT 0,title "
    "VARCHAR(100) NOT NULL,word TEXT NOT NULL);",
    "CREATE TABLE live_tx (_id integer primary key autoincrement,px INT(2) DEFAULT 1,tx text "
    "NOT NULL,txName VARCHAR(50) NOT NULL);",
};

// Takes the vector by value and appends the semicolon sqlite_master leaves off, so stored texts
// can be compared with SCHEMA_TEXTS.
std::vector<std::string> WithSemicolons(std::vector<std::string> texts) {
    for (std::string& text : texts)
        text += ";";
    return texts;
}

} // namespace

TEST_F(CLiveDatabaseTest, CreateTableTextsAreExactAndStoredVerbatim) {
    EXPECT_EQ(BuildLiveSchemaTexts(), SCHEMA_TEXTS);
    // SQLite keeps each CREATE text as it was run, without the closing semicolon.
    EXPECT_EQ(WithSemicolons(QueryTexts("SELECT sql FROM sqlite_master WHERE type='table' AND "
                                        "name LIKE 'live_%' ORDER BY sql")),
              SCHEMA_TEXTS);
}

TEST_F(CLiveDatabaseTest, SelectStarGivesColumnsInNameOrder) {
    // Readers that select "*" take columns by position, so the physical order is part of the
    // stored format.
    const struct {
        const char* table;
        std::vector<std::string> columns;
    } cases[] = {
        {"live_subject", {"_id", "answer", "file", "substate", "subtime", "title", "word"}},
        {"live_sps",
         {"_id", "bgpimg", "price", "spimgs", "spname", "spstate", "sptime", "spword", "way"}},
        {"live_ju", {"_id", "juday", "juindex", "jujson", "juname", "justate"}},
        {"live_tx", {"_id", "px", "tx", "txName"}},
        {"live_edu", {"_id", "edujson", "eduname", "edustate", "edutime"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(QueryTexts(std::string("SELECT name FROM pragma_table_info('") + c.table +
                             "') ORDER BY cid"),
                  c.columns);
    }
}

// Each insert names only the NOT NULL columns, so every other checked column must come from its
// DEFAULT: px and juindex give 1, the states and times give 0.
TEST_F(CLiveDatabaseTest, DefaultsFillWhatInsertsLeaveOut) {
    ASSERT_TRUE(InsertEmoticon("笑", "{}"));
    // live_tx now holds two rows (the emoticon and 'a'), hence the WHERE on txName below; the
    // other tables hold one row, so their queries need none.
    ASSERT_TRUE(RunSql("INSERT INTO live_tx(txName,tx) VALUES ('a','b')"));
    ASSERT_TRUE(RunSql("INSERT INTO live_ju(jujson,juname) VALUES ('','r')"));
    ASSERT_TRUE(RunSql("INSERT INTO live_subject(answer,file,title,word) VALUES ('','','','')"));
    ASSERT_TRUE(RunSql("INSERT INTO live_sps(bgpimg,spimgs,spname,way) VALUES ('','','p',0)"));
    ASSERT_TRUE(RunSql("INSERT INTO live_edu(edujson,eduname) VALUES ('','c')"));

    const struct {
        const char* query;
        std::int64_t expected;
    } cases[] = {
        {"SELECT px FROM live_tx WHERE txName='a'", 1},
        {"SELECT juindex FROM live_ju", 1},
        {"SELECT juday FROM live_ju", 0},
        {"SELECT justate FROM live_ju", 0},
        {"SELECT substate FROM live_subject", 0},
        {"SELECT subtime FROM live_subject", 0},
        {"SELECT spstate FROM live_sps", 0},
        {"SELECT sptime FROM live_sps", 0},
        {"SELECT edustate FROM live_edu", 0},
        {"SELECT edutime FROM live_edu", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QueryInt64(c.query), c.expected) << c.query;
}

TEST_F(CLiveDatabaseTest, ProductNameIsUnique) {
    // The second insert differs in every column but spname and is still refused by UNIQUE(spname),
    // leaving one row.
    EXPECT_TRUE(InsertProduct("茶叶", "", "", 0, "", "", 0));
    EXPECT_FALSE(InsertProduct("茶叶", "bg.png", "9", 1, "", "", 0));
    EXPECT_EQ(QueryInt64("SELECT count(*) FROM live_sps"), 1);
}

class CLiveDatabaseRunsTest : public CLiveDatabaseTest {
protected:
    // Keeps the fixture from opening the database in set-up, so the test starts with no src folder
    // and decides each start and close.
    bool OpenOnSetUp() const override { return false; }
};

TEST_F(CLiveDatabaseRunsTest, VersionSequenceOverThreeRuns) {
    // First run: the folder and the file are made with the five tables, the version stays 0.
    ASSERT_FALSE(std::filesystem::exists(m_folder / "src"));
    ASSERT_EQ(StartLiveDatabase(), DB_OPEN_CREATED);
    EXPECT_TRUE(std::filesystem::exists(GetDatabasePath()));
    EXPECT_EQ(g_liveDatabase.GetPath(), GetDatabasePath().string());
    EXPECT_EQ(QueryInt64("SELECT count(*) FROM sqlite_master WHERE name LIKE 'live_%'"), 5);
    EXPECT_EQ(g_liveDatabase.ReadSchemaVersion(), 0);
    ASSERT_TRUE(InsertProduct("杯子", "", "", 0, "", "", 0));
    CloseLiveDatabase();

    // Second run: the CREATE statements fail harmlessly, the rows stay, the version becomes 1.
    ASSERT_EQ(StartLiveDatabase(), DB_OPEN_EXISTING);
    EXPECT_EQ(g_liveDatabase.ReadSchemaVersion(), 1);
    EXPECT_EQ(QueryTexts("SELECT spname FROM live_sps"), std::vector<std::string>{"杯子"});
    // live_tx is dropped only after the version became 1, to show the third start does not
    // recreate it.
    ASSERT_TRUE(RunSql("DROP TABLE live_tx"));
    CloseLiveDatabase();

    // Third run: nothing is created any more, so a missing table is not repaired.
    ASSERT_EQ(StartLiveDatabase(), DB_OPEN_EXISTING);
    EXPECT_EQ(g_liveDatabase.ReadSchemaVersion(), 1);
    EXPECT_EQ(QueryInt64("SELECT count(*) FROM sqlite_master WHERE name='live_tx'"), 0);
    // With live_tx gone the insert reports failure and the last-id query gives 0 instead of
    // failing the test.
    EXPECT_FALSE(InsertEmoticon("笑", "{}"));
    EXPECT_EQ(SelectLastEmoticonId(), 0);
}

// Commit hook for sqlite3_commit_hook: counts each commit into the int it is given; returning 0
// lets the commit go ahead.
int CountCommit(void* count) {
    ++*static_cast<int*>(count);
    return 0;
}

TEST_F(CLiveDatabaseRunsTest, FirstStartMakesTheTablesInOneCommit) {
    // Each commit waits for the disk; the first start of the program makes all five tables.
    ASSERT_EQ(OpenLiveDatabase(), DB_OPEN_CREATED);
    int commits = 0;
    // Installed after the open, so only commits made by CreateLiveSchema are counted; a count of 1
    // means all five CREATEs shared one transaction.
    sqlite3_commit_hook(g_liveDatabase.GetHandle(), CountCommit, &commits);
    CreateLiveSchema();
    // Removed before commits goes out of scope, so no later commit writes through a pointer to a
    // dead local.
    sqlite3_commit_hook(g_liveDatabase.GetHandle(), nullptr, nullptr);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(QueryInt64("SELECT count(*) FROM sqlite_master WHERE name LIKE 'live_%'"), 5);
    // No transaction is left open: a later write stands on its own.
    EXPECT_TRUE(sqlite3_get_autocommit(g_liveDatabase.GetHandle()));
}

TEST_F(CLiveDatabaseRunsTest, NoDatabaseMakesEveryTableFunctionFailQuietly) {
    const struct {
        const char* name;
        void (*prepare)(const std::filesystem::path& folder);
        int expectedOpen;
    } cases[] = {
        // "src" is a file, so src/data/ cannot be made and nothing opens.
        {"folder cannot be made",
         [](const std::filesystem::path& folder) { std::ofstream(folder / "src") << "x"; },
         DB_OPEN_FAILED},
        // Not a database: it opens, but every statement fails.
        {"file is not a database",
         [](const std::filesystem::path& folder) {
             std::filesystem::create_directories(folder / "src/data");
             std::ofstream(folder / "src/data/live.db") << std::string(2048, 'x');
         },
         DB_OPEN_EXISTING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so files left by the previous case cannot change
        // what the start finds.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        c.prepare(m_folder);
        EXPECT_EQ(StartLiveDatabase(), c.expectedOpen);
        // Neither a failed open nor an unreadable file is given a version.
        EXPECT_EQ(g_liveDatabase.ReadSchemaVersion(), 0);

        EXPECT_FALSE(InsertEmoticon("笑", "{}"));
        EXPECT_FALSE(InsertProduct("p", "", "", 0, "", "", 0));
        EXPECT_FALSE(UpdateCourseState(1, 1));
        EXPECT_FALSE(DeleteRound(1));
        EXPECT_EQ(SelectMaxEmoticonOrder(), 0);
        EXPECT_EQ(SelectMaxRoundIndex(0, 99999999999999), 0);
        // Any step result other than a row is accepted: the query either failed or found nothing.
        EXPECT_NE(SelectActiveProducts("ASC").Step(), SQL_STEP_ROW);

        CQuizQuestionRecord question;
        question._id = 4;
        question.title = "题目";
        // Load and Insert both fail and leave the fields as set, _id 4 and the title, untouched.
        EXPECT_FALSE(question.Load());
        EXPECT_FALSE(question.Insert());
        EXPECT_EQ(question._id, 4);
        EXPECT_EQ(question.title, "题目");
        // Closed before the next case removes the folder and starts again.
        CloseLiveDatabase();
    }
}

// Another program holds the write lock while the room starts: the start waits once, briefly,
// and does not take the refused version read for a new file; the next start versions it.
TEST_F(CLiveDatabaseRunsTest, AStartUnderALockWaitsOnceAndCreatesNothing) {
    // The first start creates the file at version 0; the lock is taken only afterwards, on an
    // existing file.
    ASSERT_EQ(StartLiveDatabase(), DB_OPEN_CREATED);
    CloseLiveDatabase();
    testenv::CSqliteWaitMeter meter;
    testenv::CSqliteLockHolder holder(GetDatabasePath().string());
    ASSERT_TRUE(holder.Lock());

    EXPECT_EQ(StartLiveDatabase(), DB_OPEN_EXISTING);
    EXPECT_EQ(GetLiveDatabaseStartFailure(), CSqlFailure::BUSY);
    // The meter's total wait may not exceed one busy timeout, so only one statement of the start
    // may wait on the lock.
    EXPECT_LE(meter.GetWaitedMs(), DB_BUSY_TIMEOUT_MS) << "one refused statement, not seven";
    EXPECT_EQ(DescribeLiveDatabaseStartFailure(), "") << "a lock may go: no box at start";

    holder.Release();
    // After the lock goes the version is still 0: the refused start did not write it, so the next
    // start sets it to 1.
    EXPECT_EQ(g_liveDatabase.ReadSchemaVersion(), 0);
    CloseLiveDatabase();
    ASSERT_EQ(StartLiveDatabase(), DB_OPEN_EXISTING);
    EXPECT_EQ(GetLiveDatabaseStartFailure(), CSqlFailure::NONE);
    EXPECT_EQ(g_liveDatabase.ReadSchemaVersion(), 1);
}

// What the start's message box says about a live.db it cannot use; nothing for a usable one.
TEST_F(CLiveDatabaseRunsTest, AnUnusableFileIsNamedForTheStartBox) {
    const struct {
        const char* name;
        void (*prepare)(const std::filesystem::path& folder);
        CSqlFailure failure;
        const char* reason;
    } cases[] = {
        {"usable", [](const std::filesystem::path&) {}, CSqlFailure::NONE, ""},
        {"folder cannot be made",
         [](const std::filesystem::path& folder) { std::ofstream(folder / "src") << "x"; },
         CSqlFailure::CANNOT_OPEN, "数据库文件无法打开或读取"},
        {"damaged",
         [](const std::filesystem::path& folder) {
             std::filesystem::create_directories(folder / "src/data");
             std::ofstream(folder / "src/data/live.db") << std::string(2048, 'x');
         },
         CSqlFailure::CORRUPT, "数据库文件已损坏，无法读取"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        c.prepare(m_folder);
        // The start result is not checked here; the test looks only at the recorded failure and
        // its text.
        StartLiveDatabase();
        EXPECT_EQ(GetLiveDatabaseStartFailure(), c.failure);
        const std::string text = DescribeLiveDatabaseStartFailure();
        // A non-empty reason means the text must begin with the reason, a colon, a newline, the
        // database path and a newline; rfind at position 0 returning 0 tests that prefix.
        if (*c.reason) {
            // Braced: the assertion macro ends in an else of its own.
            EXPECT_EQ(
                text.rfind(std::string(c.reason) + ":\n" + GetDatabasePath().string() + "\n", 0),
                0u)
                << text;
        } else {
            EXPECT_EQ(text, "");
        }
        CloseLiveDatabase();
    }
}

// Only a failure of the database itself has words of its own; a refused row (a duplicate name)
// or a faulty statement is left to the caller's text.
TEST(DatabaseFailureTextTest, OnlyFailuresOfTheDatabaseItselfAreNamed) {
    const struct {
        CSqlFailure failure;
        const char* text;
    } cases[] = {
        {CSqlFailure::NONE, ""},
        {CSqlFailure::BUSY, "数据库正被其他程序占用，请稍后再试"},
        {CSqlFailure::READ_ONLY, "数据库文件为只读，无法保存修改"},
        {CSqlFailure::CORRUPT, "数据库文件已损坏，无法读写"},
        {CSqlFailure::FULL, "磁盘已满，数据库无法写入"},
        {CSqlFailure::CANNOT_OPEN, "数据库文件无法读写"},
        {CSqlFailure::NO_DATABASE, "数据库未能打开"},
        {CSqlFailure::CONSTRAINT, ""},
        {CSqlFailure::OTHER, ""},
    };
    for (const auto& c : cases) {
        // Cast to int so the trace prints the failure's number.
        SCOPED_TRACE(static_cast<int>(c.failure));
        EXPECT_EQ(DescribeDatabaseFailure(c.failure), c.text);
    }
}

TEST_F(CLiveDatabaseTest, StatementAliveAtCloseStaysUsableUntilFinalised) {
    ASSERT_TRUE(InsertProduct("灯", "", "", 0, "", "", 0));
    CSqlStatement statement = SelectActiveProducts("ASC");
    // The statement was prepared before the close and is still held, so the close cannot end the
    // connection yet.
    CloseLiveDatabase();
    // The connection lives on for the statement, and SQLite is shut down only after it.
    ASSERT_EQ(statement.Step(), SQL_STEP_ROW);
    EXPECT_EQ(statement.ColumnText(1), "灯");
    statement.Finalize();
    // Once the last statement is finalised the database is closed, so a new insert fails.
    EXPECT_FALSE(g_liveDatabase.IsOpen());
    EXPECT_FALSE(InsertProduct("灯2", "", "", 0, "", "", 0));

    ASSERT_EQ(StartLiveDatabase(), DB_OPEN_EXISTING);
    // A restart finds only the first product: the insert after the close wrote nothing.
    EXPECT_EQ(QueryInt64("SELECT count(*) FROM live_sps"), 1);
}

// One transaction scenario: results holds what each successive write reports, kept whether the
// transaction should be committed, writesRun how many writes should run before it stops.
struct CTransactionCase {
    const char* name;
    std::vector<bool> results; // what each write reports
    bool kept;
    int writesRun;
};

TEST_F(CLiveDatabaseTest, ATransactionKeepsEveryWriteOrNone) {
    const CTransactionCase cases[] = {
        {"all succeed", {true, true, true}, true, 3},
        {"the middle one fails", {true, false, true}, false, 2},
        {"the last one fails", {true, true, false}, false, 3},
        {"no writes", {}, true, 0},
    };
    for (const CTransactionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied per case because each case checks the row count.
        ASSERT_TRUE(RunSql("DELETE FROM live_tx;"));
        int run = 0;
        const bool kept = RunLiveTransaction([&] {
            for (const bool result : c.results) {
                ++run;
                // The insert's own result is ignored; the case's entry decides what the callback
                // reports.
                InsertEmoticon("表情" + std::to_string(run), "{}");
                if (!result)
                    return false;
            }
            return true;
        });
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(run, c.writesRun) << "the writes stop at the first failure";
        EXPECT_EQ(QueryTexts("SELECT count(*) FROM live_tx;"),
                  std::vector<std::string>{std::to_string(c.kept ? c.writesRun : 0)});
        // BEGIN succeeds only when no transaction is open, since SQLite refuses a nested BEGIN;
        // the ROLLBACK ends the one just opened.
        EXPECT_TRUE(RunSql("BEGIN;")) << "no transaction is left open";
        RunSql("ROLLBACK;");
    }
}

TEST_F(CLiveDatabaseTest, ATransactionWithoutADatabaseRunsNoWrite) {
    CloseLiveDatabase();
    bool ran = false;
    // With no database the callback is never called and the transaction reports failure.
    EXPECT_FALSE(RunLiveTransaction([&] {
        ran = true;
        return true;
    }));
    EXPECT_FALSE(ran);
}

// A trigger refusing one statement: the statement fails, and the rows written before it in
// the same transaction go too.
TEST_F(CLiveDatabaseTest, ATransactionRollsBackWritesBeforeARefusedOne) {
    // The table is new for this test, so these rows get _id 1 and 2, the ids the trigger and the
    // deletes use.
    ASSERT_TRUE(InsertEmoticon("甲", "{}"));
    ASSERT_TRUE(InsertEmoticon("乙", "{}"));
    ASSERT_TRUE(RunSql("CREATE TRIGGER keep2 BEFORE DELETE ON live_tx WHEN old._id=2 "
                       "BEGIN SELECT RAISE(ABORT,'kept'); END;"));
    // Deleting 1 succeeds, deleting 2 is aborted by the trigger, so the callback returns false and
    // row 1 must come back with the rollback.
    EXPECT_FALSE(RunLiveTransaction([] { return DeleteEmoticon(1) && DeleteEmoticon(2); }));
    EXPECT_EQ(QueryTexts("SELECT txName FROM live_tx ORDER BY _id;"),
              (std::vector<std::string>{"甲", "乙"}));
}
