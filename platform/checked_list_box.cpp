/*
 * Implements CCheckedListBox on a Qt QListWidget. The rows, the selected row and the selection
 * mode live in a CCheckListCore, and the widget, built later by CreateWidget, only mirrors them
 * row for row. Public mutators run through RunOnUiThread, change the core first, then repeat the
 * change on the widget if one exists, under CGuard so Qt's echo signals are ignored. User actions
 * flow the other way: Qt signals reach OnWidgetSelection and OnWidgetItemChanged through a weak
 * pointer, update the core and raise the control's events. Getters read the core directly.
 */
#include "platform/checked_list_box.h"

#include "platform/control_core.h"
#include "platform/message_loop.h"

#include <QEvent>
#include <QListWidget>
#include <QMouseEvent>

#include <vector>

namespace {

struct CItem {
    std::string text;
    int data = 0;
    bool checked = false;
};

// Double clicks land on the list's viewport, also below the last row.
class CDoubleClickFilter : public QObject {
public:
    CDoubleClickFilter(QObject* parent, std::weak_ptr<CControlCore> core)
        : QObject(parent), m_core(std::move(core)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (auto core = m_core.lock())
                core->Raise(EVT_LBUTTON_DBLCLK);
        }
        // Returning false lets the list handle the double click as usual.
        return false;
    }

private:
    std::weak_ptr<CControlCore> m_core;
};

// The rows live in the core, so they exist before the window and survive it; the list widget
// only mirrors them. Qt reports program changes of check marks and selection like user ones,
// so every program change runs under `programChange`.
class CCheckListCore : public CCoreOf<CCheckListCore> {
public:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* list = new QListWidget(parent);
        // The mode is read only here, so SetExtendedSelection affects only a widget created after
        // it.
        list->setSelectionMode(extended ? QAbstractItemView::ExtendedSelection
                                        : QAbstractItemView::SingleSelection);
        // Sorting stays off because every method uses the same index for a core row and its widget
        // row.
        list->setSortingEnabled(false);
        list->setUniformItemSizes(true);
        {
            // Under the guard, the signals fired by setCheckState and setCurrentRow while filling
            // raise no events.
            CGuard guard(*this);
            for (const CItem& item : items)
                AppendWidgetItem(list, item);
            list->setCurrentRow(selected);
        }
        // The lambdas hold only a weak pointer, so a signal arriving after the core is gone does
        // nothing.
        std::weak_ptr<CControlCore> weak = shared_from_this();
        QObject::connect(list, &QListWidget::itemSelectionChanged, list, [weak] {
            if (auto core = weak.lock())
                static_cast<CCheckListCore&>(*core).OnWidgetSelection();
        });
        QObject::connect(list, &QListWidget::itemChanged, list, [weak](QListWidgetItem* item) {
            if (auto core = weak.lock())
                static_cast<CCheckListCore&>(*core).OnWidgetItemChanged(item);
        });
        // Parented to the list, so Qt deletes the filter with the widget.
        list->viewport()->installEventFilter(new CDoubleClickFilter(list, weak));
        return list;
    }

    // Null while no window exists. Every widget update is then skipped and only the core changes.
    QListWidget* List() const { return qobject_cast<QListWidget*>(widget.data()); }
    bool IsRow(int row) const { return row >= 0 && row < static_cast<int>(items.size()); }

    static void AppendWidgetItem(QListWidget* list, const CItem& item) {
        auto* made = new QListWidgetItem(QString::fromStdString(item.text), list);
        made->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        made->setCheckState(item.checked ? Qt::Checked : Qt::Unchecked);
    }

    void ShowSelection() {
        if (QListWidget* list = List()) {
            CGuard guard(*this);
            list->clearSelection();
            list->setCurrentRow(selected);
            // A row of -1 is followed by clearing the current item, so no row stays current when
            // nothing is selected.
            if (selected < 0)
                list->setCurrentItem(nullptr);
        }
    }

    void OnWidgetSelection() {
        if (programChange)
            return;
        QListWidget* list = List();
        if (!list)
            return;
        // The selection may be reported before the current row moves; read the selection.
        const QList<QListWidgetItem*> chosen = list->selectedItems();
        QListWidgetItem* current = list->currentItem();
        // The current row wins when it is itself selected; otherwise the first selected row is
        // used, and -1 when none is. In extended mode only that one row is recorded.
        int now = -1;
        if (current && current->isSelected())
            now = list->row(current);
        else if (!chosen.isEmpty())
            now = list->row(chosen.first());
        // An unchanged row raises nothing, so a repeated report of the same selection yields one
        // event.
        if (now == selected)
            return;
        selected = now;
        Raise(EVT_SELECTION_CHANGED);
    }

    void OnWidgetItemChanged(QListWidgetItem* item) {
        if (programChange)
            return;
        QListWidget* list = List();
        const int row = list ? list->row(item) : -1;
        if (!IsRow(row))
            return;
        const bool now = item->checkState() == Qt::Checked;
        if (now == items[static_cast<std::size_t>(row)].checked)
            return;
        items[static_cast<std::size_t>(row)].checked = now;
        // Toggling a mark makes its row the selected one before the owner hears of it.
        if (selected != row) {
            selected = row;
            ShowSelection();
            Raise(EVT_SELECTION_CHANGED);
        }
        // Raised after any EVT_SELECTION_CHANGED, so a check handler can read the toggled row
        // through GetSelectedRow.
        Raise(EVT_CHECK_CHANGED);
    }

    struct CGuard {
        // Restores the saved flag rather than false, so a guard opened inside another keeps the
        // outer one in force.
        explicit CGuard(CCheckListCore& core) : m_core(core), m_before(core.programChange) {
            core.programChange = true;
        }
        ~CGuard() { m_core.programChange = m_before; }
        CGuard(const CGuard&) = delete;
        CGuard& operator=(const CGuard&) = delete;

    private:
        CCheckListCore& m_core;
        bool m_before;
    };

    bool extended = false;
    std::vector<CItem> items;
    int selected = -1;
    bool programChange = false;
};

// The cast holds because the constructor always gives the control a CCheckListCore.
CCheckListCore& Core(const CWinControl& c) {
    return static_cast<CCheckListCore&>(c.GetCore());
}

} // namespace

CCheckedListBox::CCheckedListBox() : CWinControl(std::make_shared<CCheckListCore>()) {}

void CCheckedListBox::SetExtendedSelection(bool on) {
    Core(*this).extended = on;
}

bool CCheckedListBox::IsExtendedSelection() const {
    return Core(*this).extended;
}

int CCheckedListBox::AddItem(const std::string& text, int data) {
    int index = -1;
    RunOnUiThread([&] {
        auto& core = Core(*this);
        core.items.push_back({text, data, false});
        index = static_cast<int>(core.items.size()) - 1;
        if (QListWidget* list = core.List()) {
            CCheckListCore::CGuard guard(core);
            CCheckListCore::AppendWidgetItem(list, core.items.back());
        }
    });
    return index;
}

bool CCheckedListBox::DeleteItem(int row) {
    bool done = false;
    RunOnUiThread([&] {
        auto& core = Core(*this);
        if (!core.IsRow(row))
            return;
        core.items.erase(core.items.begin() + row);
        // Rows after the removed one move up. With row 3 selected, deleting row 1 selects row 2,
        // and deleting row 3 clears the selection.
        if (core.selected == row)
            core.selected = -1;
        else if (core.selected > row)
            --core.selected;
        if (QListWidget* list = core.List()) {
            CCheckListCore::CGuard guard(core);
            // takeItem hands the item to the caller, so it is deleted here.
            delete list->takeItem(row);
        }
        // ShowSelection takes its own guard, so showing the shifted selection raises no event.
        core.ShowSelection();
        done = true;
    });
    return done;
}

void CCheckedListBox::Clear() {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        core.items.clear();
        core.selected = -1;
        if (QListWidget* list = core.List()) {
            CCheckListCore::CGuard guard(core);
            list->clear();
        }
    });
}

int CCheckedListBox::GetCount() const {
    return static_cast<int>(Core(*this).items.size());
}

std::string CCheckedListBox::GetItemText(int row) const {
    const auto& core = Core(*this);
    return core.IsRow(row) ? core.items[static_cast<std::size_t>(row)].text : std::string();
}

int CCheckedListBox::GetItemData(int row) const {
    const auto& core = Core(*this);
    return core.IsRow(row) ? core.items[static_cast<std::size_t>(row)].data : 0;
}

bool CCheckedListBox::SetChecked(int row, bool checked) {
    bool done = false;
    RunOnUiThread([&] {
        auto& core = Core(*this);
        if (!core.IsRow(row))
            return;
        // Unlike a user toggle, this neither moves the selection nor raises EVT_CHECK_CHANGED.
        core.items[static_cast<std::size_t>(row)].checked = checked;
        if (QListWidget* list = core.List()) {
            CCheckListCore::CGuard guard(core);
            // item(row) exists because the widget mirrors the core row for row.
            list->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        }
        done = true;
    });
    return done;
}

bool CCheckedListBox::IsChecked(int row) const {
    const auto& core = Core(*this);
    return core.IsRow(row) && core.items[static_cast<std::size_t>(row)].checked;
}

int CCheckedListBox::GetSelectedRow() const {
    return Core(*this).selected;
}

void CCheckedListBox::SelectRow(int row) {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        // An index out of range becomes -1. No event is raised, as for every program change.
        core.selected = core.IsRow(row) ? row : -1;
        core.ShowSelection();
    });
}
