#include "util/versioned_database.h"

#include "util/sql_lifetime.h"

#include <filesystem>

#include <sqlite3.h>

struct CVersionedDatabase::CConnection {
    sqlite3* handle = nullptr;
    // Shared with the statements prepared on the connection, which note their steps in it.
    std::shared_ptr<CSqlFailure> lastFailure = std::make_shared<CSqlFailure>(CSqlFailure::NONE);

    CConnection() = default;
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;
    ~CConnection() { Close(); }

    void Keep(sqlite3* opened) {
        Close();
        handle = opened;
        *lastFailure = CSqlFailure::NONE;
        NoteSqlConnectionOpened();
    }

    // close_v2 tolerates statements that are still alive: the connection then lives on until
    // the last of them is finalised.
    void Close() {
        if (!handle)
            return;
        sqlite3_close_v2(handle);
        handle = nullptr;
        NoteSqlConnectionClosed();
    }
};

CVersionedDatabase::CVersionedDatabase() : m_connection(std::make_shared<CConnection>()) {}

int CVersionedDatabase::OpenOrCreate(const std::string& path) {
    // The connection serves the UI thread alone, so SQLite need not lock it around every call;
    // a list of a whole table makes several calls per row.
    const int shared = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    std::error_code error;
    if (std::filesystem::exists(path, error))
        return Open(path, shared) ? DB_OPEN_EXISTING : DB_OPEN_FAILED;
    return Open(path, shared | SQLITE_OPEN_CREATE) ? DB_OPEN_CREATED : DB_OPEN_FAILED;
}

bool CVersionedDatabase::Open(const std::string& path, int flags, const std::string& vfs) {
    sqlite3* handle = nullptr;
    const int result =
        sqlite3_open_v2(path.c_str(), &handle, flags, vfs.empty() ? nullptr : vfs.c_str());
    if (result != SQLITE_OK) {
        // SQLite hands out a handle even when opening fails; it must still be closed.
        sqlite3_close_v2(handle);
        *m_connection->lastFailure = ClassifySqlResult(result);
        return false;
    }
    // Without a wait, a write that meets another reader of the file fails at once, where the
    // reader would have let go a moment later.
    sqlite3_busy_timeout(handle, DB_BUSY_TIMEOUT_MS);
    m_connection->Keep(handle);
    return true;
}

int CVersionedDatabase::Execute(std::string_view sql, std::string* message) {
    if (!m_connection->handle) {
        *m_connection->lastFailure = CSqlFailure::NO_DATABASE;
        return DB_EXEC_NO_CONNECTION;
    }
    char* error = nullptr;
    const std::string text(sql);
    const int result = sqlite3_exec(m_connection->handle, text.c_str(), nullptr, nullptr, &error);
    *m_connection->lastFailure =
        result == SQLITE_OK ? CSqlFailure::NONE
                            : ClassifySqlResult(sqlite3_extended_errcode(m_connection->handle));
    if (error) {
        if (message)
            *message = error;
        sqlite3_free(error);
    }
    return result;
}

CSqlStatement CVersionedDatabase::Prepare(std::string_view sql) const {
    CSqlFailure& lastFailure = *m_connection->lastFailure;
    if (!m_connection->handle) {
        lastFailure = CSqlFailure::NO_DATABASE;
        return CSqlStatement(lastFailure);
    }
    sqlite3_stmt* statement = nullptr;
    // The whole text is handed over; SQLite compiles its first statement. Compiling reads the
    // schema, so a locked or damaged file already fails here.
    if (sqlite3_prepare_v2(m_connection->handle, sql.data() ? sql.data() : "",
                           static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
        lastFailure = ClassifySqlResult(sqlite3_extended_errcode(m_connection->handle));
        sqlite3_finalize(statement);
        return CSqlStatement(lastFailure);
    }
    lastFailure = CSqlFailure::NONE;
    return CSqlStatement(statement, m_connection->lastFailure);
}

CSqlFailure CVersionedDatabase::GetLastFailure() const {
    return *m_connection->lastFailure;
}

void CVersionedDatabase::SetLastFailure(CSqlFailure failure) {
    *m_connection->lastFailure = failure;
}

CSqlStatement CVersionedDatabase::RunQuery(std::string_view sql) const {
    return Prepare(sql);
}

int32_t CVersionedDatabase::ReadSchemaVersion() const {
    return RunQuery("PRAGMA user_version").ReadScalarInt();
}

bool CVersionedDatabase::WriteSchemaVersion() {
    return Execute("PRAGMA user_version=" + std::to_string(1)) == SQLITE_OK;
}

void CVersionedDatabase::Close() {
    m_connection->Close();
}

bool CVersionedDatabase::IsOpen() const {
    return m_connection->handle != nullptr;
}

sqlite3* CVersionedDatabase::GetHandle() const {
    return m_connection->handle;
}

void CVersionedDatabase::Reset() {
    m_connection = std::make_shared<CConnection>();
    m_path.clear();
}
