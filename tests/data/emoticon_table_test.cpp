/*
 * Checks the live_tx emoticon functions: insert, select by id with 0 for all rows, highest order,
 * last id, name and order updates, and delete. ReadEmoticons turns each result row into a
 * comparable struct, so whole result lists can be matched with one expectation.
 */
#include "live_database_fixture.h"

#include "data/emoticon_table.h"

namespace {

// The defaulted equality compares all four fields, which lets vectors of rows be compared with one
// EXPECT_EQ.
struct CEmoticonRow {
    std::int32_t id = 0;
    std::string name;
    std::string document;
    std::int32_t order = 0;

    bool operator==(const CEmoticonRow&) const = default;
};

// Columns 0 to 3 are read as id, name, document and order. The statement is finalized before the
// rows are returned.
std::vector<CEmoticonRow> ReadEmoticons(std::int32_t id) {
    std::vector<CEmoticonRow> rows;
    CSqlStatement statement = SelectEmoticons(id);
    while (statement.Step() == SQL_STEP_ROW) {
        rows.push_back({statement.ColumnInt(0), statement.ColumnText(1), statement.ColumnText(2),
                        statement.ColumnInt(3)});
    }
    statement.Finalize();
    return rows;
}

std::vector<std::int32_t> ReadEmoticonIds() {
    std::vector<std::int32_t> ids;
    for (const CEmoticonRow& row : ReadEmoticons(0))
        ids.push_back(row.id);
    return ids;
}

} // namespace

using CEmoticonTableTest = CLiveDatabaseTest;

TEST_F(CEmoticonTableTest, EmptyTableGivesZeroOrderAndId) {
    EXPECT_EQ(SelectMaxEmoticonOrder(), 0);
    EXPECT_EQ(SelectLastEmoticonId(), 0);
    EXPECT_TRUE(ReadEmoticons(0).empty());
}

TEST_F(CEmoticonTableTest, GalleryOrderFollowsMovesToTheTop) {
    ASSERT_TRUE(InsertEmoticon("一", R"({"name":"一"})"));
    ASSERT_TRUE(InsertEmoticon("二", R"({"name":"二"})"));
    ASSERT_TRUE(InsertEmoticon("三", R"({"name":"三"})"));
    // Each insert is given order 1, so after three inserts the highest order is still 1.
    EXPECT_EQ(SelectLastEmoticonId(), 3);
    EXPECT_EQ(SelectMaxEmoticonOrder(), 1);
    EXPECT_EQ(ReadEmoticons(2), (std::vector<CEmoticonRow>{{2, "二", R"({"name":"二"})", 1}}));

    // Moving to the top is max + 1, also for the row already on top, so px keeps growing.
    ASSERT_TRUE(UpdateEmoticonOrder(3, SelectMaxEmoticonOrder() + 1));
    // Orders go 1 → 2 → 3 for row 3, then 4 for row 1. The full listing comes back 1, 3, 2,
    // highest order first, with row 2 last at order 1.
    ASSERT_TRUE(UpdateEmoticonOrder(3, SelectMaxEmoticonOrder() + 1));
    EXPECT_EQ(SelectMaxEmoticonOrder(), 3);
    ASSERT_TRUE(UpdateEmoticonOrder(1, SelectMaxEmoticonOrder() + 1));
    const std::vector<std::int32_t> ids = ReadEmoticonIds();
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 3);
    EXPECT_EQ(ids[2], 2);
}

TEST_F(CEmoticonTableTest, UpdateWritesNameAndDocumentOfTheEditedRow) {
    ASSERT_TRUE(InsertEmoticon("旧", "{}"));
    ASSERT_TRUE(InsertEmoticon("别", "{}"));
    ASSERT_TRUE(UpdateEmoticon("新", R"({"name":"新"})", 1));
    EXPECT_EQ(ReadEmoticons(1), (std::vector<CEmoticonRow>{{1, "新", R"({"name":"新"})", 1}}));
    EXPECT_EQ(ReadEmoticons(2), (std::vector<CEmoticonRow>{{2, "别", "{}", 1}}));
}

// An update or a move of a row deleted meanwhile saved nothing and says so; one that writes the
// values the row holds already still saved it. Deleting a missing row completes.
TEST_F(CEmoticonTableTest, MissingIdChangesNothingAndFailsTheUpdate) {
    ASSERT_TRUE(InsertEmoticon("笑", "{}"));
    // Id 9 was never inserted, so the update writes nothing and fails. Rewriting row 1's current
    // values still counts as saved.
    EXPECT_FALSE(UpdateEmoticon("哭", "[]", 9));
    EXPECT_TRUE(UpdateEmoticon("笑", "{}", 1));
    EXPECT_FALSE(UpdateEmoticonOrder(9, 5));
    EXPECT_TRUE(UpdateEmoticonOrder(1, 1));
    EXPECT_TRUE(DeleteEmoticon(9));
    EXPECT_TRUE(ReadEmoticons(9).empty());
    EXPECT_EQ(ReadEmoticons(0), (std::vector<CEmoticonRow>{{1, "笑", "{}", 1}}));
}

TEST_F(CEmoticonTableTest, DeletedKeysAreNotReused) {
    ASSERT_TRUE(InsertEmoticon("一", "{}"));
    ASSERT_TRUE(InsertEmoticon("二", "{}"));
    // After row 2 is deleted the last id drops to 1, yet the next insert gets 3 and not 2.
    ASSERT_TRUE(DeleteEmoticon(2));
    EXPECT_EQ(SelectLastEmoticonId(), 1);
    ASSERT_TRUE(InsertEmoticon("三", "{}"));
    EXPECT_EQ(SelectLastEmoticonId(), 3);
}

TEST_F(CEmoticonTableTest, EmptyTextsAreStoredAsEmptyNotNull) {
    ASSERT_TRUE(InsertEmoticon("", ""));
    // The count matches only '' values, so a NULL stored for either text would leave it at 0.
    EXPECT_EQ(QueryInt64("SELECT count(*) FROM live_tx WHERE txName='' AND tx=''"), 1);
}
