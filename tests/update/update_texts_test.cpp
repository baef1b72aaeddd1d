/*
 * Checks the pure text helpers the update panel uses. They format release notes from a
 * ";"-separated list within the notes box's limits, write release days in the long Chinese style
 * and show byte counts as megabytes. They also turn a UTF-16LE hex version into text and open an
 * RSA-enciphered download address with a public key, accepting it only when it is whole and uses
 * HTTPS.
 */
#include "update/update_key.h"
#include "update/update_texts.h"
#include "update_fixture.h"
#include "util/utf16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Items are split on ";", stripped of spaces, tabs and line breaks, and blank ones are dropped.
// Each kept item gets ";" and CRLF after the heading line.
TEST(UpdateTextsTest, ReleaseNotesSkipBlankItems) {
    struct CCase {
        std::string body;
        std::string notes;
    };
    const std::vector<CCase> cases = {
        {"a;b;", "更新内容:\r\na;\r\nb;\r\n"},
        {"a; ;b", "更新内容:\r\na;\r\nb;\r\n"},
        {" 修复崩溃 \r\n;\t;新增功能", "更新内容:\r\n修复崩溃;\r\n新增功能;\r\n"},
        {"", "更新内容:\r\n"},
        {";;;", "更新内容:\r\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.body);
        EXPECT_EQ(FormatReleaseNotes("更新内容:", test.body), test.notes);
    }
}

// The notes come from the network: a long item without a break, or many items, are cut to what
// the notes box lays out at once, between characters, and what is kept reads as it was sent.
TEST(UpdateTextsTest, ReleaseNotesAreCutBetweenCharacters) {
    const std::string heading = "更新内容:\r\n";
    // Counted in UTF-16 units. Each "修" is one unit, so the "复" after a full line of them is cut.
    // The line of LIMIT-1 "f" plus its ";" exactly fills LIMIT units and stays whole.
    const std::string wide(LIMIT_BOX_LINE_UNITS + 10, 'x');
    const std::string chinese = [] {
        std::string text;
        for (std::size_t i = 0; i < LIMIT_BOX_LINE_UNITS; ++i)
            text += "修";
        return text;
    }();
    // An emoji takes two units: one straddling the cut is left out whole.
    const std::string straddling = std::string(LIMIT_BOX_LINE_UNITS - 1, 'y') + "😀z";

    // One endless item is cut (its ";" goes with the rest), and the items after it still show.
    EXPECT_EQ(FormatReleaseNotes("更新内容:", wide + ";b"),
              heading + std::string(LIMIT_BOX_LINE_UNITS, 'x') + "\r\nb;\r\n");
    EXPECT_EQ(FormatReleaseNotes("更新内容:", chinese + "复;b"), heading + chinese + "\r\nb;\r\n");
    EXPECT_EQ(FormatReleaseNotes("更新内容:", straddling),
              heading + std::string(LIMIT_BOX_LINE_UNITS - 1, 'y') + "\r\n");
    const std::string fits(LIMIT_BOX_LINE_UNITS - 1, 'f');
    EXPECT_EQ(FormatReleaseNotes("更新内容:", fits), heading + fits + ";\r\n");

    std::string many;
    std::string whole = heading;
    for (int item = 0; item < 100; ++item) {
        many += wide + ";";
        whole += std::string(LIMIT_BOX_LINE_UNITS, 'x') + "\r\n";
    }
    const std::string notes = FormatReleaseNotes("更新内容:", many);
    // A hundred over-long items go past the whole-box limit. The result is cut to exactly
    // LIMIT_BOX_TEXT_UNITS units, and it is a prefix of the uncut text.
    EXPECT_EQ(CountUtf16Units(notes), LIMIT_BOX_TEXT_UNITS);
    EXPECT_EQ(whole.compare(0, notes.size(), notes), 0) << "the notes read whole up to the cut";
}

TEST(UpdateTextsTest, ReleaseDateInTheLongChineseStyle) {
    struct CCase {
        std::string day;
        std::string text;
    };
    // Dashes, slashes, dots and 年月日 all separate the parts, and leading zeros are dropped. Minutes
    // and seconds that are zero are left out from the end.
    const std::vector<CCase> cases = {
        {"2026-12-09", "2026年12月9日"},
        {"2026-12-09 10:30:00", "2026年12月9日10时30分"},
        {"2026-12-09 10:00:00", "2026年12月9日10时"},
        {"2026/1/2 3:04:05", "2026年1月2日3时4分5秒"},
        {"2026年12月9日", "2026年12月9日"},
        {"2026.12.9", "2026年12月9日"},
        // Unreadable or impossible dates fall back to the first day of the year 100.
        {"garbage", "100年1月1日"},
        {"", "100年1月1日"},
        {"2026-02-30", "100年1月1日"},
        {"2026-13-01", "100年1月1日"},
        {"20261-12-09", "100年1月1日"},
        {"2026-12", "100年1月1日"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.day);
        EXPECT_EQ(FormatReleaseDate(test.day), test.text);
    }
}

TEST(UpdateTextsTest, MegabytesRoundHalfUpToTwoDecimals) {
    struct CCase {
        std::int64_t bytes;
        std::string text;
    };
    // Bytes are divided by 1048576, rounded to two decimals, and trailing zeros are dropped, so
    // 1.50 shows as "1.5".
    const std::vector<CCase> cases = {
        {0, "0"},           {1048576, "1"}, {1572864, "1.5"}, {26528972, "25.3"}, // 25.29999... MB
        {5243, "0.01"},                                                           // 0.0050003 MB
        {5200, "0"},                                                              // 0.00496 MB
        {-1572864, "-1.5"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.bytes);
        EXPECT_EQ(FormatMegabytes(test.bytes), test.text);
    }
}

TEST(UpdateTextsTest, VersionTextFromUtf16LeHex) {
    EXPECT_EQ(DecodeVersionText("32002E0030002E003000"), "2.0.0");
    EXPECT_EQ(DecodeVersionText("32002e0030002e003000"), "2.0.0");
    // A trailing odd digit is ignored, a 0 character ends the text.
    EXPECT_EQ(DecodeVersionText("32002E0030002E0030003"), "2.0.0");
    // Units 0x0032 and 0x0000: the zero unit ends the text after "2".
    EXPECT_EQ(DecodeVersionText("320000003300"), "2");
    // Characters outside ASCII come back as UTF-8.
    EXPECT_EQ(DecodeVersionText(HexOfUtf16Le(u"二版")), "二版");
    EXPECT_EQ(DecodeVersionText(""), "");
}

TEST(UpdateTextsTest, DownloadAddressOnlyFromWholeHttpsCipher) {
    const auto& key = CTestUpdateKey::Get();
    const std::u16string shortAddress = u"https://dl.plumvane.com/setup.run";
    std::u16string longAddress = u"https://dl.plumvane.com/";
    // At 300 units or more, the address is 600 bytes or more, which is two blocks under the test
    // key.
    while (longAddress.size() < 300)
        longAddress += u"安装包";
    const std::string longCipher = key.EncipherAddress(longAddress);
    ASSERT_EQ(longCipher.size(), 2u * 2 * 512);

    std::string corrupted = longCipher;
    // Changing one hex digit in the first block makes the whole result empty. No partial address
    // comes back.
    corrupted[10] = corrupted[10] == 'A' ? 'B' : 'A';
    struct CCase {
        const char* name;
        std::string hex;
        std::string address;
    };
    const std::vector<CCase> cases = {
        {"one block", key.EncipherAddress(shortAddress), "https://dl.plumvane.com/setup.run"},
        {"two blocks", longCipher, Utf16ToUtf8(longAddress)},
        {"a corrupted block", corrupted, ""},
        {"last block cut short", longCipher.substr(0, longCipher.size() - 64), ""},
        {"not hexadecimal", std::string(1024, 'Z'), ""},
        {"empty", "", ""},
        {"plain http", key.EncipherAddress(u"http://dl.plumvane.com/setup.run"), ""},
        {"a control character", key.EncipherAddress(u"https://dl.plumvane.com/a\nb"), ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(DecryptDownloadAddress(key.publicPem, test.hex), test.address);
    }
    // A cipher made for another key opens to nothing.
    EXPECT_EQ(DecryptDownloadAddress(g_updatePublicKey, cases[0].hex), "");
}

} // namespace
