/*
 * Keeps a list view's columns, rows and selected row in CListViewCore and mirrors them into a
 * QTableWidget whenever one exists. Each public method first changes the core's vectors and then,
 * if a table exists, patches only the affected part of it under a QSignalBlocker. That blocking is
 * why program changes never raise EVT_ITEM_SELECTED. A user's selection comes back through
 * itemSelectionChanged, OnUserSelection and ChangeSelection, which raises only on a real change. A
 * newly made table is filled whole by Rebuild, and the free *AsUser functions drive the same raise
 * paths without a click.
 */
#include "platform/controls/list_view.h"

#include "platform/controls/control_internal.h"
#include "platform/controls/list_view_internal.h"
#include "platform/core/message_loop.h"

#include <QHeaderView>
#include <QTableWidget>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct CColumn {
    std::string title;
    int width = 0;
    int align = CListView::ALIGN_LEFT;
};

struct CRow {
    std::vector<std::string> cells;
    // An int kept per row for the program; the table never shows it.
    int data = 0;
};

Qt::Alignment ToQtAlign(int align) {
    switch (align) {
    case CListView::ALIGN_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case CListView::ALIGN_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    // Any alignment value other than centre or right falls back to left.
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// The rows live in the core, so they exist before the window and survive its destruction; the
// table only mirrors them.
class CListViewCore : public CCoreOf<CListViewCore> {
public:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* table = new QTableWidget(parent);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setShowGrid(true);
        table->verticalHeader()->hide();
        table->horizontalHeader()->setHighlightSections(false);
        table->setWordWrap(false);
        // The connected lambdas hold only a weak pointer, so the table does not keep the core
        // alive; once the core is gone, a signal does nothing.
        std::weak_ptr<CControlCore> weak = shared_from_this();
        QObject::connect(
            table, &QTableWidget::itemSelectionChanged, table,
            [weak] {
                if (auto core = weak.lock())
                    static_cast<CListViewCore&>(*core).OnUserSelection();
            });
        QObject::connect(table, &QTableWidget::cellClicked, table, [weak](int, int) {
            if (auto core = weak.lock())
                core->Raise(EVT_ITEM_CLICKED);
        });
        RaiseViewportDoubleClicks(table, weak);
        return table;
    }
    void OnWidgetCreated(QWidget* made) override {
        CControlCore::OnWidgetCreated(made);
        // A new table starts empty; Rebuild copies the columns, rows and selection into it.
        Rebuild();
    }

    QTableWidget* Table() const { return qobject_cast<QTableWidget*>(widget.data()); }

    void Rebuild() {
        QTableWidget* table = Table();
        if (!table)
            return;
        // Clearing and refilling would fire itemSelectionChanged and reach OnUserSelection as if
        // the user had selected; the blocker stops that for the whole rebuild.
        const QSignalBlocker block(table);
        table->clear();
        table->setColumnCount(static_cast<int>(columns.size()));
        for (int c = 0; c < static_cast<int>(columns.size()); ++c)
            ApplyColumn(table, c);
        table->setRowCount(static_cast<int>(rows.size()));
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            WriteRow(table, r);
        ApplySelection(table);
    }
    void ApplyColumn(QTableWidget* table, int c) const {
        const CColumn& column = columns[static_cast<std::size_t>(c)];
        auto* header = new QTableWidgetItem(QString::fromStdString(column.title));
        header->setTextAlignment(ToQtAlign(column.align));
        table->setHorizontalHeaderItem(c, header);
        table->setColumnWidth(c, column.width);
    }
    void WriteCell(QTableWidget* table, int r, int c) const {
        const CRow& row = rows[static_cast<std::size_t>(r)];
        const std::string cell =
            c < static_cast<int>(row.cells.size()) ? row.cells[static_cast<std::size_t>(c)] : "";
        auto* item = new QTableWidgetItem(MakeShownRowText(cell));
        item->setTextAlignment(ToQtAlign(columns[static_cast<std::size_t>(c)].align));
        table->setItem(r, c, item);
    }
    void WriteRow(QTableWidget* table, int r) const {
        for (int c = 0; c < static_cast<int>(columns.size()); ++c)
            WriteCell(table, r, c);
    }
    void ApplySelection(QTableWidget* table) const {
        const QSignalBlocker block(table);
        if (selected < 0)
            table->clearSelection();
        else
            table->selectRow(selected);
    }
    void OnUserSelection() {
        QTableWidget* table = Table();
        if (!table)
            return;
        const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
        // Selection is single and by whole row, so the first range's top row is the selected row;
        // no range means the user left nothing selected (-1).
        const int now = ranges.isEmpty() ? -1 : ranges.front().topRow();
        ChangeSelection(now);
    }
    // A user's selection; raises only when the selected row changed.
    void ChangeSelection(int row) {
        // The table can report a selection change while the row stays the same, for example on a
        // click on the row already selected; comparing first keeps EVT_ITEM_SELECTED to real
        // changes.
        if (row == selected)
            return;
        selected = row;
        Raise(EVT_ITEM_SELECTED);
    }
    void ResizeCells() {
        // Keeps every row's cell count equal to the column count. Going from 3 columns to 2 drops
        // each row's third text; adding a column gives each row an empty cell.
        for (CRow& row : rows)
            row.cells.resize(columns.size());
    }
    bool IsRow(int row) const { return row >= 0 && row < static_cast<int>(rows.size()); }

    std::vector<CColumn> columns;
    std::vector<CRow> rows;
    // Either -1 or a valid row index. Inserts and deletes shift it so that it stays on the same
    // row.
    int selected = -1;
};

CListViewCore& Core(const CWinControl& c) {
    return static_cast<CListViewCore&>(c.GetCore());
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        // With npos the substring runs to the end of the text. For example, "a\r\nb\n" gives "a",
        // "b" and a final empty line.
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

} // namespace

CListView::CListView() : CWinControl(std::make_shared<CListViewCore>()) {}

int CListView::AddColumn(const std::string& title, int width, int align) {
    int index = -1;
    RunOnUiThread([&] {
        auto& core = Core(*this);
        core.columns.push_back({title, width, align});
        core.ResizeCells();
        index = static_cast<int>(core.columns.size()) - 1;
        core.Rebuild();
    });
    return index;
}

void CListView::SetColumns(const std::string& definition) {
    constexpr std::size_t LINES_PER_COLUMN = 5;
    const std::vector<std::string> lines = SplitLines(definition);
    std::vector<CColumn> columns;
    // Reads groups of five lines; 12 lines give two columns, and the last 2 lines are dropped.
    // Lines i and i+1 are skipped, and atoi turns non-numeric text into 0, which means left
    // alignment and width 0.
    for (std::size_t i = 0; i + LINES_PER_COLUMN <= lines.size(); i += LINES_PER_COLUMN) {
        CColumn column;
        column.align = std::atoi(lines[i + 2].c_str());
        column.width = std::atoi(lines[i + 3].c_str());
        column.title = lines[i + 4];
        columns.push_back(std::move(column));
    }
    // The parsing above needs no UI thread; only the swap into the core and the rebuild run there.
    RunOnUiThread([&] {
        auto& core = Core(*this);
        core.columns = std::move(columns);
        core.ResizeCells();
        core.Rebuild();
    });
}

int CListView::GetColumnCount() const {
    return static_cast<int>(Core(*this).columns.size());
}

std::string CListView::GetColumnTitle(int column) const {
    const auto& columns = Core(*this).columns;
    if (column < 0 || column >= static_cast<int>(columns.size()))
        return {};
    return columns[static_cast<std::size_t>(column)].title;
}

int CListView::GetColumnWidth(int column) const {
    const auto& core = Core(*this);
    if (column < 0 || column >= static_cast<int>(core.columns.size()))
        return 0;
    // While a table exists, its width wins, including a width the user dragged; without a table,
    // the last width set by the program is returned.
    if (QTableWidget* table = core.Table())
        return table->columnWidth(column);
    return core.columns[static_cast<std::size_t>(column)].width;
}

int CListView::GetColumnAlign(int column) const {
    const auto& columns = Core(*this).columns;
    if (column < 0 || column >= static_cast<int>(columns.size()))
        return ALIGN_LEFT;
    return columns[static_cast<std::size_t>(column)].align;
}

void CListView::SetColumnWidth(int column, int width) {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        if (column < 0 || column >= static_cast<int>(core.columns.size()))
            return;
        core.columns[static_cast<std::size_t>(column)].width = width;
        if (QTableWidget* table = core.Table())
            table->setColumnWidth(column, width);
    });
}

int CListView::AppendRow() {
    // A position equal to the row count appends.
    return InsertRow(GetRowCount());
}

int CListView::InsertRow(int position) {
    int index = -1;
    RunOnUiThread([&] {
        auto& core = Core(*this);
        const int count = static_cast<int>(core.rows.size());
        // A position below 0 or past the end appends; with 3 rows, position 7 gives index 3.
        index = position >= 0 && position <= count ? position : count;
        CRow row;
        row.cells.resize(core.columns.size());
        core.rows.insert(core.rows.begin() + index, std::move(row));
        // A selected row at or after the insert point moves down: with row 2 selected, inserting
        // at 1 makes it 3.
        if (core.selected >= index)
            ++core.selected;
        if (QTableWidget* table = core.Table()) {
            const QSignalBlocker block(table);
            table->insertRow(index);
            core.WriteRow(table, index);
            // Inserting into the table can move its visible selection, so the core's row is
            // selected again.
            core.ApplySelection(table);
        }
    });
    return index;
}

bool CListView::DeleteRow(int row) {
    bool deleted = false;
    RunOnUiThread([&] {
        auto& core = Core(*this);
        if (!core.IsRow(row))
            return;
        core.rows.erase(core.rows.begin() + row);
        // Deleting the selected row clears the selection; a selection below it moves up one.
        if (core.selected == row)
            core.selected = -1;
        else if (core.selected > row)
            --core.selected;
        if (QTableWidget* table = core.Table()) {
            const QSignalBlocker block(table);
            table->removeRow(row);
            core.ApplySelection(table);
        }
        deleted = true;
    });
    return deleted;
}

void CListView::DeleteAllRows() {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        core.rows.clear();
        core.selected = -1;
        if (QTableWidget* table = core.Table()) {
            const QSignalBlocker block(table);
            // Only rows are removed; the columns and headers stay.
            table->setRowCount(0);
        }
    });
}

int CListView::GetRowCount() const {
    return static_cast<int>(Core(*this).rows.size());
}

bool CListView::SetItemText(int row, int column, const std::string& text) {
    bool set = false;
    RunOnUiThread([&] {
        auto& core = Core(*this);
        if (!core.IsRow(row) || column < 0 || column >= static_cast<int>(core.columns.size()))
            return;
        // Each row's cells are kept sized to the column count, so the column check above is enough
        // for this index.
        core.rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)] = text;
        if (QTableWidget* table = core.Table()) {
            const QSignalBlocker block(table);
            core.WriteCell(table, row, column);
        }
        set = true;
    });
    return set;
}

std::string CListView::GetItemText(int row, int column) const {
    const auto& core = Core(*this);
    if (!core.IsRow(row))
        return {};
    const auto& cells = core.rows[static_cast<std::size_t>(row)].cells;
    if (column < 0 || column >= static_cast<int>(cells.size()))
        return {};
    return cells[static_cast<std::size_t>(column)];
}

// Touches only the core and not the table, so it does not go through the UI thread.
bool CListView::SetItemData(int row, int data) {
    auto& core = Core(*this);
    if (!core.IsRow(row))
        return false;
    core.rows[static_cast<std::size_t>(row)].data = data;
    return true;
}

int CListView::GetItemData(int row) const {
    const auto& core = Core(*this);
    return core.IsRow(row) ? core.rows[static_cast<std::size_t>(row)].data : 0;
}

int CListView::GetSelectedRow() const {
    return Core(*this).selected;
}

void CListView::SelectRow(int row) {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        // An index out of range clears the selection instead of failing.
        core.selected = core.IsRow(row) ? row : -1;
        if (QTableWidget* table = core.Table())
            core.ApplySelection(table);
    });
}

void SelectListRowAsUser(CListView& list, int row) {
    auto& core = Core(list);
    const int target = core.IsRow(row) ? row : -1;
    const int before = core.selected;
    // The target is set only long enough for ApplySelection to show it in the table. The old value
    // is restored so that ChangeSelection compares against it: with row 1 selected, picking 4
    // raises, and picking 1 again does not.
    core.selected = target;
    if (QTableWidget* table = core.Table())
        core.ApplySelection(table);
    core.selected = before;
    core.ChangeSelection(target);
}

void ClickListRowAsUser(CListView& list, int row) {
    SelectListRowAsUser(list, row);
    // A row out of range clears the selection but raises no click.
    if (Core(list).IsRow(row))
        Core(list).Raise(EVT_ITEM_CLICKED);
}

void DoubleClickListRowAsUser(CListView& list, int row) {
    SelectListRowAsUser(list, row);
    // Raised even for a row out of range, as a double click on no row.
    Core(list).Raise(EVT_LBUTTON_DBLCLK);
}
