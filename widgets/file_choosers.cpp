#include "widgets/file_choosers.h"

#include "platform/controls/common_dialogs.h"
#include "platform/controls/win_control.h"
#include "platform/drawing/picture.h"
#include "platform/system/files.h"
#include "util/font_text.h"
#include "util/text_helpers.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace {

constexpr char TEXT_PICTURE_TOO_LARGE[] =
    "文件过大，可能会导致加载失败系统崩溃!\n请将图片按宽度小于450像素的比例进行缩放后再使用!\n"
    "是否必须调用?";
constexpr char CAPTION_ASK[] = "询问:";
constexpr char CAPTION_INFO[] = "信息:";
constexpr char TEXT_PICTURE_NOT_SHOWN_HEAD[] = "无法显示所选的图片文件:\n";
constexpr char TEXT_PICTURE_NOT_SHOWN_TAIL[] =
    "\n文件可能不完整或已损坏，或者不是可以显示的图片格式。\n请换用JPG、PNG、BMP、GIF或TIFF图片。";
constexpr char TITLE_FONT_DIALOG[] = "字体选择";
constexpr int COUNT_FONT_FIELDS = 7;
constexpr int COUNT_FACE_AND_SIZE = 2;
// Picture headers sit at the start of the file, so a bounded read finds the width of any picture
// while a multi-gigabyte video picked through the same chooser is never loaded whole.
constexpr std::int64_t LIMIT_PICTURE_PROBE_BYTES = 64LL * 1024 * 1024;

// Pieces of a font text split at ",", trimmed, empty pieces dropped (so a text with a missing
// field never lines up as a full font).
std::vector<std::string> SplitFontPieces(const std::string& fontText) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= fontText.size()) {
        std::size_t comma = fontText.find(',', start);
        if (comma == std::string::npos)
            comma = fontText.size();
        std::string piece = TrimText(fontText.substr(start, comma - start));
        if (!piece.empty())
            pieces.push_back(std::move(piece));
        start = comma + 1;
    }
    return pieces;
}

// Leading decimal integer as the old runtime read it: optional sign, digits up to the first
// other character, 0 when there are none; clamped to the int range.
int ReadDecimalInt(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

std::int64_t GetFileSizeOrMinus1(const std::string& path) {
    std::error_code error;
    const std::filesystem::path fsPath(path);
    if (!std::filesystem::is_regular_file(fsPath, error))
        return -1;
    const auto size = std::filesystem::file_size(fsPath, error);
    if (error)
        return -1;
    return static_cast<std::int64_t>(size);
}

// Width of the picture in the file; 0 when it cannot be read or is no picture.
int ReadPictureFileWidth(const std::string& path, std::int64_t fileSize) {
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    if (!file)
        return 0;
    const std::int64_t wanted = std::min(fileSize, LIMIT_PICTURE_PROBE_BYTES);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(wanted));
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(wanted));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return GetPictureSize(bytes).width;
}

bool NeedsLargePictureQuestion(const std::string& path) {
    const std::int64_t size = GetFileSizeOrMinus1(path);
    if (size <= LIMIT_PICTURE_FILE_BYTES)
        return false;
    return ReadPictureFileWidth(path, size) > LIMIT_PICTURE_WIDTH_PX;
}

} // namespace

std::string PickImageFile(CPickFileDialog& dialog, const CWinControl& owner,
                          const std::string& initialFolder, const std::string& filter) {
    dialog.kind = CFileDialogBase::KIND_OPEN_FILE;
    dialog.pathMustExist = true;
    dialog.initialFolder = initialFolder;
    dialog.filter = filter;
    if (!dialog.Show(&owner))
        return std::string();
    const std::string chosen = dialog.path;
    if (!NeedsLargePictureQuestion(chosen))
        return chosen;
    const int answer =
        owner.MessageBox(TEXT_PICTURE_TOO_LARGE, CAPTION_ASK, MB_YESNO | MB_ICONQUESTION);
    return answer == IDYES ? chosen : std::string();
}

void PresetFontDialog(CFileDialogBase& dialog, const std::string& fontText) {
    const std::vector<std::string> pieces = SplitFontPieces(fontText);
    const int count = static_cast<int>(pieces.size());
    if (count != COUNT_FACE_AND_SIZE && count != COUNT_FONT_FIELDS)
        return;
    dialog.font.face = pieces[0];
    dialog.font.sizePt = ReadDecimalInt(pieces[1]);
    if (count == COUNT_FONT_FIELDS) {
        dialog.font.bold = pieces[2] == "1";
        dialog.font.italic = pieces[3] == "1";
        dialog.font.underline = pieces[4] == "1";
        dialog.font.strikeout = pieces[5] == "1";
    }
}

std::string ChooseFontText(const CWinControl& owner, const std::string& fontText) {
    CFileDialogBase dialog;
    dialog.kind = CFileDialogBase::KIND_FONT;
    const std::string preset = fontText.empty() ? GetDefaultFontText() : fontText;
    dialog.title = TITLE_FONT_DIALOG;
    if (SplitFontPieces(preset).size() == COUNT_FONT_FIELDS)
        PresetFontDialog(dialog, preset);
    if (!dialog.Show(&owner))
        return std::string();
    const CFileDialogBase::CFontPart& font = dialog.font;
    return BuildFontText(font.face, font.sizePt, font.bold, font.italic, font.underline,
                         font.strikeout);
}

std::string ChooseFontTextFromDefault(const CWinControl& owner) {
    return ChooseFontText(owner, GetDefaultFontText());
}

void ShowPictureNotShownMessage(const CWinControl& owner, const std::string& path) {
    owner.MessageBox(TEXT_PICTURE_NOT_SHOWN_HEAD + path + TEXT_PICTURE_NOT_SHOWN_TAIL, CAPTION_INFO,
                     MB_OK | MB_ICONWARNING);
}

bool CheckPickedPictureShown(const CWinControl& owner, const std::string& path) {
    // A name typed for a file that is not there is the pickers' own case: each says what is
    // missing where the file is used.
    if (path.empty() || !FileExists(path))
        return false;
    std::vector<std::uint8_t> bytes;
    if (ReadFileBytes(path, bytes) && !DecodePicture(bytes).IsEmpty())
        return true;
    ShowPictureNotShownMessage(owner, path);
    return false;
}
