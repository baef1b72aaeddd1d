#include "platform/testing/virtual_time.h"

#include "platform/hooks/platform_hooks.h"
#include "platform/testing/seams_internal.h"

#include "platform/core/clock_internal.h"
#include "platform/core/message_loop_internal.h"
#include "platform/core/time_source.h"
#include "platform/core/timer_queue.h"
#include "platform/core/timer_queue_internal.h"

#include <QDateTime>

#include <algorithm>
#include <mutex>

namespace ptest {

namespace {

// Stands in for the system clock while virtual time is on. Read from any thread; moved on the
// UI thread only.
class CVirtualClock : public CTimeSource {
public:
    std::int64_t GetTickMs() override {
        std::lock_guard guard(lock);
        const std::int64_t read = tickMs;
        if (msPerRead > 0) {
            tickMs += msPerRead;
            localNow = localNow.addMSecs(msPerRead);
        }
        return read;
    }
    CLocalDateTime GetLocalNow() override {
        std::lock_guard guard(lock);
        return ToLocalDateTime(localNow);
    }
    void WaitOnUiThread(int ms) override {
        pumpLog.push_back(ms);
        AdvanceVirtualTime(std::max(ms, 0));
    }

    std::mutex lock;
    std::int64_t tickMs = 0;
    QDateTime localNow;
    std::int64_t msPerRead = 0;
    std::vector<int> pumpLog; // UI thread only
};

CVirtualClock& Clock() {
    static CVirtualClock clock;
    return clock;
}

// Moves virtual time to `tick` (never backwards).
void MoveVirtualTickTo(std::int64_t tick) {
    auto& v = Clock();
    std::lock_guard guard(v.lock);
    if (tick <= v.tickMs)
        return;
    v.localNow = v.localNow.addMSecs(tick - v.tickMs);
    v.tickMs = tick;
}

} // namespace

void EnableVirtualTime(const CLocalDateTime& localNow) {
    const bool wasVirtual = IsVirtualTime();
    const std::int64_t realNow = GetTickCountMs();
    std::int64_t virtualNow = 0;
    {
        auto& v = Clock();
        std::lock_guard guard(v.lock);
        v.localNow = FromLocalDateTime(localNow);
        virtualNow = v.tickMs;
    }
    if (wasVirtual)
        return;
    GetPlatformHooks().timeSource.store(&Clock());
    // Timers keep the time they had left when the clock changes.
    ShiftTimers(virtualNow - realNow);
}

void DisableVirtualTime() {
    if (!IsVirtualTime())
        return;
    const std::int64_t virtualNow = Clock().GetTickMs();
    GetPlatformHooks().timeSource.store(nullptr);
    ShiftTimers(GetTickCountMs() - virtualNow);
}

bool IsVirtualTime() {
    return GetTimeSource() == &Clock();
}

void SetVirtualNow(const CLocalDateTime& localNow) {
    auto& v = Clock();
    std::lock_guard guard(v.lock);
    v.localNow = FromLocalDateTime(localNow);
}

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
    auto& v = Clock();
    std::lock_guard guard(v.lock);
    v.msPerRead = std::max<std::int64_t>(ms, 0);
}

void StallUiFor(std::int64_t ms) {
    if (IsVirtualTime())
        MoveVirtualTickTo(GetTickCountMs() + std::max<std::int64_t>(ms, 0));
}

const std::vector<int>& GetPumpLog() {
    return Clock().pumpLog;
}

void ClearPumpLog() {
    Clock().pumpLog.clear();
}

} // namespace ptest
