#pragma once

#include <functional>
#include <string>

// Opens an address in the default browser through the desktop's opener (xdg-open) and returns at
// once. The opener's verdict comes later: `whenNotOpened` runs on the UI thread, on a later turn
// of the loop, where no opener could be started or the opener reported failure (no browser, no
// method available). What the opener prints reaches the terminal only under PLUMVANE_DEBUG.
void OpenDocument(const std::string& address, std::function<void()> whenNotOpened);
// Starts a program by its path (no shell, no arguments), shown normally; false when it could
// not be started.
bool RunProgram(const std::string& path);
