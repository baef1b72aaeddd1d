#pragma once

#include "platform/controls/win_control.h"

#include <string>

// A drop-down list. Program selection raises nothing; EVT_SELECTION_CHANGED comes only from the
// user. Items carry an int.
class CComboBox : public CWinControl {
public:
    CComboBox();
    CComboBox(const CComboBox& other) = default;
    CComboBox& operator=(const CComboBox& other) = default;

    // Drop-down list (no typing, the default) or editable drop-down; set before the window.
    void SetEditable(bool on);
    bool IsEditable() const;

    void Clear();
    // Returns the new item's index.
    int AddItem(const std::string& text, int data = 0);
    int GetCount() const;
    std::string GetItemText(int index) const;
    int GetItemData(int index) const;
    // An index out of range leaves no selection (-1).
    void Select(int index);
    int GetSelectedIndex() const;
};
