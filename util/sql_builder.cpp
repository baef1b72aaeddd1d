/*
 * Assembles SQL text by concatenation. CSqlColumnList and CSqlColumnMap hold column names; the
 * Join and Build helpers render lists, assignments and "?" placeholders; BuildSqlStatement and
 * BuildCreateTable combine these into whole statements ending in ";". Table names, column names,
 * where texts and order texts are inserted as given, and only values are left to placeholders for
 * binding. CUtf16CodeUnitLess orders the map's keys, and that order fixes the column order of
 * CREATE TABLE.
 */
#include "util/sql_builder.h"

#include "util/utf16.h"

#include <algorithm>

namespace {

bool EqualsIgnoringAsciiCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size())
        return false;
    // Lower-cases ASCII letters only; every other byte, including each byte of a UTF-8 sequence,
    // compares as it is.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    for (std::size_t i = 0; i < left.size(); ++i)
        if (lower(left[i]) != lower(right[i]))
            return false;
    return true;
}

bool IsAscii(const std::string& text) {
    return std::all_of(
        text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

bool CUtf16CodeUnitLess::operator()(const std::string& left, const std::string& right) const {
    // Column names are ASCII, where byte order and UTF-16 order agree; only texts beyond the
    // BMP sort differently (their surrogates come before U+E000..U+FFFF).
    if (IsAscii(left) && IsAscii(right))
        return left < right;
    // Example: U+FFFD (EF BF BD) sorts before U+10000 (F0 90 80 80) by bytes, but after it in
    // UTF-16, where the pair starts with D800.
    return Utf8ToUtf16(left) < Utf8ToUtf16(right);
}

// The only way to make an absent list; Reset makes the list present again.
CSqlColumnList CSqlColumnList::Absent() {
    CSqlColumnList list;
    list.m_absent = true;
    return list;
}

CSqlColumnList& CSqlColumnList::Add(std::string_view name) {
    m_names.emplace_back(name);
    return *this;
}

const std::string& CSqlColumnList::Get(int position) const {
    // A static empty string, so the reference returned for a bad position stays valid.
    static const std::string TEXT_NONE;
    if (position < 0 || position >= GetCount())
        return TEXT_NONE;
    return m_names[static_cast<std::size_t>(position)];
}

void CSqlColumnList::Reset() {
    m_names.clear();
    m_absent = false;
}

CSqlColumnMap& CSqlColumnMap::Set(std::string_view name, std::string_view type) {
    // Setting a name that is already present replaces its type.
    m_entries[std::string(name)] = std::string(type);
    return *this;
}

// Example: a list of a and b with "(", ")" and "," gives "(a,b)"; an empty list gives "()".
std::string JoinSqlList(const CSqlColumnList& list, std::string_view open, std::string_view close,
                        std::string_view separator) {
    std::string text(open);
    for (int i = 0; i < list.GetCount(); ++i) {
        if (i > 0)
            text += separator;
        text += list.Get(i);
    }
    text += close;
    return text;
}

// Example: a list of a and b with "?", "=" and "," gives "a=?,b=?".
std::string JoinSqlAssignments(const CSqlColumnList& list, std::string_view value,
                               std::string_view op, std::string_view separator) {
    std::string text;
    for (int i = 0; i < list.GetCount(); ++i) {
        if (i > 0)
            text += separator;
        text += list.Get(i);
        text += op;
        text += value;
    }
    return text;
}

std::string BuildSqlPlaceholders(std::string_view mark, int count, std::string_view open,
                                 std::string_view close, std::string_view separator) {
    std::string text(open);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += separator;
        text += mark;
    }
    text += close;
    return text;
}

// Example: kind "" with table t and columns a and b gives "INSERT OR IGNORE INTO t(a,b) VALUES
// (?,?);". The placeholder count always equals the column count.
std::string BuildSqlStatement(std::string_view kind, std::string_view table,
                              const CSqlColumnList& columns, std::string_view where,
                              std::string_view order) {
    std::string text;
    auto appendInsert = [&](std::string_view head) {
        text += head;
        text += table;
        text += JoinSqlList(columns, "(", ")", ",");
        text += " VALUES ";
        text += BuildSqlPlaceholders("?", columns.GetCount(), "(", ")", ",");
    };
    if (kind.empty()) {
        appendInsert("INSERT OR IGNORE INTO ");
    } else if (EqualsIgnoringAsciiCase(kind, "INSERT")) {
        appendInsert("INSERT INTO ");
    } else if (EqualsIgnoringAsciiCase(kind, "UPDATE")) {
        text += "UPDATE ";
        text += table;
        text += " SET ";
        text += JoinSqlAssignments(columns, "?", "=", ",");
    } else if (EqualsIgnoringAsciiCase(kind, "DELETE")) {
        text += "DELETE FROM ";
        text += table;
    } else if (EqualsIgnoringAsciiCase(kind, "SELECT")) {
        text += "SELECT ";
        // An absent list selects every column; a present list is written out by name.
        if (columns.IsAbsent()) {
            text += "* From ";
        } else {
            text += JoinSqlList(columns, "", "", ",");
            text += " From ";
        }
        text += table;
    }
    if (!where.empty()) {
        text += " WHERE ";
        text += where;
    }
    if (!order.empty()) {
        text += " ORDER BY ";
        text += order;
    }
    text += ";";
    return text;
}

// Example: type "text" for b and "integer" for a, with unique list (a), gives "(a integer,b
// text,UNIQUE (a))". The names follow map order, not the order they were set.
std::string BuildColumnDefinitions(const CSqlColumnMap& columns, std::string_view open,
                                   std::string_view close, std::string_view separator,
                                   const CSqlColumnList& unique) {
    std::string text;
    if (columns.GetCount() > 0)
        text += open;
    bool first = true;
    for (const auto& [name, type] : columns) {
        if (!first)
            text += separator;
        first = false;
        text += name;
        text += " ";
        text += type;
    }
    if (!unique.IsAbsent()) {
        // The comma before UNIQUE is fixed, whatever separator is passed.
        text += ",UNIQUE (";
        text += JoinSqlList(unique, "", "", ",");
        text += ")";
    }
    // close is added whenever anything was written, even if open was not, which happens when there
    // are no columns but a unique list exists.
    if (!text.empty())
        text += close;
    return text;
}

std::string BuildCreateTable(const CSqlColumnMap& columns, std::string_view table,
                             const CSqlColumnList& unique) {
    std::string text = "CREATE TABLE ";
    text += table;
    text += " ";
    text += BuildColumnDefinitions(columns, "(", ")", ",", unique);
    text += ";";
    return text;
}

std::string SqlAutoIdType() {
    return "integer primary key autoincrement";
}

// Example: "integer" and "0" give "integer DEFAULT 0".
std::string SqlTypeWithDefault(std::string_view type, std::string_view value) {
    std::string text(type);
    text += " DEFAULT ";
    text += value;
    return text;
}
