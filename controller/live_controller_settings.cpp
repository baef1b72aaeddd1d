/*
 * Handles the settings rows of the controller: the mode and elf-place combos, the change buttons,
 * the show check boxes and the clock colour. Most changes are first written to config.ini through
 * WriteConfigInt and WriteConfigText. They are then applied to the live room or to one of the
 * form's displays, usually only while the matching show flag or check box is on. Calls on the room
 * are skipped when no room has been set, and the stored value then waits for a later show. Picked
 * pictures are checked before they reach the room: by decoding or by header for the big screen,
 * and through CheckPickedPictureShown for the theme.
 */
#include "config/settings.h"
#include "controller/live_controller_form.h"
#include "displays/clock_display.h"
#include "displays/elf_display.h"
#include "displays/live_room_stage.h"
#include "platform/drawing/picture.h"
#include "platform/drawing/sprite_spec.h"
#include "platform/system/files.h"
#include "util/file_types.h"
#include "util/font_text.h"
#include "widgets/file_choosers.h"

#include <string>
#include <vector>

namespace {

// The whole file, or no bytes when it cannot be read.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    ReadFileBytes(path, bytes);
    return bytes;
}

bool IsUsableFile(const std::string& path) {
    // An empty path and a missing file both count as unusable; this is checked before a stored
    // path is shown.
    return !path.empty() && FileExists(path);
}

int AnimateFlag(const std::string& path) {
    return IsGifFile(path) ? 1 : 0;
}

// Whether the file holds a picture the room can show. A file the big screen reads whole is
// decoded; a longer one (the room reads it from its file) is judged by its header, so a video
// typed into the picker is never loaded whole.
bool IsShowablePicture(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (ReadFileBytes(path, bytes, CSpriteSpec::LIMIT_INLINE_FILE_BYTES))
        return !DecodePicture(bytes).IsEmpty();
    // A file too long to read whole counts as a picture only when its header gives a width above
    // zero.
    return GetPictureFileSize(path).width > 0;
}

} // namespace

int CLiveControllerForm::OnComboChanged(CObjectBase&, int tag) {
    if (tag == COMBO_MODE) {
        // The index is both stored as "model" and used to pick the panel, so the combo's order
        // must match the LIVE_MODE values; for example, index 2 is the nine grid.
        const int mode = m_modeCombo.GetSelectedIndex();
        WriteConfigInt("model", mode);
        ShowModePanel(mode);
    } else if (tag == COMBO_ELF_SITE) {
        const int index = m_elfPlaceCombo.GetSelectedIndex();
        // Each place item carries its site in its item data. No selection gives -1, the value the
        // elf checks treat as no place chosen.
        const int site = index >= 0 ? m_elfPlaceCombo.GetItemData(index) : -1;
        if (CLiveRoomStage* room = m_room) {
            // Moved while the old place is still stored: a new place takes its own position,
            // the stored place keeps the position the streamer dragged it to.
            CElfDisplay elf(room->GetCanvas());
            elf.MoveToSite(site);
        }
        // The site is stored even without a room, so a later elf show uses it.
        WriteConfigInt("elf_site", site);
    }
    return 0;
}

int CLiveControllerForm::OnButton(CObjectBase&, int tag) {
    switch (tag) {
    case BUTTON_BACKGROUND:
        ChangeBackground();
        break;
    case BUTTON_BIG_SCREEN:
        ChangeBigScreen();
        break;
    case BUTTON_ELF:
        ChangeElf();
        break;
    case BUTTON_TIME_FONT:
        ChangeTimeFont();
        break;
    case BUTTON_THEME:
        ChangeTheme();
        break;
    case BUTTON_CLEAR_ALL:
        ClearAll();
        break;
    case BUTTON_TITLE_BAR:
        ToggleTitleBar();
        break;
    default:
        break;
    }
    return 0;
}

void CLiveControllerForm::ChangeBackground() {
    CPickFileDialog dialog;
    const std::string path =
        PickImageFile(dialog, m_changeBackgroundButton, "", FILTER_ALL_PICTURES);
    // A cancelled dialog stores and changes nothing.
    if (path.empty())
        return;
    // The path is stored before the room tries it, so a picture the canvas refuses stays stored;
    // only a message follows.
    WriteConfigText("bg_image", path);
    if (CLiveRoomStage* room = m_room) {
        if (!room->GetCanvas().SetBackgroundFile(path))
            ShowPictureNotShownMessage(m_changeBackgroundButton, path);
    } else {
        // Without a room, the picture is only checked, and the streamer is told if it cannot be
        // shown.
        CheckPickedPictureShown(m_changeBackgroundButton, path);
    }
}

void CLiveControllerForm::ChangeBigScreen() {
    CPickFileDialog dialog;
    const std::string path = PickImageFile(dialog, m_changeBigScreenButton, "", FILTER_GIF);
    if (path.empty())
        return;
    // A file that is no picture (a video typed into the picker) would blank the big screen:
    // it is refused with a word, and the picture on air and its stored path stay.
    if (FileExists(path) && !IsShowablePicture(path)) {
        ShowPictureNotShownMessage(m_changeBigScreenButton, path);
        return;
    }
    WriteConfigText("bg_gif", path);
    // The big screen changes at once only while its check box is on; otherwise the path waits for
    // the check.
    if (m_bigScreenCheck.IsChecked())
        m_bigScreenDisplay.ShowFile(path, AnimateFlag(path));
}

void CLiveControllerForm::ChangeElf() {
    CPickFileDialog dialog;
    const std::string path = PickImageFile(dialog, m_changeElfButton, "", FILTER_GIF);
    // A cancelled dialog keeps the elf the streamer set up, stored and on air.
    if (path.empty())
        return;
    WriteConfigText("elf_gif", path);
    // The elf is shown at once only when show_elf is 1 and a place is stored (-1 is no place);
    // otherwise the path waits for the elf check box.
    if (ReadConfigInt("show_elf", "0") == 1 && ReadConfigInt("elf_site", "0") != -1)
        ShowElfFromFile(m_room, path);
}

void CLiveControllerForm::ChangeTimeFont() {
    // The stored font text seeds the chooser, with the default font when none is stored. An empty
    // result means the choice was cancelled.
    const std::string fontText =
        ChooseFontText(m_timeFontButton, ReadConfigText("time_font", GetDefaultFontText()));
    if (fontText.empty())
        return;
    WriteConfigText("time_font", fontText);
    // The clock is redrawn only while it is shown, using the colour now on the button.
    if (ReadConfigInt("show_time", "") == 1) {
        if (CLiveRoomStage* room = m_room)
            room->GetClockDisplay().Show(fontText, GetTimeColorValue());
    }
}

void CLiveControllerForm::ChangeTheme() {
    CPickFileDialog dialog;
    const std::string path = PickImageFile(dialog, m_changeThemeButton, "", FILTER_ALL_PICTURES);
    // A cancelled dialog keeps the theme stored, in the preview and on air.
    if (path.empty())
        return;
    WriteConfigText("title_img", path);
    // A picture that cannot be shown leaves the title on air as it is.
    if (!CheckPickedPictureShown(m_changeThemeButton, path))
        return;
    // The preview follows the new picture even while the title is hidden.
    m_themePreview.SetBackgroundFile(path);
    if (ReadConfigInt("show_title", "") == 1)
        m_titleDisplay.Show(ReadWholeFile(path), AnimateFlag(path));
}

void CLiveControllerForm::ClearAll() {
    // Any answer other than yes leaves the layout and the stored paths as they are.
    if (MessageBox(TEXT_CLEAR_ALL_QUESTION, "询问:", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CLiveRoomStage* room = m_room;
    if (room != nullptr)
        room->ClearSprites(CLEAR_SCOPE_ALL);
    m_customModuleDisplay.ClearAll();
    // The four picture paths are emptied, so a new window built from config.ini starts without
    // them. The show flags, the elf place and the clock settings are not written here.
    WriteConfigText("bg_image", "");
    WriteConfigText("bg_gif", "");
    WriteConfigText("elf_gif", "");
    WriteConfigText("title_img", "");
    if (room != nullptr)
        room->GetCanvas().SetDefaultBackground();
}

void CLiveControllerForm::ToggleTitleBar() {
    CLiveRoomStage* room = m_room;
    // The button's text holds the state: while it reads the hide text, the bar is shown. A click
    // then removes the room window's border and switches the button to the show text.
    if (m_titleBarButton.GetText() == TEXT_TITLE_BAR_HIDE) {
        m_titleBarButton.SetText(TEXT_TITLE_BAR_SHOW);
        if (room != nullptr)
            room->GetRoomForm().SetBorderStyle(BORDER_NONE);
    } else {
        m_titleBarButton.SetText(TEXT_TITLE_BAR_HIDE);
        if (room != nullptr)
            room->GetRoomForm().SetBorderStyle(BORDER_SIZABLE);
    }
}

int CLiveControllerForm::OnCheckBox(CObjectBase&, int tag) {
    CLiveRoomStage* room = m_room;
    switch (tag) {
    case CHECK_BIG_SCREEN:
        if (m_bigScreenCheck.IsChecked()) {
            // is_big is stored as the text "1" or "0", while show_time and show_title are stored
            // as ints.
            WriteConfigText("is_big", "1");
            const std::string path = ReadConfigText("bg_gif", "");
            // A stored big-screen path that is empty or gone is cleared from config instead of
            // being shown.
            if (IsUsableFile(path))
                m_bigScreenDisplay.ShowFile(path, AnimateFlag(path));
            else
                WriteConfigText("bg_gif", "");
        } else {
            WriteConfigText("is_big", "0");
            m_bigScreenDisplay.Hide();
        }
        break;
    case CHECK_ELF:
        if (m_elfCheck.IsChecked()) {
            WriteConfigText("show_elf", "1");
            const std::string path = ReadConfigText("elf_gif", "");
            // The picture is checked before the place, so a missing picture is reported even when
            // no place is set. The place is compared as the text "-1".
            if (!IsUsableFile(path))
                ShowMessage(TEXT_ELF_NO_PICTURE);
            else if (ReadConfigText("elf_site", "0") == "-1")
                ShowMessage(TEXT_ELF_NO_SITE);
            else
                ShowElfFromFile(m_room, path);
        } else {
            WriteConfigText("show_elf", "0");
            if (room != nullptr) {
                // The elf display wraps the room's canvas for this call only.
                CElfDisplay elf(room->GetCanvas());
                elf.Hide();
            }
        }
        break;
    case CHECK_TIME:
        if (m_timeCheck.IsChecked()) {
            WriteConfigInt("show_time", 1);
            if (room != nullptr) {
                // Here the colour is read from config, whereas a font or colour change takes it
                // from the button.
                room->GetClockDisplay().Show(
                    ReadConfigText("time_font", GetDefaultFontText()),
                    static_cast<std::uint32_t>(ReadConfigColor("time_color", "")));
            }
        } else {
            WriteConfigInt("show_time", 0);
            if (room != nullptr)
                room->HideClock();
        }
        break;
    case CHECK_THEME:
        if (m_themeCheck.IsChecked()) {
            WriteConfigInt("show_title", 1);
            const std::string path = ReadConfigText("title_img", "");
            if (IsUsableFile(path))
                m_titleDisplay.Show(ReadWholeFile(path), AnimateFlag(path));
            else
                ShowMessage(TEXT_THEME_NO_PICTURE);
        } else {
            m_titleDisplay.Hide();
        }
        break;
    case CHECK_CAMERA:
        // The camera needs a room. The background box's state is passed when the camera starts;
        // toggling it later only stores isBackgrop.
        if (room != nullptr) {
            if (m_cameraCheck.IsChecked())
                room->StartCamera(m_cameraBackgroundCheck.IsChecked());
            else
                room->StopCamera();
        }
        break;
    case CHECK_CAMERA_BACKGROUND:
        WriteConfigInt("isBackgrop", m_cameraBackgroundCheck.IsChecked() ? 1 : 0);
        break;
    case CHECK_CAMERA_ROTATE:
        WriteConfigInt("isRotate", m_cameraRotateCheck.IsChecked() ? 1 : 0);
        break;
    default:
        break;
    }
    return 0;
}

int CLiveControllerForm::OnTimeColorChanged(CObjectBase&, int tag) {
    if (tag != 1)
        return 0;
    // No colour comes back as the uint32 value 0xFFFFFFFF, and the int cast stores it as -1.
    const std::uint32_t color = GetTimeColorValue();
    WriteConfigInt("time_color", static_cast<int>(color));
    if (ReadConfigInt("show_time", "") == 1) {
        if (CLiveRoomStage* room = m_room)
            room->GetClockDisplay().Show(ReadConfigText("time_font", GetDefaultFontText()), color);
    }
    return 0;
}
