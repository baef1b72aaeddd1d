#pragma once

#include "platform/controls/win_control.h"

// A horizontal progress bar. Range and position are kept without a window too, and may be set
// from any thread (the change runs on the UI thread while the caller waits).
class CProgressBar : public CWinControl {
public:
    CProgressBar();
    CProgressBar(const CProgressBar& other) = default;
    CProgressBar& operator=(const CProgressBar& other) = default;

    void SetRange(int minimum, int maximum);
    int GetMinimum() const;
    int GetMaximum() const;
    // Clamped into the range.
    void SetPosition(int position);
    int GetPosition() const;
};
