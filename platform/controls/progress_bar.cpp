/*
 * Keeps a progress bar's range and position in a core shared by every handle copy, and mirrors
 * them onto a QProgressBar whenever one exists. Setters change the core on the UI thread and then
 * reapply. CreateWidget applies the stored values, so values set before the window show once it is
 * made.
 */
#include "platform/controls/progress_bar.h"

#include "platform/controls/control_internal.h"
#include "platform/core/message_loop.h"

#include <QProgressBar>

#include <algorithm>

namespace {

class CProgressBarCore : public CCoreOf<CProgressBarCore> {
public:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* bar = new QProgressBar(parent);
        bar->setTextVisible(false);
        Apply(bar);
        return bar;
    }
    void Apply(QProgressBar* bar) const {
        // The range is set first because QProgressBar ignores a value outside its current range;
        // the stored position, already clamped, is then accepted.
        bar->setRange(minimum, maximum);
        bar->setValue(position);
    }
    void Reapply() {
        // Without a widget only the stored values change; CreateWidget applies them later.
        if (auto* bar = qobject_cast<QProgressBar*>(widget.data()))
            Apply(bar);
    }

    int minimum = 0;
    int maximum = 100;
    int position = 0;
};

CProgressBarCore& Core(const CWinControl& c) {
    return static_cast<CProgressBarCore&>(c.GetCore());
}

} // namespace

CProgressBar::CProgressBar() : CWinControl(std::make_shared<CProgressBarCore>()) {}

void CProgressBar::SetRange(int minimum, int maximum) {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        core.minimum = minimum;
        // An inverted range collapses to one point: SetRange(10, 5) gives 10..10 and moves the
        // position to 10.
        core.maximum = std::max(minimum, maximum);
        core.position = std::clamp(core.position, core.minimum, core.maximum);
        core.Reapply();
    });
}

int CProgressBar::GetMinimum() const {
    return Core(*this).minimum;
}

int CProgressBar::GetMaximum() const {
    return Core(*this).maximum;
}

void CProgressBar::SetPosition(int position) {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        core.position = std::clamp(position, core.minimum, core.maximum);
        core.Reapply();
    });
}

int CProgressBar::GetPosition() const {
    return Core(*this).position;
}
