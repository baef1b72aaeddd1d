#pragma once

#include "platform/core/object_base.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

// Orders texts by their UTF-16 code units, the order column names and schema texts follow.
struct CUtf16CodeUnitLess {
    bool operator()(const std::string& left, const std::string& right) const;
};

// Ordered column names for BuildSqlStatement. A list may be absent, which is not the same as
// empty: an absent list selects "*" and adds no UNIQUE clause.
class CSqlColumnList : public CObjectBase {
public:
    CSqlColumnList() = default;
    static CSqlColumnList Absent();

    CSqlColumnList& Add(std::string_view name);
    // The name at the position, or the empty text outside the list.
    const std::string& Get(int position) const;
    int GetCount() const { return static_cast<int>(m_names.size()); }
    bool IsAbsent() const { return m_absent; }
    void Reset();

private:
    std::vector<std::string> m_names;
    bool m_absent = false;
};

// Column name to SQL type text, iterated in ascending UTF-16 code-unit order of the names,
// which is the physical column order of every table.
class CSqlColumnMap : public CObjectBase {
public:
    using CEntries = std::map<std::string, std::string, CUtf16CodeUnitLess>;

    CSqlColumnMap& Set(std::string_view name, std::string_view type);
    void Clear() { m_entries.clear(); }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    CEntries::const_iterator begin() const { return m_entries.begin(); }
    CEntries::const_iterator end() const { return m_entries.end(); }

private:
    CEntries m_entries;
};

// kind: "" (INSERT OR IGNORE), "INSERT", "UPDATE", "DELETE" or "SELECT", any case. The where
// and order texts go in verbatim. The result always ends in ";".
std::string BuildSqlStatement(std::string_view kind, std::string_view table,
                              const CSqlColumnList& columns, std::string_view where,
                              std::string_view order);

std::string JoinSqlList(const CSqlColumnList& list, std::string_view open, std::string_view close,
                        std::string_view separator);
std::string JoinSqlAssignments(const CSqlColumnList& list, std::string_view value,
                               std::string_view op, std::string_view separator);
std::string BuildSqlPlaceholders(std::string_view mark, int count, std::string_view open,
                                 std::string_view close, std::string_view separator);

std::string BuildCreateTable(const CSqlColumnMap& columns, std::string_view table,
                             const CSqlColumnList& unique);
std::string BuildColumnDefinitions(const CSqlColumnMap& columns, std::string_view open,
                                   std::string_view close, std::string_view separator,
                                   const CSqlColumnList& unique);

std::string SqlAutoIdType();
std::string SqlTypeWithDefault(std::string_view type, std::string_view value);
