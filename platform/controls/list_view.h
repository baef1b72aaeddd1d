#pragma once

#include "platform/controls/win_control.h"

#include <string>

// A left click on a row of a list view (after the selection moved to it). A left double click
// anywhere in the list raises EVT_LBUTTON_DBLCLK, also when no row is under it.
inline constexpr CEventKey<> EVT_ITEM_CLICKED{80};

// A report-style list: column headers, whole-row selection, grid lines, one selected row at a
// time, no editing in place. Rows hold one text per column and an int. Columns and rows may be
// set before the window exists. Program changes to the selection raise nothing;
// EVT_ITEM_SELECTED comes when the user selects another row. A cell shows the start of a long
// text, as much as a column can show; GetItemText gives the whole text.
class CListView : public CWinControl {
public:
    static constexpr int ALIGN_LEFT = 0;
    static constexpr int ALIGN_CENTER = 1;
    static constexpr int ALIGN_RIGHT = 2;

    CListView();
    CListView(const CListView& other) = default;
    CListView& operator=(const CListView& other) = default;

    // Appends a column; returns its index.
    int AddColumn(const std::string& title, int width, int align = ALIGN_LEFT);
    // Replaces the columns by a definition text of five lines per column: format (unused),
    // image (-1, unused), alignment (0 left, 1 centre, 2 right), width, title. An incomplete
    // last group is ignored.
    void SetColumns(const std::string& definition);
    int GetColumnCount() const;
    std::string GetColumnTitle(int column) const;
    int GetColumnWidth(int column) const;
    int GetColumnAlign(int column) const;
    void SetColumnWidth(int column, int width);

    // Appends an empty row; returns its index.
    int AppendRow();
    // Inserts an empty row before position (at the end when position is out of range); returns
    // its index. The selection stays on the row it was on.
    int InsertRow(int position);
    // False for a row out of range. The selection is dropped when its row goes.
    bool DeleteRow(int row);
    void DeleteAllRows();
    int GetRowCount() const;

    // False for a row or column out of range.
    bool SetItemText(int row, int column, const std::string& text);
    // Empty for a row or column out of range.
    std::string GetItemText(int row, int column) const;
    bool SetItemData(int row, int data);
    // 0 for a row out of range.
    int GetItemData(int row) const;

    // -1 when no row is selected.
    int GetSelectedRow() const;
    // Selects the row (an index out of range clears the selection); raises nothing.
    void SelectRow(int row);
};
