#pragma once

// Platform-internal: the edit box's balloon as it is on screen.

#include "platform/controls/edit_box.h"

#include <string>

struct CEditBalloonView {
    bool shown = false;
    std::string title;
    std::string text;
    // Outer rectangle in screen coordinates.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
CEditBalloonView ReadEditBalloon(const CEditBox& edit);
