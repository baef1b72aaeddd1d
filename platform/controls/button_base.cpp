/*
 * Button controls whose state and click handling live in a core shared with the control, while the
 * core makes the Qt widget on demand. A user click on the widget reaches the core through a weakly
 * held connection, and the core raises EVT_CLICKED; a check box first stores the widget's new
 * state. Click replays that path from code, and GetCaptionFitWidth measures the live widget on the
 * UI thread.
 */
#include "platform/controls/button_base.h"

#include "platform/controls/control_internal.h"
#include "platform/core/message_loop.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

class CButtonCore : public CControlCore {
public:
    void WriteText(QWidget* w, const std::string& t) override {
        static_cast<QAbstractButton*>(w)->setText(QString::fromStdString(t));
    }
    std::string ReadText(QWidget* w) const override {
        return static_cast<QAbstractButton*>(w)->text().toStdString();
    }
    // The lambda holds the core only weakly, so a widget that outlives its core drops the click
    // instead of reaching a freed core. The signal's bool is the checked state after the click.
    void ConnectClicks(QAbstractButton* button) {
        std::weak_ptr<CControlCore> weak = shared_from_this();
        QObject::connect(button, &QAbstractButton::clicked, button, [weak](bool checkedNow) {
            auto core = weak.lock();
            if (!core)
                return;
            static_cast<CButtonCore&>(*core).OnUserClick(checkedNow);
        });
    }
    virtual void OnUserClick(bool) { Raise(EVT_CLICKED); }
};

class CPushButtonCore : public CCoreOf<CPushButtonCore, CButtonCore> {
public:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* button = new QPushButton(parent);
        button->setAutoDefault(false);
        ConnectClicks(button);
        return button;
    }
};

class CCheckBoxCore : public CCoreOf<CCheckBoxCore, CButtonCore> {
public:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* box = new QCheckBox(parent);
        box->setChecked(checked);
        ConnectClicks(box);
        return box;
    }
    // Qt has already flipped the box when clicked fires, so the stored state takes the widget's
    // value rather than toggling, and IsChecked is current when the handler runs.
    void OnUserClick(bool checkedNow) override {
        checked = checkedNow;
        Raise(EVT_CLICKED);
    }
    bool checked = false;
};

} // namespace

CButtonBase::CButtonBase(std::shared_ptr<CControlCore> core) : CWinControl(std::move(core)) {}

void CButtonBase::Click() {
    RunOnUiThread([&] {
        // Only a check box has state to toggle. setChecked does not emit clicked, so updating the
        // widget raises no second EVT_CLICKED.
        if (auto* box = dynamic_cast<CCheckBoxCore*>(&GetCore())) {
            box->checked = !box->checked;
            if (auto* w = qobject_cast<QCheckBox*>(box->widget.data()))
                w->setChecked(box->checked);
        }
        GetCore().Raise(EVT_CLICKED);
    });
}

int CButtonBase::GetCaptionFitWidth() const {
    int width = 0;
    RunOnUiThread([&] {
        QWidget* w = GetCore().widget.data();
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            // The push button's own size hint has a floor far above a two-character caption.
            QStyleOptionButton option;
            option.initFrom(button);
            // The text's advance plus the style's button margin: a caption 14 pixels wide with a
            // margin of 6 gives 20.
            width = button->fontMetrics().horizontalAdvance(button->text()) +
                    button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        } else if (w) {
            width = w->sizeHint().width();
        }
    });
    return width;
}

CPushButton::CPushButton() : CButtonBase(std::make_shared<CPushButtonCore>()) {}

CCheckBox::CCheckBox() : CButtonBase(std::make_shared<CCheckBoxCore>()) {}

void CCheckBox::SetChecked(bool checked) {
    RunOnUiThread([&] {
        auto& core = static_cast<CCheckBoxCore&>(GetCore());
        core.checked = checked;
        if (auto* w = qobject_cast<QCheckBox*>(core.widget.data()))
            w->setChecked(checked);
    });
}

bool CCheckBox::IsChecked() const {
    return static_cast<CCheckBoxCore&>(GetCore()).checked;
}
