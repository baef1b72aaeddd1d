#pragma once

// Platform-internal: a form's tray icon as the platform keeps it (also where the desktop has no
// tray), and the form's first activation, which the platform raises once the form is on screen.

#include "platform/forms/win_form.h"

#include <string>

void ReadFormTray(const CWinForm& form, bool& present, int& iconId, std::string& tip);
void RaiseFormFirstActivation(CWinForm& form);
