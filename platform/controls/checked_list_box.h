#pragma once

#include "platform/controls/control_events.h"
#include "platform/controls/win_control.h"

#include <string>
#include <vector>

// One row of a check list.
struct CCheckedListItem {
    std::string text;
    int data = 0;
    bool checked = false;
};

// A list of rows with check marks, in the order they were added (no sorting). Each row holds a
// text, an int and its check mark; the check mark and the selection highlight are independent.
// Rows may be set before the window exists. Program changes raise nothing. The user's actions
// raise EVT_SELECTION_CHANGED (another row selected), EVT_CHECK_CHANGED (a check mark toggled;
// the row is selected first) and EVT_LBUTTON_DBLCLK (a left double click in the list).
// The window draws only the rows in sight, so a list of a whole table costs no more to show
// than a short one; the calls that change many rows at once tell the window once. A row shows
// the start of a long text, as much as a list can show; GetItemText gives the whole text.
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
    // Replaces every row; the selection is dropped.
    void SetItems(std::vector<CCheckedListItem> items);
    // False for a row out of range. The selection is dropped when its row goes.
    bool DeleteItem(int row);
    // Deletes every checked row, keeping the order of the rest; returns how many went. The
    // selection follows its row, or is dropped when its row went.
    int DeleteCheckedItems();
    void Clear();
    int GetCount() const;
    // Empty / 0 for a row out of range.
    std::string GetItemText(int row) const;
    int GetItemData(int row) const;

    // False for a row out of range.
    bool SetChecked(int row, bool checked);
    // Sets or clears the check mark of every row.
    void SetAllChecked(bool checked);
    bool IsChecked(int row) const;

    // -1 when no row is selected.
    int GetSelectedRow() const;
    // Selects the row (an index out of range clears the selection).
    void SelectRow(int row);
};
