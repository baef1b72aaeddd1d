/*
 * Reads and writes live_subject rows for CQuizQuestionRecord and the quiz panels. Load copies
 * SelectQuizQuestion's columns by index; Insert and Update stamp the row with GetNowStamp at the
 * moment of the call and clear the record only once the write succeeded, so a failed save keeps
 * what the user typed. The bind positions in each writer follow the column list passed to
 * BuildSqlStatement, with the _id of a WHERE bound last. The single-row state and delete functions
 * wrap one id in a vector and run the bulk forms.
 */
#include "data/quiz_question_record.h"

#include "data/live_database.h"
#include "util/date_stamps.h"
#include "util/sql_builder.h"

namespace {
constexpr const char* TABLE = "live_subject";
}

bool CQuizQuestionRecord::Load() {
    CSqlStatement statement = SelectQuizQuestion(_id);
    if (statement.Step() != SQL_STEP_ROW) {
        statement.Finalize();
        return false;
    }
    _id = statement.ColumnInt(0);
    title = statement.ColumnText(1);
    file = statement.ColumnText(2);
    answer = statement.ColumnText(3);
    word = statement.ColumnText(4);
    // subtime is read as 64-bit, the width the writers bind it with.
    subtime = statement.ColumnInt64(5);
    substate = statement.ColumnInt(6);
    statement.Finalize();
    return true;
}

bool CQuizQuestionRecord::Insert() {
    // Only the four texts and a fresh stamp are written; the subtime and substate held in the
    // record are not used.
    if (!InsertQuizQuestion(title, file, answer, word, GetNowStamp()))
        return false;
    Clear();
    return true;
}

bool CQuizQuestionRecord::Update() {
    if (!UpdateQuizQuestion(title, file, answer, word, GetNowStamp(), _id))
        return false;
    Clear();
    // Clear also sets _id to 0, so after a successful update the record describes no stored row.
    return true;
}

void CQuizQuestionRecord::Clear() {
    title.clear();
    file.clear();
    answer.clear();
    word.clear();
    subtime = 0;
    substate = 0;
    // _id 0 is the not-stored marker, so a cleared record is not taken for the row just written.
    _id = 0;
}

int CQuizQuestionRecord::CopyFrom(const CObjectBase& other) {
    const auto* source = dynamic_cast<const CQuizQuestionRecord*>(&other);
    if (!source)
        return 0;
    *this = *source;
    return 1;
}

bool CQuizQuestionRecord::Equals(const CObjectBase& other) const {
    // Equality here is by value: a question record with the same _id and every other field the
    // same matches, and another class never does.
    const auto* record = dynamic_cast<const CQuizQuestionRecord*>(&other);
    return record && _id == record->_id && title == record->title && file == record->file &&
           answer == record->answer && word == record->word && subtime == record->subtime &&
           substate == record->substate;
}

CSqlStatement SelectQuizQuestion(std::int32_t id) {
    CSqlStatement statement = g_liveDatabase.RunQuery(BuildSqlStatement("SELECT", TABLE,
                                                                        CSqlColumnList()
                                                                            .Add("_id")
                                                                            .Add("title")
                                                                            .Add("file")
                                                                            .Add("answer")
                                                                            .Add("word")
                                                                            .Add("subtime")
                                                                            .Add("substate"),
                                                                        "_id=?", ""));
    statement.BindInt(id, 1);
    return statement;
}

bool InsertQuizQuestion(const std::string& title, const std::string& file,
                        const std::string& answer, const std::string& word, std::int64_t subtime) {
    CSqlStatement statement = g_liveDatabase.RunQuery(BuildSqlStatement(
        "", TABLE,
        CSqlColumnList().Add("title").Add("file").Add("answer").Add("word").Add("subtime"), "",
        ""));
    statement.BindText(title, 1);
    statement.BindText(file, 2);
    statement.BindText(answer, 3);
    statement.BindText(word, 4);
    statement.BindInt64(subtime, 5);
    return statement.RunWriter();
}

bool UpdateQuizQuestion(const std::string& title, const std::string& file,
                        const std::string& answer, const std::string& word, std::int64_t subtime,
                        std::int32_t id) {
    CSqlStatement statement = g_liveDatabase.RunQuery(BuildSqlStatement(
        "UPDATE", TABLE,
        CSqlColumnList().Add("title").Add("file").Add("answer").Add("word").Add("subtime").Add(
            "substate"),
        "_id=?", ""));
    statement.BindText(title, 1);
    statement.BindText(file, 2);
    statement.BindText(answer, 3);
    statement.BindText(word, 4);
    statement.BindInt64(subtime, 5);
    // Position 6 forces substate 0, so saving reopens a closed question; position 7 is the _id of
    // the WHERE.
    statement.BindInt(0, 6);
    statement.BindInt(id, 7);
    return statement.RunRowWriter();
}

bool UpdateQuizQuestionState(std::int32_t id, std::int32_t state) {
    return UpdateQuizQuestionStates({id}, state);
}

bool UpdateQuizQuestionStates(const std::vector<std::int32_t>& ids, std::int32_t state) {
    CSqlStatement statement = g_liveDatabase.RunQuery(
        BuildSqlStatement("UPDATE", TABLE, CSqlColumnList().Add("substate"), "_id=?", ""));
    statement.BindInt(state, 1);
    // State at position 1, each id at position 2 in turn; true turns a row that is gone into a
    // failure, while the delete below passes false.
    return statement.RunWriterForEachId(ids, 2, true);
}

bool DeleteQuizQuestion(std::int32_t id) {
    return DeleteQuizQuestions({id});
}

bool DeleteQuizQuestions(const std::vector<std::int32_t>& ids) {
    CSqlStatement statement = g_liveDatabase.RunQuery(
        BuildSqlStatement("delete", TABLE, CSqlColumnList::Absent(), "_id=?", ""));
    // A row that is gone already is what a delete asks for.
    return statement.RunWriterForEachId(ids, 1, false);
}
