#pragma once

#include "platform/core/object_base.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3_stmt;

// Result codes of Step, the same numbers SQLite uses.
constexpr int SQL_STEP_ROW = 100;
constexpr int SQL_STEP_DONE = 101;
// Step on an empty statement: neither a row nor done.
constexpr int SQL_STEP_EMPTY = -1;

// One prepared statement in a shared holder: copies share it, and the statement is finalised by
// Finalize or when the last copy goes. The holder is empty when preparing failed or no database
// was open; every operation on an empty holder does nothing and reads give 0 or "".
class CSqlStatement : public CObjectBase {
public:
    CSqlStatement();
    // Takes ownership of a prepared statement; a null handle gives an empty holder.
    explicit CSqlStatement(sqlite3_stmt* handle);

    bool IsEmpty() const;
    sqlite3_stmt* GetHandle() const;

    // Parameter indexes count from 1. An empty text binds '' (never NULL).
    void BindText(std::string_view text, int index);
    void BindInt(int32_t value, int index);
    void BindInt64(int64_t value, int index);

    int Step();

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
    // Scalar readers: steps once and finalises; column 0 of the first row, else 0.
    int32_t ReadScalarInt();

    bool operator==(const CSqlStatement& other) const { return m_holder == other.m_holder; }

private:
    struct CHolder;
    std::shared_ptr<CHolder> m_holder;
};
