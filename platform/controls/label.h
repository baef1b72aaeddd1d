#pragma once

#include "platform/controls/win_control.h"

// Static text. CR LF line breaks are shown as line breaks. Counts as body for a form's
// drag-by-body option. A left double click raises EVT_LBUTTON_DBLCLK.
class CLabel : public CWinControl {
public:
    static constexpr int ALIGN_LEFT = 0;
    static constexpr int ALIGN_CENTER = 1;
    static constexpr int ALIGN_RIGHT = 2;

    CLabel();
    CLabel(const CLabel& other) = default;
    CLabel& operator=(const CLabel& other) = default;

    void SetAlignment(int align);
    int GetAlignment() const;
    void SetSingleLine(bool on);
    void SetTransparent(bool on);
    // Width and height of the label's text on one line in the label's font.
    int MeasureTextWidth() const;
    int MeasureTextHeight() const;
};
