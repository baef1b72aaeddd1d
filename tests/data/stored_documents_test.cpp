/*
 * Pins the JSON text stored in jujson, edujson and spimgs, and checks that round and course
 * documents round-trip through their tables. It also covers how round item texts and price values
 * are read back, and the box geometry of the product layouts. The expected texts show object
 * members in sorted key order (day, imgs, index, msg, name). Quotes, backslashes and newlines are
 * escaped, while non-ASCII characters are written unescaped. Records are filled from a built
 * document, inserted, then loaded by _id 1 from an initially empty table. Item and section texts
 * are parsed one at a time by the Read functions.
 */
#include "live_database_fixture.h"

#include "data/course_document.h"
#include "data/course_record.h"
#include "data/nine_grid_round_record.h"
#include "data/product_image_set.h"
#include "data/product_layout.h"
#include "data/round_document.h"

#include <cmath>

// The JSON texts stored in jujson, edujson and spimgs are read back by other versions of the
// program and by every panel, so their exact form is pinned here.

using CStoredDocumentsTest = CLiveDatabaseTest;

TEST_F(CStoredDocumentsTest, RoundDocumentIsStoredInItsExactFormAndLoadsBack) {
    // The items carry quotes, backslashes, non-ASCII paths and a negative price to exercise
    // escaping and signed numbers.
    const std::vector<CRoundItem> items = {
        {"奖\"品\\1", "D:\\奖品\\1.png", 12},
        {"Prize/2", "/home/主播/2.gif", -3},
    };
    const CJsonDocument document =
        BuildRoundDocument(20240301093000, 3, "第\"三\"局", "说明\n第二行", items);
    // Each image object also lists its members in key order (img, name, price). The price is
    // written as a bare integer and the day as a plain number.
    const std::string expected =
        R"({"day":20240301093000,"imgs":[{"img":"D:\\奖品\\1.png","name":"奖\"品\\1","price":12},)"
        R"({"img":"/home/主播/2.gif","name":"Prize/2","price":-3}],"index":3,)"
        R"("msg":"说明\n第二行","name":"第\"三\"局"})";
    EXPECT_EQ(document.ToText(), expected);

    CNineGridRoundRecord record;
    record.ApplyDocument(&document, "");
    ASSERT_TRUE(record.Insert());
    // The stored column holds ToText's output byte for byte.
    EXPECT_EQ(QueryTexts("SELECT jujson FROM live_ju"), std::vector<std::string>{expected});

    CNineGridRoundRecord loaded;
    loaded._id = 1;
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.juday, 20240301093000);
    EXPECT_EQ(loaded.juindex, 3);
    EXPECT_EQ(loaded.GetName(), "第\"三\"局");
    EXPECT_EQ(loaded.GetNotes(), "说明\n第二行");
    // Each item comes back as its own JSON text. ReadRoundItem turns it into strings, so the
    // prices 12 and -3 read as "12" and "-3".
    ASSERT_EQ(loaded.itemTexts.size(), 2u);
    const std::optional<CRoundItemTexts> first = ReadRoundItem(loaded.itemTexts[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "奖\"品\\1");
    EXPECT_EQ(first->img, "D:\\奖品\\1.png");
    EXPECT_EQ(first->price, "12");
    const std::optional<CRoundItemTexts> second = ReadRoundItem(loaded.itemTexts[1]);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->price, "-3");
}

TEST_F(CStoredDocumentsTest, RoundDocumentKeepsEveryItem) {
    // Twelve items all survive, so neither BuildRoundDocument nor ApplyDocument limits the count.
    std::vector<CRoundItem> items(12, CRoundItem{"奖", "/p.png", 1});
    const CJsonDocument document = BuildRoundDocument(1, 1, "局", "", items);
    CNineGridRoundRecord record;
    record.ApplyDocument(&document, "");
    EXPECT_EQ(record.itemTexts.size(), 12u);
    EXPECT_EQ(record.GetNotes(), "");
}

TEST(CRoundItemTest, ItemTextsThatAreNotObjectsAreNotItems) {
    // Empty text, non-JSON text and an array are not items. An object with only some members still
    // counts, and its missing members read as empty strings.
    EXPECT_FALSE(ReadRoundItem(""));
    EXPECT_FALSE(ReadRoundItem("坏"));
    EXPECT_FALSE(ReadRoundItem("[1,2]"));
    const std::optional<CRoundItemTexts> partial = ReadRoundItem(R"({"img":"/a.png"})");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->name, "");
    EXPECT_EQ(partial->img, "/a.png");
    EXPECT_EQ(partial->price, "");
}

// FormatPriceValue writes up to 15 significant digits and switches to E notation for very small or
// large values. ReadPriceInt keeps only the leading integer of that text and clamps to the int32
// range. So 0.00005 lists as "5E-05" and stores 5, 1e15 lists as "1E+15" and stores 1, and 3e9
// stores 2147483647.
TEST(CRoundItemTest, PriceIsTheLeadingIntegerOfTheListedValue) {
    const struct {
        double value;
        const char* listed;
        std::int32_t stored;
    } cases[] = {
        {12.5, "12.5", 12},
        {-3.7, "-3.7", -3},
        {0.5, "0.5", 0},
        {0.0000001, "0", 0},
        {100, "100", 100},
        {0.00005, "5E-05", 5},
        {1e15, "1E+15", 1},
        {123456789012345678.0, "1.23456789012346E+17", 1},
        {3e9, "3000000000", 2147483647},
        {-3e9, "-3000000000", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listed);
        EXPECT_EQ(FormatPriceValue(c.value), c.listed);
        EXPECT_EQ(ReadPriceInt(c.listed), c.stored);
    }
}

TEST(CRoundItemTest, PriceTextsWithoutDigitsOrWithBlanks) {
    // Leading blanks and tabs are skipped, and a plus sign is accepted. Reading stops at the first
    // non-digit, as in "42元" giving 42. Text without digits gives 0, and an overflow clamps to the
    // nearest int32 bound.
    const struct {
        const char* text;
        std::int32_t stored;
    } cases[] = {
        {"", 0},
        {"-", 0},
        {"abc", 0},
        {"  \t42元", 42},
        {"+7", 7},
        {"99999999999999999999999", 2147483647},
        {"-99999999999999999999999", -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadPriceInt(c.text), c.stored) << c.text;
}

TEST_F(CStoredDocumentsTest, CourseDocumentIsStoredInItsExactFormAndLoadsBack) {
    // The sections are deliberately out of name order: the stored array keeps the order given
    // rather than sorting.
    const std::vector<CCourseSection> sections = {
        {"第三节", "D:\\ke\\3.mp4", "放视频"},
        {"第一节", "D:\\ke\\1.png", "说\"明\"\n下一行"},
    };
    const std::string expected =
        R"({"secs":[{"file":"D:\\ke\\3.mp4","name":"第三节","word":"放视频"},)"
        R"({"file":"D:\\ke\\1.png","name":"第一节","word":"说\"明\"\n下一行"}]})";
    const CJsonDocument document = BuildCourseDocument(sections);
    EXPECT_EQ(document.ToText(), expected);

    CCourseRecord course;
    course.eduname = "课";
    // ParseDocument takes the text form, the same path a loaded edujson would take.
    ASSERT_TRUE(course.ParseDocument(document.ToText()));
    ASSERT_TRUE(course.Insert());
    EXPECT_EQ(QueryTexts("SELECT edujson FROM live_edu"), std::vector<std::string>{expected});

    CCourseRecord loaded;
    loaded._id = 1;
    ASSERT_TRUE(loaded.Load());
    ASSERT_EQ(loaded.sectionTexts.size(), 2u);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::optional<CCourseSection> section = ReadCourseSection(loaded.sectionTexts[i]);
        ASSERT_TRUE(section);
        EXPECT_EQ(section->name, sections[i].name);
        EXPECT_EQ(section->file, sections[i].file);
        EXPECT_EQ(section->word, sections[i].word);
    }
}

// All five members are always written, even when empty, in sorted key order. Input order is main,
// one, two, three, four, so "4.gif" lands under "four".
TEST(CProductImageSetTest, StoredFormHasAllFiveMembersInKeyOrder) {
    EXPECT_EQ(BuildProductImageSet({}).ToText(),
              R"({"four":"","main":"","one":"","three":"","two":""})");
    EXPECT_EQ(BuildProductImageSet({"D:\\货\\主.mp4", "/a \"b\".png", "", "", "4.gif"}).ToText(),
              R"({"four":"4.gif","main":"D:\\货\\主.mp4","one":"/a \"b\".png","three":"",)"
              R"("two":""})");
}

// The readers look members up by name: any order works, extra members are ignored, missing ones
// read as empty, and a non-object yields all-empty paths.
TEST(CProductImageSetTest, ReadersTakeMembersByNameOnly) {
    const struct {
        const char* name;
        const char* text;
        CProductSlotPaths paths;
    } cases[] = {
        {"other order",
         R"({"two":"2","one":"1","main":"m","four":"4","three":"3"})",
         {"m", "1", "2", "3", "4"}},
        {"missing and extra members", R"({"main":"m","five":"5"})", {"m", "", "", "", ""}},
        {"array", R"(["m","1"])", {}},
        {"null", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CJsonDocument set;
        // Empty text parses to a null document, which reads as all-empty paths.
        set.Parse(c.text);
        const std::string before = set.ToText();
        EXPECT_EQ(ReadProductImageSet(set), c.paths);
        // Reading must not add the missing members to the set, so the text before and after must
        // match.
        EXPECT_EQ(set.ToText(), before); // reading leaves the record's set alone
    }
}

namespace {

// Strict comparisons mean boxes that only share an edge do not overlap. For example, a box at x 0
// with width 104 and one at x 104 give 104 < 104, which is false.
bool Overlap(const CLayoutBox& a, const CLayoutBox& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

} // namespace

// Checks that each layout way in both geometries yields boxes with positive size, inside the
// canvas, and pairwise disjoint. The out-of-range ways -1 and 8 yield no boxes.
TEST(CProductLayoutTest, EveryLayoutFitsItsGeometryWithoutOverlaps) {
    const struct {
        const char* name;
        std::optional<CProductLayoutBoxes> (*get)(int);
        int width;
        int height;
    } geometries[] = {
        {"demo", GetProductDemoBoxes, PRODUCT_DEMO_WIDTH, PRODUCT_DEMO_HEIGHT},
        {"miniature", GetProductMiniatureBoxes, PRODUCT_MINIATURE_WIDTH, PRODUCT_MINIATURE_HEIGHT},
    };
    for (const auto& geometry : geometries) {
        for (int way = 0; way < PRODUCT_LAYOUT_COUNT; ++way) {
            SCOPED_TRACE(std::string(geometry.name) + " " + std::to_string(way));
            const std::optional<CProductLayoutBoxes> boxes = geometry.get(way);
            ASSERT_TRUE(boxes);
            for (std::size_t i = 0; i < boxes->size(); ++i) {
                const CLayoutBox& box = (*boxes)[i];
                EXPECT_GE(box.x, 0);
                EXPECT_GE(box.y, 0);
                EXPECT_GT(box.width, 0);
                EXPECT_GT(box.height, 0);
                // A box may end exactly on the canvas edge.
                EXPECT_LE(box.x + box.width, geometry.width);
                EXPECT_LE(box.y + box.height, geometry.height);
                for (std::size_t j = i + 1; j < boxes->size(); ++j)
                    EXPECT_FALSE(Overlap(box, (*boxes)[j])) << i << " and " << j;
            }
        }
        EXPECT_FALSE(geometry.get(8));
        EXPECT_FALSE(geometry.get(-1));
    }
}

// Spot values pin individual boxes. The slot index also selects the slot's name for the failure
// message.
TEST(CProductLayoutTest, SpotBoxesAndNames) {
    const struct {
        int way;
        int slot;
        bool demo;
        CLayoutBox box;
    } cases[] = {
        {0, 0, true, {0, 0, 416, 234}},   {2, 4, true, {0, 253, 416, 80}},
        {4, 1, true, {0, 0, 104, 338}},   {7, 0, true, {104, 167, 312, 171}},
        {0, 4, false, {120, 90, 40, 40}}, {3, 1, false, {0, 0, 160, 33}},
        {7, 4, false, {120, 0, 40, 63}},  {6, 0, false, {0, 63, 120, 67}},
    };
    for (const auto& c : cases) {
        const auto boxes = c.demo ? GetProductDemoBoxes(c.way) : GetProductMiniatureBoxes(c.way);
        ASSERT_TRUE(boxes);
        EXPECT_EQ((*boxes)[static_cast<std::size_t>(c.slot)], c.box)
            << (c.demo ? "demo " : "miniature ") << c.way << " " << PRODUCT_SLOT_NAMES[c.slot];
    }
    EXPECT_EQ(GetProductLayoutName(0), "两层叠加型(主大图居上，下居四小辅图)");
    EXPECT_EQ(GetProductLayoutName(5), "两列两层左型(主大图居左上，下三小辅图，右立一小辅图");
    // An out-of-range way gives an empty name rather than failing.
    EXPECT_EQ(GetProductLayoutName(8), "");
}
