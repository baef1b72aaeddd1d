/*
 * A drop-down whose items, editable flag and selected index live in the core, so they can be set
 * before the window exists and are replayed into the QComboBox when it is made. Program calls
 * update the core first, then the live combo under a QSignalBlocker. Only the user's activated
 * signal writes the selection back and raises EVT_SELECTION_CHANGED.
 */
#include "platform/controls/combo_box.h"

#include "platform/controls/control_internal.h"
#include "platform/core/message_loop.h"

#include <QComboBox>

#include <utility>
#include <vector>

namespace {

class CComboCore : public CCoreOf<CComboCore> {
public:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* combo = new QComboBox(parent);
        combo->setEditable(editable);
        for (const auto& [itemText, data] : items)
            combo->addItem(QString::fromStdString(itemText), data);
        // An index of -1 leaves the new combo with no current item.
        combo->setCurrentIndex(selected);
        std::weak_ptr<CControlCore> weak = shared_from_this();
        // activated comes only from the user; program selection stays silent.
        QObject::connect(combo, &QComboBox::activated, combo, [weak](int index) {
            auto core = weak.lock();
            if (!core)
                return;
            // The weak pointer lets a combo that outlives its core drop the signal.
            static_cast<CComboCore&>(*core).selected = index;
            core->Raise(EVT_SELECTION_CHANGED);
        });
        return combo;
    }
    void WriteText(QWidget* w, const std::string& t) override {
        auto* combo = static_cast<QComboBox*>(w);
        // A non-editable combo has no free text, since its text comes only from the selected item,
        // so a write is ignored.
        if (combo->isEditable())
            combo->setEditText(QString::fromStdString(t));
    }
    std::string ReadText(QWidget* w) const override {
        return static_cast<QComboBox*>(w)->currentText().toStdString();
    }
    QComboBox* Combo() const { return qobject_cast<QComboBox*>(widget.data()); }

    bool editable = false;
    std::vector<std::pair<std::string, int>> items;
    int selected = -1;
};

CComboCore& Core(const CWinControl& c) {
    return static_cast<CComboCore&>(c.GetCore());
}

} // namespace

CComboBox::CComboBox() : CWinControl(std::make_shared<CComboCore>()) {}

void CComboBox::SetEditable(bool on) {
    RunOnUiThread([&] {
        Core(*this).editable = on;
        // Applies to a combo that is already shown as well.
        if (QComboBox* combo = Core(*this).Combo())
            combo->setEditable(on);
    });
}

bool CComboBox::IsEditable() const {
    return Core(*this).editable;
}

void CComboBox::Clear() {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        core.items.clear();
        core.selected = -1;
        if (QComboBox* combo = core.Combo()) {
            const QSignalBlocker block(combo);
            combo->clear();
        }
    });
}

int CComboBox::AddItem(const std::string& text, int data) {
    int index = -1;
    RunOnUiThread([&] {
        auto& core = Core(*this);
        core.items.emplace_back(text, data);
        // The index is the new size minus one, so 0 for the first item.
        index = static_cast<int>(core.items.size()) - 1;
        if (QComboBox* combo = core.Combo()) {
            const QSignalBlocker block(combo);
            combo->addItem(QString::fromStdString(text), data);
            // QComboBox makes the first item added to an empty list current. Re-applying the kept
            // index, -1 after Clear, keeps the program's selection.
            combo->setCurrentIndex(core.selected);
        }
    });
    return index;
}

int CComboBox::GetCount() const {
    return static_cast<int>(Core(*this).items.size());
}

std::string CComboBox::GetItemText(int index) const {
    const auto& items = Core(*this).items;
    if (index < 0 || index >= static_cast<int>(items.size()))
        return {};
    return items[static_cast<std::size_t>(index)].first;
}

int CComboBox::GetItemData(int index) const {
    const auto& items = Core(*this).items;
    if (index < 0 || index >= static_cast<int>(items.size()))
        return 0;
    return items[static_cast<std::size_t>(index)].second;
}

void CComboBox::Select(int index) {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        // The index is clamped in the core so GetSelectedIndex and the widget agree; 5 in a
        // three-item list gives -1.
        core.selected = index >= 0 && index < static_cast<int>(core.items.size()) ? index : -1;
        if (QComboBox* combo = core.Combo()) {
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(core.selected);
        }
    });
}

int CComboBox::GetSelectedIndex() const {
    return Core(*this).selected;
}
