/*
 * Checks the SQL text builders. CSqlColumnList holds column names in insertion order and can be
 * marked absent. CSqlColumnMap maps column names to type texts and iterates in its own sorted
 * order. The Build and Join functions turn these into statement text with "?" placeholders. The
 * statement kind picks the shape case-insensitively; an empty kind means an ignoring insert, and
 * an unknown kind leaves only the WHERE, ORDER BY and final semicolon.
 */
#include "util/sql_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a present list through Add calls, in the order given.
CSqlColumnList Columns(const std::vector<std::string>& names) {
    CSqlColumnList list;
    for (const auto& name : names)
        list.Add(name);
    return list;
}

TEST(SqlBuilderTest, StatementTexts) {
    const CSqlColumnList absent = CSqlColumnList::Absent();
    struct Case {
        const char* kind;
        const char* table;
        CSqlColumnList columns;
        const char* where;
        const char* order;
        const char* expected;
    };
    // Deletes ignore the columns, and an absent list selects *. WHERE and ORDER BY appear only
    // when their texts are non-empty, with the order text copied as given and "From" spelt this
    // way in selects.
    const std::vector<Case> cases = {
        {"", "live_tx", Columns({"txName", "tx", "px"}), "", "",
         "INSERT OR IGNORE INTO live_tx(txName,tx,px) VALUES (?,?,?);"},
        {"INSERT", "live_edu", Columns({"eduname", "edujson", "edutime"}), "", "",
         "INSERT INTO live_edu(eduname,edujson,edutime) VALUES (?,?,?);"},
        {"insert", "live_edu", Columns({"eduname"}), "", "",
         "INSERT INTO live_edu(eduname) VALUES (?);"},
        {"Insert", "live_edu", Columns({"eduname"}), "", "",
         "INSERT INTO live_edu(eduname) VALUES (?);"},
        {"UPDATE", "live_tx", Columns({"px"}), "_id=?", "", "UPDATE live_tx SET px=? WHERE _id=?;"},
        {"update", "live_tx", Columns({"txName", "tx"}), "_id=?", "",
         "UPDATE live_tx SET txName=?,tx=? WHERE _id=?;"},
        {"delete", "live_tx", absent, "_id=?", "", "DELETE FROM live_tx WHERE _id=?;"},
        {"DELETE", "live_tx", Columns({"ignored"}), "", "", "DELETE FROM live_tx;"},
        {"Select", "live_tx", Columns({"px"}), "", "px DESC Limit 1",
         "SELECT px From live_tx ORDER BY px DESC Limit 1;"},
        {"SELECT", "live_ju", absent, "_id=?", "", "SELECT * From live_ju WHERE _id=?;"},
        {"select", "live_ju", Columns({"juindex"}), "juday>=? and juday<=? and justate=?",
         "juindex ASC",
         "SELECT juindex From live_ju WHERE juday>=? and juday<=? and justate=? ORDER BY juindex "
         "ASC;"},
        {"SELECT", "live_sps", Columns({"_id", "spname", "spstate"}), "spstate=0", "_id ASC",
         "SELECT _id,spname,spstate From live_sps WHERE spstate=0 ORDER BY _id ASC;"},
        // A present but empty list is not the absent one: it selects nothing.
        {"SELECT", "t", CSqlColumnList(), "", "", "SELECT  From t;"},
        {"MERGE", "t", Columns({"a"}), "x=1", "y", " WHERE x=1 ORDER BY y;"},
        {"MERGE", "t", Columns({"a"}), "", "", ";"},
    };
    for (const auto& c : cases) {
        // The expected text doubles as the failure message that names the case.
        EXPECT_EQ(BuildSqlStatement(c.kind, c.table, c.columns, c.where, c.order), c.expected)
            << c.expected;
    }
}

TEST(SqlBuilderTest, ColumnListKeepsOrderAndAbsence) {
    CSqlColumnList list;
    // Duplicates are kept, so "b" counts twice; Get outside 0 to count-1 returns an empty name.
    list.Add("b").Add("a").Add("b");
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Get(0), "b");
    EXPECT_EQ(list.Get(1), "a");
    EXPECT_EQ(list.Get(3), "");
    EXPECT_EQ(list.Get(-1), "");
    EXPECT_FALSE(list.IsAbsent());
    EXPECT_TRUE(CSqlColumnList::Absent().IsAbsent());
    EXPECT_FALSE(CSqlColumnList().IsAbsent());

    // JoinSqlList wraps the names in the open and close texts with the separator,
    // JoinSqlAssignments pairs each name with the value text, and a placeholder count of 0 still
    // keeps the brackets.
    EXPECT_EQ(JoinSqlList(list, "(", ")", ","), "(b,a,b)");
    EXPECT_EQ(JoinSqlAssignments(list, "?", "=", ","), "b=?,a=?,b=?");
    EXPECT_EQ(BuildSqlPlaceholders("?", 3, "(", ")", ","), "(?,?,?)");
    EXPECT_EQ(BuildSqlPlaceholders("?", 0, "(", ")", ","), "()");
}

TEST(SqlBuilderTest, CreateTableTexts) {
    CSqlColumnMap map;
    // Deliberately out of order, with a type set twice: the text depends on the names only.
    map.Set("tx", "text NOT NULL")
        .Set("px", "wrong")
        .Set("txName", "VARCHAR(50) NOT NULL")
        .Set("_id", SqlAutoIdType())
        .Set("px", SqlTypeWithDefault("INT(2)", "1"));
    // Definitions come out sorted by name (_id, px, tx, txName) with the last type set for px; a
    // present unique list adds a UNIQUE clause after them.
    EXPECT_EQ(BuildCreateTable(map, "live_tx", CSqlColumnList::Absent()),
              "CREATE TABLE live_tx (_id integer primary key autoincrement,px INT(2) DEFAULT 1,tx "
              "text NOT NULL,txName VARCHAR(50) NOT NULL);");
    EXPECT_EQ(BuildCreateTable(map, "live_tx", CSqlColumnList().Add("txName").Add("px")),
              "CREATE TABLE live_tx (_id integer primary key autoincrement,px INT(2) DEFAULT 1,tx "
              "text NOT NULL,txName VARCHAR(50) NOT NULL,UNIQUE (txName,px));");

    map.Clear();
    EXPECT_EQ(map.GetCount(), 0);
    // An empty map gives no definitions, not even the brackets, so the create text keeps only the
    // spaces around the missing list.
    EXPECT_EQ(BuildColumnDefinitions(map, "(", ")", ",", CSqlColumnList::Absent()), "");
    EXPECT_EQ(BuildCreateTable(map, "t", CSqlColumnList::Absent()), "CREATE TABLE t ;");
}

TEST(SqlBuilderTest, ColumnMapOrdersByUtf16CodeUnits) {
    // U+FF01 sorts before U+1F600 in UTF-8 bytes but after it in UTF-16 code units.
    const std::string fullwidth = "\xEF\xBC\x81";
    const std::string emoji = "\xF0\x9F\x98\x80";
    CSqlColumnMap map;
    // Iteration yields names by UTF-16 code unit: "Z" (0x5A), "_" (0x5F), "a" (0x61), then the
    // emoji, whose leading surrogate unit is below 0xFF01, and last the fullwidth character.
    map.Set(fullwidth, "a").Set(emoji, "b").Set("Z", "c").Set("_", "d").Set("a", "e");
    std::vector<std::string> names;
    for (const auto& entry : map)
        names.push_back(entry.first);
    EXPECT_EQ(names, (std::vector<std::string>{"Z", "_", "a", emoji, fullwidth}));
}

} // namespace
