#pragma once

#include "platform/control_events.h"
#include "platform/win_control.h"

#include <string>

// A list of rows with check marks, in the order they were added (no sorting). Each row holds a
// text, an int and its check mark; the check mark and the selection highlight are independent.
// Rows may be set before the window exists. Program changes raise nothing. The user's actions
// raise EVT_SELECTION_CHANGED (another row selected), EVT_CHECK_CHANGED (a check mark toggled;
// the row is selected first) and EVT_LBUTTON_DBLCLK (a left double click in the list).
class CCheckedListBox : public CWinControl {
public:
    CCheckedListBox();
    CCheckedListBox(const CCheckedListBox& other) = default;
    CCheckedListBox& operator=(const CCheckedListBox& other) = default;

    // Several rows selectable at once (the default is one row); set before the window.
    void SetExtendedSelection(bool on);
    bool IsExtendedSelection() const;

    // Appends an unchecked row; returns its index.
    int AddItem(const std::string& text, int data = 0);
    // False for a row out of range. The selection is dropped when its row goes.
    bool DeleteItem(int row);
    void Clear();
    int GetCount() const;
    // Empty / 0 for a row out of range.
    std::string GetItemText(int row) const;
    int GetItemData(int row) const;

    // False for a row out of range.
    bool SetChecked(int row, bool checked);
    bool IsChecked(int row) const;

    // -1 when no row is selected.
    int GetSelectedRow() const;
    // Selects the row (an index out of range clears the selection).
    void SelectRow(int row);
};
