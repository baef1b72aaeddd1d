#pragma once

#include "platform/controls/win_control.h"
#include "platform/core/app_chain.h"
#include "platform/drawing/screen.h"

#include <functional>

// The platform's entry: ends with EXIT_CODE_NO_DISPLAY and one line where there is no graphical
// session or its display cannot be reached; unless PLUMVANE_DEBUG asks for them, silences the
// libraries' messages; turns Qt's own high-DPI scaling off, creates the Qt application, sets
// g_dpiScale, makes the application object with makeApp, runs Start inside the exception box, runs
// the loop when g_mainWindow is set, destroys the application object. Returns the exit code (0, or
// -1 after the exception box or an allocation failure).
int PlatformMain(int argc, char** argv, const std::function<CWindowedApp*()>& makeApp);

// Makes zh_CN the locale of every window made after it (calendars, month and day names) and loads
// Qt's own Chinese texts (the standard file, font and colour dialogs, the text boxes' menus) into
// the running application, so no English shows in the program's Chinese windows. False when the
// translations are not installed. The entry calls it once, before any window exists.
bool InstallChineseQtTexts();

// The part of the entry after the Qt application exists (tests run it in-process).
int RunApplication(const std::function<CWindowedApp*()>& makeApp);

// What the entry prints, and the status it ends with, where no window can be shown.
inline constexpr const char* TEXT_NO_GRAPHICAL_SESSION =
    "Plumvane needs a graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set): start it "
    "from the desktop. Plumvane 需要在图形桌面中运行。";
inline constexpr int EXIT_CODE_NO_DISPLAY = 1;
// What the entry prints, ending with the same status, where the display named cannot be reached
// (a stale DISPLAY in a remote shell, an X server that is gone).
inline constexpr const char* TEXT_DISPLAY_UNREACHABLE =
    "Plumvane cannot reach the display named by DISPLAY or WAYLAND_DISPLAY: start it from the "
    "desktop. Plumvane 无法连接图形桌面。";

// Whether Qt can show windows: a display is named (DISPLAY or WAYLAND_DISPLAY), or
// QT_QPA_PLATFORM picks only platforms that draw without one (offscreen, minimal, ...). Each
// argument is the variable's value, null where it is unset; an empty value counts as unset.
bool HasGraphicalSession(const char* display, const char* waylandDisplay, const char* qpaPlatform);
