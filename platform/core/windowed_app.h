#pragma once

#include "platform/controls/win_control.h"
#include "platform/core/object_base.h"
#include "platform/forms/screen.h"

#include <functional>

// The application chain. The program's application object derives from CWindowedApp and
// overrides Start.
class CAppRoot : public CObjectBase {};
class CAppBase : public CAppRoot {};
class CWindowedApp : public CAppBase {
public:
    virtual int Start() { return 1; }
};

// Handle of the main window; the entry runs the message loop only when it is set, and the loop
// ends with code 0 when the window with this handle is destroyed.
extern CWinHandle g_mainWindow;

// The platform's entry: turns Qt's own high-DPI scaling off, creates the Qt application, sets
// g_dpiScale, makes the application object with makeApp, runs Start inside the exception box,
// runs the loop when g_mainWindow is set, destroys the application object. Returns the exit code
// (0, or -1 after the exception box or an allocation failure).
int PlatformMain(int argc, char** argv, const std::function<CWindowedApp*()>& makeApp);

// Makes zh_CN the locale of every window made after it (calendars, month and day names) and loads
// Qt's own Chinese texts (the standard file, font and colour dialogs, the text boxes' menus) into
// the running application, so no English shows in the program's Chinese windows. False when the
// translations are not installed. The entry calls it once, before any window exists.
bool InstallChineseQtTexts();

// The part of the entry after the Qt application exists (tests run it in-process).
int RunApplication(const std::function<CWindowedApp*()>& makeApp);
