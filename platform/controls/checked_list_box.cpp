/*
 * Keeps the rows of a check list and its single selected row in a core that outlives the window,
 * and shows them through a list model that reads rows on demand. Program calls change the core,
 * then tell the model with the matching begin/end pair so Qt redraws only what changed. They run
 * under CGuard, so selection signals that Qt sends back are ignored. User toggles of a mark come
 * in through setData to OnUserCheck, and selection changes through OnWidgetSelection; both update
 * the core before raising events.
 */
#include "platform/controls/checked_list_box.h"

#include "platform/controls/control_internal.h"
#include "platform/core/message_loop.h"

#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QListView>

#include <algorithm>
#include <utility>

namespace {

class CCheckListCore;

// The window's view of the rows kept in the core. It reads them only for the rows in sight and
// hears of changes from the core; a check mark the user toggles comes back through setData.
class CCheckListModel : public QAbstractListModel {
public:
    CCheckListModel(QObject* parent, std::weak_ptr<CControlCore> core)
        : QAbstractListModel(parent), m_core(std::move(core)) {}

    int rowCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The core tells the model around its changes and the count of rows after each.
    void BeginReset() { beginResetModel(); }
    // The count is stored before the end call, because Qt asks rowCount while finishing the change
    // and must see the new total.
    void EndReset(int count) {
        m_count = count;
        endResetModel();
    }
    void BeginAppend(int row) { beginInsertRows(QModelIndex(), row, row); }
    void EndAppend(int count) {
        m_count = count;
        endInsertRows();
    }
    void BeginRemove(int row) { beginRemoveRows(QModelIndex(), row, row); }
    void EndRemove(int count) {
        m_count = count;
        endRemoveRows();
    }
    void NoteChanged(int first, int last) {
        // An empty range emits nothing, as when SetAllChecked runs on an empty list and passes 0
        // to -1.
        if (first <= last)
            emit dataChanged(index(first), index(last), {Qt::CheckStateRole});
    }

private:
    CCheckListCore* Core() const;

    std::weak_ptr<CControlCore> m_core;
    // The view asks for the count far more often than for rows; kept here, it costs nothing.
    int m_count = 0;
};

// The rows live in the core, so they exist before the window and survive it; the list view
// only shows them. Qt reports program changes of the selection like user ones, so every
// program change of it runs under `programChange`.
class CCheckListCore : public CCoreOf<CCheckListCore> {
public:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* list = new QListView(parent);
        std::weak_ptr<CControlCore> weak = shared_from_this();
        auto* made = new CCheckListModel(list, weak);
        // The reset pair loads the row count before the model is set on the view, so the view's
        // first rowCount already sees every row kept in the core.
        made->BeginReset();
        made->EndReset(static_cast<int>(items.size()));
        list->setModel(made);
        // The selection mode is read only here, so the setting takes effect when the window is
        // created.
        list->setSelectionMode(extended ? QAbstractItemView::ExtendedSelection
                                        : QAbstractItemView::SingleSelection);
        list->setUniformItemSizes(true);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        model = made;
        // Restores a selection chosen before the window existed. The signals are connected only
        // afterwards, so this raises nothing.
        ShowSelection();
        QObject::connect(
            list->selectionModel(), &QItemSelectionModel::selectionChanged, list,
            [weak] {
                if (auto core = weak.lock())
                    static_cast<CCheckListCore&>(*core).OnWidgetSelection();
            });
        QObject::connect(list->selectionModel(), &QItemSelectionModel::currentChanged, list,
                         [weak] {
                             if (auto core = weak.lock())
                                 static_cast<CCheckListCore&>(*core).OnWidgetSelection();
                         });
        RaiseViewportDoubleClicks(list, weak);
        return list;
    }

    void OnWidgetDestroying(QWidget* w) override {
        // Cleared first so that Model() gives null while the window is being torn down.
        model = nullptr;
        CCoreOf<CCheckListCore>::OnWidgetDestroying(w);
    }

    QListView* List() const { return qobject_cast<QListView*>(widget.data()); }
    // The model of the living window, or null.
    CCheckListModel* Model() const { return List() ? model.data() : nullptr; }
    bool IsRow(int row) const { return row >= 0 && row < static_cast<int>(items.size()); }

    void ShowSelection() {
        QListView* list = List();
        CCheckListModel* shown = Model();
        if (!list || !shown)
            return;
        // Setting the current index makes Qt emit selectionChanged and currentChanged. The guard
        // makes OnWidgetSelection ignore them, so a program selection raises nothing.
        CGuard guard(*this);
        QItemSelectionModel* selection = list->selectionModel();
        if (selected < 0) {
            selection->clear();
            return;
        }
        selection->setCurrentIndex(shown->index(selected), QItemSelectionModel::ClearAndSelect);
    }

    void OnWidgetSelection() {
        if (programChange)
            return;
        QListView* list = List();
        if (!list)
            return;
        // The selection may be reported before the current row moves; read the selection.
        QItemSelectionModel* selection = list->selectionModel();
        // The current row counts only when it is itself selected. Otherwise the first selected
        // index is taken, and -1 when nothing is selected; in extended mode only that one row is
        // kept.
        const QModelIndex current = selection->currentIndex();
        int now = -1;
        if (current.isValid() && selection->isSelected(current)) {
            now = current.row();
        } else {
            const QModelIndexList chosen = selection->selectedIndexes();
            if (!chosen.isEmpty())
                now = chosen.first().row();
        }
        if (now == selected)
            return;
        selected = now;
        Raise(EVT_SELECTION_CHANGED);
    }

    void OnUserCheck(int row, bool now) {
        // The call is ignored when the row is out of range or its mark is already in the requested
        // state, so a repeated report raises nothing.
        if (!IsRow(row) || now == items[static_cast<std::size_t>(row)].checked)
            return;
        items[static_cast<std::size_t>(row)].checked = now;
        if (CCheckListModel* shown = Model())
            shown->NoteChanged(row, row);
        // Toggling a mark makes its row the selected one before the owner hears of it.
        if (selected != row) {
            selected = row;
            ShowSelection();
            Raise(EVT_SELECTION_CHANGED);
        }
        Raise(EVT_CHECK_CHANGED);
    }

    // Runs a change of many rows between one reset of the window's list.
    template <class F> void Reset(F&& change) {
        CCheckListModel* shown = Model();
        // The guard spans the whole change and the final ShowSelection, so the selection clearing
        // that a model reset causes is not taken for a user change.
        CGuard guard(*this);
        if (shown)
            shown->BeginReset();
        change();
        if (shown)
            shown->EndReset(static_cast<int>(items.size()));
        // After the reset the view has no selection, so the kept row is put back, or the selection
        // stays cleared when change set it to -1.
        ShowSelection();
    }

    // Saves the flag on entry and restores it on exit, so guards nest: an inner guard, as in
    // ShowSelection under Reset, leaves the flag set for the outer one.
    struct CGuard {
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
    std::vector<CCheckedListItem> items;
    // The index of the kept selected row, or -1; program calls keep it within the range of items.
    int selected = -1;
    bool programChange = false;
    QPointer<CCheckListModel> model;
};

CCheckListCore* CCheckListModel::Core() const {
    auto core = m_core.lock();
    // The core outlives the call: its control holds it while the window is shown.
    return static_cast<CCheckListCore*>(core.get());
}

int CCheckListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_count;
}

QVariant CCheckListModel::data(const QModelIndex& index, int role) const {
    const CCheckListCore* core = Core();
    // The row is checked against the core's items, not m_count, so a stale count yields empty data
    // rather than an out-of-range read.
    if (!core || !index.isValid() || !core->IsRow(index.row()))
        return {};
    const CCheckedListItem& item = core->items[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return MakeShownRowText(item.text);
    if (role == Qt::CheckStateRole)
        return item.checked ? Qt::Checked : Qt::Unchecked;
    return {};
}

Qt::ItemFlags CCheckListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid row can be selected and checked; setData rejects every role except the check
    // state.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
           Qt::ItemNeverHasChildren;
}

bool CCheckListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    CCheckListCore* core = Core();
    if (!core || !index.isValid() || role != Qt::CheckStateRole)
        return false;
    // Only the view calls this, for a click on a mark or the space bar.
    core->OnUserCheck(index.row(), static_cast<Qt::CheckState>(value.toInt()) == Qt::Checked);
    // Returns true even when OnUserCheck ignored the change, for example for a mark already in
    // that state.
    return true;
}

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
        // The new row's index is the count before the push: 3 for a list of three rows.
        index = static_cast<int>(core.items.size());
        CCheckListModel* shown = core.Model();
        // Inserting a row can make Qt adjust its selection; the guard keeps that from raising
        // EVT_SELECTION_CHANGED.
        CCheckListCore::CGuard guard(core);
        if (shown)
            shown->BeginAppend(index);
        core.items.push_back({text, data, false});
        if (shown)
            shown->EndAppend(static_cast<int>(core.items.size()));
    });
    return index;
}

void CCheckedListBox::SetItems(std::vector<CCheckedListItem> items) {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        core.Reset([&] {
            core.items = std::move(items);
            core.selected = -1;
        });
        // A new list starts at its top, as one filled row by row after emptying did.
        if (QListView* list = core.List())
            list->scrollToTop();
    });
}

bool CCheckedListBox::DeleteItem(int row) {
    bool done = false;
    RunOnUiThread([&] {
        auto& core = Core(*this);
        if (!core.IsRow(row))
            return;
        CCheckListModel* shown = core.Model();
        {
            CCheckListCore::CGuard guard(core);
            if (shown)
                shown->BeginRemove(row);
            core.items.erase(core.items.begin() + row);
            if (shown)
                shown->EndRemove(static_cast<int>(core.items.size()));
        }
        // The kept row follows the removal. With row 4 selected, deleting row 2 moves the
        // selection to 3; deleting the selected row itself clears it.
        if (core.selected == row)
            core.selected = -1;
        else if (core.selected > row)
            --core.selected;
        core.ShowSelection();
        done = true;
    });
    return done;
}

int CCheckedListBox::DeleteCheckedItems() {
    int removed = 0;
    RunOnUiThread([&] {
        auto& core = Core(*this);
        int selected = core.selected;
        // Example: with rows [A checked, B, C checked, D] and D (3) selected, two checked rows lie
        // before it, so the selection becomes 1, where D sits in [B, D]. Had C (2) been selected,
        // the selection would drop to -1.
        if (core.IsRow(selected)) {
            if (core.items[static_cast<std::size_t>(selected)].checked)
                selected = -1;
            else
                selected -= static_cast<int>(
                    std::count_if(core.items.begin(), core.items.begin() + selected,
                                  [](const CCheckedListItem& item) { return item.checked; }));
        }
        const auto checkedCount =
            std::count_if(core.items.begin(), core.items.end(),
                          [](const CCheckedListItem& item) { return item.checked; });
        // When nothing is checked, the call returns 0 without a reset and leaves the window and
        // the selection as they were.
        if (checkedCount == 0)
            return;
        removed = static_cast<int>(checkedCount);
        core.Reset([&] {
            // std::erase_if keeps the remaining rows in order, and the shifted selection relies on
            // that.
            std::erase_if(core.items, [](const CCheckedListItem& item) { return item.checked; });
            core.selected = selected;
        });
    });
    return removed;
}

void CCheckedListBox::Clear() {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        core.Reset([&] {
            core.items.clear();
            core.selected = -1;
        });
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
        // Only the mark changes: the selection stays and nothing is raised, unlike a user's
        // toggle.
        core.items[static_cast<std::size_t>(row)].checked = checked;
        if (CCheckListModel* shown = core.Model()) {
            // The guard spans the dataChanged emission, so nothing Qt reports during it is taken
            // for a user change.
            CCheckListCore::CGuard guard(core);
            shown->NoteChanged(row, row);
        }
        done = true;
    });
    return done;
}

void CCheckedListBox::SetAllChecked(bool checked) {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        for (CCheckedListItem& item : core.items)
            item.checked = checked;
        if (CCheckListModel* shown = core.Model()) {
            CCheckListCore::CGuard guard(core);
            // A single dataChanged covers the whole range instead of one per row.
            shown->NoteChanged(0, static_cast<int>(core.items.size()) - 1);
        }
    });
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
        // A row out of range, -1 among them, clears the selection. ShowSelection runs under its
        // guard, so nothing is raised.
        core.selected = core.IsRow(row) ? row : -1;
        core.ShowSelection();
    });
}
