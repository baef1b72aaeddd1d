#include "util/file_types.h"
#include "util/font_text.h"
#include "util/shared_regex.h"
#include "util/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CTrimCase {
    const char* name;
    std::string text;
    std::string trimmed;
    bool blank;
    std::string withoutSpaces;
};

TEST(TextHelpersTest, TrimsOnlyControlsAndSpaces) {
    const CTrimCase cases[] = {
        {"empty", "", "", true, ""},
        {"space", " ", "", true, ""},
        {"tab", "\t", "", true, ""},
        {"line break", "\r\n", "", true, ""},
        {"inner blanks kept", " \ta b\tc \r\n", "a b\tc", false, "ab\tc"},
        {"spaces removed, tab kept", "  a b\tc ", "a b\tc", false, "ab\tc"},
        {"ideographic space is not blank", "\xE3\x80\x80", "\xE3\x80\x80", false, "\xE3\x80\x80"},
        {"chinese", " 直播 间 ", "直播 间", false, "直播间"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimText(c.text), c.trimmed) << c.name;
        EXPECT_EQ(IsBlankText(c.text), c.blank) << c.name;
        EXPECT_EQ(RemoveSpaces(c.text), c.withoutSpaces) << c.name;
    }
}

struct CTypeCase {
    const char* path;
    bool image;
    bool video;
    bool gif;
};

TEST(FileTypesTest, DecidesByTheLastComponentsExtension) {
    const CTypeCase cases[] = {
        {"a.png", true, false, false},
        {"a.PNG", true, false, false},
        {"/home/me/pics/a.Jpg", true, false, false},
        {"a.bmp", true, false, false},
        {"x.GIF", true, false, true},
        {"a.jpeg", false, false, false},
        {"a.tif", false, false, false},
        {"v.MKV", false, true, false},
        {"v.mp4", false, true, false},
        {"C:\\clips\\v.avi", false, true, false},
        {".mkv", false, true, false},
        {"/x/a.b/c", false, false, false},
        {"C:\\a.b\\c", false, false, false},
        {"/home/me/a.gif/clip", false, false, false},
        {"name.", false, false, false},
        {"noextension", false, false, false},
        {"", false, false, false},
        {"a.png.txt", false, false, false},
        {"a.gifx", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsImageFile(c.path), c.image) << c.path;
        EXPECT_EQ(IsVideoFile(c.path), c.video) << c.path;
        EXPECT_EQ(IsGifFile(c.path), c.gif) << c.path;
    }
}

struct CRegexCase {
    const char* name;
    std::string text;
    std::string pattern;
    int count;
};

TEST(CountRegexMatchesTest, CountsEntriesOfEveryMatch) {
    const CRegexCase cases[] = {
        {"no match", "spstate=1", "and", 0},
        {"two matches", "juday>=? and juday<=? and justate=?", "and", 2},
        {"case-sensitive", "a AND b", "and", 0},
        {"one group counts two per match", "and band", "(a)nd", 4},
        {"invalid pattern", "and", "(and", 0},
        {"matches that touch", "andand", "and", 2},
        {"empty match ends the search", "xyz", "a*", 1},
        {"chinese text", "直播 and 控制", "and", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountRegexMatches(c.text, c.pattern), c.count) << c.name;
}

TEST(CountRegexMatchesTest, SharedRegexMatchesWholeChineseCharacters) {
    // The emoticon name filter keeps Chinese characters only; byte-wise matching would break it.
    EXPECT_EQ(g_sharedRegex.Replace("ab烟花x 2秀\xF0\x9F\x98\x80", "[^一-龥]", ""), "烟花秀");
    EXPECT_EQ(g_sharedRegex.Replace("烟花", "(", "x"), "烟花");
    EXPECT_EQ(CountRegexMatches("烟花", "[一-龥]"), 2);
}

struct CFontTextCase {
    const char* face;
    int size;
    int bold;
    int italic;
    int underline;
    int strikeout;
    const char* text;
};

TEST(BuildFontTextTest, WritesSevenFieldsWithFlagsAsOneOrZero) {
    const CFontTextCase cases[] = {
        {"宋体", 12, 1, 0, 0, 0, "宋体,12,1,0,0,0,0"},
        {"宋体", 0, 0, 0, 0, 0, "宋体,0,0,0,0,0,0"},
        {"Noto", 9, 2, -1, 1, 5, "Noto,9,1,1,1,1,0"},
        {"", 13, 0, 0, 0, 0, ",13,0,0,0,0,0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildFontText(c.face, c.size, c.bold, c.italic, c.underline, c.strikeout),
                  c.text);
}

} // namespace
