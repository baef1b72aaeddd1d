#pragma once

#include "platform/controls/control_events.h"
#include "platform/controls/win_control.h"

// A vertical scroll bar. The range and position are kept within 0..32767 and may be set before
// the window exists; program changes raise nothing. The user's moves raise
// EVT_SCROLL_POSITION with the new position; the mouse wheel over the bar raises
// EVT_MOUSE_WHEEL with the notches and leaves the position to the program.
class CScrollBar : public CWinControl {
public:
    static constexpr int SCROLL_LIMIT = 32767;

    CScrollBar();
    CScrollBar(const CScrollBar& other) = default;
    CScrollBar& operator=(const CScrollBar& other) = default;

    // Both ends are clamped to 0..32767 and ordered; the position is clamped into the range.
    void SetRange(int minimum, int maximum);
    int GetMinimum() const;
    int GetMaximum() const;
    // Clamped into the range.
    void SetPosition(int position);
    int GetPosition() const;
};
