/*
 * Checks the built-in text constants against fixed counts, SHA-256 checksums and anchored
 * substrings, and checks that loading the answer phrases turns the stored separator form into a
 * stable list. Two local helpers support this: a lowercase hex SHA-256 digest made with OpenSSL's
 * one-shot EVP_Digest, and a literal text replacement used to fill label formats. Each test reads
 * only global constants and stands alone.
 */
#include "config/constants.h"
#include "util/base64.h"
#include "util/utf16.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Each digest byte becomes two hex digits, high nibble first, so the 32-byte SHA-256 result gives
// 64 characters; size is set by EVP_Digest to the real digest length.
std::string Sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

std::string ReplaceAll(std::string text, const std::string& marker, const std::string& value) {
    // The next search starts just past the inserted value, so a value that itself contains the
    // marker is not replaced again; for "a0b" with marker "0" and value "128", the hit is at 1 and
    // the next search starts at 4.
    for (size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + value.size()))
        text.replace(at, marker.size(), value);
    return text;
}

// The checksums were computed from the product's own phrase list and rule text, so a
// transcription slip (a dropped entry, a corrected misprint, a changed separator) shows here.
TEST(ConstantsTest, AnswerPhrasesAreTheProductsListInStoredForm) {
    // CountUtf16Units counts length in UTF-16 code units, not UTF-8 bytes, so the Chinese text's
    // counts differ from size().
    EXPECT_EQ(CountUtf16Units(g_magicAnswerPhrases), 3654u);
    EXPECT_EQ(Sha256Hex(g_magicAnswerPhrases),
              "348941ef2509faaaa012590b18e85435f1e292787157d97949709c3daeed45b9");
    // rfind with position 0 is a starts-with test; the stored form puts "|" and CRLF after each
    // phrase, and the last phrase ends at its "|" with no line break.
    EXPECT_EQ(g_magicAnswerPhrases.rfind("寻求更多的选择|\r\n不|\r\n", 0), 0u);
    EXPECT_TRUE(g_magicAnswerPhrases.ends_with("保守移密|\r\n采取冒险的态度|"));
}

TEST(ConstantsTest, LoadingGivesTheSameAnswersEveryTime) {
    const std::vector<std::string> phrases = LoadMagicAnswerPhrases();
    // Duplicates are kept: 370 entries but only 311 distinct, so the loaded list keeps the stored
    // order and its repeats.
    ASSERT_EQ(phrases.size(), 370u);
    EXPECT_EQ(LoadMagicAnswerPhrases(), phrases);
    EXPECT_EQ(std::set<std::string>(phrases.begin(), phrases.end()).size(), 311u);
    EXPECT_EQ(phrases.front(), "寻求更多的选择");
    EXPECT_EQ(phrases.back(), "采取冒险的态度");
    for (size_t index : {31u, 112u, 199u, 294u})
        EXPECT_EQ(phrases[index], "明天再来试试") << index;
    EXPECT_EQ(std::count(phrases.begin(), phrases.end(), "采取冒险的态度"), 3);
    EXPECT_EQ(phrases[120], "只需说声“谢谢”");
    // Every phrase lies between 1 and 16 UTF-16 units and holds no separator character, which
    // shows the split removed all of them.
    for (const std::string& phrase : phrases) {
        size_t units = CountUtf16Units(phrase);
        EXPECT_TRUE(units >= 1 && units <= 16) << phrase;
        EXPECT_EQ(phrase.find_first_of("|\r\n"), std::string::npos) << phrase;
    }
}

TEST(ConstantsTest, DefaultRuleIsTheProductsText) {
    EXPECT_EQ(CountUtf16Units(g_magicDefaultRule), 102u);
    EXPECT_EQ(Sha256Hex(g_magicDefaultRule),
              "5d37ea60c1c05c7e4a295da6ef29a0b3c94a13b7232c00fd620046958f268ef5");
}

TEST(ConstantsTest, Base64TextsDecodeToTheirCaptions) {
    EXPECT_EQ(DecodeBase64Text(g_controllerCaption), "直播控制器-Plumvane");
    EXPECT_EQ(DecodeBase64Text(g_productName), "Plumvane");
}

TEST(ConstantsTest, LabelsTakeTheirValueByTextReplacement) {
    struct Case {
        std::string format, marker, value, expected;
    } cases[] = {
        {g_referencePriceText, "0", "128", "参考价:128元"},
        {g_updateVersionFormat, "{0}", g_versionText, "当前版本:1.0.0"},
        {g_updateSizeFormat, "{0}", "12.5", "文件大小:12.5MB"},
        {g_updateNotesFormat, "{0}", "", "更新内容:"},
    };
    // The marker is plain text, not a format directive: for the price label it is the digit "0",
    // and an empty value simply drops the marker.
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceAll(c.format, c.marker, c.value), c.expected);
}

// Only the scheme and the ending path are checked, not the host.
TEST(ConstantsTest, AddressesAreHttpsWithTheirFixedPaths) {
    EXPECT_EQ(g_helpPageAddress.rfind("https://", 0), 0u);
    EXPECT_TRUE(g_helpPageAddress.ends_with("/index.php/category/usinghelp/"));
    EXPECT_EQ(g_updateDocumentAddress.rfind("https://", 0), 0u);
    EXPECT_TRUE(g_updateDocumentAddress.ends_with("/update/plumvane/index.json"));
}

} // namespace
