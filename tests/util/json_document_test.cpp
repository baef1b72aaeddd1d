#include "util/json_document.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A failed parse is reported as a test failure without stopping, so the caller still gets whatever
// the document holds.
CJsonDocument Parsed(const std::string& text) {
    CJsonDocument doc;
    EXPECT_TRUE(doc.Parse(text)) << text;
    return doc;
}

TEST(JsonDocumentTest, StoredTextIsCompactWithMembersInUtf8ByteOrder) {
    CJsonDocument doc;
    // Insertion order does not matter because output sorts keys by byte: "A" (0x41) comes before
    // "_" (0x5F), then "a" (0x61), with the multibyte key last.
    doc.SetText("b", "2").SetInt("a", 1).SetText("中", "文").SetInt64("A", 20240301000000);
    doc.SetText("_id", "x");
    EXPECT_EQ(doc.ToText(), R"({"A":20240301000000,"_id":"x","a":1,"b":"2","中":"文"})");
    EXPECT_EQ(doc.ToBytes(), R"({"A":20240301000000,"_id":"x","a":1,"b":"2","\u4e2d":"\u6587"})");
}

TEST(JsonDocumentTest, WritingAnExistingMemberReplacesItInPlace) {
    CJsonDocument doc;
    // The rewritten "a" keeps its place but changes from text to an integer.
    doc.SetText("a", "x").SetText("b", "y").SetInt("a", 5);
    EXPECT_EQ(doc.ToText(), R"({"a":5,"b":"y"})");
}

TEST(JsonDocumentTest, SerialisedForms) {
    struct Case {
        const char* name;
        std::string input; // parsed; empty means a new document
        std::string text;
        std::string bytes;
    };
    // A new document has empty text but serialises to null as bytes; an empty object or array also
    // has empty text yet keeps its brackets as bytes. Reals print with 17 significant digits and
    // whole reals keep ".0". Forward slashes stay unescaped, and a character beyond the BMP
    // becomes a surrogate pair in bytes.
    const std::vector<Case> cases = {
        {"new document", "", "", "null"},
        {"empty object", "{}", "", "{}"},
        {"empty array", "[]", "", "[]"},
        {"whole real keeps .0", R"({"a":1.0})", R"({"a":1.0})", R"({"a":1.0})"},
        {"real with 17 digits", R"({"a":0.1})", R"({"a":0.10000000000000001})",
         R"({"a":0.10000000000000001})"},
        {"escapes", "{\"q\":\"a\\\"b\\\\c/d\\u0001\"}", R"({"q":"a\"b\\c/d\u0001"})",
         R"({"q":"a\"b\\c/d\u0001"})"},
        {"windows path", R"({"p":"C:\\img\\a.png"})", R"({"p":"C:\\img\\a.png"})",
         R"({"p":"C:\\img\\a.png"})"},
        {"beyond the BMP", "{\"e\":\"\xF0\x9F\x98\x80\"}", "{\"e\":\"\xF0\x9F\x98\x80\"}",
         R"({"e":"\ud83d\ude00"})"},
        {"comments are dropped", "/*c*/{\"a\":1 // x\n}", R"({"a":1})", R"({"a":1})"},
        {"nested compact", R"({ "b" : [1, {"y":2, "x":1}], "a" : true })",
         R"({"a":true,"b":[1,{"x":1,"y":2}]})", R"({"a":true,"b":[1,{"x":1,"y":2}]})"},
    };
    for (const auto& c : cases) {
        CJsonDocument doc;
        // An empty input stands for a new document that is never parsed.
        if (!c.input.empty()) {
            // Braced: the assertion macro ends in an else of its own.
            ASSERT_TRUE(doc.Parse(c.input)) << c.name;
        }
        EXPECT_EQ(doc.ToText(), c.text) << c.name;
        EXPECT_EQ(doc.ToBytes(), c.bytes) << c.name;
    }
}

TEST(JsonDocumentTest, ReadConversions) {
    // One source holds every kind of value, so each key's three readings can be compared side by
    // side.
    const std::string source = R"({"s12":"12abc","abc":"abc","sp":" \t-42x","r":3.9,"nr":-3.9,
        "t":true,"f":false,"n":null,"o":{"k":"中"},"arr":[1,"a"],"big":1e20,
        "u64":9223372036854775808,"i64":-9223372036854775808,"i33":4294967296,
        "half":0.5,"three":3.0,"sbig":"99999999999999999999","sneg":"-3000000000",
        "eo":{},"ea":[]})";
    struct Case {
        const char* key;
        int32_t asInt;
        int64_t asInt64;
        std::string asText;
    };
    // Integer reads of text take a leading number after whitespace, as atol does, and reals
    // truncate toward zero (3.9 to 3, -3.9 to -3). Text reads of reals use 17 significant digits,
    // and containers read as compact text. 4294967296 is beyond int32, so GetInt gives 0 while
    // GetInt64 keeps it.
    const std::vector<Case> cases = {
        {"s12", 12, 12, "12abc"},
        {"abc", 0, 0, "abc"},
        {"sp", -42, -42, " \t-42x"},
        {"r", 3, 3, "3.8999999999999999"},
        {"nr", -3, -3, "-3.8999999999999999"},
        {"t", 1, 1, "true"},
        {"f", 0, 0, "false"},
        {"n", 0, 0, ""},
        {"o", 0, 0, R"({"k":"中"})"},
        {"arr", 0, 0, R"([1,"a"])"},
        {"eo", 0, 0, "{}"},
        {"ea", 0, 0, "[]"},
        // Numbers outside the range read as 0 instead of throwing.
        {"big", 0, 0, "1e+20"},
        {"u64", 0, 0, "9223372036854775808"},
        {"i64", 0, INT64_MIN, "-9223372036854775808"},
        {"i33", 0, 4294967296LL, "4294967296"},
        {"half", 0, 0, "0.5"},
        {"three", 3, 3, "3.0"},
        // Digits in a text clamp like atol.
        {"sbig", INT32_MAX, INT64_MAX, "99999999999999999999"},
        {"sneg", INT32_MIN, -3000000000LL, "-3000000000"},
        {"missing", 0, 0, ""},
    };
    for (const auto& c : cases) {
        // The source is reparsed for every case because reading a missing key inserts it, which
        // would change the document for later cases.
        CJsonDocument doc = Parsed(source);
        EXPECT_EQ(doc.GetInt(c.key), c.asInt) << c.key;
        EXPECT_EQ(doc.GetInt64(c.key), c.asInt64) << c.key;
        EXPECT_EQ(doc.GetText(c.key), c.asText) << c.key;
    }
}

TEST(JsonDocumentTest, ReadingAMissingKeyAddsItAsNull) {
    CJsonDocument doc = Parsed(R"({"b":1})");
    // HasKey and GetArrayTexts leave a missing key absent; only the scalar readers insert it as
    // null, and a fresh null-rooted document becomes an object this way.
    EXPECT_FALSE(doc.HasKey("a"));
    EXPECT_EQ(doc.ToText(), R"({"b":1})");
    EXPECT_TRUE(doc.GetArrayTexts("a").empty());
    EXPECT_EQ(doc.ToText(), R"({"b":1})");

    EXPECT_EQ(doc.GetText("a"), "");
    EXPECT_EQ(doc.ToText(), R"({"a":null,"b":1})");
    EXPECT_TRUE(doc.HasKey("a"));

    CJsonDocument fresh;
    EXPECT_EQ(fresh.GetInt("ver"), 0);
    EXPECT_EQ(fresh.ToText(), R"({"ver":null})");
}

TEST(JsonDocumentTest, ArrayRootTakesNumericKeys) {
    // With an array root, a key is read as an index after leading whitespace and a sign, so " +1"
    // reads element 1.
    CJsonDocument doc = Parsed(R"([{"x":1},2])");
    EXPECT_EQ(doc.GetText("0"), R"({"x":1})");
    EXPECT_EQ(doc.GetText("1"), "2");
    EXPECT_EQ(doc.GetInt(" +1"), 2);
    EXPECT_TRUE(doc.HasKey("1"));
    EXPECT_FALSE(doc.HasKey("2"));
    EXPECT_FALSE(doc.HasKey("-1"));
    // A name reads as element 0.
    EXPECT_EQ(doc.GetText("name"), R"({"x":1})");

    // A negative index never grows the array to 2^32 elements.
    EXPECT_EQ(doc.GetText("-1"), "");
    doc.SetText("-1", "dropped");
    EXPECT_EQ(doc.ToText(), R"([{"x":1},2])");

    // Reading past the end pads the array with nulls up to that index, so reading "5" on two
    // elements leaves six; a later write fills a padded slot in place.
    EXPECT_EQ(doc.GetText("5"), "");
    EXPECT_EQ(doc.ToText(), R"([{"x":1},2,null,null,null,null])");
    doc.SetInt("2", 7);
    EXPECT_EQ(doc.ToText(), R"([{"x":1},2,7,null,null,null])");
}

TEST(JsonDocumentTest, PathKeys) {
    CJsonDocument doc;
    // Writing a path builds each missing level: name pieces become objects, and "[1]" becomes an
    // array padded with a null at index 0.
    doc.SetText("//a.b.[1].c", "deep");
    EXPECT_EQ(doc.ToText(), R"({"a":{"b":[null,{"c":"deep"}]}})");
    EXPECT_EQ(doc.GetText("//a.b.[1].c"), "deep");
    EXPECT_TRUE(doc.HasKey("//a.b.[1].c"));
    // Index 0 exists as the padding null, so HasKey reports true for it.
    EXPECT_TRUE(doc.HasKey("//a.b.[0]"));
    EXPECT_FALSE(doc.HasKey("//a.b.[2]"));
    EXPECT_FALSE(doc.HasKey("//a.x"));

    // Path reads never insert.
    EXPECT_EQ(doc.GetText("//a.x.y"), "");
    EXPECT_EQ(doc.GetInt("//a.b.[9]"), 0);
    EXPECT_EQ(doc.ToText(), R"({"a":{"b":[null,{"c":"deep"}]}})");

    // A path write can replace a padding null with a scalar, which the array reader then lists in
    // element order.
    doc.SetInt("//a.b.[0]", 4);
    EXPECT_EQ(doc.GetInt("//a.b.[0]"), 4);
    EXPECT_EQ(doc.GetArrayTexts("//a.b"), (std::vector<std::string>{"4", R"({"c":"deep"})"}));

    // Only a whole piece "[n]" is an element; brackets inside a piece are part of a name.
    CJsonDocument named = Parsed(R"({"b[1]":{"c":"named"},"b":[0,{"c":"element"}]})");
    EXPECT_EQ(named.GetText("//b[1].c"), "named");
    EXPECT_EQ(named.GetText("//b.[1].c"), "element");
    // Without a whole "[n]" piece the bracket stays in the name, so this writes a member named
    // "x[0]" that a plain key can read.
    named.SetText("//x[0]", "y");
    EXPECT_EQ(named.GetText("x[0]"), "y");

    const std::string before = doc.ToText();
    // Negative, non-numeric, unclosed, empty, suffixed, doubled and overlong indices all fail
    // alike for reads, HasKey and writes, leaving the document as it was.
    for (const char* malformed : {"//a.b.[-1]", "//a.b.[x]", "//a.b.[1", "//a.b.[]", "//a.b.[1]x",
                                  "//a.b.[1][0]", "//a.b.[99999999999]"}) {
        EXPECT_EQ(doc.GetText(malformed), "") << malformed;
        EXPECT_FALSE(doc.HasKey(malformed)) << malformed;
        doc.SetText(malformed, "dropped");
        EXPECT_EQ(doc.ToText(), before) << malformed;
    }
    // A write that would have to turn an existing value into a container is dropped whole.
    doc.SetText("//a.b.[0].z", "dropped");
    doc.SetText("//a.b.z", "dropped");
    EXPECT_EQ(doc.ToText(), before);
}

TEST(JsonDocumentTest, ArrayTexts) {
    CJsonDocument doc = Parsed(R"({"imgs":["a",1,2.5,true,null,{"n":"中"},[]],"s":"x"})");
    // Each element reads as its text form: strings without quotes, null as empty text, and
    // containers as compact JSON.
    EXPECT_EQ(doc.GetArrayTexts("imgs"),
              (std::vector<std::string>{"a", "1", "2.5", "true", "", R"({"n":"中"})", "[]"}));
    // A member that is not an array gives an empty list.
    EXPECT_TRUE(doc.GetArrayTexts("s").empty());

    CJsonDocument arrayRoot = Parsed(R"([[1,2],"x"])");
    EXPECT_EQ(arrayRoot.GetArrayTexts("0"), (std::vector<std::string>{"1", "2"}));
    // A non-array element and an index past the end both give empty lists, and unlike the scalar
    // reads they do not pad the array.
    EXPECT_TRUE(arrayRoot.GetArrayTexts("1").empty());
    EXPECT_TRUE(arrayRoot.GetArrayTexts("7").empty());
    EXPECT_EQ(arrayRoot.ToText(), R"([[1,2],"x"])");
}

TEST(JsonDocumentTest, ParseResults) {
    struct Case {
        const char* name;
        std::string input;
        bool ok;
        std::string textAfter; // starting from {"old":1}
    };
    // A parse that fails before any value keeps the old root. A cut-short object keeps what was
    // read but still reports failure. Trailing commas, trailing text, comments, a byte order mark
    // and duplicate keys are all accepted, with the last duplicate winning.
    const std::vector<Case> cases = {
        {"empty text keeps the old root", "", false, R"({"old":1})"},
        {"plain words keep the old root", "hello", false, R"({"old":1})"},
        {"trailing comma", R"({"a":1,})", true, R"({"a":1})"},
        {"text after the value", R"({"a":1} trailing)", true, R"({"a":1})"},
        {"comments", "// c\n{\"a\":/* x */1}", true, R"({"a":1})"},
        {"duplicate keys: last wins", R"({"a":1,"a":2})", true, R"({"a":2})"},
        {"cut short keeps the partial object", R"({"a":1,)", false, R"({"a":1})"},
        {"scalar root", "5", true, "5"},
        {"byte order mark", "\xEF\xBB\xBF{\"a\":1}", true, R"({"a":1})"},
    };
    for (const auto& c : cases) {
        // Every case starts from the same small document, so a failed parse can be seen to keep or
        // replace it.
        CJsonDocument doc = Parsed(R"({"old":1})");
        EXPECT_EQ(doc.Parse(c.input), c.ok) << c.name;
        EXPECT_EQ(doc.ToText(), c.textAfter) << c.name;
    }
}

TEST(JsonDocumentTest, HostileInputNeverThrows) {
    CJsonDocument deep;
    // Very deep nesting must fail the parse without throwing and leave a document that still
    // serialises.
    EXPECT_NO_THROW(EXPECT_FALSE(deep.Parse(std::string(5000, '['))));
    EXPECT_NO_THROW(deep.ToText());

    CJsonDocument deepObject;
    std::string nested;
    for (int i = 0; i < 3000; ++i)
        nested += "{\"a\":";
    EXPECT_NO_THROW(EXPECT_FALSE(deepObject.Parse(nested)));

    // On a scalar root every keyed read returns its empty default and every write is dropped, so
    // the bytes stay exactly the scalar's text.
    for (const char* scalar : {"5", "\"text\"", "true", "1.5"}) {
        CJsonDocument doc = Parsed(scalar);
        EXPECT_NO_THROW({
            EXPECT_EQ(doc.GetText("a"), "") << scalar;
            EXPECT_EQ(doc.GetInt("a"), 0) << scalar;
            EXPECT_EQ(doc.GetInt64("//a.b"), 0) << scalar;
            EXPECT_FALSE(doc.HasKey("a")) << scalar;
            EXPECT_TRUE(doc.GetArrayTexts("a").empty()) << scalar;
            doc.SetText("a", "x").SetInt("//a.b", 1).SetInt64("0", 2);
        });
        EXPECT_EQ(doc.ToBytes(), scalar) << scalar;
    }

    // Both values are outside the int64 range, so the integer readers give 0.
    CJsonDocument numbers = Parsed(R"({"huge":123456789012345678901234567890,"neg":-1e300})");
    EXPECT_NO_THROW({
        EXPECT_EQ(numbers.GetInt("huge"), 0);
        EXPECT_EQ(numbers.GetInt64("huge"), 0);
        EXPECT_EQ(numbers.GetInt64("neg"), 0);
    });
    // Malformed UTF-8 in a text (a damaged column) is written out without reading past it.
    for (const std::string bad : {"\xFF\xFE", "\xE4\xB8", "a\xF0\x9F", "\xC0\xAF"}) {
        CJsonDocument doc;
        doc.SetText("k", bad);
        EXPECT_NO_THROW({
            EXPECT_FALSE(doc.ToText().empty());
            EXPECT_FALSE(doc.ToBytes().empty());
        });
    }

    CJsonDocument overflow;
    EXPECT_NO_THROW({
        EXPECT_FALSE(overflow.Parse(R"({"ver":1e400})"));
        EXPECT_EQ(overflow.GetInt("ver"), 0);
    });
}

// Bytes that are not UTF-8 are stored as U+FFFD: a document read with them must already hold
// what it stores, or keys apart only in those bytes would be stored as one and read back as
// another document.
TEST(JsonDocumentTest, MalformedUtf8ReadsAsWhatIsStored) {
    struct Case {
        const char* name;
        std::string input;
        std::string bytes;
    };
    // Two keys that differ only in replaced bytes collapse into one, and here the document keeps
    // the value 1. In the array case each of the three bytes becomes its own replacement
    // character.
    const std::vector<Case> cases = {
        {"keys apart only in bad bytes", "{\"s\xff\":1,\"s\xfe\":2}", R"({"s\ufffd":1})"},
        {"a bad value", "{\"a\":\"x\xc3\"}", R"({"a":"x\ufffd"})"},
        {"bad bytes deep in an array", "[[\"\xed\xa0\x80\"]]", R"([["\ufffd\ufffd\ufffd"]])"},
        {"good text untouched", "{\"\xe4\xb8\xad\":\"\xf0\x9f\x98\x80\"}",
         R"({"\u4e2d":"\ud83d\ude00"})"},
    };
    for (const Case& c : cases) {
        CJsonDocument doc = Parsed(c.input);
        EXPECT_EQ(doc.ToBytes(), c.bytes) << c.name;
        // Reparsing the bytes must give the same document in both forms, which shows the
        // replacement happened on the first read and not only on output.
        CJsonDocument again = Parsed(doc.ToBytes());
        EXPECT_EQ(again.ToBytes(), doc.ToBytes()) << c.name;
        EXPECT_EQ(again.ToText(), doc.ToText()) << c.name;
    }
}

TEST(JsonDocumentTest, ItemsCollectedThroughBytesKeepTheirText) {
    // The way the round editor builds its document: each item as bytes into the array.
    CJsonArrayDocument items;
    CJsonDocument item;
    item.SetText("name", "一等奖").SetText("img", "C:\\img\\a.png").SetInt("price", 100);
    items.AppendParsed(item.ToBytes());
    item.Reset();
    item.SetText("name", "😀").SetInt("price", 5);
    items.AppendParsed(item.ToBytes());

    CJsonDocument round;
    round.SetInt64("day", 20240301000000).SetInt("index", 2).SetText("name", "第二局");
    // SetValue stores the collected array under a key. In text form the non-ASCII characters come
    // back unescaped and the backslashes in the path are escaped once.
    round.SetValue("imgs", items);
    EXPECT_EQ(round.ToText(), "{\"day\":20240301000000,\"imgs\":[{\"img\":\"C:\\\\img\\\\a.png\","
                              "\"name\":\"一等奖\",\"price\":100},{\"name\":\"😀\",\"price\":5}],"
                              "\"index\":2,\"name\":\"第二局\"}");

    CJsonDocument reread = Parsed(round.ToText());
    // Reading the array back yields each item as its compact text, which parses into a document
    // with the original members.
    const auto texts = reread.GetArrayTexts("imgs");
    ASSERT_EQ(texts.size(), 2u);
    CJsonDocument first = Parsed(texts[0]);
    EXPECT_EQ(first.GetText("name"), "一等奖");
    EXPECT_EQ(first.GetInt("price"), 100);
}

TEST(JsonDocumentTest, ArrayDocumentEdges) {
    CJsonArrayDocument untouched;
    CJsonDocument doc;
    // An array document with nothing appended stores as null, not as an empty array.
    doc.SetValue("imgs", untouched);
    EXPECT_EQ(doc.ToText(), R"({"imgs":null})");

    CJsonArrayDocument items;
    // Text that does not parse appends null, and a cut-short object appends what was read, as
    // Parse does.
    items.AppendParsed("not json").AppendParsed("").AppendParsed(R"({"a":1)");
    EXPECT_EQ(items.ToBytes(), R"([null,null,{"a":1}])");
    // The over-deep input still appends one element, the fourth, at index 3.
    EXPECT_NO_THROW(items.AppendParsed(std::string(5000, '[')));
    EXPECT_TRUE(items.HasKey("3"));
    EXPECT_FALSE(items.HasKey("4"));

    // A root that a keyed write made an object takes no elements.
    CJsonArrayDocument objectRoot;
    // A keyed write on the empty array document turns its root into an object, after which appends
    // are ignored.
    objectRoot.SetText("a", "x");
    EXPECT_NO_THROW(objectRoot.AppendParsed("1"));
    EXPECT_EQ(objectRoot.ToText(), R"({"a":"x"})");
}

TEST(JsonDocumentTest, CopiesAreDeep) {
    CJsonDocument original = Parsed(R"({"a":{"b":1}})");
    // Copy construction and assignment duplicate the whole tree, so nested edits on one side never
    // show on the other.
    CJsonDocument copy = original;
    copy.SetInt("//a.b", 2);
    EXPECT_EQ(original.ToText(), R"({"a":{"b":1}})");
    EXPECT_EQ(copy.ToText(), R"({"a":{"b":2}})");

    CJsonDocument assigned;
    assigned = copy;
    assigned.SetInt("//a.b", 3);
    EXPECT_EQ(copy.ToText(), R"({"a":{"b":2}})");

    // Records hand their documents on with std::move and go on using them.
    CJsonDocument taken = std::move(assigned);
    EXPECT_EQ(taken.ToText(), R"({"a":{"b":3}})");
    // After the move, Reset brings the moved-from document back to a state that takes writes.
    assigned.Reset();
    assigned.SetText("c", "d");
    EXPECT_EQ(assigned.ToText(), R"({"c":"d"})");
}

// The stored-document readers decide by the root's kind alone whether a text holds what they
// expect (an image set is an object, a course's sections an array, an empty round nothing).
TEST(JsonDocumentTest, RootKinds) {
    // IsEmpty is true for null and for containers with no members or elements, with null members
    // counted as members, and false for any scalar root.
    const struct {
        const char* text;
        bool isNull;
        bool isObject;
        bool isArray;
        bool isEmpty;
    } cases[] = {
        {"null", true, false, false, true},
        {"{}", false, true, false, true},
        {R"({"a":null})", false, true, false, false}, // a null member still counts
        {"[]", false, false, true, true},
        {"[null]", false, false, true, false},
        {"0", false, false, false, false}, // a scalar is never empty
        {R"("")", false, false, false, false},
        {"false", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CJsonDocument doc = Parsed(c.text);
        EXPECT_EQ(doc.IsNull(), c.isNull);
        EXPECT_EQ(doc.IsObject(), c.isObject);
        EXPECT_EQ(doc.IsArray(), c.isArray);
        EXPECT_EQ(doc.IsEmpty(), c.isEmpty);
    }

    CJsonDocument fresh;
    // A default-constructed document has a null root until a keyed write makes it an object; Reset
    // returns it to null.
    EXPECT_TRUE(fresh.IsNull());
    EXPECT_TRUE(fresh.IsEmpty());
    fresh.SetText("a", "x");
    EXPECT_TRUE(fresh.IsObject());
    fresh.Reset();
    EXPECT_TRUE(fresh.IsNull());
}

} // namespace
