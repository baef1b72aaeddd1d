#pragma once

#include "platform/controls/win_control.h"

#include <string>

// A text box. Typing raises EVT_TEXT_CHANGED; SetText raises it too for a single-line box (the
// program unbinds around its own SetText where that matters) and not for a multi-line one.
// A single-line box may carry up-down spin arrows: each step reads the text's number, moves
// it by one within the spin range and writes it back (raising EVT_TEXT_CHANGED), also in a
// read-only box. The text itself may hold a number outside the range. A left double click raises
// EVT_LBUTTON_DBLCLK, also in a read-only box.
class CEditBox : public CWinControl {
public:
    static constexpr int INPUT_ANY = 0;
    // Only digits, "-" and "." can be typed; another printable key is refused with a beep.
    static constexpr int INPUT_NUMBER = 4;
    // Only the digits 0-9, typed or pasted (full-width ones become ASCII); another printable key is
    // refused with a beep. With spin arrows the box shows no number above the range, a larger
    // one showing the maximum, and a box left empty or below the range takes the nearest end.
    static constexpr int INPUT_DIGITS = 1;

    CEditBox();
    CEditBox(const CEditBox& other) = default;
    CEditBox& operator=(const CEditBox& other) = default;

    // Options, set before the window is made.
    void SetMultiLine(bool on);
    bool IsMultiLine() const;
    void SetReadOnly(bool on);
    bool IsReadOnly() const;
    // Longest text in UTF-16 units; 0 = no limit.
    void SetMaxLength(int units);
    int GetMaxLength() const;

    // INPUT_ANY, INPUT_NUMBER (pasted text is not filtered) or INPUT_DIGITS. The program's
    // SetText is never filtered.
    void SetInputMode(int mode);
    int GetInputMode() const;

    // Gives a single-line box spin arrows (also after its window exists) and sets or changes
    // their range; the ends are ordered. The text is left as it is.
    void SetSpinRange(int minimum, int maximum);
    bool HasSpin() const;
    int GetSpinMinimum() const;
    int GetSpinMaximum() const;

    // The narrowest width of a single-line box `height` high that shows `text` whole in the box's
    // font, its frame and spin arrows included; 0 without a window.
    int GetTextFitWidth(const std::string& text, int height) const;

    // Caret to the end of the text.
    void MoveCaretToEnd();
    // Caret to the start of the text; a single-line box scrolls back to show its start.
    void MoveCaretToStart();
    // A balloon tip beside the edit box (recorded under test). It stays on screen whatever
    // happens to the focus, until its time runs out or the user types in the box.
    void ShowBalloonTip(const std::string& title, const std::string& text);
};
