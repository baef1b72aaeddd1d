#pragma once

#include "platform/win_control.h"
#include "util/auto_layout.h"
#include "util/utf16.h"

#include <string>

// Placement arithmetic the editor pages share when they lay out their controls by hand.

inline int GetRight(const CWinControl& control) {
    return control.GetLeft() + control.GetWidth();
}

inline int GetBottom(const CWinControl& control) {
    return control.GetTop() + control.GetHeight();
}

// (UTF-16 units of the caption + 1) layout characters: the width a caption fits in.
inline int GetCaptionWidth(const std::string& caption) {
    return static_cast<int>(CountUtf16Units(caption) + 1) * g_layoutCharWidth;
}

inline int GetCaptionWidth(const CWinControl& control) {
    return GetCaptionWidth(control.GetText());
}
