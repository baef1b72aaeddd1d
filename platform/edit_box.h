#pragma once

#include "platform/win_control.h"

#include <string>

// A text box. Typing raises EVT_TEXT_CHANGED; SetText raises it too for a single-line box (the
// program unbinds around its own SetText where that matters) and not for a multi-line one.
class CEditBox : public CWinControl {
public:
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

    // Caret to the end of the text.
    void MoveCaretToEnd();
    // A balloon tip at the edit box (recorded under test).
    void ShowBalloonTip(const std::string& title, const std::string& text);
};
