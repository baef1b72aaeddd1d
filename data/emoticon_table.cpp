/*
 * Reads and writes the live_tx emoticon rows on g_liveDatabase, each function preparing one
 * statement and binding its placeholders by 1-based position. The gallery order is kept in px.
 * SelectMaxEmoticonOrder supplies the highest value, which a caller raises by one and writes back
 * with UpdateEmoticonOrder to move a tile to the top. SelectLastEmoticonId hands back the key of a
 * row just inserted.
 */
#include "data/emoticon_table.h"

#include "data/live_database.h"
#include "util/sql_builder.h"

namespace {
constexpr const char* TABLE = "live_tx";
}

CSqlStatement SelectEmoticons(std::int32_t id) {
    const CSqlColumnList columns = CSqlColumnList().Add("_id").Add("txName").Add("tx").Add("px");
    // id 0 selects every row instead of being looked up as a key.
    if (id == 0)
        return g_liveDatabase.RunQuery(BuildSqlStatement("SELECT", TABLE, columns, "", "px desc"));
    CSqlStatement statement =
        g_liveDatabase.RunQuery(BuildSqlStatement("SELECT", TABLE, columns, "_id=?", ""));
    statement.BindInt(id, 1);
    return statement;
}

std::int32_t SelectMaxEmoticonOrder() {
    // The descending sort with limit 1 leaves only the highest px. For example, rows with px 1, 4
    // and 2 give 4.
    return g_liveDatabase
        .RunQuery(
            BuildSqlStatement("Select", TABLE, CSqlColumnList().Add("px"), "", "px DESC Limit 1"))
        .ReadScalarInt();
}

std::int32_t SelectLastEmoticonId() {
    return g_liveDatabase
        .RunQuery(
            BuildSqlStatement("SELECT", TABLE, CSqlColumnList().Add("_id"), "", "_id DESC Limit 1"))
        .ReadScalarInt();
}

bool InsertEmoticon(const std::string& name, const std::string& document) {
    CSqlStatement statement = g_liveDatabase.RunQuery(
        BuildSqlStatement("", TABLE, CSqlColumnList().Add("txName").Add("tx").Add("px"), "", ""));
    statement.BindText(name, 1);
    statement.BindText(document, 2);
    // Every new emoticon gets px 1, the column's default. A later move to the top gives it the
    // highest px + 1, e.g. 5 when the highest is 4.
    statement.BindInt(1, 3);
    return statement.RunWriter();
}

bool UpdateEmoticon(const std::string& name, const std::string& document, std::int32_t editedId) {
    CSqlStatement statement = g_liveDatabase.RunQuery(
        BuildSqlStatement("UPDATE", TABLE, CSqlColumnList().Add("txName").Add("tx"), "_id=?", ""));
    statement.BindText(name, 1);
    statement.BindText(document, 2);
    statement.BindInt(editedId, 3);
    // The edited row may have been deleted meanwhile (another user of live.db): an update that
    // changed no row saved nothing.
    return statement.RunRowWriter();
}

bool UpdateEmoticonOrder(std::int32_t id, std::int32_t order) {
    CSqlStatement statement = g_liveDatabase.RunQuery(
        BuildSqlStatement("UPDATE", TABLE, CSqlColumnList().Add("px"), "_id=?", ""));
    statement.BindInt(order, 1);
    statement.BindInt(id, 2);
    // A tile of a row deleted meanwhile moved nothing to the top.
    return statement.RunRowWriter();
}

bool DeleteEmoticon(std::int32_t id) {
    CSqlStatement statement = g_liveDatabase.RunQuery(
        BuildSqlStatement("delete", TABLE, CSqlColumnList::Absent(), "_id=?", ""));
    statement.BindInt(id, 1);
    // The delete has no row check, unlike the two updates above.
    return statement.RunWriter();
}
