#pragma once

#include "platform/controls/win_control.h"

// Base of the buttons: EVT_CLICKED on a user click, or from Click as if the user clicked.
class CButtonBase : public CWinControl {
public:
    // Raises EVT_CLICKED (also without a window); check boxes toggle first.
    void Click();
    // The narrowest width that shows the caption whole in the control's font, the mark of a check
    // box or radio button and the button's frame included; 0 without a window.
    int GetCaptionFitWidth() const;

protected:
    explicit CButtonBase(std::shared_ptr<CControlCore> core);
};

class CPushButton : public CButtonBase {
public:
    CPushButton();
    CPushButton(const CPushButton& other) = default;
    CPushButton& operator=(const CPushButton& other) = default;
};

// A check box. SetChecked raises nothing; a click updates the state before EVT_CLICKED.
class CCheckBox : public CButtonBase {
public:
    CCheckBox();
    CCheckBox(const CCheckBox& other) = default;
    CCheckBox& operator=(const CCheckBox& other) = default;

    void SetChecked(bool checked);
    bool IsChecked() const;
};
