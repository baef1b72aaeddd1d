/*
 * Keeps a vertical scroll bar's range, position and leftover wheel turn in a core, and shows them
 * on a QScrollBar. The program's setters clamp, store and then write to the bar with its signals
 * blocked, so the bar's valueChanged reports only user moves as EVT_SCROLL_POSITION. Wheel turns
 * never move the bar; they are swallowed and raised as whole notches.
 */
#include "platform/controls/scroll_bar.h"

#include "platform/controls/control_internal.h"
#include "platform/core/message_loop.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

int ClampToLimit(int value) {
    return std::clamp(value, 0, CScrollBar::SCROLL_LIMIT);
}

class CScrollBarCore : public CCoreOf<CScrollBarCore> {
public:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* bar = new QScrollBar(Qt::Vertical, parent);
        // Set before the signal is connected, so the initial values raise nothing.
        bar->setRange(minimum, maximum);
        bar->setValue(position);
        std::weak_ptr<CControlCore> weak = shared_from_this();
        // Program changes run with the signals blocked, so every change seen here is the user's.
        QObject::connect(bar, &QScrollBar::valueChanged, bar, [weak](int now) {
            auto core = weak.lock();
            if (!core)
                return;
            static_cast<CScrollBarCore&>(*core).position = now;
            core->Raise(EVT_SCROLL_POSITION, now);
        });
        return bar;
    }
    bool FilterEvent(QWidget*, QEvent* event) override {
        if (event->type() != QEvent::Wheel)
            return false;
        const int notches = TakeWheelNotches(static_cast<QWheelEvent*>(event));
        // Every wheel event is swallowed, even one too small for a notch, so the bar itself never
        // moves on the wheel.
        if (notches != 0)
            Raise(EVT_MOUSE_WHEEL, notches);
        return true; // the program decides where the wheel moves the bar
    }
    int TakeWheelNotches(QWheelEvent* event) {
        // Deltas build up across events at 120 per notch: 60 then 60 give 0 then 1 notch; 200
        // gives 1 and keeps 80; -150 gives -1 and keeps -30, since division truncates toward zero.
        wheelRest += event->angleDelta().y();
        const int notches = wheelRest / 120;
        wheelRest -= notches * 120;
        return notches;
    }
    void Show() {
        if (auto* bar = qobject_cast<QScrollBar*>(widget.data())) {
            const QSignalBlocker block(bar);
            bar->setRange(minimum, maximum);
            bar->setValue(position);
        }
    }

    int minimum = 0;
    int maximum = 100;
    int position = 0;
    int wheelRest = 0;
};

CScrollBarCore& Core(const CWinControl& c) {
    return static_cast<CScrollBarCore&>(c.GetCore());
}

} // namespace

CScrollBar::CScrollBar() : CWinControl(std::make_shared<CScrollBarCore>()) {}

void CScrollBar::SetRange(int minimum, int maximum) {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        const int low = ClampToLimit(minimum);
        const int high = ClampToLimit(maximum);
        // The ends are ordered after clamping: SetRange(500, -3) clamps to 500 and 0 and gives the
        // range 0..500.
        core.minimum = std::min(low, high);
        core.maximum = std::max(low, high);
        core.position = std::clamp(core.position, core.minimum, core.maximum);
        core.Show();
    });
}

int CScrollBar::GetMinimum() const {
    return Core(*this).minimum;
}

int CScrollBar::GetMaximum() const {
    return Core(*this).maximum;
}

void CScrollBar::SetPosition(int position) {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        core.position = std::clamp(position, core.minimum, core.maximum);
        core.Show();
    });
}

int CScrollBar::GetPosition() const {
    return Core(*this).position;
}
