#pragma once

#include "platform/controls/button_base.h"

// A radio button. A user click checks it, unchecks the other radio buttons of its group (same
// parent window, same group number) and raises EVT_CLICKED; clicking a checked one keeps it
// checked. SetChecked raises nothing and touches no other button, so the program may leave a
// group with no button checked.
class CRadioButton : public CButtonBase {
public:
    CRadioButton();
    CRadioButton(const CRadioButton& other) = default;
    CRadioButton& operator=(const CRadioButton& other) = default;

    void SetChecked(bool checked);
    bool IsChecked() const;
    // Radio buttons of one parent are one group unless numbered apart.
    void SetGroup(int group);
    int GetGroup() const;
    // As the user's click: checks this one, unchecks the group, raises EVT_CLICKED (also
    // without a window).
    void Click();
};
