/*
 * Reads and writes live_sps rows for CProductRecord and the product panels. Each statement is
 * built by BuildSqlStatement on g_liveDatabase and then bound by position, so the column lists and
 * the bind numbers must stay in step: GetWrittenColumns fixes positions 1 to 7 for both insert and
 * update, and the update appends spstate and the _id of its WHERE after them. Load reads through
 * SelectProduct and copies its columns by index in that function's order. The single-row state and
 * delete functions wrap one id in a vector and run the bulk forms.
 */
#include "data/product_record.h"

#include "data/live_database.h"
#include "util/sql_builder.h"

namespace {

constexpr const char* TABLE = "live_sps";

// Shared by insert and update; its order is the order BindWrittenValues binds, so a column added
// here needs its bind at the matching position and shifts every later position the callers bind.
CSqlColumnList GetWrittenColumns() {
    return CSqlColumnList()
        .Add("spname")
        .Add("bgpimg")
        .Add("price")
        .Add("way")
        .Add("spimgs")
        .Add("spword")
        .Add("sptime");
}

void BindWrittenValues(CSqlStatement& statement, const std::string& spname,
                       const std::string& bgpimg, const std::string& price, std::int32_t way,
                       const std::string& spimgs, const std::string& spword, std::int64_t sptime) {
    statement.BindText(spname, 1);
    statement.BindText(bgpimg, 2);
    statement.BindText(price, 3);
    statement.BindInt(way, 4);
    statement.BindText(spimgs, 5);
    statement.BindText(spword, 6);
    statement.BindInt64(sptime, 7);
}

} // namespace

// Order matters: a text is parsed first and a document, when given, overwrites whatever the parse
// left. Called with neither, the set stays as it is, which is why Load resets it before calling.
void CProductRecord::SetImageSet(std::string_view text, const CJsonDocument* document) {
    if (!text.empty())
        spimgs.Parse(text);
    if (document)
        spimgs = *document;
}

bool CProductRecord::Load() {
    CSqlStatement statement = SelectProduct(_id);
    // Finalized on this path too, so a failed lookup leaves no open statement; the fields are
    // untouched because they are only assigned after a row is seen.
    if (statement.Step() != SQL_STEP_ROW) {
        statement.Finalize();
        return false;
    }
    // Column indexes follow SelectProduct's list: 0 _id through 8 spstate, with spimgs at 5.
    _id = statement.ColumnInt(0);
    spname = statement.ColumnText(1);
    bgpimg = statement.ColumnText(2);
    price = statement.ColumnText(3);
    way = statement.ColumnInt(4);
    // A row whose set is empty or damaged must not show the pictures of the product loaded
    // before it, so the set starts afresh for every row.
    spimgs.Reset();
    SetImageSet(statement.ColumnText(5));
    spword = statement.ColumnText(6);
    sptime = statement.ColumnInt64(7);
    spstate = statement.ColumnInt(8);
    statement.Finalize();
    return true;
}

bool CProductRecord::Insert() {
    return InsertProduct(spname, bgpimg, price, way, spimgs.ToText(), spword, sptime);
}

bool CProductRecord::Update() {
    return UpdateProduct(spname, bgpimg, price, way, spimgs.ToText(), spword, sptime, _id);
}

int CProductRecord::CopyFrom(const CObjectBase& other) {
    const auto* source = dynamic_cast<const CProductRecord*>(&other);
    if (!source)
        return 0;
    *this = *source;
    return 1;
}

bool CProductRecord::Equals(const CObjectBase& other) const {
    return this == &other;
}

CSqlStatement SelectActiveProducts(std::string_view direction) {
    return g_liveDatabase.RunQuery(
        BuildSqlStatement("SELECT", TABLE, CSqlColumnList().Add("_id").Add("spname").Add("spstate"),
                          "spstate=0", "_id " + std::string(direction)));
}

CSqlStatement SelectProduct(std::int32_t id) {
    CSqlStatement statement = g_liveDatabase.RunQuery(BuildSqlStatement("SELECT", TABLE,
                                                                        CSqlColumnList()
                                                                            .Add("_id")
                                                                            .Add("spname")
                                                                            .Add("bgpimg")
                                                                            .Add("price")
                                                                            .Add("way")
                                                                            .Add("spimgs")
                                                                            .Add("spword")
                                                                            .Add("sptime")
                                                                            .Add("spstate"),
                                                                        "_id=?", ""));
    statement.BindInt(id, 1);
    return statement;
}

bool InsertProduct(const std::string& spname, const std::string& bgpimg, const std::string& price,
                   std::int32_t way, const std::string& spimgs, const std::string& spword,
                   std::int64_t sptime) {
    CSqlStatement statement =
        g_liveDatabase.RunQuery(BuildSqlStatement("INSERT", TABLE, GetWrittenColumns(), "", ""));
    BindWrittenValues(statement, spname, bgpimg, price, way, spimgs, spword, sptime);
    return statement.RunWriter();
}

bool UpdateProduct(const std::string& spname, const std::string& bgpimg, const std::string& price,
                   std::int32_t way, const std::string& spimgs, const std::string& spword,
                   std::int64_t sptime, std::int32_t id) {
    CSqlStatement statement = g_liveDatabase.RunQuery(
        BuildSqlStatement("UPDATE", TABLE, GetWrittenColumns().Add("spstate"), "_id=?", ""));
    BindWrittenValues(statement, spname, bgpimg, price, way, spimgs, spword, sptime);
    // Position 8 is spstate, forced to 0 so a saved product is on air again; position 9 is the _id
    // of the WHERE.
    statement.BindInt(0, 8);
    statement.BindInt(id, 9);
    // The row-writer form is the one used where a missing _id has to come back as false, which
    // Update's contract needs.
    return statement.RunRowWriter();
}

bool UpdateProductState(std::int32_t state, std::int32_t id) {
    return UpdateProductStates(state, {id});
}

bool UpdateProductStates(std::int32_t state, const std::vector<std::int32_t>& ids) {
    CSqlStatement statement = g_liveDatabase.RunQuery(
        BuildSqlStatement("UPDATE", TABLE, CSqlColumnList().Add("spstate"), "_id=?", ""));
    statement.BindInt(state, 1);
    // The state is bound once at position 1; each id goes to position 2 in turn, and true makes a
    // row that is gone count as a failure, while the delete below passes false.
    return statement.RunWriterForEachId(ids, 2, true);
}

bool DeleteProduct(std::int32_t id) {
    return DeleteProducts({id});
}

bool DeleteProducts(const std::vector<std::int32_t>& ids) {
    CSqlStatement statement = g_liveDatabase.RunQuery(
        BuildSqlStatement("delete", TABLE, CSqlColumnList::Absent(), "_id=?", ""));
    // A row that is gone already is what a delete asks for.
    return statement.RunWriterForEachId(ids, 1, false);
}
