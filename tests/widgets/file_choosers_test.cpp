/*
 * Drives the image picker, the file filter strings and the font chooser through the platform's
 * test seams. Each test queues the answers that modal dialogs will get, calls the function under
 * test, then reads back the recorded modal calls. The fixture gives each test its own temporary
 * folder, named by process id and test name, and an open form with a push button that is handed to
 * the dialogs. Cases inside one test call ResetSeams after each case because the number of
 * recorded calls is asserted exactly. Test pictures are BMP files padded to a chosen size, so the
 * size limit can be reached to the byte.
 */
#include "widgets/file_choosers.h"

#include "platform/controls/button_base.h"
#include "platform/forms/win_form.h"
#include "platform/testing/platform_test.h"
#include "util/font_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Expected message-box text, compared byte for byte with what the picker shows, so it must match
// the picker's string exactly, including both line breaks.
constexpr char TEXT_TOO_LARGE[] =
    "文件过大，可能会导致加载失败系统崩溃!\n请将图片按宽度小于450像素的比例进行缩放后再使用!\n"
    "是否必须调用?";
// Case sizes are multiples of this, and the limit lies at 3 * MB, which is 3145728 bytes.
constexpr std::int64_t MB = 1024 * 1024;

// Appends the lowest bytes bytes of value in little-endian order: value 0x0102 with bytes 2 gives
// 0x02, then 0x01.
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A solid grey 24-bit BMP, one pixel high, padded with zero bytes to exactly fileBytes so a
// test can put its size on either side of the limit without writing megabytes of pixels.
void WriteBmp(const fs::path& path, int width, std::int64_t fileBytes) {
    // Each pixel row is rounded up to a multiple of 4 bytes: width 451 gives 1353 bytes, padded to
    // 1356, while width 1920 gives 5760, which is already a multiple of 4.
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    // The header's size field records the padded length, cut to 32 bits.
    PutLe(out, static_cast<std::uint32_t>(fileBytes), 4);
    PutLe(out, 0, 4);
    PutLe(out, 54, 4);
    PutLe(out, 40, 4);
    PutLe(out, static_cast<std::uint32_t>(width), 4);
    PutLe(out, 1, 4);
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    PutLe(out, 0, 4);
    PutLe(out, stride, 4);
    PutLe(out, 2835, 4);
    PutLe(out, 2835, 4);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    // One row of grey pixels fills the image, which is one pixel high, and the file is then padded
    // with zeros up to fileBytes.
    out.resize(out.size() + stride, 0x80);
    // A size too small for the header plus one row fails here and returns before anything is
    // written, rather than producing a truncated image.
    ASSERT_LE(static_cast<std::int64_t>(out.size()), fileBytes);
    out.resize(static_cast<std::size_t>(fileBytes), 0);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

// Writes fileBytes zero bytes with no picture header; the cases whose width is 0 use this,
// whatever their extension.
void WriteZeros(const fs::path& path, std::int64_t fileBytes) {
    std::ofstream file(path, std::ios::binary);
    const std::vector<char> zeros(static_cast<std::size_t>(fileBytes), 0);
    file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

class FileChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests run in parallel processes: each gets a folder of its own.
        m_dir = fs::temp_directory_path() /
                ("plumvane_choosers_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes whatever an earlier run with the same process id and test name left behind, so
        // each test starts in an empty folder.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // The form must be open and the button created before any picker runs, since the pickers
        // are handed the button.
        ASSERT_NE(m_form.Open(), 0);
        ASSERT_TRUE(m_button.Create(m_form, 5, 10, 80, 24));
    }
    void TearDown() override {
        // Destroys the form, then deletes the test folder with any files the cases left in it.
        m_form.Destroy();
        fs::remove_all(m_dir);
    }

    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    fs::path m_dir;
    CWinForm m_form;
    CPushButton m_button;
};

// The message-box answer a case queues; NONE means no message box is expected, so the picker must
// not ask.
enum class CAnswer { NONE, YES, NO };

} // namespace

TEST_F(FileChooserTest, LargeWidePicturesAskBeforeTheyAreAccepted) {
    struct CCase {
        const char* name;
        int width; // 0: the file is not a picture
        std::int64_t bytes;
        const char* file;
        CAnswer answer;
        bool accepted;
    };
    // Taken together, the cases place the question at a file over 3145728 bytes that decodes as a
    // picture more than 450 pixels wide. Exactly 3 MB, a width of 450, a small file and a
    // non-picture never ask.
    const CCase cases[] = {
        {"5 MB and 1920 wide, Yes", 1920, 5 * MB, "wide.bmp", CAnswer::YES, true},
        {"5 MB and 1920 wide, No", 1920, 5 * MB, "wide.bmp", CAnswer::NO, false},
        {"5 MB but 400 wide", 400, 5 * MB, "narrow.bmp", CAnswer::NONE, true},
        {"2 MB though 4000 wide", 4000, 2 * MB, "small.bmp", CAnswer::NONE, true},
        {"exactly 3 MB passes", 4000, 3 * MB, "edge.bmp", CAnswer::NONE, true},
        {"one byte over 3 MB, 450 wide passes", 450, 3 * MB + 1, "w450.bmp", CAnswer::NONE, true},
        {"one byte over 3 MB, 451 wide asks", 451, 3 * MB + 1, "w451.bmp", CAnswer::NO, false},
        {"large video never asks", 0, 5 * MB, "clip.mp4", CAnswer::NONE, true},
        {"large undecodable picture never asks", 0, 5 * MB, "broken.png", CAnswer::NONE, true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = PathOf(c.file);
        // Width 0 writes zeros, so clip.mp4 and broken.png are 5 MB files that do not decode as
        // pictures.
        if (c.width > 0)
            WriteBmp(path, c.width, c.bytes);
        else
            WriteZeros(path, c.bytes);
        // Queues the path the next open-file dialog returns; the Yes or No answer is queued after
        // it, in the order the picker shows the two dialogs.
        ptest::AnswerOpenFile(path);
        if (c.answer != CAnswer::NONE)
            ptest::AnswerMessageBox(c.answer == CAnswer::YES ? IDYES : IDNO);

        CPickFileDialog dialog;
        const std::string got = PickImageFile(dialog, m_button, "", FILTER_ALL_PICTURES);

        // Answering No returns the empty string, just as cancelling does.
        EXPECT_EQ(got, c.accepted ? path : std::string());
        const auto& calls = ptest::GetModalCalls();
        // One modal call is recorded for the open-file dialog, plus a second only when the picker
        // asks.
        ASSERT_EQ(calls.size(), c.answer == CAnswer::NONE ? 1u : 2u);
        if (c.answer != CAnswer::NONE) {
            EXPECT_EQ(calls[1].kind, ptest::CModalCallKind::MESSAGE_BOX);
            EXPECT_EQ(calls[1].text, TEXT_TOO_LARGE);
            EXPECT_EQ(calls[1].caption, "询问:");
            EXPECT_EQ(calls[1].type, 36);
        }
        // A queued Yes or No that the picker never asked for would still be pending and fail here.
        EXPECT_EQ(ptest::GetPendingAnswerCount(), 0);
        // Clears the recorded calls and queued answers so the next case counts from zero; removing
        // the file lets wide.bmp be written afresh for the second case.
        ptest::ResetSeams();
        fs::remove(path);
    }
}

// Cancel returns the empty string but still leaves the dialog set up to open an existing file, and
// each call passes its own folder and filter to the dialog.
TEST_F(FileChooserTest, DialogGetsFolderAndFilterAndCancelGivesNothing) {
    CPickFileDialog dialog;
    ptest::CancelOpenFile();
    EXPECT_EQ(PickImageFile(dialog, m_button, m_dir.string(), FILTER_GIF), "");
    EXPECT_EQ(dialog.kind, CFileDialogBase::KIND_OPEN_FILE);
    EXPECT_TRUE(dialog.pathMustExist);

    // A name typed for a file that does not exist comes back as typed, without a question.
    const std::string typed = PathOf("not-there.gif");
    ptest::AnswerOpenFile(typed);
    EXPECT_EQ(PickImageFile(dialog, m_button, "", FILTER_VIDEOS), typed);

    const auto& calls = ptest::GetModalCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, ptest::CModalCallKind::OPEN_FILE);
    EXPECT_EQ(calls[0].filter, FILTER_GIF);
    EXPECT_EQ(calls[0].initialFolder, m_dir.string());
    EXPECT_EQ(calls[1].filter, FILTER_VIDEOS);
    EXPECT_EQ(calls[1].initialFolder, ""); // the same dialog object does not keep the old folder
}

// Checks that each filter constant splits on '|' into description and pattern pairs, allowing one
// trailing bar, like FILTER_WAV's, that leaves an empty last piece.
TEST(FileFilters, AlternateDescriptionAndPattern) {
    struct CCase {
        const char* name;
        std::string filter;
        int entries;
        bool trailingBar;
        const char* firstPattern;
    };
    // A join with a bar stays well formed only when the first filter has no trailing bar:
    // FILTER_PICTURES joined with FILTER_VIDEOS gives four pieces, which is two pairs.
    const CCase cases[] = {
        {"all pictures", FILTER_ALL_PICTURES, 9, true,
         "*.gif;*.bmp;*.emf;*.wmf;*.jpg;*.jpeg;*.png;*.tif;*.ico"},
        {"gif", FILTER_GIF, 1, false, "*.gif"},
        {"pictures", FILTER_PICTURES, 1, false, "*.jpg;*.png;*.bmp;*.gif"},
        {"wav", FILTER_WAV, 1, true, "*.wav"},
        {"videos", FILTER_VIDEOS, 1, false, "*.mp4;*.avi;*.mkv"},
        {"editors' join", std::string(FILTER_PICTURES) + "|" + FILTER_VIDEOS, 2, false,
         "*.jpg;*.png;*.bmp;*.gif"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> pieces;
        std::size_t start = 0;
        // Each piece runs from start to the next bar, and start then moves past that bar. The text
        // after the last bar, which is empty when the filter ends in one, is added after the loop.
        for (std::size_t bar; (bar = c.filter.find('|', start)) != std::string::npos;
             start = bar + 1)
            pieces.push_back(c.filter.substr(start, bar - start));
        pieces.push_back(c.filter.substr(start));
        // FILTER_WAV splits into three pieces with the last one empty; dropping it leaves 2, which
        // is 2 * 1 entries.
        if (c.trailingBar) {
            EXPECT_EQ(pieces.back(), "");
            pieces.pop_back();
        }
        ASSERT_EQ(pieces.size(), static_cast<std::size_t>(2 * c.entries));
        EXPECT_EQ(pieces[1], c.firstPattern);
        // Every odd-indexed piece is a pattern; rfind from position 0 can only match at the start,
        // so this checks that the piece begins with *.
        for (std::size_t i = 1; i < pieces.size(); i += 2)
            EXPECT_EQ(pieces[i].rfind("*.", 0), 0u) << pieces[i];
    }
    EXPECT_EQ(std::string(FILTER_GIF), "GIF文件(*.gif)|*.gif");
    EXPECT_EQ(std::string(FILTER_WAV), "WAV声音文件(*.wav)|*.wav|");
}

// ChooseFontText presets the font dialog from the given text; cancelling the dialog isolates that
// preset for inspection.
TEST_F(FileChooserTest, FontChooserPresetsFromTheFontText) {
    using CFont = CFileDialogBase::CFontPart;
    struct CCase {
        const char* name;
        std::string given;
        CFont expectedPreset;
    };
    CFont defaults; // the dialog's own defaults: nothing preset
    // The text has seven comma fields: face, size, four flags, then a last field. A flag is on
    // only when its field is exactly 1, so 2, -1 and 01 are all off.
    const CCase cases[] = {
        {"seven fields", "宋体,12,1,0,1,0,0", {"宋体", 12, true, false, true, false}},
        {"description form", "黑体, 20, 0, 1, 0, 1, 0", {"黑体", 20, false, true, false, true}},
        {"flags only on for exactly 1",
         "宋体,9,2,-1,01,1,0",
         {"宋体", 9, false, false, false, true}},
        {"six fields keep the defaults", "宋体,12,1,0,1,0", defaults},
        {"empty pieces are dropped", "宋体,,12,1,0,1,0", defaults},
        {"empty text takes the default font", "", {"宋体", 13, false, false, false, false}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        ptest::CancelFont();
        // A cancelled dialog makes ChooseFontText return the empty string, whatever text it was
        // given.
        EXPECT_EQ(ChooseFontText(m_button, c.given), "");
        const auto& calls = ptest::GetModalCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].kind, ptest::CModalCallKind::FONT);
        EXPECT_EQ(calls[0].caption, "字体选择");
        // Empty pieces are dropped before counting, so "宋体,,12,1,0,1,0" keeps six fields and, like
        // the six-field text, leaves the defaults; only the empty text is replaced by a 宋体 13
        // preset.
        const CFont& preset = calls[0].presetFont;
        EXPECT_EQ(preset.face, c.expectedPreset.face);
        EXPECT_EQ(preset.sizePt, c.expectedPreset.sizePt);
        EXPECT_EQ(preset.bold, c.expectedPreset.bold);
        EXPECT_EQ(preset.italic, c.expectedPreset.italic);
        EXPECT_EQ(preset.underline, c.expectedPreset.underline);
        EXPECT_EQ(preset.strikeout, c.expectedPreset.strikeout);
        ptest::ResetSeams();
    }
}

// A chosen font comes back as face, size and the four flags as 0 or 1, with 0 in the seventh
// field.
TEST_F(FileChooserTest, FontChooserReturnsTheChosenFontText) {
    ptest::AnswerFont({"宋体", 12, true, false, true, false});
    EXPECT_EQ(ChooseFontText(m_button, "宋体,12,1,0,1,0,0"), "宋体,12,1,0,1,0,0");

    // The angle of the given text is never carried over.
    ptest::AnswerFont({"宋体", 12, false, false, false, false});
    EXPECT_EQ(ChooseFontText(m_button, "宋体,12,0,0,0,0,900"), "宋体,12,0,0,0,0,0");

    ptest::AnswerFont({"楷体", 28, false, true, false, true});
    // ChooseFontTextFromDefault presets 宋体 at 13 points, the same preset the empty text gets in
    // the test above.
    EXPECT_EQ(ChooseFontTextFromDefault(m_button), "楷体,28,0,1,0,1,0");
    const auto& calls = ptest::GetModalCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].presetFont.face, "宋体");
    EXPECT_EQ(calls[2].presetFont.sizePt, 13);
}

// PresetFontDialog on its own: two fields set only face and size, seven fields also set the flags,
// and any other count, including none, leaves the dialog's font as it was.
TEST(PresetFontDialog, TakesTwoOrSevenFieldsOnly) {
    using CFont = CFileDialogBase::CFontPart;
    const CFont before{"before", 99, true, true, true, true};
    struct CCase {
        const char* name;
        std::string text;
        CFont expected;
    };
    // The size is read as a leading integer, so 14pt gives 14 and big gives 0. Pieces are trimmed
    // and blank ones dropped, so " 宋体 ,\t, 16 " counts as the two fields 宋体 and 16.
    const CCase cases[] = {
        {"face and size only", "宋体,18", {"宋体", 18, true, true, true, true}},
        {"three fields change nothing", "宋体,18,1", before},
        {"seven fields", "宋体,18,0,1,0,0,0", {"宋体", 18, false, true, false, false}},
        {"empty text changes nothing", "", before},
        {"size not a number reads 0", "宋体,big", {"宋体", 0, true, true, true, true}},
        {"size read up to the first other character",
         "宋体,14pt",
         {"宋体", 14, true, true, true, true}},
        {"blank pieces dropped", " 宋体 ,\t, 16 ", {"宋体", 16, true, true, true, true}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a fresh font dialog filled with before, so any field the call leaves
        // alone still shows before's value.
        CFileDialogBase dialog;
        dialog.kind = CFileDialogBase::KIND_FONT;
        dialog.font = before;
        PresetFontDialog(dialog, c.text);
        EXPECT_EQ(dialog.font.face, c.expected.face);
        EXPECT_EQ(dialog.font.sizePt, c.expected.sizePt);
        EXPECT_EQ(dialog.font.bold, c.expected.bold);
        EXPECT_EQ(dialog.font.italic, c.expected.italic);
        EXPECT_EQ(dialog.font.underline, c.expected.underline);
        EXPECT_EQ(dialog.font.strikeout, c.expected.strikeout);
    }
}
