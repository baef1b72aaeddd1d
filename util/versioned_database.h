#pragma once

#include "platform/core/object_base.h"
#include "util/sql_statement.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

struct sqlite3;

// Results of CVersionedDatabase::OpenOrCreate.
constexpr int DB_OPEN_FAILED = 0;
constexpr int DB_OPEN_CREATED = 1;
constexpr int DB_OPEN_EXISTING = 2;
// How long a statement waits for another connection (a backup tool, a database browser) to let go
// of the file before it gives up. The connection serves the UI thread, which draws the live
// room: a longer wait would freeze the broadcast picture, and a refused statement is reported.
constexpr int DB_BUSY_TIMEOUT_MS = 100;

// Execute's result when no connection is open.
constexpr int DB_EXEC_NO_CONNECTION = -100;

// One SQLite connection in a shared holder (copies share it) plus the file path it was opened
// for, with the schema version kept in PRAGMA user_version. Used on the UI thread only.
class CVersionedDatabase : public CObjectBase {
public:
    CVersionedDatabase();

    // DB_OPEN_EXISTING when the file was there, DB_OPEN_CREATED for a new file, DB_OPEN_FAILED.
    int OpenOrCreate(const std::string& path);

    // Prepared anew on every call; empty when nothing is open or the text does not compile.
    CSqlStatement RunQuery(std::string_view sql) const;

    // 0 when the version cannot be read; GetLastFailure then tells a refused read from a new file.
    int32_t ReadSchemaVersion() const;
    // Marks the schema as version 1.
    bool WriteSchemaVersion();

    // sqlite3_open_v2 with the flags; on success the previous connection is closed and the new
    // one kept, on failure nothing changes. An empty vfs is SQLite's default.
    bool Open(const std::string& path, int flags, const std::string& vfs = std::string());
    // SQLite's result code (0 = success), DB_EXEC_NO_CONNECTION without a connection; SQLite's
    // error message, if one comes, goes to message.
    int Execute(std::string_view sql, std::string* message = nullptr);
    CSqlStatement Prepare(std::string_view sql) const;

    // Why the latest preparation, step or Execute on this connection failed; NONE when it
    // succeeded. Read it right after the call that reported a failure.
    CSqlFailure GetLastFailure() const;
    // Puts back a failure that a later call (a rollback after a refused write) replaced.
    void SetLastFailure(CSqlFailure failure);

    // Closes the connection (statements still alive keep it until they are finalised).
    void Close();
    bool IsOpen() const;
    sqlite3* GetHandle() const;

    const std::string& GetPath() const { return m_path; }
    void SetPath(std::string path) { m_path = std::move(path); }

    // Releases this object's reference to the connection and empties the path.
    void Reset();

    bool operator==(const CVersionedDatabase& other) const {
        return m_connection == other.m_connection && m_path == other.m_path;
    }

private:
    struct CConnection;
    std::shared_ptr<CConnection> m_connection;
    std::string m_path;
};

// Shuts SQLite down once no connection and no statement is left: at once when that holds
// already, otherwise when the last of them is released.
void ShutdownSqlite();
