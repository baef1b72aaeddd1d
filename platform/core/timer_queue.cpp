/*
 * Keeps all platform timers in one process-wide map keyed by increasing ids, each with an absolute
 * due tick on the platform clock. In real time, one single-shot precise QTimer parented to the
 * application is rearmed after every change to fire at the earliest due tick; its timeout runs
 * RunDueTimers and rearms it. While a time source is set the QTimer is stopped, and RunDueTimers
 * is driven from outside. RunDueTimers reschedules or erases each due entry before calling it.
 */
#include "platform/core/timer_queue.h"

#include "platform/core/clock.h"
#include "platform/core/time_source.h"
#include "platform/core/timer_queue_internal.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <map>

namespace {

struct CQueueEntry {
    std::int64_t due = 0;
    // AddTimer clamps this to at least 1, so a repeating entry always moves forward.
    std::int64_t period = 1;
    bool repeat = false;
    std::function<void()> fn;
};

struct CQueue {
    std::map<CTimerQueue::CTimerId, CQueueEntry> entries;
    CTimerQueue::CTimerId nextId = 1;
    QTimer* wake = nullptr; // real time only; lives as long as the application
};

CQueue& Queue() {
    static CQueue queue;
    return queue;
}

void ArmWake() {
    auto& q = Queue();
    // A time source drives the queue, so the Qt timer must not fire as well.
    if (GetTimeSource() != nullptr) {
        if (q.wake)
            q.wake->stop();
        return;
    }
    const std::int64_t due = CTimerQueue::GetNextDue();
    if (due < 0) {
        if (q.wake)
            q.wake->stop();
        return;
    }
    if (!q.wake) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        // Created on first need; before the application exists, nothing is armed.
        q.wake = new QTimer(app);
        q.wake->setSingleShot(true);
        q.wake->setTimerType(Qt::PreciseTimer);
        QObject::connect(q.wake, &QTimer::timeout, [] {
            RunDueTimers(GetTickCountMs());
            ArmWake();
        });
    }
    const std::int64_t wait = std::max<std::int64_t>(0, due - GetTickCountMs());
    // Capped at one day to stay within int: a timer due in 30 days gets 86400000 ms, and on that
    // timeout nothing is due and the wake is armed again.
    q.wake->start(static_cast<int>(std::min<std::int64_t>(wait, 24LL * 3600 * 1000)));
}

} // namespace

CTimerQueue::CTimerId CTimerQueue::AddTimer(std::int64_t periodMs, bool repeat,
                                            std::function<void()> fn) {
    auto& q = Queue();
    const CTimerId id = q.nextId++;
    CQueueEntry entry;
    // A period of 0 or less becomes 1 ms.
    entry.period = std::max<std::int64_t>(periodMs, 1);
    entry.due = GetTickCountMs() + entry.period;
    entry.repeat = repeat;
    entry.fn = std::move(fn);
    q.entries.emplace(id, std::move(entry));
    ArmWake();
    return id;
}

void CTimerQueue::RemoveTimer(CTimerId id) {
    Queue().entries.erase(id);
    ArmWake();
}

bool CTimerQueue::HasTimer(CTimerId id) {
    return Queue().entries.count(id) != 0;
}

std::int64_t CTimerQueue::GetNextDue() {
    std::int64_t best = -1;
    for (const auto& [id, entry] : Queue().entries)
        if (best < 0 || entry.due < best)
            best = entry.due;
    return best;
}

void RunDueTimers(std::int64_t now) {
    auto& q = Queue();
    for (;;) {
        auto pick = q.entries.end();
        // Strict < keeps the earlier map entry on ties, which is the lower id and so the older
        // timer.
        for (auto it = q.entries.begin(); it != q.entries.end(); ++it)
            if (it->second.due <= now &&
                (pick == q.entries.end() || it->second.due < pick->second.due))
                pick = it;
        if (pick == q.entries.end())
            break;
        // Copied before the entry is erased or changed, since the callback may remove or re-add
        // timers.
        std::function<void()> fn = pick->second.fn;
        if (pick->second.repeat) {
            pick->second.due += pick->second.period;
            // Real time does not catch up on missed ticks; virtual time fires each one.
            if (GetTimeSource() == nullptr && pick->second.due <= now)
                pick->second.due = now + pick->second.period;
        } else {
            q.entries.erase(pick);
        }
        // A tick may wait in a nested loop (PumpMessagesFor, a modal box): the wake is armed
        // before it runs, so every other timer keeps ticking during that wait.
        ArmWake();
        // The callback may change the map, so each round scans it afresh rather than keeping
        // iterators.
        fn();
    }
    ArmWake();
}

void ShiftTimers(std::int64_t shift) {
    for (auto& [id, entry] : Queue().entries)
        entry.due += shift;
    ArmWake();
}
