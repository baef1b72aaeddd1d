/*
 * Tests CProductRecord against live_sps: an inserted product loads back unchanged, names stay
 * unique on insert and on update, state changes and deletes shape the active list, and empty
 * fields are stored as empty text. It also checks how the picture set in spimgs is replaced when
 * one record loads products in turn, and which of text or document SetImageSet uses. MakeProduct
 * builds a fully filled record, and ReadActiveProducts lists _id, name and state for comparison.
 */
#include "live_database_fixture.h"

#include "data/product_image_set.h"
#include "data/product_record.h"

namespace {

CProductRecord MakeProduct(const std::string& name) {
    CProductRecord product;
    product.spname = name;
    product.bgpimg = "/背景/bg.png";
    product.price = "¥39.9元起"; // any text, never a number
    product.way = 6;
    // Five slots, two left empty; the first holds the main picture, which ReadProductImageSet
    // returns at index 0.
    const CJsonDocument set =
        BuildProductImageSet({"/商品/主图.mp4", "/商品/1.png", "", "/商品/3.gif", ""});
    // Empty text with a document, so the document is what the record keeps.
    product.SetImageSet("", &set);
    product.spword = "今天特价";
    product.sptime = 20240229120000;
    return product;
}

struct CProductRow {
    std::int32_t id = 0;
    std::string name;
    std::int32_t state = 0;

    // The defaulted comparison lets whole listings be compared in one EXPECT_EQ.
    bool operator==(const CProductRow&) const = default;
};

std::vector<CProductRow> ReadActiveProducts() {
    std::vector<CProductRow> rows;
    // Only products with spstate 0 are listed, ordered by the "ASC" direction; finalised before
    // the rows are returned.
    CSqlStatement statement = SelectActiveProducts("ASC");
    while (statement.Step() == SQL_STEP_ROW)
        rows.push_back({statement.ColumnInt(0), statement.ColumnText(1), statement.ColumnInt(2)});
    statement.Finalize();
    return rows;
}

} // namespace

using CProductRecordTest = CLiveDatabaseTest;

TEST_F(CProductRecordTest, InsertedProductLoadsBackUnchanged) {
    const CProductRecord saved = MakeProduct("红茶");
    CProductRecord product = saved;
    ASSERT_TRUE(product.Insert());
    EXPECT_EQ(product._id, 0); // the new key is not read back

    CProductRecord loaded;
    loaded._id = 1;
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded._id, 1);
    EXPECT_EQ(loaded.GetRecordName(), "红茶");
    EXPECT_EQ(loaded.GetBackground(), saved.bgpimg);
    EXPECT_EQ(loaded.GetPrice(), "¥39.9元起");
    EXPECT_EQ(loaded.way, 6);
    EXPECT_EQ(loaded.GetScript(), "今天特价");
    EXPECT_EQ(loaded.sptime, 20240229120000); // the record's own stamp, as the editor set it
    EXPECT_EQ(loaded.spstate, 0);
    EXPECT_EQ(loaded.GetImageSet().ToText(), saved.GetImageSet().ToText());
    EXPECT_EQ(ReadProductImageSet(loaded.GetImageSet())[0], "/商品/主图.mp4");
}

TEST_F(CProductRecordTest, DuplicateNameIsRefusedOnInsertAndUpdate) {
    CProductRecord product = MakeProduct("绿茶");
    ASSERT_TRUE(product.Insert());
    EXPECT_FALSE(product.Insert());
    EXPECT_EQ(QueryInt64("SELECT count(*) FROM live_sps"), 1);
    product.spname = "白茶";
    // The renamed record inserts a second row, which gets _id 2.
    ASSERT_TRUE(product.Insert());

    product._id = 2;
    product.spname = "绿茶"; // renaming onto the other product
    EXPECT_FALSE(product.Update());
    EXPECT_EQ(QueryTexts("SELECT spname FROM live_sps ORDER BY _id"),
              (std::vector<std::string>{"绿茶", "白茶"}));
}

TEST_F(CProductRecordTest, StateChangesListAndUpdatePutsBackOnAir) {
    for (const char* name : {"甲", "乙", "丙"}) {
        CProductRecord product = MakeProduct(name);
        ASSERT_TRUE(product.Insert());
    }
    // The state comes first and the _id second here: product 2 gets state 1 and leaves the list.
    ASSERT_TRUE(UpdateProductState(1, 2));
    EXPECT_EQ(ReadActiveProducts(), (std::vector<CProductRow>{{1, "甲", 0}, {3, "丙", 0}}));

    CProductRecord product;
    product._id = 2;
    ASSERT_TRUE(product.Load());
    EXPECT_EQ(product.spstate, 1);
    product.sptime = STAMP_NOW;
    // Update writes spstate 0 to the row, putting the product back on the list, while the record
    // in memory keeps 1.
    ASSERT_TRUE(product.Update());
    EXPECT_EQ(product.spstate, 1); // the record itself is not changed
    EXPECT_EQ(ReadActiveProducts().size(), 3u);

    ASSERT_TRUE(DeleteProduct(1));
    // Deleting a row that is already gone still reports success.
    EXPECT_TRUE(DeleteProduct(1));
    EXPECT_EQ(ReadActiveProducts(), (std::vector<CProductRow>{{2, "乙", 0}, {3, "丙", 0}}));
}

TEST_F(CProductRecordTest, EmptyFieldsAndNullSetInsertAsEmptyTexts) {
    CProductRecord product;
    product.spname = "空";
    // Unset strings and no picture set are stored as '' rather than NULL.
    ASSERT_TRUE(product.Insert());
    EXPECT_EQ(QueryInt64("SELECT count(*) FROM live_sps WHERE bgpimg='' AND price='' AND "
                         "spimgs='' AND spword=''"),
              1);
}

TEST_F(CProductRecordTest, EmptyOrDamagedSetDoesNotKeepThePreviousProductsPictures) {
    CProductRecord product = MakeProduct("好");
    ASSERT_TRUE(product.Insert());
    const struct {
        const char* name;
        const char* spimgs;
        const char* text;
    } cases[] = {
        {"empty", "", ""},
        {"not JSON", "坏[", ""},
        {"partial", R"({"one":"/a.png"})", R"({"one":"/a.png"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's row so the name 坏 can be inserted again; the row is then
        // moved to _id 9 so it can be loaded by a known key.
        ASSERT_TRUE(RunSql("DELETE FROM live_sps WHERE _id=9"));
        ASSERT_TRUE(InsertProduct("坏", "", "", 0, c.spimgs, "", 0));
        ASSERT_TRUE(RunSql("UPDATE live_sps SET _id=9 WHERE spname='坏'"));

        CProductRecord panel; // the panel keeps one record and loads products in turn
        panel._id = 1;
        ASSERT_TRUE(panel.Load());
        panel._id = 9;
        // Loading product 9 after product 1 must not keep product 1's set: empty or unreadable
        // spimgs give empty text, a partial set stays as stored, and none of them has a main
        // picture.
        ASSERT_TRUE(panel.Load());
        EXPECT_EQ(panel.GetImageSet().ToText(), c.text);
        EXPECT_EQ(ReadProductImageSet(panel.GetImageSet())[0], "");
    }
}

TEST_F(CProductRecordTest, MissingRowLeavesTheRecordAsItWas) {
    CProductRecord product = MakeProduct("留");
    product._id = 5;
    // No row has _id 5, so Load fails and every field, the picture set included, stays as it was.
    EXPECT_FALSE(product.Load());
    EXPECT_EQ(product._id, 5);
    EXPECT_EQ(product.spname, "留");
    EXPECT_EQ(product.GetImageSet().ToText(), MakeProduct("留").GetImageSet().ToText());
}

TEST_F(CProductRecordTest, SetImageSetTextThenDocument) {
    const CJsonDocument document = BuildProductImageSet({"d", "", "", "", ""});
    const struct {
        const char* name;
        const char* text;
        const CJsonDocument* document;
        std::string expected;
    } cases[] = {
        {"neither", "", nullptr, R"({"main":"old"})"},
        {"text", R"({"main":"t"})", nullptr, R"({"main":"t"})"},
        {"document wins", R"({"main":"t"})", &document, document.ToText()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CProductRecord product;
        // Presets an old set; the second call must replace it only when given text or a document,
        // and a document wins over text.
        product.SetImageSet(R"({"main":"old"})");
        product.SetImageSet(c.text, c.document);
        EXPECT_EQ(product.GetImageSet().ToText(), c.expected);
    }
}

TEST_F(CProductRecordTest, CopyHasEqualFieldsYetIsNotEqual) {
    const CProductRecord product = MakeProduct("同");
    CProductRecord copy;
    // CopyFrom reports 1 and the fields and set match, yet Equals is false between copy and
    // source.
    EXPECT_EQ(copy.CopyFrom(product), 1);
    EXPECT_EQ(copy.spname, product.spname);
    EXPECT_EQ(copy.GetImageSet().ToText(), product.GetImageSet().ToText());
    EXPECT_FALSE(copy.Equals(product));
}
