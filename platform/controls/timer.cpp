/*
 * Drives EVT_TIMER from the platform timer queue. The core holds at most one queue entry, adds it
 * for each new period and removes it on stop, when the window is destroyed and when the core dies.
 */
#include "platform/controls/timer.h"

#include "platform/controls/control_internal.h"

namespace {

// The timer's window: invisible, takes no input, dies with its form.
class CTimerCore : public CCoreOf<CTimerCore> {
public:
    // The core starts hidden because Create sets the widget's visibility from this flag.
    CTimerCore() { visible = false; }
    ~CTimerCore() override { Stop(); }

    void OnWidgetDestroying(QWidget*) override { Stop(); }

    void Start(int ms) {
        Stop();
        interval = ms;
        std::weak_ptr<CControlCore> weak = shared_from_this();
        // The callback holds only a weak pointer, so the queue never keeps the core alive.
        queueId = CTimerQueue::AddTimer(ms, true, [weak] {
            if (auto core = weak.lock())
                core->Raise(EVT_TIMER);
        });
    }
    void Stop() {
        if (queueId)
            CTimerQueue::RemoveTimer(queueId);
        queueId = 0;
        interval = 0;
    }

    int interval = 0;
    CTimerQueue::CTimerId queueId = 0;
};

} // namespace

CTimer::CTimer() : CWinControl(std::make_shared<CTimerCore>()) {}

void CTimer::SetInterval(int ms) {
    auto& core = static_cast<CTimerCore&>(GetCore());
    // Without a window, no interval is stored and no timer starts or stops.
    if (!HasWindow())
        return;
    if (ms > 0)
        core.Start(ms);
    else
        core.Stop();
}

int CTimer::GetInterval() const {
    return static_cast<CTimerCore&>(GetCore()).interval;
}

bool CTimer::IsRunning() const {
    return static_cast<CTimerCore&>(GetCore()).queueId != 0;
}
