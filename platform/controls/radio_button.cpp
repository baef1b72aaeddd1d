/*
 * Makes radio buttons whose grouping is done here rather than by Qt. A core keeps the checked
 * state and group number, and a user click reaches ClickAsUser. ClickAsUser checks this button,
 * quietly unchecks same-group siblings under the same parent widget and raises EVT_CLICKED.
 * Program changes go through SetCheckedQuietly, which touches only this button.
 */
#include "platform/controls/radio_button.h"

#include "platform/controls/control_internal.h"
#include "platform/core/message_loop.h"

#include <QRadioButton>

namespace {

// Qt's own exclusivity could never leave a group empty, which the program needs; and a plain
// non-exclusive radio would uncheck itself on a second click. So the group is ours.
class CRadioWidget : public QRadioButton {
public:
    explicit CRadioWidget(QWidget* parent) : QRadioButton(parent) { setAutoExclusive(false); }

protected:
    // A click always checks and never toggles a checked button off.
    void nextCheckState() override { setChecked(true); }
};

class CRadioCore : public CCoreOf<CRadioCore> {
public:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* radio = new CRadioWidget(parent);
        radio->setChecked(checked);
        std::weak_ptr<CControlCore> weak = shared_from_this();
        // The weak pointer lets the widget outlive its core: a click after the core is gone does
        // nothing.
        QObject::connect(radio, &QAbstractButton::clicked, radio, [weak] {
            if (auto core = weak.lock())
                static_cast<CRadioCore&>(*core).ClickAsUser();
        });
        return radio;
    }
    void WriteText(QWidget* w, const std::string& t) override {
        static_cast<QAbstractButton*>(w)->setText(QString::fromStdString(t));
    }
    std::string ReadText(QWidget* w) const override {
        return static_cast<QAbstractButton*>(w)->text().toStdString();
    }

    // setChecked emits no clicked signal, so a quiet change never re-enters ClickAsUser.
    void SetCheckedQuietly(bool on) {
        checked = on;
        if (auto* radio = qobject_cast<QAbstractButton*>(widget.data()))
            radio->setChecked(on);
    }
    void ClickAsUser() {
        SetCheckedQuietly(true);
        UncheckGroup();
        Raise(EVT_CLICKED);
    }
    void UncheckGroup() {
        QWidget* self = widget.data();
        QWidget* parent = self ? self->parentWidget() : nullptr;
        // Without a widget or a parent there are no siblings to find, so Click before Create
        // checks only this button and still raises EVT_CLICKED.
        if (!parent)
            return;
        for (QObject* child : parent->children()) {
            auto* sibling = qobject_cast<QWidget*>(child);
            if (!sibling || sibling == self)
                continue;
            auto core = FindCoreOfWidget(sibling);
            auto* radio = dynamic_cast<CRadioCore*>(core.get());
            // The sibling's core must still own that widget and share the group number; with the
            // default group 0, all radios of one parent form one group.
            if (radio && radio->widget.data() == sibling && radio->group == group)
                radio->SetCheckedQuietly(false);
        }
    }

    bool checked = false;
    int group = 0;
};

CRadioCore& Core(const CWinControl& c) {
    return static_cast<CRadioCore&>(c.GetCore());
}

} // namespace

CRadioButton::CRadioButton() : CButtonBase(std::make_shared<CRadioCore>()) {}

void CRadioButton::SetChecked(bool checked) {
    RunOnUiThread([&] { Core(*this).SetCheckedQuietly(checked); });
}

bool CRadioButton::IsChecked() const {
    return Core(*this).checked;
}

void CRadioButton::SetGroup(int group) {
    Core(*this).group = group;
}

int CRadioButton::GetGroup() const {
    return Core(*this).group;
}

void CRadioButton::Click() {
    RunOnUiThread([&] { Core(*this).ClickAsUser(); });
}
