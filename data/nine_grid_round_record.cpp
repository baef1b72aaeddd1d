/*
 * Loads and saves nine-grid rounds in live_ju on g_liveDatabase. CNineGridRoundRecord takes its
 * day, name, index, notes and item texts from the round's JSON document through ApplyDocument.
 * That document may come from a row (Load, LoadByDayAndIndex) or from the caller. Insert and
 * Update store copies of the day, index and name as columns next to the serialised document.
 * Rounds are grouped per day by a juday range running from the day's start stamp to its end stamp.
 * Within a day they are numbered by juindex.
 */
#include "data/nine_grid_round_record.h"

#include "data/live_database.h"
#include "util/date_stamps.h"
#include "util/sql_builder.h"

namespace {
constexpr const char* TABLE = "live_ju";
constexpr int COLUMN_JUINDEX = 2;
constexpr int COLUMN_JUJSON = 3;
} // namespace

// A given document replaces jujson first. A non-empty text is then parsed over a copy of that
// document (or over a new one) and becomes jujson, so when both are passed the text is applied
// last.
void CNineGridRoundRecord::ApplyDocument(const CJsonDocument* document, std::string_view text) {
    if (document)
        jujson = *document;
    if (!text.empty()) {
        CJsonDocument parsed = document ? *document : CJsonDocument();
        parsed.Parse(text);
        jujson = parsed;
    }
    // An empty document leaves every field as it was, so a row with an empty jujson keeps the
    // juindex Load read from its column.
    if (jujson.IsEmpty())
        return;
    // Otherwise all five fields are overwritten from the document, e.g. "index" replaces the
    // column value Load set.
    juday = jujson.GetInt64("day");
    juname = jujson.GetText("name");
    juindex = jujson.GetInt("index");
    notes = jujson.GetText("msg");
    itemTexts = jujson.GetArrayTexts("imgs");
}

bool CNineGridRoundRecord::Load() {
    CSqlStatement statement = SelectRound(_id);
    if (statement.Step() != SQL_STEP_ROW) {
        statement.Finalize();
        return false;
    }
    // The row's own number stands until the document gives one; every document the editor
    // writes carries "index".
    juindex = statement.ColumnInt(COLUMN_JUINDEX);
    ApplyDocument(nullptr, statement.ColumnText(COLUMN_JUJSON));
    statement.Finalize();
    return true;
}

bool CNineGridRoundRecord::LoadByDayAndIndex(double date, std::int32_t index, std::int32_t id) {
    // The window spans the stamps from the start to the end of the day containing date, both ends
    // inclusive. The row must also have this index, be enabled (justate 0) and have the given _id.
    CSqlStatement statement =
        SelectRoundOfDay(GetDayStartStamp(date), GetDayEndStamp(date), index, id);
    const bool found = statement.Step() == SQL_STEP_ROW;
    if (found) {
        // On a match, _id comes from column 0 and the document from column 1, the two columns
        // SelectRoundOfDay lists. Without a match the record is left unchanged.
        _id = statement.ColumnInt(0);
        ApplyDocument(nullptr, statement.ColumnText(1));
    }
    statement.Finalize();
    return found;
}

bool CNineGridRoundRecord::Insert() {
    // The day, index and name are written as their own columns, which the day queries below filter
    // and sort on without parsing the document.
    return InsertRound(juday, juindex, juname, jujson.ToText());
}

bool CNineGridRoundRecord::Update() {
    return UpdateRound(juday, juindex, juname, jujson.ToText(), _id);
}

int CNineGridRoundRecord::CopyFrom(const CObjectBase& other) {
    const auto* source = dynamic_cast<const CNineGridRoundRecord*>(&other);
    if (!source)
        return 0;
    *this = *source;
    return 1;
}

bool CNineGridRoundRecord::Equals(const CObjectBase& other) const {
    return this == &other;
}

CSqlStatement SelectRoundIndexesOfDay(std::int64_t dayStart, std::int64_t dayEnd) {
    CSqlStatement statement = g_liveDatabase.RunQuery(
        BuildSqlStatement("Select", TABLE, CSqlColumnList().Add("juindex").Add("_id"),
                          "juday>=? and juday<=? and justate=?", "juindex ASC,_id ASC"));
    statement.BindInt64(dayStart, 1);
    statement.BindInt64(dayEnd, 2);
    statement.BindInt(0, 3);
    return statement;
}

CSqlStatement SelectRound(std::int32_t id) {
    CSqlStatement statement = g_liveDatabase.RunQuery(
        BuildSqlStatement("SELECT", TABLE, CSqlColumnList::Absent(), "_id=?", ""));
    statement.BindInt(id, 1);
    return statement;
}

CSqlStatement SelectRoundOfDay(std::int64_t dayStart, std::int64_t dayEnd, std::int32_t index,
                               std::int32_t id) {
    CSqlStatement statement = g_liveDatabase.RunQuery(
        BuildSqlStatement("SELECT", TABLE, CSqlColumnList().Add("_id").Add("jujson"),
                          "juday>=? and juday<=? and juindex=? and justate=? and _id=?", ""));
    statement.BindInt64(dayStart, 1);
    statement.BindInt64(dayEnd, 2);
    statement.BindInt(index, 3);
    statement.BindInt(0, 4);
    statement.BindInt(id, 5);
    return statement;
}

std::int32_t SelectMaxRoundIndex(std::int64_t dayStart, std::int64_t dayEnd) {
    CSqlStatement statement =
        g_liveDatabase.RunQuery(BuildSqlStatement("SELECT", TABLE, CSqlColumnList().Add("juindex"),
                                                  "juday>=? and juday<=?", "juindex desc limit 1"));
    statement.BindInt64(dayStart, 1);
    statement.BindInt64(dayEnd, 2);
    return statement.ReadScalarInt();
}

bool InsertRound(std::int64_t day, std::int32_t index, const std::string& name,
                 const std::string& document) {
    CSqlStatement statement = g_liveDatabase.RunQuery(BuildSqlStatement(
        "INSERT", TABLE, CSqlColumnList().Add("juday").Add("juindex").Add("juname").Add("jujson"),
        "", ""));
    statement.BindInt64(day, 1);
    statement.BindInt(index, 2);
    statement.BindText(name, 3);
    statement.BindText(document, 4);
    return statement.RunWriter();
}

bool UpdateRound(std::int64_t day, std::int32_t index, const std::string& name,
                 const std::string& document, std::int32_t id) {
    CSqlStatement statement = g_liveDatabase.RunQuery(BuildSqlStatement(
        "UPDATE", TABLE,
        CSqlColumnList().Add("juday").Add("juindex").Add("juname").Add("jujson").Add("justate"),
        "_id=?", ""));
    statement.BindInt64(day, 1);
    statement.BindInt(index, 2);
    statement.BindText(name, 3);
    statement.BindText(document, 4);
    // Saving re-enables the round (justate 0). The _id is the sixth placeholder, after the five
    // SET columns.
    statement.BindInt(0, 5);
    statement.BindInt(id, 6);
    return statement.RunRowWriter();
}

bool UpdateRoundState(std::int32_t id, std::int32_t state) {
    return UpdateRoundStates({id}, state);
}

bool UpdateRoundStates(const std::vector<std::int32_t>& ids, std::int32_t state) {
    // Disabling (state 1) changes only justate. Any other state also sets juday to now, which
    // moves the round into today's window. For example, re-enabling a round from last week lists
    // it under today.
    if (state == 1) {
        CSqlStatement statement = g_liveDatabase.RunQuery(
            BuildSqlStatement("UPDATE", TABLE, CSqlColumnList().Add("justate"), "_id=?", ""));
        statement.BindInt(1, 1);
        // true makes an id with no row fail the run. DeleteRounds passes false, so a missing row
        // still counts as deleted.
        return statement.RunWriterForEachId(ids, 2, true);
    }
    CSqlStatement statement = g_liveDatabase.RunQuery(BuildSqlStatement(
        "UPDATE", TABLE, CSqlColumnList().Add("juday").Add("justate"), "_id=?", ""));
    statement.BindInt64(GetNowStamp(), 1);
    statement.BindInt(state, 2);
    return statement.RunWriterForEachId(ids, 3, true);
}

bool DeleteRound(std::int32_t id) {
    return DeleteRounds({id});
}

bool DeleteRounds(const std::vector<std::int32_t>& ids) {
    CSqlStatement statement = g_liveDatabase.RunQuery(
        BuildSqlStatement("delete", TABLE, CSqlColumnList::Absent(), "_id=?", ""));
    // A row that is gone already is what a delete asks for.
    return statement.RunWriterForEachId(ids, 1, false);
}
