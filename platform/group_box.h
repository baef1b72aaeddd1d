#pragma once

#include "platform/win_control.h"

// A frame with a caption that contains child controls (placed relative to the group box).
class CGroupBox : public CWinControl {
public:
    CGroupBox();
    CGroupBox(const CGroupBox& other) = default;
    CGroupBox& operator=(const CGroupBox& other) = default;
};
