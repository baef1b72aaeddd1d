/*
 * Loads, reads and saves course rows of live_edu on g_liveDatabase. CCourseRecord keeps the title,
 * the parsed course document and the text of each "secs" element. Load fills these through
 * SelectCourse. The section getters parse one stored text per call through ReadCourseSection.
 * Insert and Update pass the title and the serialised document to the free write functions. Each
 * free function prepares one statement and binds its placeholders by 1-based position in column
 * order, with the WHERE clause's _id bound last.
 */
#include "data/course_record.h"

#include "data/course_document.h"
#include "data/live_database.h"
#include "util/date_stamps.h"
#include "util/sql_builder.h"

namespace {

constexpr const char* TABLE = "live_edu";

// The bounds check comes first, so a negative or too large index yields nothing instead of reading
// past the vector. For example, 3 with three sections (valid 0 to 2) yields nothing.
std::optional<CCourseSection> ReadSection(const std::vector<std::string>& texts,
                                          std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= texts.size())
        return std::nullopt;
    return ReadCourseSection(texts[static_cast<std::size_t>(index)]);
}

} // namespace

void CCourseRecord::Clear() {
    _id = 0;
    edutime = 0;
    edustate = 0;
    eduname.clear();
    if (edujson.IsObject())
        edujson.Parse("{}");
    else if (edujson.IsArray())
        edujson.Parse("[]");
    else
        edujson.Reset();
    sectionTexts.clear();
}

bool CCourseRecord::ParseDocument(std::string_view text) {
    if (text.empty() || !edujson.Parse(text))
        return false;
    sectionTexts = edujson.GetArrayTexts("secs");
    return true;
}

bool CCourseRecord::Load() {
    CSqlStatement statement = SelectCourse(_id);
    if (statement.Step() != SQL_STEP_ROW) {
        statement.Finalize();
        return false;
    }
    // Column positions follow SelectCourse's list: 1 eduname, 2 edujson, 3 edutime, 4 edustate.
    eduname = statement.ColumnText(1);
    // A row whose document is empty or damaged must not keep the sections of the course
    // loaded before it, which the panel would show under this title.
    edujson.Reset();
    sectionTexts.clear();
    // The result is ignored: after a failed parse the document stays reset and the section list
    // empty, and Load still reports the row as found.
    ParseDocument(statement.ColumnText(2));
    edutime = statement.ColumnInt64(3);
    edustate = statement.ColumnInt(4);
    statement.Finalize();
    return true;
}

std::string CCourseRecord::GetSectionFile(std::int32_t index) const {
    const std::optional<CCourseSection> section = ReadSection(sectionTexts, index);
    return section ? section->file : std::string();
}

std::string CCourseRecord::GetSectionWord(std::int32_t index) const {
    const std::optional<CCourseSection> section = ReadSection(sectionTexts, index);
    return section ? section->word : std::string();
}

bool CCourseRecord::Insert() {
    return InsertCourse(eduname, edujson.ToText(), GetNowStamp());
}

bool CCourseRecord::Update() {
    return UpdateCourse(eduname, edujson.ToText(), GetNowStamp(), _id);
}

int CCourseRecord::CopyFrom(const CObjectBase& other) {
    // dynamic_cast gives null for any other CObjectBase class, so only a course record is ever
    // copied. Assignment then takes every member, the section texts included.
    const auto* source = dynamic_cast<const CCourseRecord*>(&other);
    if (!source)
        return 0;
    *this = *source;
    return 1;
}

bool CCourseRecord::Equals(const CObjectBase& other) const {
    return this == &other;
}

CSqlStatement SelectActiveCourses() {
    return g_liveDatabase.RunQuery(BuildSqlStatement(
        "SELECT", TABLE, CSqlColumnList().Add("_id").Add("eduname").Add("edutime"), "edustate=0",
        "_id ASC"));
}

CSqlStatement SelectCourse(std::int32_t id) {
    CSqlStatement statement = g_liveDatabase.RunQuery(BuildSqlStatement(
        "SELECT", TABLE,
        CSqlColumnList().Add("_id").Add("eduname").Add("edujson").Add("edutime").Add("edustate"),
        "_id=?", ""));
    // Placeholder 1 is the _id of the WHERE clause.
    statement.BindInt(id, 1);
    return statement;
}

bool InsertCourse(const std::string& eduname, const std::string& edujson, std::int64_t edutime) {
    CSqlStatement statement = g_liveDatabase.RunQuery(BuildSqlStatement(
        "INSERT", TABLE, CSqlColumnList().Add("eduname").Add("edujson").Add("edutime"), "", ""));
    statement.BindText(eduname, 1);
    statement.BindText(edujson, 2);
    statement.BindInt64(edutime, 3);
    return statement.RunWriter();
}

bool UpdateCourse(const std::string& eduname, const std::string& edujson, std::int64_t edutime,
                  std::int32_t id) {
    CSqlStatement statement = g_liveDatabase.RunQuery(BuildSqlStatement(
        "UPDATE", TABLE,
        CSqlColumnList().Add("eduname").Add("edujson").Add("edutime").Add("edustate"), "_id=?",
        ""));
    statement.BindText(eduname, 1);
    statement.BindText(edujson, 2);
    statement.BindInt64(edutime, 3);
    // Binding 0 to edustate re-enables a disabled course on every save. The _id is the fifth
    // placeholder, after the four SET columns.
    statement.BindInt(0, 4);
    statement.BindInt(id, 5);
    return statement.RunRowWriter();
}

bool UpdateCourseState(std::int32_t state, std::int32_t id) {
    return UpdateCourseStates(state, {id});
}

bool UpdateCourseStates(std::int32_t state, const std::vector<std::int32_t>& ids) {
    CSqlStatement statement = g_liveDatabase.RunQuery(
        BuildSqlStatement("UPDATE", TABLE, CSqlColumnList().Add("edustate"), "_id=?", ""));
    statement.BindInt(state, 1);
    // The state is bound once. Each id then goes to placeholder 2 in turn, and the true flag makes
    // a missing row fail the run, unlike DeleteCourses.
    return statement.RunWriterForEachId(ids, 2, true);
}

bool DeleteCourse(std::int32_t id) {
    return DeleteCourses({id});
}

bool DeleteCourses(const std::vector<std::int32_t>& ids) {
    CSqlStatement statement = g_liveDatabase.RunQuery(
        BuildSqlStatement("delete", TABLE, CSqlColumnList::Absent(), "_id=?", ""));
    // A row that is gone already is what a delete asks for.
    return statement.RunWriterForEachId(ids, 1, false);
}
