#pragma once

#include "platform/core/object_base.h"
#include "util/sql_statement.h"

#include <cstdint>
#include <string>
#include <vector>

// One quiz question (a row of live_subject) in memory. The quiz panel and the quiz editor read
// and write the fields directly; Insert and Update clear the record once the row is written,
// so the editor's next save starts a new question.
class CQuizQuestionRecord : public CObjectBase {
public:
    std::int32_t _id = 0; // 0: not stored yet
    std::string title;
    std::string file; // picture or video of the question
    std::string answer;
    std::string word; // live script
    std::int64_t subtime = 0;
    std::int32_t substate = 0; // 0 open, 1 closed

    // Reads the row with the record's _id into every field; false, with nothing changed, when
    // there is no such row or no database.
    bool Load();
    // Writes a new row from the four texts, stamped now; the record is cleared on success and
    // keeps the user's input on failure.
    bool Insert();
    // Rewrites the row with _id from the four texts, stamped now and open again; the record is
    // cleared on success. False, with the record kept, when no row has that _id any more.
    bool Update();
    void Clear();

    std::string GetFile() const { return file; }

    // Copies every field from another question record; 0 (nothing copied) for another class.
    int CopyFrom(const CObjectBase& other);
    // True when the other object is a question record with the same fields.
    bool Equals(const CObjectBase& other) const;
};

CSqlStatement SelectQuizQuestion(std::int32_t id);
bool InsertQuizQuestion(const std::string& title, const std::string& file,
                        const std::string& answer, const std::string& word, std::int64_t subtime);
// Also opens the question again (substate 0).
bool UpdateQuizQuestion(const std::string& title, const std::string& file,
                        const std::string& answer, const std::string& word, std::int64_t subtime,
                        std::int32_t id);
bool UpdateQuizQuestionState(std::int32_t id, std::int32_t state);
bool DeleteQuizQuestion(std::int32_t id);
// The bulk forms run one prepared statement for all ids (inside the caller's transaction). A
// state change fails when a row is gone (deleted meanwhile by another user of live.db); a
// delete of a row that is gone succeeds.
bool UpdateQuizQuestionStates(const std::vector<std::int32_t>& ids, std::int32_t state);
bool DeleteQuizQuestions(const std::vector<std::int32_t>& ids);
