/*
 * Exercises the statement wrapper that CVersionedDatabase::RunQuery returns, against a real SQLite
 * file made in a fresh temporary folder for each test. The fixture creates table t with a unique
 * name column and defaults for n and stamp. Insert binds three parameters by 1-based position and
 * runs the statement as a writer. The tests follow values through binding, stepping and column
 * reads. They also check that writers report constraint failures and untouched rows as booleans,
 * that a statement that failed to compile ignores every call, that copies share one statement, and
 * that SQLite result codes fall into failure categories.
 */
#include "util/sql_statement.h"
#include "util/versioned_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Each test gets its own folder and database, so rows inserted in one test never reach another;
// TearDown closes the connection before removing the folder.
class SqlStatementTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "plumvane_sql_XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place inside the string's buffer and returns
        // null on failure, so afterwards pattern holds the real folder name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        // The file cannot exist yet in a new folder, so anything other than DB_OPEN_CREATED means
        // the open went wrong.
        ASSERT_EQ(m_db.OpenOrCreate((m_folder / "live.db").string()), DB_OPEN_CREATED);
        // The UNIQUE constraint on name is what makes a second Insert with the same name fail; n
        // defaults to 7 and stamp to 0 when left out, and Execute returns 0 on success.
        ASSERT_EQ(m_db.Execute("CREATE TABLE t (_id integer primary key autoincrement,"
                               "name TEXT NOT NULL,note TEXT NULL,n INT(2) DEFAULT 7,"
                               "stamp LONG DEFAULT 0,UNIQUE (name));"),
                  0);
    }
    void TearDown() override {
        m_db.Close();
        std::filesystem::remove_all(m_folder);
    }

    // Parameter positions start at 1 and follow the question marks: name, n, stamp. The result is
    // RunWriter's, so a constraint violation comes back as false rather than as an exception.
    bool Insert(const std::string& name, int32_t n, int64_t stamp) {
        CSqlStatement statement = m_db.RunQuery("INSERT INTO t(name,n,stamp) VALUES (?,?,?);");
        statement.BindText(name, 1);
        statement.BindInt(n, 2);
        statement.BindInt64(stamp, 3);
        return statement.RunWriter();
    }

    std::filesystem::path m_folder;
    CVersionedDatabase m_db;
};

TEST_F(SqlStatementTest, BoundValuesReadBackFromTheFile) {
    // The last entry is built with an explicit length of 10 so the embedded zero byte stays part
    // of the text; reading it back equal shows text is bound and read by length, not up to the
    // first zero.
    const std::string texts[] = {"", "plain", "中文名称", "\xF0\x9F\x98\x80 emoji",
                                 std::string("nul\0inside", 10)};
    // Each row gets the next stamp, a value wider than 32 bits, so ColumnInt64 must return it
    // whole.
    int64_t stamp = 20240301000000;
    for (const auto& text : texts)
        ASSERT_TRUE(Insert(text, -5, stamp++)) << text;

    CSqlStatement rows = m_db.RunQuery("SELECT _id,name,note,n,stamp From t ORDER BY _id ASC;");
    stamp = 20240301000000;
    int count = 0;
    while (rows.Step() == SQL_STEP_ROW) {
        // _id is autoincrement in a new table, so rows read in ascending order have ids 1 to 5,
        // always count + 1.
        EXPECT_EQ(rows.ColumnInt(0), count + 1);
        EXPECT_EQ(rows.ColumnText(1), texts[count]);
        // NULL reads as the empty text and 0.
        EXPECT_EQ(rows.ColumnText(2), "");
        EXPECT_EQ(rows.ColumnInt(2), 0);
        EXPECT_EQ(rows.ColumnInt(3), -5);
        EXPECT_EQ(rows.ColumnInt64(4), stamp++);
        ++count;
    }
    EXPECT_EQ(count, 5);

    // An empty text is stored as '' and never as NULL.
    EXPECT_EQ(m_db.RunQuery("SELECT count(*) From t WHERE name='';").ReadScalarInt(), 1);
    EXPECT_EQ(m_db.RunQuery("SELECT count(*) From t WHERE name IS NULL;").ReadScalarInt(), 0);
}

TEST_F(SqlStatementTest, WritersAndScalarReaders) {
    // On an empty table the query yields no row, and ReadScalarInt gives 0 instead of failing.
    EXPECT_EQ(m_db.RunQuery("SELECT n From t ORDER BY n DESC Limit 1;").ReadScalarInt(), 0);
    EXPECT_TRUE(Insert("a", 3, 0));
    EXPECT_EQ(m_db.RunQuery("SELECT n From t ORDER BY n DESC Limit 1;").ReadScalarInt(), 3);

    // A constraint failure is a false writer, not an error thrown.
    EXPECT_FALSE(Insert("a", 4, 0));

    // No row has _id 99, yet RunWriter reports true: a plain writer treats an update that changes
    // nothing as success. IsEmpty afterwards shows the writer released its statement.
    CSqlStatement missing = m_db.RunQuery("UPDATE t SET n=? WHERE _id=?;");
    missing.BindInt(9, 1);
    missing.BindInt(99, 2);
    EXPECT_TRUE(missing.RunWriter());
    EXPECT_TRUE(missing.IsEmpty());

    // Only name is bound, so n takes its DEFAULT of 7, which the next query reads back.
    CSqlStatement defaults = m_db.RunQuery("INSERT INTO t(name) VALUES (?);");
    defaults.BindText("b", 1);
    EXPECT_TRUE(defaults.RunWriter());
    EXPECT_EQ(m_db.RunQuery("SELECT n From t WHERE name='b';").ReadScalarInt(), 7);
}

TEST_F(SqlStatementTest, EmptyHolderDoesNothing) {
    // The first text names a table that does not exist, the second is not SQL, and the last two
    // hold no statement at all; RunQuery returns an empty holder for each.
    for (const char* sql : {"SELECT nothing From nowhere;", "not sql at all", "", "  "}) {
        CSqlStatement statement = m_db.RunQuery(sql);
        EXPECT_TRUE(statement.IsEmpty()) << sql;
        // Binding, stepping, reading and writing on an empty holder must all do nothing and return
        // neutral results: SQL_STEP_EMPTY, empty text, 0 and false.
        statement.BindText("x", 1);
        statement.BindInt(1, 2);
        statement.BindInt64(1, 3);
        EXPECT_EQ(statement.Step(), SQL_STEP_EMPTY) << sql;
        EXPECT_EQ(statement.ColumnText(0), "") << sql;
        EXPECT_EQ(statement.ColumnInt64(0), 0) << sql;
        EXPECT_FALSE(statement.RunWriter()) << sql;
        EXPECT_EQ(statement.ReadScalarInt(), 0) << sql;
    }
}

TEST_F(SqlStatementTest, CopiesShareOneStatement) {
    ASSERT_TRUE(Insert("a", 1, 0));
    CSqlStatement first = m_db.RunQuery("SELECT name From t;");
    // Copying shares the underlying statement rather than preparing a new one, so the copy
    // compares equal while a second RunQuery of the same text does not.
    CSqlStatement copy = first;
    EXPECT_TRUE(first == copy);
    EXPECT_FALSE(first == m_db.RunQuery("SELECT name From t;"));

    // Stepping through one copy moves the shared cursor, so the other copy reads the same current
    // row.
    ASSERT_EQ(copy.Step(), SQL_STEP_ROW);
    EXPECT_EQ(first.ColumnText(0), "a");

    // Finalize through one copy empties every copy sharing the statement, and calling it again on
    // an empty copy does nothing.
    first.Finalize();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_NO_FATAL_FAILURE(copy.Finalize());
    EXPECT_EQ(copy.Step(), SQL_STEP_EMPTY);

    CSqlStatement other = m_db.RunQuery("SELECT name From t;");
    CSqlStatement kept = other;
    // Reset only detaches this holder; the statement stays alive for kept, which can still step.
    other.Reset();
    EXPECT_TRUE(other.IsEmpty());
    EXPECT_FALSE(kept.IsEmpty());
    EXPECT_EQ(kept.Step(), SQL_STEP_ROW);
}

} // namespace

namespace {

// An update that matches no row completes like any other statement; only a row writer calls it
// a failure, so a save of a row deleted meanwhile is not reported as done.
TEST_F(SqlStatementTest, ARowWriterFailsWhenNoRowChanged) {
    // Row 1 exists after this insert and row 99 does not, which decides each case's expected
    // result.
    ASSERT_TRUE(Insert("a", 3, 0));
    const struct {
        const char* name;
        int id;
        bool written;
    } cases[] = {{"existing row", 1, true}, {"row deleted meanwhile", 99, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSqlStatement update = m_db.RunQuery("UPDATE t SET n=? WHERE _id=?;");
        update.BindInt(5, 1);
        update.BindInt(c.id, 2);
        // Unlike RunWriter, RunRowWriter returns false when the statement completed but changed no
        // row; either way the statement is released afterwards and no failure is recorded.
        EXPECT_EQ(update.RunRowWriter(), c.written);
        EXPECT_TRUE(update.IsEmpty());
        EXPECT_EQ(update.GetFailure(), CSqlFailure::NONE) << "nothing went wrong with the file";
    }
    // Only the first case touched a row, so n holds the 5 it wrote.
    EXPECT_EQ(m_db.RunQuery("SELECT n From t WHERE _id=1;").ReadScalarInt(), 5);
}

// Extended result codes such as SQLITE_BUSY_SNAPSHOT or SQLITE_CONSTRAINT_UNIQUE must land in the
// same category as their primary code. ROW and DONE are normal outcomes and count as no failure,
// SQLITE_LOCKED counts as BUSY, an I/O write error is filed under CANNOT_OPEN, and codes without a
// category of their own become OTHER.
TEST(SqlFailureTest, ResultCodesNameWhatFailed) {
    const struct {
        int code;
        CSqlFailure failure;
    } cases[] = {
        {SQLITE_OK, CSqlFailure::NONE},
        {SQLITE_ROW, CSqlFailure::NONE},
        {SQLITE_DONE, CSqlFailure::NONE},
        {SQLITE_BUSY, CSqlFailure::BUSY},
        {SQLITE_BUSY_SNAPSHOT, CSqlFailure::BUSY},
        {SQLITE_LOCKED, CSqlFailure::BUSY},
        {SQLITE_READONLY, CSqlFailure::READ_ONLY},
        {SQLITE_READONLY_DBMOVED, CSqlFailure::READ_ONLY},
        {SQLITE_CORRUPT, CSqlFailure::CORRUPT},
        {SQLITE_NOTADB, CSqlFailure::CORRUPT},
        {SQLITE_FULL, CSqlFailure::FULL},
        {SQLITE_CANTOPEN, CSqlFailure::CANNOT_OPEN},
        {SQLITE_IOERR_WRITE, CSqlFailure::CANNOT_OPEN},
        {SQLITE_CONSTRAINT_UNIQUE, CSqlFailure::CONSTRAINT},
        {SQLITE_CONSTRAINT_TRIGGER, CSqlFailure::CONSTRAINT},
        {SQLITE_ERROR, CSqlFailure::OTHER},
        {SQLITE_MISMATCH, CSqlFailure::OTHER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ClassifySqlResult(c.code), c.failure);
    }
}

} // namespace
