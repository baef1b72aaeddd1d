#pragma once

#include "platform/core/object_base.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

// Result codes of Step, the same numbers SQLite uses.
constexpr int SQL_STEP_ROW = 100;
constexpr int SQL_STEP_DONE = 101;
// Step on an empty statement: neither a row nor done.
constexpr int SQL_STEP_EMPTY = -1;

// Why a call on the database failed, read from SQLite's result code. The first five belong to
// the database itself (another program holds its lock, the file is read-only, damaged, the disk
// is full, the file cannot be opened or read); the others to the statement or the row.
enum class CSqlFailure {
    NONE,
    BUSY,
    READ_ONLY,
    CORRUPT,
    FULL,
    CANNOT_OPEN,
    NO_DATABASE,
    CONSTRAINT,
    OTHER
};

// NONE for SQLITE_OK, SQLITE_ROW and SQLITE_DONE; extended codes are taken by their primary code.
CSqlFailure ClassifySqlResult(int resultCode);

// One prepared statement in a shared holder: copies share it, and the statement is finalised by
// Finalize or when the last copy goes. The holder is empty when preparing failed or no database
// was open; every operation on an empty holder does nothing and reads give 0 or "".
class CSqlStatement : public CObjectBase {
public:
    CSqlStatement();
    // Takes ownership of a prepared statement; a null handle gives an empty holder. Each step's
    // failure is also written to the note, when one is given (the connection's latest failure).
    explicit CSqlStatement(sqlite3_stmt* handle,
                           std::shared_ptr<CSqlFailure> note = std::shared_ptr<CSqlFailure>());
    // An empty holder that remembers why it could not be prepared.
    explicit CSqlStatement(CSqlFailure failure);

    bool IsEmpty() const;
    sqlite3_stmt* GetHandle() const;

    // Parameter indexes count from 1. An empty text binds '' (never NULL).
    void BindText(std::string_view text, int index);
    void BindInt(int32_t value, int index);
    void BindInt64(int64_t value, int index);

    int Step();
    // Why the latest step failed, or why preparing failed for an empty holder; NONE after a row
    // or the end. A list that stops early tells a refused read from the end of the rows by it.
    CSqlFailure GetFailure() const;

    // Column indexes count from 0. NULL gives "" or 0.
    std::string ColumnText(int index) const;
    int32_t ColumnInt(int index) const;
    int64_t ColumnInt64(int index) const;

    // Finalises the statement for every copy; a second call does nothing.
    void Finalize();
    // Gives this copy a new empty holder.
    void Reset();

    // Writers: steps once and finalises; true exactly when the step completed the statement.
    bool RunWriter();
    // Writers of one existing row: as RunWriter, and true only when a row was changed, so that
    // an update of a row deleted meanwhile is not taken for a save.
    bool RunRowWriter();
    // Bulk writers: runs the statement once for each id, bound at idIndex (the other parameters
    // keep what was bound), on the one prepared statement; stops at the first run that fails or,
    // with rowMustChange, that changed no row. Then finalises. True when every run succeeded.
    bool RunWriterForEachId(const std::vector<int32_t>& ids, int idIndex, bool rowMustChange);
    // Scalar readers: steps once and finalises; column 0 of the first row, else 0.
    int32_t ReadScalarInt();

    bool operator==(const CSqlStatement& other) const { return m_holder == other.m_holder; }

private:
    struct CHolder;
    std::shared_ptr<CHolder> m_holder;
};
