#include "util/versioned_database.h"

#include "support/sqlite_wait_meter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <sqlite3.h>

namespace {

class VersionedDatabaseTest : public ::testing::Test {
protected:
    // Only the folder is made here; each test opens its own files, and several need a path that
    // does not exist yet.
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "plumvane_db_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string PathOf(const char* name) const { return (m_folder / name).string(); }

    std::filesystem::path m_folder;
};

// sqlite3_config is refused while SQLite is initialised, so it tells whether it was shut down.
bool IsSqliteShutDown() {
    using CLogCallback = void (*)(void*, int, const char*);
    // sqlite3_config returns SQLITE_OK only while the library is not initialised and refuses with
    // an error code otherwise, so only the result is looked at.
    return sqlite3_config(SQLITE_CONFIG_LOG, static_cast<CLogCallback>(nullptr), nullptr) ==
           SQLITE_OK;
}

TEST_F(VersionedDatabaseTest, OpenOrCreateResults) {
    // SQLite does not check the file contents at open time, so a plain text file opens as an
    // existing database.
    std::ofstream(PathOf("not_a_db")) << "plain text, no database";
    struct Case {
        const char* name;
        std::string path;
        int expected;
        bool open;
    };
    const Case cases[] = {
        {"new file", PathOf("new.db"), DB_OPEN_CREATED, true},
        {"same file again", PathOf("new.db"), DB_OPEN_EXISTING, true},
        {"not a database still opens", PathOf("not_a_db"), DB_OPEN_EXISTING, true},
        {"missing folder", PathOf("missing/live.db"), DB_OPEN_FAILED, false},
        {"a folder", m_folder.string(), DB_OPEN_FAILED, false},
    };
    // Each case uses a fresh object so no connection carries over, but the second case depends on
    // the first having created new.db.
    for (const auto& c : cases) {
        CVersionedDatabase db;
        EXPECT_EQ(db.OpenOrCreate(c.path), c.expected) << c.name;
        EXPECT_EQ(db.IsOpen(), c.open) << c.name;
    }
    // A failed open must not create the missing folder along the way.
    EXPECT_FALSE(std::filesystem::exists(PathOf("missing")));
}

TEST_F(VersionedDatabaseTest, SchemaVersionLivesInTheFile) {
    {
        CVersionedDatabase db;
        ASSERT_EQ(db.OpenOrCreate(PathOf("live.db")), DB_OPEN_CREATED);
        EXPECT_EQ(db.ReadSchemaVersion(), 0);
        EXPECT_TRUE(db.WriteSchemaVersion());
        EXPECT_EQ(db.ReadSchemaVersion(), 1);
    }
    CVersionedDatabase reopened;
    ASSERT_EQ(reopened.OpenOrCreate(PathOf("live.db")), DB_OPEN_EXISTING);
    EXPECT_EQ(reopened.ReadSchemaVersion(), 1);
    CSqlStatement pragma = reopened.RunQuery("PRAGMA user_version;");
    ASSERT_EQ(pragma.Step(), SQL_STEP_ROW);
    EXPECT_EQ(pragma.ColumnInt(0), 1);
}

TEST_F(VersionedDatabaseTest, WithoutAUsableDatabaseEverythingFailsQuietly) {
    // 4096 bytes of x are no valid SQLite file, so the open succeeds but every later use fails:
    // the version reads 0, the write returns false, Execute returns nonzero with a message, and
    // queries come back empty.
    std::ofstream(PathOf("damaged.db")) << std::string(4096, 'x');
    CVersionedDatabase damaged;
    ASSERT_EQ(damaged.OpenOrCreate(PathOf("damaged.db")), DB_OPEN_EXISTING);
    EXPECT_EQ(damaged.ReadSchemaVersion(), 0);
    EXPECT_FALSE(damaged.WriteSchemaVersion());
    std::string message;
    EXPECT_NE(damaged.Execute("CREATE TABLE t (a TEXT);", &message), 0);
    EXPECT_FALSE(message.empty());
    EXPECT_TRUE(damaged.RunQuery("SELECT * From t;").IsEmpty());

    CVersionedDatabase closed;
    // A never-opened object fails the same way, but Execute returns DB_EXEC_NO_CONNECTION instead
    // of a SQLite code and leaves the message as it was.
    EXPECT_EQ(closed.ReadSchemaVersion(), 0);
    EXPECT_FALSE(closed.WriteSchemaVersion());
    message = "untouched";
    EXPECT_EQ(closed.Execute("PRAGMA user_version=1", &message), DB_EXEC_NO_CONNECTION);
    EXPECT_EQ(message, "untouched");
    EXPECT_TRUE(closed.RunQuery("PRAGMA user_version").IsEmpty());
}

TEST_F(VersionedDatabaseTest, FailedOpenKeepsTheConnectionItHad) {
    CVersionedDatabase db;
    ASSERT_EQ(db.OpenOrCreate(PathOf("live.db")), DB_OPEN_CREATED);
    ASSERT_TRUE(db.WriteSchemaVersion());
    // READWRITE without CREATE cannot make the file; the old connection stays in place, so the
    // version written before is still read.
    EXPECT_FALSE(db.Open(PathOf("missing/other.db"), SQLITE_OPEN_READWRITE));
    EXPECT_EQ(db.ReadSchemaVersion(), 1);

    // A failed open must not leak the handle SQLite hands out anyway.
    const sqlite3_int64 before = sqlite3_memory_used();
    // Twenty failed opens must leave SQLite's memory use exactly unchanged, which requires closing
    // each handle returned with the error.
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(db.Open(PathOf("missing/other.db"), SQLITE_OPEN_READWRITE));
    EXPECT_EQ(sqlite3_memory_used(), before);
}

TEST_F(VersionedDatabaseTest, CopiesShareTheConnection) {
    CVersionedDatabase db;
    db.SetPath(PathOf("live.db"));
    ASSERT_EQ(db.OpenOrCreate(db.GetPath()), DB_OPEN_CREATED);
    // A copy refers to the same connection handle. Reset on the copy drops only its own reference
    // and path, while Close through any copy closes the shared connection for all of them.
    CVersionedDatabase copy = db;
    EXPECT_TRUE(copy == db);
    EXPECT_EQ(copy.GetHandle(), db.GetHandle());

    copy.Reset();
    EXPECT_FALSE(copy.IsOpen());
    EXPECT_EQ(copy.GetPath(), "");
    EXPECT_TRUE(db.IsOpen());

    CVersionedDatabase second = db;
    second.Close();
    EXPECT_FALSE(db.IsOpen());
    EXPECT_TRUE(db.RunQuery("PRAGMA user_version").IsEmpty());
}

TEST_F(VersionedDatabaseTest, ShutdownWaitsForTheLastStatement) {
    CVersionedDatabase db;
    ASSERT_EQ(db.OpenOrCreate(PathOf("live.db")), DB_OPEN_CREATED);
    ASSERT_EQ(db.Execute("CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('x'),('y');"), 0);
    CSqlStatement rows = db.RunQuery("SELECT a From t;");
    ASSERT_EQ(rows.Step(), SQL_STEP_ROW);

    // The window's destroy handler closes and shuts down while a reader still holds a statement.
    db.Close();
    // After Close the statement still steps and reads the second row, so the connection lives on
    // until its last statement is finalized, and the shutdown waits for that too.
    ShutdownSqlite();
    EXPECT_FALSE(IsSqliteShutDown());
    ASSERT_EQ(rows.Step(), SQL_STEP_ROW);
    EXPECT_EQ(rows.ColumnText(0), "y");

    // Finalizing the last statement lets the postponed shutdown complete.
    rows.Finalize();
    EXPECT_TRUE(IsSqliteShutDown());

    // SQLite starts again on the next open.
    CVersionedDatabase next;
    // The next open initialises SQLite again and sees the two rows written before.
    EXPECT_EQ(next.OpenOrCreate(PathOf("live.db")), DB_OPEN_EXISTING);
    EXPECT_EQ(next.RunQuery("SELECT count(*) From t;").ReadScalarInt(), 2);
}

TEST_F(VersionedDatabaseTest, ShutdownWithNothingOpenIsImmediate) {
    {
        CVersionedDatabase db;
        ASSERT_EQ(db.OpenOrCreate(PathOf("live.db")), DB_OPEN_CREATED);
    }
    // The destructor has already closed the only connection, so nothing holds SQLite and the
    // shutdown takes effect at once.
    ShutdownSqlite();
    EXPECT_TRUE(IsSqliteShutDown());
}

TEST_F(VersionedDatabaseTest, WriteWaitsForAnotherReaderOfTheFile) {
    CVersionedDatabase writer;
    ASSERT_EQ(writer.OpenOrCreate(PathOf("shared.db")), DB_OPEN_CREATED);
    ASSERT_EQ(writer.Execute("CREATE TABLE t(x INTEGER);"), SQLITE_OK);

    // Another connection (another process in real life) is in the middle of reading the file.
    CVersionedDatabase reader;
    ASSERT_EQ(reader.OpenOrCreate(PathOf("shared.db")), DB_OPEN_EXISTING);
    CSqlStatement reading = reader.RunQuery("SELECT count(*) FROM t;");
    ASSERT_EQ(reading.Step(), SQL_STEP_ROW);
    // It lets go well within the wait the UI thread allows itself.
    std::thread finishReading([&reading] {
        // A quarter of DB_BUSY_TIMEOUT_MS keeps the read well inside the writer's busy wait, so
        // the insert succeeds after waiting instead of failing with SQLITE_BUSY.
        std::this_thread::sleep_for(std::chrono::milliseconds(DB_BUSY_TIMEOUT_MS / 4));
        reading.Finalize();
    });
    // The insert cannot commit while the other connection still reads, so it must wait for the
    // thread to finalize that statement.
    EXPECT_EQ(writer.Execute("INSERT INTO t VALUES (1);"), SQLITE_OK);
    finishReading.join();
    EXPECT_EQ(writer.RunQuery("SELECT count(*) FROM t;").ReadScalarInt(), 1);
}

// Another program holding the write lock (a database browser with an unfinished write): every
// read and write of this connection is refused after a short wait and says why, and works again
// once the lock is gone.
TEST_F(VersionedDatabaseTest, ALockHeldElsewhereIsRefusedAfterAShortWaitAndNamed) {
    testenv::CSqliteWaitMeter meter;
    CVersionedDatabase db;
    ASSERT_EQ(db.OpenOrCreate(PathOf("locked.db")), DB_OPEN_CREATED);
    ASSERT_EQ(db.Execute("CREATE TABLE t(x INTEGER); INSERT INTO t VALUES (1);"), SQLITE_OK);
    testenv::CSqliteLockHolder holder(PathOf("locked.db"));
    ASSERT_TRUE(holder.Lock());

    CSqlStatement reading = db.RunQuery("SELECT count(*) FROM t;");
    // Step returns the raw SQLITE_BUSY code, and the failure is recorded both on the statement and
    // as the connection's last failure.
    EXPECT_EQ(reading.Step(), SQLITE_BUSY);
    EXPECT_EQ(reading.GetFailure(), CSqlFailure::BUSY);
    EXPECT_EQ(db.GetLastFailure(), CSqlFailure::BUSY);
    reading.Finalize();
    EXPECT_EQ(db.Execute("INSERT INTO t VALUES (2);"), SQLITE_BUSY);
    EXPECT_EQ(db.GetLastFailure(), CSqlFailure::BUSY);
    // A connection that has not read the schema yet is refused while compiling.
    CVersionedDatabase fresh;
    // Without the schema even compiling needs the lock, so RunQuery returns an empty holder that
    // still carries BUSY, and the 0 from ReadSchemaVersion is marked BUSY rather than taken as a
    // real version.
    ASSERT_EQ(fresh.OpenOrCreate(PathOf("locked.db")), DB_OPEN_EXISTING);
    CSqlStatement compiled = fresh.RunQuery("SELECT x FROM t;");
    EXPECT_TRUE(compiled.IsEmpty());
    EXPECT_EQ(compiled.GetFailure(), CSqlFailure::BUSY);
    EXPECT_EQ(fresh.ReadSchemaVersion(), 0);
    EXPECT_EQ(fresh.GetLastFailure(), CSqlFailure::BUSY) << "a refused read is no version 0";
    // Four refused calls wait once each, within the bound the UI thread allows.
    EXPECT_GT(meter.GetWaitedMs(), 0);
    EXPECT_LE(meter.GetWaitedMs(), 4 * DB_BUSY_TIMEOUT_MS);
    EXPECT_LE(DB_BUSY_TIMEOUT_MS, 100);

    // Once the lock is released both connections work again, and a successful call sets the last
    // failure back to NONE.
    holder.Release();
    EXPECT_EQ(db.RunQuery("SELECT count(*) FROM t;").ReadScalarInt(), 1);
    EXPECT_EQ(db.GetLastFailure(), CSqlFailure::NONE);
    EXPECT_EQ(fresh.RunQuery("SELECT count(*) FROM t;").GetFailure(), CSqlFailure::NONE);
}

} // namespace
