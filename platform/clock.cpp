/*
 * Supplies a millisecond tick count, the local date and time, and Unix seconds, which tests can
 * switch to a virtual clock through the ptest functions. One mutex-guarded CVirtualClock holds
 * that state. While it is enabled, each read returns the stored values instead of the system's.
 * AdvanceVirtualTime moves both the tick and the local time, while SetVirtualNow moves only the
 * local time.
 */
#include "platform/clock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimeZone>

#include <atomic>
#include <mutex>

namespace {

struct CVirtualClock {
    std::mutex lock;
    bool enabled = false;
    std::int64_t tickMs = 0;
    QDateTime localNow;
};

CVirtualClock& Virtual() {
    // A function-local static, so it is built once, on first use, even with several threads.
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
    // Qt numbers Monday 1 to Sunday 7; the modulo turns Sunday into 0 and leaves the other days as
    // they are.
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
        if (v.enabled)
            return v.tickMs;
    }
    // The timer starts at the first non-virtual call, so real ticks count from then, not from
    // program start.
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
    auto& v = Virtual();
    std::lock_guard guard(v.lock);
    // tickMs is kept, not reset, across enabling and disabling.
    v.enabled = true;
    v.localNow = FromLocal(localNow);
}

void DisableVirtualTime() {
    auto& v = Virtual();
    std::lock_guard guard(v.lock);
    v.enabled = false;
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

void AdvanceVirtualTime(std::int64_t ms) {
    auto& v = Virtual();
    std::lock_guard guard(v.lock);
    v.tickMs += ms;
    v.localNow = v.localNow.addMSecs(ms);
}

} // namespace ptest
