/*
 * Checks the UTF-8 and UTF-16 helpers and the base64 decoders, each against a table of inputs and
 * expected outputs. Unit counting, conversion and truncation must count a code point outside the
 * BMP as two UTF-16 units and each byte of an invalid sequence as one. Base64 decoding is lenient:
 * it skips line breaks, treats a character outside the alphabet as zero and stops at the first
 * pad. The text decoder reads the decoded bytes as UTF-16LE up to the first zero unit.
 */
#include "util/base64.h"
#include "util/utf16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CUnitCase {
    const char* name;
    std::string text;
    std::size_t units;
};

TEST(Utf16Test, CountsUnitsAsWindowsDid) {
    const CUnitCase cases[] = {
        {"empty", "", 0},
        {"ascii", "abc", 3},
        {"chinese", "直播控制器", 5},
        {"outside the BMP takes two", "a\xF0\x9F\x98\x80", 3},
        {"stray continuation byte", "a\x80", 2},
        {"truncated sequence", "\xE5\xAD", 2},
        {"overlong encoding", "\xC0\xAF", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountUtf16Units(c.text), c.units) << c.name;
}

TEST(Utf16Test, ConvertsBothWaysAndReplacesLoneSurrogates) {
    const std::string text = "宋体 ab \xF0\x9F\x98\x80";
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), std::u16string(u"\xD83D\xDE00"));
    // An unpaired high surrogate and a lone low surrogate are each written as the three-byte
    // replacement character instead of being dropped or encoded as they stand.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(u"a\xD83D") + u"b"), "a\xEF\xBF\xBD"
                                                              "b");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xDE00')), "\xEF\xBF\xBD");
}

TEST(Utf16Test, TruncatesWithoutSplittingAPair) {
    EXPECT_EQ(TruncateUtf16Units("直播控制器", 3), "直播控");
    // A cut at 3 would fall inside the pair after ab, so the whole pair is left out; at 4 it fits
    // and the text is unchanged.
    EXPECT_EQ(TruncateUtf16Units("ab\xF0\x9F\x98\x80", 3), "ab");
    EXPECT_EQ(TruncateUtf16Units("ab\xF0\x9F\x98\x80", 4), "ab\xF0\x9F\x98\x80");
    EXPECT_EQ(TruncateUtf16Units("abc", 10), "abc");
}

struct CBytesCase {
    const char* name;
    std::string base64;
    std::vector<std::uint8_t> bytes;
};

TEST(Base64Test, DecodesLenientlyGroupByGroup) {
    const CBytesCase cases[] = {
        {"empty", "", {}},
        {"three bytes", "QUJD", {'A', 'B', 'C'}},
        {"one pad", "QUI=", {'A', 'B'}},
        {"two pads", "QQ==", {'A'}},
        {"two characters without pads", "QQ", {'A'}},
        {"lone character dropped", "Q", {}},
        {"lone character after a group", "QUJDQ", {'A', 'B', 'C'}},
        {"CR LF between groups", "QUJD\r\nQUJD", {'A', 'B', 'C', 'A', 'B', 'C'}},
        {"LF between groups", "QUJD\nQUJD", {'A', 'B', 'C', 'A', 'B', 'C'}},
        {"line break first", "\r\nQUJD", {'A', 'B', 'C'}},
        {"foreign character counts as zero", "QU!D", {0x41, 0x40, 0x03}},
        // One CJK character takes one place in the group, and indexes no table out of bounds.
        {"character above z counts as zero", "字UJD", {0x01, 0x42, 0x43}},
        {"stops at the first pad", "QQ==QUJD", {'A'}},
        {"all of the alphabet", "+/+/", {0xFB, 0xFF, 0xBF}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeBase64Bytes(c.base64), c.bytes) << c.name;
}

struct CTextCase {
    const char* name;
    std::string base64;
    std::string text;
};

TEST(Base64Test, DecodesUtf16LeTextUpToTheFirstZero) {
    const CTextCase cases[] = {
        {"two characters", "YQBiAA==", "ab"},
        {"product name", "UABsAHUAbQB2AGEAbgBlAA==", "Plumvane"},
        {"controller caption", "9HatZKdjNlJoVi0AUABsAHUAbQB2AGEAbgBlAA==", "直播控制器-Plumvane"},
        {"zero character ends the text", "YQAAAGIA", "a"},
        {"odd byte count reads the last byte as a character", "YQBi", "ab"},
        {"pair outside the BMP", "PdgA3g==", "\xF0\x9F\x98\x80"},
        {"lone surrogate", "PdhhAA==",
         "\xEF\xBF\xBD"
         "a"},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeBase64Text(c.base64), c.text) << c.name;
}

} // namespace
