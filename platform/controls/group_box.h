#pragma once

#include "platform/controls/control_events.h"
#include "platform/controls/win_control.h"

// A frame with a caption that contains child controls (placed relative to the group box).
// The mouse wheel over it (or over a child that does not take the wheel) raises
// EVT_MOUSE_WHEEL with the notches; the group box does not scroll by itself.
class CGroupBox : public CWinControl {
public:
    CGroupBox();
    CGroupBox(const CGroupBox& other) = default;
    CGroupBox& operator=(const CGroupBox& other) = default;
};
