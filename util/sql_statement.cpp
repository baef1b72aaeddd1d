/*
 * Wraps one sqlite3_stmt in a shared CHolder, so every copy of CSqlStatement shares the handle,
 * its latest failure and an optional note shared with the connection. CHolder reports a non-null
 * handle to the lifetime counters when it is made and again when it is finalized, and it does each
 * once. Step records a CSqlFailure after every call and copies it into the note. The Run and Read
 * helpers step, check and finalize in one call, so their statement cannot be used again.
 */
#include "util/sql_statement.h"

#include "util/sql_lifetime.h"

#include <sqlite3.h>

#include <utility>

struct CSqlStatement::CHolder {
    sqlite3_stmt* handle = nullptr;
    CSqlFailure failure = CSqlFailure::NONE;
    std::shared_ptr<CSqlFailure> note;

    // The count is taken only for a real handle, matching Finalize, which reports only when a
    // handle was present.
    explicit CHolder(sqlite3_stmt* statement, std::shared_ptr<CSqlFailure> connectionNote = {})
        : handle(statement), note(std::move(connectionNote)) {
        if (handle)
            NoteSqlStatementPrepared();
    }
    // Without copies, only one holder can finalize the handle, and the counters stay balanced.
    CHolder(const CHolder&) = delete;
    CHolder& operator=(const CHolder&) = delete;
    ~CHolder() { Finalize(); }

    void Finalize() {
        if (!handle)
            return;
        sqlite3_finalize(handle);
        // Nulling the handle makes a second Finalize and the destructor do nothing.
        handle = nullptr;
        NoteSqlStatementFinalized();
    }
};

CSqlStatement::CSqlStatement() : m_holder(std::make_shared<CHolder>(nullptr)) {}

CSqlStatement::CSqlStatement(sqlite3_stmt* handle, std::shared_ptr<CSqlFailure> note)
    : m_holder(std::make_shared<CHolder>(handle, std::move(note))) {}

CSqlStatement::CSqlStatement(CSqlFailure failure) : m_holder(std::make_shared<CHolder>(nullptr)) {
    m_holder->failure = failure;
}

CSqlFailure ClassifySqlResult(int resultCode) {
    // The mask takes the primary code from an extended one. For example, 517 (0x205) & 0xff = 5,
    // which is SQLITE_BUSY, so the result is BUSY.
    switch (resultCode & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return CSqlFailure::NONE;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return CSqlFailure::BUSY;
    case SQLITE_READONLY:
        return CSqlFailure::READ_ONLY;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return CSqlFailure::CORRUPT;
    case SQLITE_FULL:
        return CSqlFailure::FULL;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_NOLFS:
        return CSqlFailure::CANNOT_OPEN;
    case SQLITE_CONSTRAINT:
        return CSqlFailure::CONSTRAINT;
    default:
        return CSqlFailure::OTHER;
    }
}

bool CSqlStatement::IsEmpty() const {
    return m_holder->handle == nullptr;
}

sqlite3_stmt* CSqlStatement::GetHandle() const {
    return m_holder->handle;
}

void CSqlStatement::BindText(std::string_view text, int index) {
    if (IsEmpty())
        return;
    // A null pointer would bind NULL and fail NOT NULL columns; "" binds the empty text.
    const char* bytes = text.data() ? text.data() : "";
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the viewed text need not outlive the call.
    sqlite3_bind_text64(m_holder->handle, index, bytes, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void CSqlStatement::BindInt(int32_t value, int index) {
    if (!IsEmpty())
        sqlite3_bind_int(m_holder->handle, index, value);
}

void CSqlStatement::BindInt64(int64_t value, int index) {
    if (!IsEmpty())
        sqlite3_bind_int64(m_holder->handle, index, value);
}

int CSqlStatement::Step() {
    if (IsEmpty())
        return SQL_STEP_EMPTY;
    // The extended code names the cause (a read-only file, a lock) where the step's own code
    // after a failure is often the generic one.
    const int result = sqlite3_step(m_holder->handle);
    // A row or the end is not a failure and clears any earlier one.
    m_holder->failure =
        result == SQLITE_ROW || result == SQLITE_DONE
            ? CSqlFailure::NONE
            : ClassifySqlResult(sqlite3_extended_errcode(sqlite3_db_handle(m_holder->handle)));
    // Every copy's step writes the same note, so it holds the failure of whichever statement
    // stepped last.
    if (m_holder->note)
        *m_holder->note = m_holder->failure;
    return result;
}

CSqlFailure CSqlStatement::GetFailure() const {
    return m_holder->failure;
}

std::string CSqlStatement::ColumnText(int index) const {
    if (IsEmpty())
        return std::string();
    const unsigned char* text = sqlite3_column_text(m_holder->handle, index);
    // A NULL column gives a null pointer, which is read as "".
    if (!text)
        return std::string();
    // The size is read after the text, so it is the byte length of that same UTF-8 text; the bytes
    // may include NULs.
    const int size = sqlite3_column_bytes(m_holder->handle, index);
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

int32_t CSqlStatement::ColumnInt(int index) const {
    return IsEmpty() ? 0 : sqlite3_column_int(m_holder->handle, index);
}

int64_t CSqlStatement::ColumnInt64(int index) const {
    return IsEmpty() ? 0 : sqlite3_column_int64(m_holder->handle, index);
}

void CSqlStatement::Finalize() {
    m_holder->Finalize();
}

void CSqlStatement::Reset() {
    // Other copies keep the old holder, which is finalized when the last of them goes.
    m_holder = std::make_shared<CHolder>(nullptr);
}

bool CSqlStatement::RunWriter() {
    if (IsEmpty())
        return false;
    const bool done = Step() == SQL_STEP_DONE;
    Finalize();
    return done;
}

bool CSqlStatement::RunRowWriter() {
    if (IsEmpty())
        return false;
    // sqlite3_changes counts the rows changed by the connection's latest finished INSERT, UPDATE
    // or DELETE.
    const bool done =
        Step() == SQL_STEP_DONE && sqlite3_changes(sqlite3_db_handle(m_holder->handle)) > 0;
    Finalize();
    return done;
}

bool CSqlStatement::RunWriterForEachId(const std::vector<int32_t>& ids, int idIndex,
                                       bool rowMustChange) {
    if (IsEmpty())
        return false;
    sqlite3* connection = sqlite3_db_handle(m_holder->handle);
    bool done = true;
    // An empty id list steps nothing and returns true after finalizing.
    for (const int32_t id : ids) {
        BindInt(id, idIndex);
        done = Step() == SQL_STEP_DONE && (!rowMustChange || sqlite3_changes(connection) > 0);
        // Reset keeps the bindings, so only the id changes from one run to the next.
        sqlite3_reset(m_holder->handle);
        if (!done)
            break;
    }
    Finalize();
    return done;
}

int32_t CSqlStatement::ReadScalarInt() {
    if (IsEmpty())
        return 0;
    // Any result other than a row, such as a failure or no rows, gives 0.
    const int32_t value = Step() == SQL_STEP_ROW ? ColumnInt(0) : 0;
    Finalize();
    return value;
}
