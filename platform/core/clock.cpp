#include "platform/core/clock.h"

#include "platform/core/message_loop_internal.h"
#include "platform/core/timer.h"
#include "platform/core/timer_queue_internal.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

struct CVirtualClock {
    std::mutex lock;
    bool enabled = false;
    std::int64_t tickMs = 0;
    QDateTime localNow;
    std::int64_t msPerRead = 0;
};

CVirtualClock& Virtual() {
    static CVirtualClock clock;
    return clock;
}

CLocalDateTime ToLocal(const QDateTime& dt) {
    CLocalDateTime out;
    const QDate d = dt.date();
    const QTime t = dt.time();
    out.year = d.year();
    out.month = d.month();
    out.day = d.day();
    out.hour = t.hour();
    out.minute = t.minute();
    out.second = t.second();
    out.millisecond = t.msec();
    out.dayOfWeek = d.dayOfWeek() % 7;
    return out;
}

QDateTime FromLocal(const CLocalDateTime& v) {
    return QDateTime(QDate(v.year, v.month, v.day),
                     QTime(v.hour, v.minute, v.second, v.millisecond), Qt::LocalTime);
}

} // namespace

std::int64_t GetTickCountMs() {
    auto& v = Virtual();
    {
        std::lock_guard guard(v.lock);
        if (v.enabled) {
            const std::int64_t read = v.tickMs;
            if (v.msPerRead > 0) {
                v.tickMs += v.msPerRead;
                v.localNow = v.localNow.addMSecs(v.msPerRead);
            }
            return read;
        }
    }
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

CLocalDateTime GetCurrentDateTime() {
    auto& v = Virtual();
    std::lock_guard guard(v.lock);
    return ToLocal(v.enabled ? v.localNow : QDateTime::currentDateTime());
}

std::int64_t GetUnixTimeNow() {
    auto& v = Virtual();
    std::lock_guard guard(v.lock);
    return (v.enabled ? v.localNow : QDateTime::currentDateTime()).toSecsSinceEpoch();
}

namespace ptest {

void EnableVirtualTime(const CLocalDateTime& localNow) {
    const std::int64_t realNow = GetTickCountMs();
    bool wasVirtual = false;
    std::int64_t virtualNow = 0;
    {
        auto& v = Virtual();
        std::lock_guard guard(v.lock);
        wasVirtual = v.enabled;
        v.enabled = true;
        v.localNow = FromLocal(localNow);
        virtualNow = v.tickMs;
    }
    // Timers keep the time they had left when the clock changes.
    if (!wasVirtual)
        ShiftTimers(virtualNow - realNow);
}

void DisableVirtualTime() {
    std::int64_t virtualNow = 0;
    {
        auto& v = Virtual();
        std::lock_guard guard(v.lock);
        if (!v.enabled)
            return;
        v.enabled = false;
        virtualNow = v.tickMs;
    }
    ShiftTimers(GetTickCountMs() - virtualNow);
}

bool IsVirtualTime() {
    auto& v = Virtual();
    std::lock_guard guard(v.lock);
    return v.enabled;
}

void SetVirtualNow(const CLocalDateTime& localNow) {
    auto& v = Virtual();
    std::lock_guard guard(v.lock);
    v.localNow = FromLocal(localNow);
}

namespace {

// Moves virtual time to `tick` (never backwards).
void MoveVirtualTickTo(std::int64_t tick) {
    auto& v = Virtual();
    std::lock_guard guard(v.lock);
    if (tick <= v.tickMs)
        return;
    v.localNow = v.localNow.addMSecs(tick - v.tickMs);
    v.tickMs = tick;
}

} // namespace

void AdvanceVirtualTime(std::int64_t ms) {
    if (!IsVirtualTime())
        return;
    // The loop runs all through the interval: what is pending now is handled now, and each
    // timer fires at its own due time with the clock showing that time.
    const std::int64_t target = GetTickCountMs() + std::max<std::int64_t>(ms, 0);
    ProcessPendingEvents();
    for (;;) {
        const std::int64_t due = CTimerQueue::GetNextDue();
        if (due < 0 || due > target)
            break;
        MoveVirtualTickTo(due);
        RunDueTimers(GetTickCountMs());
        ProcessPendingEvents();
    }
    MoveVirtualTickTo(target);
    ProcessPendingEvents();
}

void SetVirtualMsPerClockRead(std::int64_t ms) {
    auto& v = Virtual();
    std::lock_guard guard(v.lock);
    v.msPerRead = std::max<std::int64_t>(ms, 0);
}

void StallUiFor(std::int64_t ms) {
    if (IsVirtualTime())
        MoveVirtualTickTo(GetTickCountMs() + std::max<std::int64_t>(ms, 0));
}

} // namespace ptest
