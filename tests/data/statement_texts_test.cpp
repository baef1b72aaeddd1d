/*
 * Pins the exact SQL text that each table function and record method runs on the shared live.db
 * handle. It installs an SQLite statement trace that appends each statement's text to a vector as
 * the statement starts. Each case clears the vector, makes one call, and expects exactly one
 * recorded text, so a call that runs no statement or two statements fails. Functions that return a
 * reader statement are stepped once through StepOnce, because the trace fires only when a
 * statement runs. Default records and small ids are used because only the text matters, not
 * whether a row matches.
 */
#include "live_database_fixture.h"

#include "data/course_record.h"
#include "data/emoticon_table.h"
#include "data/nine_grid_round_record.h"
#include "data/product_record.h"
#include "data/quiz_question_record.h"
#include "util/date_stamps.h"

#include <functional>

#include <sqlite3.h>

// The query list and the quiz panel build their own statements beside these, and other versions
// of the program share live.db, so every table function must run exactly its statement text.

namespace {

// Trace callback for SQLITE_TRACE_STMT. For that event, SQLite passes the prepared statement's
// unexpanded SQL text as the last argument, and context is the vector given to sqlite3_trace_v2.
// The return value is ignored for this event.
int RecordStatement(unsigned /*type*/, void* context, void* /*statement*/, void* sql) {
    static_cast<std::vector<std::string>*>(context)->push_back(static_cast<const char*>(sql));
    return 0;
}

// Steps a reader once so that the trace sees it run.
void StepOnce(CSqlStatement statement) {
    // Stepping is what makes the trace fire. Finalize then releases the statement that was taken
    // by value, so no case leaves a reader open.
    statement.Step();
    statement.Finalize();
}

} // namespace

using CStatementTextsTest = CLiveDatabaseTest;

TEST_F(CStatementTextsTest, EveryTableFunctionRunsItsExactText) {
    // Only LoadByDayAndIndex needs a date, and its value does not matter because the test checks
    // only the text.
    const double date = DateTimeToOleDate(CLocalDateTime{2024, 3, 1, 10, 0, 0, 0, 5});
    // Pairs one expected statement text with the call that runs it. Some functions pick a
    // statement by argument. SelectEmoticons(0) lists every emoticon ordered by px, while a
    // nonzero id reads one row. UpdateRoundState with state 0 also rewrites juday, unlike state 1.
    const struct {
        const char* expected;
        std::function<void()> call;
    } cases[] = {
        {"SELECT _id,txName,tx,px From live_tx ORDER BY px desc;",
         [] { StepOnce(SelectEmoticons(0)); }},
        {"SELECT _id,txName,tx,px From live_tx WHERE _id=?;", [] { StepOnce(SelectEmoticons(3)); }},
        {"SELECT px From live_tx ORDER BY px DESC Limit 1;", [] { SelectMaxEmoticonOrder(); }},
        {"SELECT _id From live_tx ORDER BY _id DESC Limit 1;", [] { SelectLastEmoticonId(); }},
        {"INSERT OR IGNORE INTO live_tx(txName,tx,px) VALUES (?,?,?);",
         [] { InsertEmoticon("n", "{}"); }},
        {"UPDATE live_tx SET txName=?,tx=? WHERE _id=?;", [] { UpdateEmoticon("n", "{}", 1); }},
        {"UPDATE live_tx SET px=? WHERE _id=?;", [] { UpdateEmoticonOrder(1, 2); }},
        {"DELETE FROM live_tx WHERE _id=?;", [] { DeleteEmoticon(1); }},

        {"SELECT _id,title,file,answer,word,subtime,substate From live_subject WHERE _id=?;",
         [] {
             // Even a default record with no id runs the WHERE _id=? read.
             CQuizQuestionRecord question;
             question.Load();
         }},
        {"INSERT OR IGNORE INTO live_subject(title,file,answer,word,subtime) VALUES (?,?,?,?,?);",
         [] {
             CQuizQuestionRecord question;
             // Insert on live_subject uses INSERT OR IGNORE and never names substate, so the
             // column default applies.
             question.Insert();
         }},
        {"UPDATE live_subject SET title=?,file=?,answer=?,word=?,subtime=?,substate=? WHERE "
         "_id=?;",
         [] {
             CQuizQuestionRecord question;
             question.Update();
         }},
        {"UPDATE live_subject SET substate=? WHERE _id=?;", [] { UpdateQuizQuestionState(1, 1); }},
        {"DELETE FROM live_subject WHERE _id=?;", [] { DeleteQuizQuestion(1); }},

        {"SELECT juindex,_id From live_ju WHERE juday>=? and juday<=? and justate=? ORDER BY "
         "juindex ASC,_id ASC;",
         [] { StepOnce(SelectRoundIndexesOfDay(1, 2)); }},
        {"SELECT * From live_ju WHERE _id=?;",
         [] {
             // The round record is the only one read with SELECT *, so its Load depends on the
             // live_ju column order.
             CNineGridRoundRecord round;
             round.Load();
         }},
        {"SELECT _id,jujson From live_ju WHERE juday>=? and juday<=? and juindex=? and justate=? "
         "and _id=?;",
         [date] {
             CNineGridRoundRecord round;
             round.LoadByDayAndIndex(date, 1, 1);
         }},
        {"SELECT juindex From live_ju WHERE juday>=? and juday<=? ORDER BY juindex desc limit 1;",
         [] { SelectMaxRoundIndex(1, 2); }},
        {"INSERT INTO live_ju(juday,juindex,juname,jujson) VALUES (?,?,?,?);",
         [] {
             // Round, product and course inserts use a plain INSERT without OR IGNORE, unlike the
             // emoticon and quiz inserts.
             CNineGridRoundRecord round;
             round.Insert();
         }},
        {"UPDATE live_ju SET juday=?,juindex=?,juname=?,jujson=?,justate=? WHERE _id=?;",
         [] {
             CNineGridRoundRecord round;
             round.Update();
         }},
        {"UPDATE live_ju SET justate=? WHERE _id=?;", [] { UpdateRoundState(1, 1); }},
        {"UPDATE live_ju SET juday=?,justate=? WHERE _id=?;", [] { UpdateRoundState(1, 0); }},
        {"DELETE FROM live_ju WHERE _id=?;", [] { DeleteRound(1); }},

        {"SELECT _id,spname,spstate From live_sps WHERE spstate=0 ORDER BY _id ASC;",
         [] { StepOnce(SelectActiveProducts("ASC")); }},
        {"SELECT _id,spname,bgpimg,price,way,spimgs,spword,sptime,spstate From live_sps WHERE "
         "_id=?;",
         [] {
             CProductRecord product;
             product.Load();
         }},
        {"INSERT INTO live_sps(spname,bgpimg,price,way,spimgs,spword,sptime) VALUES "
         "(?,?,?,?,?,?,?);",
         [] {
             CProductRecord product;
             product.Insert();
         }},
        {"UPDATE live_sps SET spname=?,bgpimg=?,price=?,way=?,spimgs=?,spword=?,sptime=?,"
         "spstate=? WHERE _id=?;",
         [] {
             CProductRecord product;
             product.Update();
         }},
        {"UPDATE live_sps SET spstate=? WHERE _id=?;", [] { UpdateProductState(1, 1); }},
        {"DELETE FROM live_sps WHERE _id=?;", [] { DeleteProduct(1); }},

        {"SELECT _id,eduname,edutime From live_edu WHERE edustate=0 ORDER BY _id ASC;",
         [] { StepOnce(SelectActiveCourses()); }},
        {"SELECT _id,eduname,edujson,edutime,edustate From live_edu WHERE _id=?;",
         [] {
             CCourseRecord course;
             course.Load();
         }},
        {"INSERT INTO live_edu(eduname,edujson,edutime) VALUES (?,?,?);",
         [] {
             CCourseRecord course;
             course.Insert();
         }},
        {"UPDATE live_edu SET eduname=?,edujson=?,edutime=?,edustate=? WHERE _id=?;",
         [] {
             CCourseRecord course;
             course.Update();
         }},
        {"UPDATE live_edu SET edustate=? WHERE _id=?;", [] { UpdateCourseState(1, 1); }},
        {"DELETE FROM live_edu WHERE _id=?;", [] { DeleteCourse(1); }},
    };

    std::vector<std::string> texts;
    // The assertion stops the test before any case runs without a trace, because every case would
    // otherwise fail with an empty list.
    ASSERT_EQ(
        sqlite3_trace_v2(g_liveDatabase.GetHandle(), SQLITE_TRACE_STMT, RecordStatement, &texts),
        SQLITE_OK);
    for (const auto& c : cases) {
        // Cleared per case so each expectation sees only the statements of its own call.
        texts.clear();
        c.call();
        EXPECT_EQ(texts, std::vector<std::string>{c.expected});
    }
    // Removes the trace before texts goes out of scope, because the callback holds a pointer to
    // this local vector.
    sqlite3_trace_v2(g_liveDatabase.GetHandle(), 0, nullptr, nullptr);
}
