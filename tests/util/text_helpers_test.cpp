/*
 * Table-driven checks for small text utilities: trimming and blank detection, file types decided
 * by extension, regex match counting and the shared regex replace, the seven-field font text, and
 * cutting long texts for boxes and single lines. Each table row pairs an input with the exact
 * expected output, and the row's name is attached to any failure. The cutting tests measure length
 * in UTF-16 units against LIMIT_BOX_LINE_UNITS and LIMIT_BOX_TEXT_UNITS, so a four-byte character
 * costs two units and is never split.
 */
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

// Only ASCII controls and the plain space count as blank: a lone tab or line break is blank, but
// the three-byte ideographic space is kept as text. RemoveSpaces drops spaces only, so tabs stay.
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

// Only the part after the last separator, / or \, decides, by an extension compared without case:
// png, jpg, bmp and gif are images, gif is also a GIF, and mkv, mp4 and avi are videos. jpeg and
// tif match nothing, and a dot in a folder name, a trailing dot or a longer extension gives no
// type.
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

// Each match adds its number of entries, the whole match plus one per capture group, so and band
// with one group gives 2 matches times 2 = 4. An invalid pattern yields 0, and an empty match is
// counted once and ends the search.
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
    // Each Chinese character is one match, not one match per byte.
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

// Each flag is written as 1 for any nonzero value, including 2 and -1, and as 0 otherwise; the
// seventh field is always 0 here, and an empty face leaves the first field empty.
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

// Outside texts shown in boxes are cut where a line or the whole would grow too long to lay out
// at once; what is kept is the text exactly as stored up to a character boundary.
TEST(TextHelpersTest, BoxTextsAreCutBetweenCharacters) {
    const std::size_t line = LIMIT_BOX_LINE_UNITS;
    const auto repeat = [](const std::string& piece, std::size_t times) {
        std::string text;
        for (std::size_t i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    // Lines just within the line limit, as many as pass the text limit.
    const std::string fullLine = std::string(line - 1, 'a') + "\n";
    // Two more lines than LIMIT_BOX_TEXT_UNITS / line make the whole text longer than the text
    // limit, so the expected result is its first LIMIT_BOX_TEXT_UNITS units.
    const std::size_t fullLines = LIMIT_BOX_TEXT_UNITS / line + 2;
    struct CCase {
        const char* name;
        std::string text;
        std::string shown;
    };
    // A line break resets the line budget, so two lines of exactly line units each stay whole; a
    // run without a break longer than line units is cut at line units. The two invalid bytes in
    // the last case count one unit each, so two fewer w fit on that line.
    const CCase cases[] = {
        {"short text", "文案\r\n第二行", "文案\r\n第二行"},
        {"empty", "", ""},
        {"word at the line limit", std::string(line, 'w'), std::string(line, 'w')},
        {"endless word", std::string(line * 3, 'w'), std::string(line, 'w')},
        {"Chinese word", repeat("字", line + 1), repeat("字", line)},
        {"pair straddling the cut", std::string(line - 1, 'w') + "😀", std::string(line - 1, 'w')},
        {"pair just within", std::string(line - 2, 'w') + "😀w", std::string(line - 2, 'w') + "😀"},
        {"breaks start a new line", std::string(line, 'a') + "\r\n" + std::string(line, 'b'),
         std::string(line, 'a') + "\r\n" + std::string(line, 'b')},
        {"long word after a short line", "题\n" + std::string(line + 1, 'w'),
         "题\n" + std::string(line, 'w')},
        {"many lines", repeat(fullLine, fullLines),
         repeat(fullLine, fullLines).substr(0, LIMIT_BOX_TEXT_UNITS)},
        {"stray bytes count one each", std::string("\xff\xfe") + std::string(line, 'w'),
         std::string("\xff\xfe") + std::string(line - 2, 'w')},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CutTextForBox(c.text), c.shown);
    }
}

// A single-line box or a list row lays its whole text out as one run, line breaks included.
TEST(TextHelpersTest, LineTextsAreCutAsOneRun) {
    const std::size_t line = LIMIT_BOX_LINE_UNITS;
    struct CCase {
        const char* name;
        std::string text;
        std::string shown;
    };
    // Here a line break is an ordinary character counted toward the one limit, so the text is cut
    // after line units whatever it contains, and a run of newlines is cut to line of them.
    const CCase cases[] = {
        {"short name", "商品名称", "商品名称"},
        {"word at the limit", std::string(line, 'w'), std::string(line, 'w')},
        {"breaks count as characters", std::string(line, 'a') + "\n" + std::string(line, 'b'),
         std::string(line, 'a')},
        {"many short lines", std::string(line * 2, '\n'), std::string(line, '\n')},
        {"pair straddling the cut", std::string(line - 1, 'w') + "😀", std::string(line - 1, 'w')},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CutTextForLine(c.text), c.shown);
    }
}

} // namespace
