/*
 * Tests CNineGridRoundRecord and the round queries against live_ju. A round stored the way the
 * editor stores it, through BuildRoundDocument and ApplyDocument, must load back field by field,
 * and partial or unreadable jujson must load as the readers expect. Rounds are found by a day
 * range and a number, listed in a fixed order, and enabling or disabling one changes juday and
 * justate in the row. Stamps are 14-digit YYYYMMDDhhmmss integers, so a day is the inclusive range
 * from its 000000 stamp to its 235959 stamp.
 */
#include "live_database_fixture.h"

#include "data/nine_grid_round_record.h"
#include "data/round_document.h"
#include "util/date_stamps.h"

namespace {

// DAY_STAMP lies inside the range DAY_START to DAY_END.
constexpr std::int64_t DAY_STAMP = 20240301093000;
constexpr std::int64_t DAY_START = 20240301000000;
constexpr std::int64_t DAY_END = 20240301235959;

// Item i gets name number i+1, picture number i and price i; for i=1 that is 奖品2, /奖品/1.png and
// price 1, the text checked for itemTexts[1].
std::vector<CRoundItem> MakeItems(int count) {
    std::vector<CRoundItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back({"奖品" + std::to_string(i + 1), "/奖品/" + std::to_string(i) + ".png", i});
    return items;
}

// Stores a round the way the round editor does.
bool SaveRound(std::int64_t day, std::int32_t index, const std::string& name, std::int32_t id = 0) {
    CNineGridRoundRecord record;
    record._id = id;
    const CJsonDocument document = BuildRoundDocument(day, index, name, "说明", MakeItems(8));
    // The built document is applied with empty text; an id of 0 inserts a new row, any other id
    // updates that row.
    record.ApplyDocument(&document, "");
    return id == 0 ? record.Insert() : record.Update();
}

// Collects column 0 (the round number) of each row the day listing returns, as text.
std::vector<std::string> ReadIndexesOfDay() {
    std::vector<std::string> indexes;
    CSqlStatement statement = SelectRoundIndexesOfDay(DAY_START, DAY_END);
    while (statement.Step() == SQL_STEP_ROW)
        indexes.push_back(std::to_string(statement.ColumnInt(0)));
    return indexes;
}

} // namespace

using CNineGridRoundRecordTest = CLiveDatabaseTest;

TEST_F(CNineGridRoundRecordTest, SavedRoundLoadsBackEveryField) {
    ASSERT_TRUE(SaveRound(DAY_STAMP, 3, "第三局"));
    EXPECT_EQ(QueryTexts("SELECT juday||'|'||juindex||'|'||juname||'|'||justate FROM live_ju"),
              std::vector<std::string>{"20240301093000|3|第三局|0"});

    CNineGridRoundRecord record;
    // The table is empty before this test, so the first saved round has _id 1.
    record._id = 1;
    ASSERT_TRUE(record.Load());
    EXPECT_EQ(record._id, 1);
    EXPECT_EQ(record.juday, DAY_STAMP);
    EXPECT_EQ(record.juindex, 3);
    EXPECT_EQ(record.GetName(), "第三局");
    EXPECT_EQ(record.GetNotes(), "说明");
    ASSERT_EQ(record.itemTexts.size(), 8u);
    EXPECT_EQ(record.itemTexts[1], R"({"img":"/奖品/1.png","name":"奖品2","price":1})");
    // Every member was there, so reading added nothing to the document.
    EXPECT_EQ(record.GetDocument().ToText(), QueryTexts("SELECT jujson FROM live_ju")[0]);
}

// Each case stores row _id 5 with juindex 7 and juname 'x', then loads it into a record that
// already holds a name, notes and four items.
TEST_F(CNineGridRoundRecordTest, DocumentVariantsLoadAsTheReadersExpect) {
    const struct {
        const char* name;
        const char* jujson;
        std::size_t itemCount;
        const char* notes;
        const char* roundName;
        std::int32_t roundNumber;
    } cases[] = {
        {"no imgs", R"({"day":1,"index":2,"msg":"m","name":"n"})", 0, "m", "n", 2},
        {"imgs not an array", R"({"imgs":{"a":1},"msg":"m","name":"n","index":2})", 0, "m", "n", 2},
        {"no msg", R"({"imgs":[{"img":"a"}],"name":"n","index":2})", 1, "", "n", 2},
        // Nothing to read: the fields keep what the record held, the number comes from the row.
        {"empty text", "", 4, "旧说明", "旧名", 7},
        {"not JSON", "损坏的{", 4, "旧说明", "旧名", 7},
        {"empty object", "{}", 4, "旧说明", "旧名", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(RunSql("DELETE FROM live_ju"));
        CSqlStatement insert = g_liveDatabase.RunQuery(
            "INSERT INTO live_ju(_id,juday,juindex,juname,jujson) VALUES (5,?,7,'x',?)");
        // The bind helpers take the value first and the parameter position second.
        insert.BindInt64(DAY_STAMP, 1);
        insert.BindText(c.jujson, 2);
        ASSERT_TRUE(insert.RunWriter());

        CNineGridRoundRecord record;
        record._id = 5;
        record.juname = "旧名";
        record.notes = "旧说明";
        record.itemTexts = {"a", "b", "c", "d"};
        ASSERT_TRUE(record.Load());
        EXPECT_EQ(record.itemTexts.size(), c.itemCount);
        EXPECT_EQ(record.notes, c.notes);
        EXPECT_EQ(record.juname, c.roundName);
        EXPECT_EQ(record.juindex, c.roundNumber);
    }
}

TEST_F(CNineGridRoundRecordTest, MissingMembersShowAsNullInTheDocument) {
    CNineGridRoundRecord record;
    // With a null document the text is parsed instead; day, index and msg were missing, so reading
    // them leaves nulls in the document, and juday and juindex read as 0.
    record.ApplyDocument(nullptr, R"({"name":"n"})");
    // The reads add what was missing ("imgs" is read without adding it).
    EXPECT_EQ(record.GetDocument().ToText(), R"({"day":null,"index":null,"msg":null,"name":"n"})");
    EXPECT_EQ(record.juday, 0);
    EXPECT_EQ(record.juindex, 0);
}

TEST_F(CNineGridRoundRecordTest, MissingRowLeavesTheRecordAsItWas) {
    CNineGridRoundRecord record;
    record._id = 9;
    record.juname = "留";
    record.ApplyDocument(nullptr, R"({"name":"留","index":4})");
    const std::string before = record.GetDocument().ToText();
    // No row has _id 9, so Load fails and the id, the number and the document must stay exactly as
    // they were.
    EXPECT_FALSE(record.Load());
    EXPECT_EQ(record._id, 9);
    EXPECT_EQ(record.juindex, 4);
    EXPECT_EQ(record.GetDocument().ToText(), before);
}

TEST_F(CNineGridRoundRecordTest, DayAndNumberFindTheRoundWithinTheDayOnly) {
    // Rounds at the first and last second of the day and at the first second of the next day,
    // getting _id 1, 2 and 3.
    ASSERT_TRUE(SaveRound(DAY_START, 1, "零点"));
    ASSERT_TRUE(SaveRound(DAY_END, 2, "末秒"));
    ASSERT_TRUE(SaveRound(20240302000000, 3, "次日"));
    const double date = DateTimeToOleDate(CLocalDateTime{2024, 3, 1, 10, 15, 0, 0, 5});

    const struct {
        std::int32_t number;
        bool found;
        std::int32_t id;
        const char* name;
    } cases[] = {
        {1, true, 1, "零点"},
        {2, true, 2, "末秒"},
        {3, false, 42, "原样"}, // the next day's round is not this day's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        CNineGridRoundRecord record;
        record._id = 42;
        record.juname = "原样";
        // The number doubles as the _id here because the saved ids 1 to 3 equal the numbers; round
        // 3 is the next day's, so the record keeps 42 and its old name.
        EXPECT_EQ(record.LoadByDayAndIndex(date, c.number, c.number), c.found);
        EXPECT_EQ(record._id, c.id);
        EXPECT_EQ(record.GetName(), c.name);
    }
}

TEST_F(CNineGridRoundRecordTest, DayListsAndHighestNumber) {
    EXPECT_EQ(SelectMaxRoundIndex(DAY_START, DAY_END), 0);
    ASSERT_TRUE(SaveRound(DAY_STAMP, 5, "五"));
    ASSERT_TRUE(SaveRound(DAY_STAMP, 1, "一"));
    ASSERT_TRUE(SaveRound(DAY_STAMP, 2, "二"));
    ASSERT_TRUE(SaveRound(20240302100000, 9, "次日"));
    // Disables the round numbered 5 (_id 1); the other day's round 9 lies outside the range.
    ASSERT_TRUE(UpdateRoundState(1, 1));

    EXPECT_EQ(SelectMaxRoundIndex(DAY_START, DAY_END), 5); // disabled rounds count
    // The highest number counts disabled rounds, but the listing shows only the enabled ones, in
    // ascending number.
    EXPECT_EQ(ReadIndexesOfDay(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(CNineGridRoundRecordTest, EnablingMovesTheRoundToNowButNotItsDocument) {
    // Subtracting 1000000 lowers the day digits by one, giving a stamp below DAY_START, outside
    // the listed day.
    ASSERT_TRUE(SaveRound(DAY_STAMP - 1000000, 3, "昨天"));
    ASSERT_TRUE(UpdateRoundState(1, 1));
    EXPECT_EQ(QueryInt64("SELECT juday FROM live_ju"), DAY_STAMP - 1000000);
    EXPECT_EQ(QueryInt64("SELECT justate FROM live_ju"), 1);

    // Disabling kept juday; enabling sets the row's juday to STAMP_NOW, while the stored document
    // still holds the old day, which Load reads.
    ASSERT_TRUE(UpdateRoundState(1, 0));
    EXPECT_EQ(QueryInt64("SELECT juday FROM live_ju"), STAMP_NOW);
    EXPECT_EQ(QueryInt64("SELECT justate FROM live_ju"), 0);
    CNineGridRoundRecord record;
    record._id = 1;
    ASSERT_TRUE(record.Load());
    EXPECT_EQ(record.juday, DAY_STAMP - 1000000);
}

TEST_F(CNineGridRoundRecordTest, UpdateEnablesInsertKeepsTheRecord) {
    CNineGridRoundRecord record;
    const CJsonDocument document = BuildRoundDocument(DAY_STAMP, 1, "一", "", MakeItems(8));
    record.ApplyDocument(&document, "");
    // Insert leaves _id at 0, so the new key must be known otherwise: it is 1 in an empty table.
    ASSERT_TRUE(record.Insert());
    EXPECT_EQ(record._id, 0);
    ASSERT_TRUE(UpdateRoundState(1, 1));

    // Updating row 1 writes the new number and name and also sets justate back to 0, enabling the
    // round disabled above.
    ASSERT_TRUE(SaveRound(DAY_STAMP, 4, "改", 1));
    EXPECT_EQ(QueryTexts("SELECT juindex||juname||justate FROM live_ju"),
              std::vector<std::string>{"4改0"});
    EXPECT_TRUE(DeleteRound(1));
    EXPECT_EQ(QueryInt64("SELECT count(*) FROM live_ju"), 0);
}

TEST_F(CNineGridRoundRecordTest, CopyHasEqualFieldsYetIsNotEqual) {
    CNineGridRoundRecord record;
    const CJsonDocument document = BuildRoundDocument(DAY_STAMP, 2, "局", "注", MakeItems(8));
    record.ApplyDocument(&document, "");
    record.drawMode = -1;
    CNineGridRoundRecord copy;
    // CopyFrom reports 1 and copies the document, the items and drawMode, yet Equals is false
    // between copy and source and true for the same object.
    EXPECT_EQ(copy.CopyFrom(record), 1);
    EXPECT_EQ(copy.GetDocument().ToText(), record.GetDocument().ToText());
    EXPECT_EQ(copy.itemTexts, record.itemTexts);
    EXPECT_EQ(copy.drawMode, -1);
    EXPECT_FALSE(copy.Equals(record));
    EXPECT_TRUE(copy.Equals(copy));
}

// One day may hold a number twice (the editor proposes the next number, the streamer may type
// any, and enabling an old round moves it to today with its own). Each listed round must load
// as itself, and a disabled one never.
TEST_F(CNineGridRoundRecordTest, RoundsSharingANumberLoadAsTheListShowsThem) {
    const double date = DateTimeToOleDate(CLocalDateTime{2024, 3, 1, 10, 15, 0, 0, 5});
    const struct {
        const char* name;
        std::vector<std::pair<const char*, bool>> rounds; // number 1 each; name, enabled
        std::vector<std::string> listed;                  // what each listed _id loads
    } cases[] = {
        {"a disabled one stored first", {{"停用的", false}, {"启用的", true}}, {"启用的"}},
        {"a disabled one stored last", {{"启用的", true}, {"停用的", false}}, {"启用的"}},
        {"both enabled", {{"早场", true}, {"晚场", true}}, {"早场", "晚场"}},
        {"both disabled", {{"甲", false}, {"乙", false}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(RunSql("DELETE FROM live_ju;"));
        for (const auto& [name, enabled] : c.rounds) {
            ASSERT_TRUE(SaveRound(DAY_STAMP, 1, name));
            if (!enabled) {
                // Braced: the assertion macro ends in an else of its own.
                ASSERT_TRUE(RunSql("UPDATE live_ju SET justate=1 WHERE _id=(SELECT max(_id) "
                                   "FROM live_ju);"));
            }
        }
        std::vector<std::string> loaded;
        std::vector<std::int32_t> ids;
        CSqlStatement statement = SelectRoundIndexesOfDay(DAY_START, DAY_END);
        while (statement.Step() == SQL_STEP_ROW) {
            // Column 0 is the number, 1 in every case, and column 1 the _id used to load the
            // round.
            EXPECT_EQ(statement.ColumnInt(0), 1);
            ids.push_back(statement.ColumnInt(1));
        }
        statement.Finalize();
        for (const std::int32_t id : ids) {
            CNineGridRoundRecord record;
            EXPECT_TRUE(record.LoadByDayAndIndex(date, 1, id));
            EXPECT_EQ(record._id, id);
            loaded.push_back(record.GetName());
        }
        EXPECT_EQ(loaded, c.listed);

        // A disabled round is never loaded, even by its own _id.
        const std::vector<std::string> disabled =
            QueryTexts("SELECT _id FROM live_ju WHERE justate=1;");
        for (const std::string& id : disabled) {
            CNineGridRoundRecord record;
            record._id = 77;
            // Loading a disabled round by its own _id fails and leaves the record's _id at 77.
            EXPECT_FALSE(record.LoadByDayAndIndex(date, 1, std::stoi(id)));
            EXPECT_EQ(record._id, 77);
        }
    }
}

// The list's order does not depend on how SQLite happens to walk the rows: the same number
// lists its rounds in the order they were stored.
TEST_F(CNineGridRoundRecordTest, RoundsOfOneNumberListInTheOrderTheyWereStored) {
    // Stored as _id 1 to 4: numbers 2, 1, 2, 1.
    ASSERT_TRUE(SaveRound(DAY_STAMP, 2, "二甲"));
    ASSERT_TRUE(SaveRound(DAY_STAMP, 1, "一甲"));
    ASSERT_TRUE(SaveRound(DAY_STAMP, 2, "二乙"));
    ASSERT_TRUE(SaveRound(DAY_STAMP, 1, "一乙"));
    // An index that walks _id descending; the listing must still order by number, then by
    // ascending _id.
    ASSERT_TRUE(RunSql("CREATE INDEX by_day ON live_ju(juday DESC, juindex, _id DESC);"));
    std::vector<std::string> listed;
    CSqlStatement statement = SelectRoundIndexesOfDay(DAY_START, DAY_END);
    while (statement.Step() == SQL_STEP_ROW)
        listed.push_back(std::to_string(statement.ColumnInt(0)) + "/" +
                         std::to_string(statement.ColumnInt(1)));
    EXPECT_EQ(listed, (std::vector<std::string>{"1/2", "1/4", "2/1", "2/3"}));
}
