/*
 * Tests the quiz question record against a live database fixture whose live_subject table starts
 * empty, so the first inserted row gets _id 1. Insert and Update each write their row, then clear
 * the record back to its default state. Load reads one row by _id. Insert ignores the record's own
 * stamp and state: it writes the virtual now and state 0. Update writes every field but resets the
 * state to 0 and restamps with the current virtual time. The free functions change the state of
 * one row or delete one row, and CopyFrom accepts only another quiz question.
 */
#include "live_database_fixture.h"

#include "data/product_record.h"
#include "data/quiz_question_record.h"
#include "platform/testing/virtual_time.h"

namespace {

// The stamp and state here differ from what Insert stores, so the load-back proves that Insert
// ignores both.
CQuizQuestionRecord MakeQuestion() {
    CQuizQuestionRecord question;
    question.title = "长城有多长？";
    question.file = "/媒体/长城.png";
    question.answer = "两万多公里";
    question.word = "大家猜一猜";
    question.subtime = 19990101000000; // the record's own stamp is never written
    question.substate = 1;
    return question;
}

void ExpectCleared(const CQuizQuestionRecord& record) {
    // A cleared record equals a default-constructed one, so _id is reset too and must be set again
    // before Load.
    EXPECT_TRUE(record.Equals(CQuizQuestionRecord()));
}

} // namespace

using CQuizQuestionRecordTest = CLiveDatabaseTest;

TEST_F(CQuizQuestionRecordTest, InsertWritesNowClearsAndLoadsBack) {
    CQuizQuestionRecord question = MakeQuestion();
    ASSERT_TRUE(question.Insert());
    ExpectCleared(question);

    // The fixture table starts empty, so the first insert gets _id 1.
    question._id = 1;
    ASSERT_TRUE(question.Load());
    CQuizQuestionRecord expected = MakeQuestion();
    expected._id = 1;
    expected.subtime = STAMP_NOW;
    expected.substate = 0;
    EXPECT_TRUE(question.Equals(expected));
}

TEST_F(CQuizQuestionRecordTest, UpdateReopensRestampsAndClears) {
    CQuizQuestionRecord question = MakeQuestion();
    ASSERT_TRUE(question.Insert());
    // Sets the stored state to 1 so the test can later show that Update writes it back to 0.
    ASSERT_TRUE(UpdateQuizQuestionState(1, 1));
    // Moves virtual time so that Update's stamp differs from Insert's; it reads back as
    // 20240302080005.
    ptest::SetVirtualNow(CLocalDateTime{2024, 3, 2, 8, 0, 5, 0, 6});

    question._id = 1;
    ASSERT_TRUE(question.Load());
    // Load brought in the state that UpdateQuizQuestionState wrote. Update must still store 0 even
    // though the record holds 1.
    EXPECT_EQ(question.substate, 1);
    question.answer = "很长";
    ASSERT_TRUE(question.Update());
    ExpectCleared(question);

    question._id = 1;
    ASSERT_TRUE(question.Load());
    EXPECT_EQ(question.answer, "很长");
    EXPECT_EQ(question.substate, 0);
    EXPECT_EQ(question.subtime, 20240302080005);
}

// Load on an id with no row returns false and touches no field, so _id stays 7 and the other
// fields keep MakeQuestion's values.
TEST_F(CQuizQuestionRecordTest, MissingRowLeavesTheRecordAsItWas) {
    CQuizQuestionRecord question = MakeQuestion();
    question._id = 7;
    EXPECT_FALSE(question.Load());
    CQuizQuestionRecord expected = MakeQuestion();
    expected._id = 7;
    EXPECT_TRUE(question.Equals(expected));
}

TEST_F(CQuizQuestionRecordTest, StateChangesAndDeleteActOnOneRow) {
    CQuizQuestionRecord question = MakeQuestion();
    ASSERT_TRUE(question.Insert());
    question = MakeQuestion();
    ASSERT_TRUE(question.Insert());

    // Two rows exist with _id 1 and 2, and each call changes only the row it names. The state
    // value is not range-checked.
    EXPECT_TRUE(UpdateQuizQuestionState(2, 1));
    EXPECT_TRUE(UpdateQuizQuestionState(1, 5)); // stored as given
    EXPECT_EQ(QueryTexts("SELECT substate FROM live_subject ORDER BY _id"),
              (std::vector<std::string>{"5", "1"}));
    EXPECT_TRUE(DeleteQuizQuestion(1));
    // Deleting an id that is already gone still reports success, so the return value does not show
    // whether a row existed.
    EXPECT_TRUE(DeleteQuizQuestion(1)); // a missing row still completes
    EXPECT_EQ(QueryTexts("SELECT _id FROM live_subject"), std::vector<std::string>{"2"});
}

TEST_F(CQuizQuestionRecordTest, EmptyTextsInsertAsEmptyStrings) {
    CQuizQuestionRecord question;
    // A default record stores empty strings, not NULLs, and state 0. The query matches on both.
    ASSERT_TRUE(question.Insert());
    EXPECT_EQ(QueryInt64("SELECT count(*) FROM live_subject WHERE title='' AND file='' AND "
                         "answer='' AND word='' AND substate=0"),
              1);
}

TEST_F(CQuizQuestionRecordTest, CopyFromTakesOnlyQuestions) {
    CQuizQuestionRecord question = MakeQuestion();
    CQuizQuestionRecord copy;
    EXPECT_EQ(copy.CopyFrom(question), 1);
    EXPECT_TRUE(copy.Equals(question));
    // CopyFrom returns 1 when it copies from a quiz question and 0 for any other record type. A
    // failed copy leaves the target unchanged.
    EXPECT_EQ(copy.CopyFrom(CProductRecord()), 0);
    EXPECT_TRUE(copy.Equals(question));
}
