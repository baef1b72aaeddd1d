#pragma once

#include "platform/forms/file_dialog_base.h"

#include <cstdint>
#include <string>

class CWinControl;

// The shared choosers through which the streamer picks pictures, GIF animations, sounds, videos
// and fonts. Results are plain paths and font texts; the empty text means nothing was chosen.

// Filter texts in the dialog form: description and pattern alternating, separated by "|",
// several patterns of one entry separated by ";". Editors that take a picture or a video join
// FILTER_PICTURES and FILTER_VIDEOS with "|" themselves.
inline constexpr char FILTER_ALL_PICTURES[] =
    "所有图片文件|*.gif;*.bmp;*.emf;*.wmf;*.jpg;*.jpeg;*.png;*.tif;*.ico|GIF文件(*.gif)|*.gif|"
    "BMP文件(*.bmp)|*.bmp|EMF文件(*.emf)|*.emf|WMF文件(*.wmf)|*.wmf|JPG文件(*.jpg;*.jpeg)|*.jpg;"
    "*.jpeg|PNG文件(*.png)|*.png|TIFF文件(*.tif)|*.tif|ICO文件(*.ico)|*.ico|";
inline constexpr char FILTER_GIF[] = "GIF文件(*.gif)|*.gif";
inline constexpr char FILTER_PICTURES[] =
    "图片文件(*.jpg;*.png;*.bmp;*.gif)|*.jpg;*.png;*.bmp;*.gif";
inline constexpr char FILTER_WAV[] = "WAV声音文件(*.wav)|*.wav|";
inline constexpr char FILTER_VIDEOS[] = "视频文件(*.mp4;*.avi;*.mkv)|*.mp4;*.avi;*.mkv";

// Pictures above this size that are also wider than the live room make loading slow or fail,
// so the chooser asks before accepting one. Both limits are exclusive.
inline constexpr std::int64_t LIMIT_PICTURE_FILE_BYTES = 3145728; // 3 MB
inline constexpr int LIMIT_PICTURE_WIDTH_PX = 450;

// The program's open-file dialog; each picker makes one as a local object.
class CPickFileDialog : public CFileDialogBase {};

// Runs the open-file dialog owned by the owner's window, starting in initialFolder (none when
// empty) with the filter. Returns the chosen path, or the empty text when cancelled or when the
// streamer declines the large-picture question. Only the folder of a typed name must exist.
std::string PickImageFile(CPickFileDialog& dialog, const CWinControl& owner,
                          const std::string& initialFolder, const std::string& filter);

// Tells the streamer, in a box owned by the owner's window, that the picture file just picked
// cannot be shown (cut short, or a format without a reader such as EMF), naming the file.
void ShowPictureNotShownMessage(const CWinControl& owner, const std::string& path);
// Whether the picture file just picked decodes; where a file that is there does not, says so as
// ShowPictureNotShownMessage does. The empty path (nothing picked) and a name typed for a file
// that is not there say nothing and give false.
bool CheckPickedPictureShown(const CWinControl& owner, const std::string& path);

// The font dialog titled "字体选择", preset from the font text (the default font text when it
// is empty). Returns BuildFontText of the chosen font (the angle always "0"), or the empty text
// when cancelled.
std::string ChooseFontText(const CWinControl& owner, const std::string& fontText);
// As ChooseFontText, preset from the default font text.
std::string ChooseFontTextFromDefault(const CWinControl& owner);

// Presets a font dialog from a font text of exactly two (face, size) or seven fields; any other
// number of fields leaves the dialog as it is.
void PresetFontDialog(CFileDialogBase& dialog, const std::string& fontText);
