#include "util/sql_statement.h"

#include "util/sql_lifetime.h"

#include <sqlite3.h>

struct CSqlStatement::CHolder {
    sqlite3_stmt* handle = nullptr;

    explicit CHolder(sqlite3_stmt* statement) : handle(statement) {
        if (handle)
            NoteSqlStatementPrepared();
    }
    CHolder(const CHolder&) = delete;
    CHolder& operator=(const CHolder&) = delete;
    ~CHolder() { Finalize(); }

    void Finalize() {
        if (!handle)
            return;
        sqlite3_finalize(handle);
        handle = nullptr;
        NoteSqlStatementFinalized();
    }
};

CSqlStatement::CSqlStatement() : m_holder(std::make_shared<CHolder>(nullptr)) {}

CSqlStatement::CSqlStatement(sqlite3_stmt* handle) : m_holder(std::make_shared<CHolder>(handle)) {}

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
    return sqlite3_step(m_holder->handle);
}

std::string CSqlStatement::ColumnText(int index) const {
    if (IsEmpty())
        return std::string();
    const unsigned char* text = sqlite3_column_text(m_holder->handle, index);
    if (!text)
        return std::string();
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
    m_holder = std::make_shared<CHolder>(nullptr);
}

bool CSqlStatement::RunWriter() {
    if (IsEmpty())
        return false;
    const bool done = Step() == SQL_STEP_DONE;
    Finalize();
    return done;
}

int32_t CSqlStatement::ReadScalarInt() {
    if (IsEmpty())
        return 0;
    const int32_t value = Step() == SQL_STEP_ROW ? ColumnInt(0) : 0;
    Finalize();
    return value;
}
