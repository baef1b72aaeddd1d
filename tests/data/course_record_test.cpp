/*
 * Exercises CCourseRecord against a fresh live database. Courses are built from a two-section
 * document, then inserted, loaded, updated, listed and deleted through the record and the table
 * functions. The section getters and ParseDocument are also checked on out-of-range and malformed
 * input. StoreCourseRow writes raw edujson text straight into live_edu, so a row can hold a
 * document that the record itself would never save.
 */
#include "live_database_fixture.h"

#include "data/course_document.h"
#include "data/course_record.h"
#include "platform/testing/virtual_time.h"

namespace {

// Each entry is ordered as name, file, word. The tests read index 1's file and index 0's word.
const std::vector<CCourseSection> SECTIONS = {
    {"第一节 开场", "/课程/1.png", "先打招呼"},
    {"第二节", "/课程/2.mp4", "播放视频"},
};

// The document goes out to text and back through ParseDocument, so each course also tests the
// round trip.
CCourseRecord MakeCourse(const std::string& title) {
    CCourseRecord course;
    course.eduname = title;
    EXPECT_TRUE(course.ParseDocument(BuildCourseDocument(SECTIONS).ToText()));
    return course;
}

// The id binds to parameter 1 and the edujson text to parameter 2. The name, edutime and edustate
// are fixed by the SQL.
bool StoreCourseRow(std::int32_t id, const std::string& edujson) {
    CSqlStatement insert = g_liveDatabase.RunQuery(
        "INSERT INTO live_edu(_id,eduname,edujson,edutime,edustate) VALUES (?,'坏课',?,1,1)");
    insert.BindInt(id, 1);
    insert.BindText(edujson, 2);
    return insert.RunWriter();
}

} // namespace

using CCourseRecordTest = CLiveDatabaseTest;

// Insert changes neither _id nor edutime on the object. The stored row is loaded back as id 1,
// stamped STAMP_NOW from the frozen clock, with state 0.
TEST_F(CCourseRecordTest, InsertedCourseLoadsBackWithItsSections) {
    CCourseRecord course = MakeCourse("茶艺入门");
    course.edutime = 1;
    ASSERT_TRUE(course.Insert());
    EXPECT_EQ(course._id, 0);
    EXPECT_EQ(course.edutime, 1); // the stamp goes to the row only

    CCourseRecord loaded;
    loaded._id = 1;
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.GetRecordName(), "茶艺入门");
    EXPECT_EQ(loaded.edutime, STAMP_NOW);
    EXPECT_EQ(loaded.edustate, 0);
    ASSERT_EQ(loaded.sectionTexts.size(), 2u);
    EXPECT_EQ(loaded.GetSectionFile(1), "/课程/2.mp4");
    EXPECT_EQ(loaded.GetSectionWord(0), "先打招呼");
    EXPECT_EQ(loaded.GetDocument().ToText(), course.GetDocument().ToText());
}

TEST_F(CCourseRecordTest, SectionReadsOutsideOrBrokenGiveEmptyText) {
    CCourseRecord course;
    ASSERT_TRUE(course.ParseDocument(
        R"({"secs":[{"name":"a","word":"w"},"not an object",5,{"file":"/f.png"}]})"));
    ASSERT_EQ(course.sectionTexts.size(), 4u);
    // Indexes -1 and 4 fall outside the four entries. Entries 1 and 2 are not objects, so they
    // yield empty text. A missing "file" or "word" key also yields empty text.
    const struct {
        std::int32_t index;
        const char* file;
        const char* word;
    } cases[] = {
        {-1, "", ""}, {0, "", "w"}, {1, "", ""}, {2, "", ""}, {3, "/f.png", ""}, {4, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(course.GetSectionFile(c.index), c.file);
        EXPECT_EQ(course.GetSectionWord(c.index), c.word);
    }
}

TEST_F(CCourseRecordTest, ParseDocumentKeepsSectionsUnlessTheTextParses) {
    // A text that fails to parse keeps the two sections from MakeCourse. A text that parses but
    // has no usable "secs" array empties them.
    const struct {
        const char* name;
        const char* text;
        bool parsed;
        std::size_t sections;
    } cases[] = {
        {"empty text", "", false, 2},
        {"not JSON", "{坏", false, 2},
        {"no secs", R"({"title":"x"})", true, 0},
        {"secs not an array", R"({"secs":{"name":"x"}})", true, 0},
        {"no sections", R"({"secs":[]})", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCourseRecord course = MakeCourse("课");
        EXPECT_EQ(course.ParseDocument(c.text), c.parsed);
        EXPECT_EQ(course.sectionTexts.size(), c.sections);
    }
}

TEST_F(CCourseRecordTest, DamagedDocumentLoadsWithoutThePreviousSections) {
    ASSERT_TRUE(MakeCourse("好课").Insert());
    // Each pass deletes row 9 first so the fixed id can be inserted again. Unlike a failed
    // ParseDocument, loading a damaged row drops the sections left by the earlier Load of row 1.
    for (const char* edujson : {"", "{坏", "[]"}) {
        SCOPED_TRACE(edujson);
        ASSERT_TRUE(RunSql("DELETE FROM live_edu WHERE _id=9"));
        ASSERT_TRUE(StoreCourseRow(9, edujson));
        CCourseRecord panel; // the panel keeps one record and loads courses in turn
        panel._id = 1;
        ASSERT_TRUE(panel.Load());
        panel._id = 9;
        ASSERT_TRUE(panel.Load());
        EXPECT_EQ(panel.GetRecordName(), "坏课");
        EXPECT_TRUE(panel.sectionTexts.empty());
        EXPECT_EQ(panel.GetSectionFile(0), "");
        EXPECT_EQ(panel.GetDocument().ToText(), "");
    }
}

TEST_F(CCourseRecordTest, UpdateEnablesAndRestamps) {
    ASSERT_TRUE(MakeCourse("旧").Insert());
    ASSERT_TRUE(UpdateCourseState(1, 1));
    // The virtual clock moves forward after the state is set to 1. Update then writes the new
    // name, restamps edutime from the new now and writes edustate as 0.
    ptest::SetVirtualNow(CLocalDateTime{2024, 3, 5, 20, 0, 0, 0, 2});

    CCourseRecord course;
    course._id = 1;
    ASSERT_TRUE(course.Load());
    EXPECT_EQ(course.edustate, 1);
    course.eduname = "新";
    ASSERT_TRUE(course.Update());
    EXPECT_EQ(QueryTexts("SELECT eduname||'|'||edutime||'|'||edustate FROM live_edu"),
              std::vector<std::string>{"新|20240305200000|0"});
}

TEST_F(CCourseRecordTest, ActiveListDeleteAndMissingRows) {
    for (const char* title : {"一", "二", "一"}) // titles need not be unique
        ASSERT_TRUE(MakeCourse(title).Insert());
    // Rows get ids 1 to 3. Row 1 is set to state 2 and row 3 is deleted. A repeated delete and a
    // duplicate id list both still succeed, while state updates that hit no row return false.
    ASSERT_TRUE(UpdateCourseState(1, 2));
    ASSERT_TRUE(DeleteCourse(3));
    EXPECT_TRUE(DeleteCourse(3)) << "a row that is gone is what a delete asks for";
    EXPECT_FALSE(UpdateCourseState(0, 3)) << "a state of a row that is gone was not saved";
    EXPECT_FALSE(UpdateCourseStates(0, {1, 3}));
    EXPECT_TRUE(DeleteCourses({3, 3}));

    std::vector<std::string> rows;
    CSqlStatement statement = SelectActiveCourses();
    // Of the remaining rows, row 1 (state 2) is listed and row 2 (state 0) is not. Each row is
    // joined as id, name and stamp.
    while (statement.Step() == SQL_STEP_ROW) {
        rows.push_back(std::to_string(statement.ColumnInt(0)) + statement.ColumnText(1) +
                       std::to_string(statement.ColumnInt64(2)));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"1一20240301153000"}));

    CCourseRecord course = MakeCourse("留");
    // The row at id 3 is gone, so Load fails and every field of the record keeps its earlier
    // value.
    course._id = 3;
    EXPECT_FALSE(course.Load());
    EXPECT_EQ(course._id, 3);
    EXPECT_EQ(course.eduname, "留");
    EXPECT_EQ(course.sectionTexts.size(), 2u);
}

TEST_F(CCourseRecordTest, ClearStartsANewCourse) {
    CCourseRecord course = MakeCourse("课");
    course._id = 4;
    course.edutime = 5;
    course.edustate = 1;
    // Clear resets the ids, stamps and name. A record that held a document keeps an empty object,
    // while a never-loaded record keeps a null document.
    course.Clear();
    EXPECT_EQ(course._id, 0);
    EXPECT_EQ(course.edutime, 0);
    EXPECT_EQ(course.edustate, 0);
    EXPECT_EQ(course.eduname, "");
    EXPECT_TRUE(course.sectionTexts.empty());
    EXPECT_TRUE(course.GetDocument().IsObject()); // stays an object, now empty
    EXPECT_EQ(course.GetDocument().ToText(), "");

    CCourseRecord fresh;
    fresh.Clear();
    EXPECT_TRUE(fresh.GetDocument().IsNull());
}
