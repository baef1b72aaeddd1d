#pragma once

// Test seams of the platform (namespace ptest). The shared test main installs them before the
// first test and resets them after each test; tests script answers and read what was recorded.
// Virtual time: virtual_time.h; fakes of the engines: fake_media.h, fake_camera.h.

#include "platform/controls/edit_box_internal.h"
#include "platform/controls/popup_menu.h"
#include "platform/controls/win_control.h"
#include "platform/forms/file_dialog_base.h"
#include "platform/testing/virtual_time.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CAnimationCanvas;
class CCheckedListBox;
class CComboBox;
class CDatePicker;
class CEditBox;
class CListView;
class CScrollBar;
class CTabControl;
class CWinForm;
class CTimer;

namespace ptest {

// --- Modal boxes and dialogs -------------------------------------------------------------------
// One FIFO of scripted answers for every modal: each shown box or dialog takes the next answer.
// Message boxes and open-file dialogs are really shown and run their own loop; the answer is
// given from inside it as a user gives it (a button, a name typed into the dialog and Open), so
// the dialog's own rules apply. Font and colour choices are answered in place of the dialog.
// A modal with no answer queued, or whose next answer is of another kind, returns Cancel/No and
// fails the test. Answers left over at the end of a test fail it too.
void AnswerMessageBox(int button); // IDOK, IDYES, IDNO, IDCANCEL
void AnswerOpenFile(const std::string& path);
void CancelOpenFile();
void AnswerFont(const CFileDialogBase::CFontPart& font);
void CancelFont();
void AnswerColor(std::uint32_t colorref);
void CancelColor();
// The colour button's transparent entry ("no colour").
void AnswerNoColor();
int GetPendingAnswerCount();

enum class CModalCallKind { MESSAGE_BOX, OPEN_FILE, FONT, COLOR };
struct CModalCall {
    CModalCallKind kind = CModalCallKind::MESSAGE_BOX;
    std::string text;
    std::string caption; // caption or dialog title
    int type = 0;
    std::string filter;
    std::string initialFolder;
    CFileDialogBase::CFontPart presetFont;
    std::uint32_t presetColor = 0;
    bool unexpected = false;
    // Where the box or dialog stood on the screen, frame included, when it was answered; empty
    // where the choice was answered in its place.
    int shownLeft = 0;
    int shownTop = 0;
    int shownWidth = 0;
    int shownHeight = 0;
};
// Every modal shown since the test began, in order.
const std::vector<CModalCall>& GetModalCalls();
// The modal shown last. When none was shown the test fails here, saying so, and an empty record
// comes back, so the checks that follow fail too instead of reading past the list.
const CModalCall& GetLastModalCall();
// Within a test of the seam itself: the next unexpected modal is recorded without failing.
void AllowUnexpectedModals(bool allow);

// --- Balloons, browser, processes -------------------------------------------------------------
struct CBalloonCall {
    CWinHandle control = 0;
    std::string title;
    std::string text;
};
const std::vector<CBalloonCall>& GetBalloons();
const std::vector<std::string>& GetOpenedDocuments();
const std::vector<std::string>& GetStartedPrograms();
void SetRunProgramResult(bool started);
// Whether the recorded pages count as opened (false: as where no browser is installed); the
// verdict comes on a later turn of the loop, as the opener's does.
void SetOpenDocumentResult(bool opened);
// Pages are still recorded, and the desktop's opener found on PATH really runs (a test points
// PATH at a fake opener of its own).
void LetOpenerRun(bool run);
// A sound the player took: the path of a file sound, or the bytes of one from memory.
struct CPlayedSound {
    std::string path;
    std::vector<std::uint8_t> bytes;
    bool operator==(const CPlayedSound&) const = default;
};
// Every sound the sound player took since the test began, in order. A sound is taken once the
// media module has answered for it, off the UI thread: WaitForSoundAnswer first.
std::vector<CPlayedSound> GetPlayedSounds();
void ClearPlayedSounds();
// Turns the event loop in real time until the sound player has an answer for the sound asked for
// last (taken or refused); false where none came within 10 s.
bool WaitForSoundAnswer();
// Turns the event loop in real time while `busy` answers true; false where it still did after
// `limitMs` (a guard against a hang, never a bound a test holds).
bool WaitWhile(const std::function<bool()>& busy, int limitMs);
// Turns the event loop in real time until every check of a picked video or sound has been
// answered (and whatever box its answer showed has been answered); false where one was still
// running after 30 s.
bool WaitForPlayableChecks();
// Told of each process that checks a picked file once it runs, before it is given the file
// (empty: no longer told).
void WatchPlayableCheckProcesses(std::function<void(std::int64_t process)> watch);

// --- Menus and tray ----------------------------------------------------------------------------
struct CShownMenu {
    CWinHandle owner = 0;
    std::vector<CMenuItem> items;
};
// The menus shown since the test began (instead of being put on screen).
const std::vector<CShownMenu>& GetShownMenus();
// Chooses an item of the last shown menu: its owner gets EVT_MENU_COMMAND. False when there is
// no menu or no such item.
bool ChooseMenuItem(int commandId);
// Closes the last shown menu without a choice.
void DismissMenu();
// Tray icon state of a form (kept by the platform also where the desktop has no tray).
struct CTrayState {
    bool present = false;
    int iconId = 0;
    std::string tip;
};
CTrayState GetTrayState(const CWinForm& form);
// A tray action as the desktop reports it: 1 click, 2 left double click, 3 right click.
void TrayAction(CWinForm& form, int action);

// --- Loop and time -----------------------------------------------------------------------------
// Runs the loop until nothing is pending (posted events, notices, deferred deletes). Does not
// move time.
void RunUntilIdle();
// Fires a timer now, as if its period had elapsed.
void FireTimer(CTimer& timer);

// --- User actions (through the platform's own raise paths) ------------------------------------
// As for a real user, a control takes no action unless it can be reached: it has a window that is
// shown (its form included), it is enabled, and some of it shows inside every ancestor and the
// screen. A test shows a form the way the user would open it before acting on its controls.
bool IsReachable(const CWinControl& control);
// The program's controls under `root` (shown ones) that do not lie wholly inside their parent,
// and `root` itself when it is a window outside the screen's free area; empty when all fit.
// `parked` names controls kept out of view on purpose (with everything inside them).
std::vector<std::string>
FindControlsOutsideParents(const CWinControl& root,
                           const std::vector<const CWinControl*>& parked = {});
// The program's shown controls under `root` that a user cannot see whole even after scrolling
// every view around each one to show it (as a user would; the views stay scrolled): cut by an
// ancestor or the screen; empty when each one can be seen whole. A control that holds others
// (a panel, a group) counts through them.
std::vector<std::string> FindControlsNotShownWhole(const CWinControl& root);
// The shown buttons, check boxes, radio buttons, labels (each line), group box captions and
// one-line edit boxes under `root` too narrow for their caption or text; empty when every one
// shows whole.
std::vector<std::string> FindClippedCaptions(const CWinControl& root);
void UserClick(CWinControl& control); // buttons and check boxes (toggled first)
void UserSelect(CComboBox& combo, int index);
void UserType(CEditBox& edit, const std::string& text); // replaces the text as typing would
void UserDoubleClick(CWinControl& control); // left double click on a panel, label or text box
void UserCloseBox(CWinForm& form);
void UserPressEsc(CWinForm& form);
void UserActivate(CWinForm& form);
void UserResize(CWinForm& form, int outerWidth, int outerHeight);
void UserMove(CWinForm& form, int left, int top);
// The minimise button of the form's frame (window managers offer it on every frame).
void UserMinimize(CWinForm& form);
// Radio buttons check themselves and uncheck their group; a colour button asks the modal seam
// (AnswerColor / AnswerNoColor / CancelColor) through UserClick as well.
// Key by key through the box's own key handling (the number input mode refuses keys here).
void UserKeys(CEditBox& edit, const std::string& text);
// Clicks the up (steps > 0) or down arrow of a spin edit |steps| times.
void UserSpin(CEditBox& edit, int steps);
// Check list: selects the row; toggles the row's check mark (selecting it first); double
// clicks the row (row -1: below the rows).
void UserSelectRow(CCheckedListBox& list, int row);
void UserToggleRow(CCheckedListBox& list, int row);
void UserDoubleClickRow(CCheckedListBox& list, int row);
void UserSelectTab(CTabControl& tab, int index);
// Picks a day in the calendar; the picker keeps its time of day.
void UserSetDate(CDatePicker& picker, int year, int month, int day);
// List view: selecting moves the selection and raises EVT_ITEM_SELECTED when it changed; a click
// selects the row and raises EVT_ITEM_CLICKED; a double click (row -1: on no row) raises
// EVT_LBUTTON_DBLCLK. They work without a window.
void UserSelectRow(CListView& list, int row);
void UserClickRow(CListView& list, int row);
void UserDoubleClickRow(CListView& list, int row);
// Clicks into the date box over character `charIndex` of the text it shows, then types `keys`
// key by key through the box's own key handling.
void UserTypeDate(CDatePicker& picker, int charIndex, const std::string& keys);
// Drags the scroll box to the position (clamped by the bar).
void UserScroll(CScrollBar& bar, int position);
// Turns the mouse wheel over the control by notches (positive away from the user); the event
// goes on to the parents as Qt sends it.
void UserWheel(CWinControl& control, int notches);

// Mouse input on the animation canvas as the user gives it: real mouse events sent to the
// canvas's window at canvas coordinates, each on its own (a press is not preceded by a move
// unless the test sends one). Nothing happens without a window.
void CanvasLeftDown(const CAnimationCanvas& canvas, int x, int y);
void CanvasLeftUp(const CAnimationCanvas& canvas, int x, int y);
void CanvasRightDown(const CAnimationCanvas& canvas, int x, int y);
void CanvasRightUp(const CAnimationCanvas& canvas, int x, int y);
void CanvasMouseMove(const CAnimationCanvas& canvas, int x, int y);
void CanvasWheel(const CAnimationCanvas& canvas, int x, int y, int steps);
void CanvasDoubleClick(const CAnimationCanvas& canvas, int x, int y);
// Bytes of the scaled and brightened frames the canvas keeps now (at most
// CAnimationCanvas::LIMIT_KEPT_FRAME_BYTES).
std::int64_t GetCanvasKeptFrameBytes(const CAnimationCanvas& canvas);
// The canvas as shown now, one COLORREF a pixel row by row; empty without a window.
struct CCanvasShot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> colors;
    std::uint32_t At(int x, int y) const {
        return colors[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};
CCanvasShot GrabCanvas(const CAnimationCanvas& canvas);
// The id the hit test gives at (x, y): topmost sprite with a visible pixel, 0 for none.
int CanvasHitTest(const CAnimationCanvas& canvas, int x, int y);

// --- Edit boxes, dates -------------------------------------------------------------------------
// Beeps of refused keys since the tests began (compare before and after).
int GetEditBeepCount();
// The balloon of the box as it is on screen (outer rectangle in screen coordinates).
using CBalloonView = CEditBalloonView;
CBalloonView GetBalloonView(const CEditBox& edit);
// The OLE date of a local date and time, for tests that compare picker values.
double MakeOleDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// --- Machine and screen ----------------------------------------------------------------------
// Makes GetScreenDpiY report `dpi` (0 returns to the real screen), so font sizes at other DPIs
// can be checked on the 96-DPI offscreen screen.
void SetScreenDpiY(int dpi);
// The media module is opened from this file instead of the one beside the test executable (the
// empty text returns to that one); a module opened is kept for the run under its file's name.
void SetMediaModuleFile(const std::string& path);
// Turns the debug output on or off in place of PLUMVANE_DEBUG (off at every test's start).
void SetDebugOutput(bool on);
// GetExecutableFolder answers this folder instead of the test executable's; the empty text ends
// it.
void SetProgramFolder(const std::string& folder);
// Routes HTTP connections for "host:port" to "127.0.0.1:port2" (libcurl's connect-to form) and
// trusts the CA file instead of the system's store: a local server standing in for a host, with
// the address, Host header and certificate check kept. Empty texts: no connection gets anywhere.
void SetHttpRoute(const std::string& connectTo, const std::string& caFile);
// The tick at which the canvas's window means to repaint next, as its last paint planned it (the
// next frame change or expiry); -1 for none. Under virtual time the wake is planned, not armed.
std::int64_t GetCanvasPlannedWakeMs(const CAnimationCanvas& canvas);

// --- What a control shows ---------------------------------------------------------------------
// The control's pixels as its window draws them, visible children included (0xRRGGBB, row by
// row); empty without a window. Tests of pictures and videos check these, not stored paths.
struct CGrabbedPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t At(int x, int y) const {
        return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)];
    }
    bool Contains(std::uint32_t colour) const {
        return std::find(rgb.begin(), rgb.end(), colour) != rgb.end();
    }
    // True when every pixel is this colour.
    bool IsAll(std::uint32_t colour) const {
        return !rgb.empty() &&
               std::all_of(
                   rgb.begin(), rgb.end(), [colour](std::uint32_t c) { return c == colour; });
    }
};
CGrabbedPixels GrabControl(const CWinControl& control);
// The colour (COLORREF) a user sees at (x, y) of the control, its children drawn over it.
std::uint32_t GrabPixel(const CWinControl& control, int x, int y);

// --- Installed by the shared test main -------------------------------------------------------
void InstallSeams();
// Clears everything recorded and scripted, closes leftover windows' menus, reports leftovers.
void ResetSeams();

} // namespace ptest
