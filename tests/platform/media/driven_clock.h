#pragma once

// A clock for the video engine that only the test moves: the engine's timing is then exact,
// whatever the machine's load. Advance runs the engine as the time goes by: at each moment an
// engine waits for, it lets the engine do all it can at that moment before moving on.

#include "platform/media/engine/video_engine.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace drivenclock {

inline constexpr std::int64_t MS = 1000000;

class CDrivenClock final : public CVideoClock {
public:
    // `engines`: how many engines wait on this clock.
    explicit CDrivenClock(int engines = 1) : m_engines(engines) {}

    std::int64_t Now() override {
        std::lock_guard guard(m_lock);
        return m_now;
    }
    void Wait(std::unique_lock<std::mutex>& held, std::condition_variable& wake, std::int64_t until,
              const std::function<bool()>& ready) override {
        CWaiter self{held.mutex(), &wake, until, &ready};
        {
            std::lock_guard guard(m_lock);
            m_waiters.push_back(&self);
            // Moved on before this waiter was known: nothing would wake it.
            if (m_now >= until) {
                std::erase(m_waiters, &self);
                return;
            }
        }
        wake.wait(held);
        std::lock_guard guard(m_lock);
        std::erase(m_waiters, &self);
    }

    // Moves the time on without waking anyone, as work that takes time does (a slow decoder).
    void Spend(std::int64_t ns) {
        std::lock_guard guard(m_lock);
        m_now += ns;
    }

    // Moves the time on by `ns`, stopping at every moment an engine waits for.
    void Advance(std::int64_t ns) {
        std::int64_t target = 0;
        {
            std::lock_guard guard(m_lock);
            target = m_now + ns;
        }
        for (;;) {
            Settle();
            std::int64_t next = INT64_MAX;
            {
                std::lock_guard guard(m_lock);
                for (const CWaiter* waiter : m_waiters)
                    next = std::min(next, waiter->until);
                if (next > target)
                    break;
            }
            MoveTo(next);
        }
        MoveTo(target);
        Settle();
    }

    // Waits (in real time, within a bound) until every engine waits with no work to do.
    bool Settle() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!IsSettled()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

private:
    struct CWaiter {
        std::mutex* held;
        std::condition_variable* wake;
        std::int64_t until;
        const std::function<bool()>* ready;
    };

    bool IsSettled() {
        std::lock_guard guard(m_lock);
        if (static_cast<int>(m_waiters.size()) < m_engines)
            return false;
        for (const CWaiter* waiter : m_waiters) {
            if (waiter->until <= m_now || !waiter->held->try_lock())
                return false;
            const bool ready = (*waiter->ready)();
            waiter->held->unlock();
            if (ready)
                return false;
        }
        return true;
    }

    void MoveTo(std::int64_t time) {
        std::vector<std::pair<std::mutex*, std::condition_variable*>> woken;
        {
            std::lock_guard guard(m_lock);
            m_now = std::max(m_now, time);
            for (const CWaiter* waiter : m_waiters)
                woken.emplace_back(waiter->held, waiter->wake);
        }
        for (auto& [held, wake] : woken) {
            // Taken once, so a waiter between its look at the time and its wait hears this.
            { std::lock_guard sync(*held); }
            wake->notify_all();
        }
    }

    const int m_engines;
    std::mutex m_lock;
    std::int64_t m_now = 0;
    std::vector<CWaiter*> m_waiters;
};

} // namespace drivenclock
