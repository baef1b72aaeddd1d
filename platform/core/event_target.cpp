/*
 * Keeps an owner pointer in a state block shared by every copy of a target, so that Attach and
 * Detach on one copy are seen by all. Invoke calls Enter, which reads the owner under the lock
 * and, off the UI thread, counts the raise and records the state in a thread-local list. Leave
 * undoes both and wakes waiters. Detach clears the owner first, so no new Enter succeeds, then
 * waits for the count to drop.
 */
#include "platform/core/event_target.h"

#include "platform/core/message_loop.h"
#include "platform/core/message_loop_internal.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

struct CEventTarget::CState {
    std::mutex lock;
    std::condition_variable idle;
    CObjectBase* owner = nullptr;
    // Enter calls on non-UI threads not yet matched by Leave; read and changed only under lock.
    int offThreadInFlight = 0;
};

namespace {

// Raises this thread is inside, per target state: a handler that detaches its own target on a
// worker thread must not wait for itself.
thread_local std::vector<const CEventTarget::CState*> t_activeStates;

// Nested raises push one entry each, so a handler raising the same target inside another gives 2.
int CountActiveOnThisThread(const CEventTarget::CState* state) {
    int n = 0;
    for (const auto* s : t_activeStates)
        n += s == state ? 1 : 0;
    return n;
}

} // namespace

CEventTarget::CEventTarget() : m_state(std::make_shared<CState>()) {}

CEventTarget::CEventTarget(CObjectBase* owner) : m_state(std::make_shared<CState>()) {
    m_state->owner = owner;
}

CEventTarget::~CEventTarget() = default;

void CEventTarget::Attach(CObjectBase* owner) {
    std::lock_guard guard(m_state->lock);
    m_state->owner = owner;
}

void CEventTarget::Detach() {
    std::unique_lock guard(m_state->lock);
    m_state->owner = nullptr;
    const int own = CountActiveOnThisThread(m_state.get());
    const bool ui = IsUiThread();
    // Off the UI thread this thread's own entries are excluded: with own = 1 and one other worker
    // in flight, 2 > 1 keeps waiting, and once that worker leaves 1 > 1 ends the loop. UI raises
    // are never counted, so on the UI thread own is 0.
    while (m_state->offThreadInFlight > (ui ? 0 : own)) {
        if (ui) {
            // A handler on another thread may be waiting for the UI thread (RunOnUiThread);
            // serving those calls here keeps both sides moving.
            guard.unlock();
            ProcessPendingUiCalls();
            guard.lock();
            // The timed wait returns to serve newly queued UI calls even when no Leave notifies.
            m_state->idle.wait_for(guard, std::chrono::milliseconds(2));
        } else {
            m_state->idle.wait(guard);
        }
    }
}

bool CEventTarget::IsAttached() const {
    std::lock_guard guard(m_state->lock);
    return m_state->owner != nullptr;
}

CObjectBase* CEventTarget::GetOwner() const {
    std::lock_guard guard(m_state->lock);
    return m_state->owner;
}

bool CEventTarget::Enter(CObjectBase*& owner, bool& counted) const {
    std::lock_guard guard(m_state->lock);
    if (!m_state->owner)
        return false;
    owner = m_state->owner;
    // UI-thread raises are not counted, so a UI handler that detaches its own target does not wait
    // for itself.
    counted = !IsUiThread();
    if (counted) {
        ++m_state->offThreadInFlight;
        t_activeStates.push_back(m_state.get());
    }
    return true;
}

void CEventTarget::Leave(bool counted) const {
    if (!counted)
        return;
    std::lock_guard guard(m_state->lock);
    --m_state->offThreadInFlight;
    // Searching from the back removes the latest entry for this state, matching nested Enter
    // order.
    for (auto it = t_activeStates.rbegin(); it != t_activeStates.rend(); ++it) {
        if (*it == m_state.get()) {
            t_activeStates.erase(std::next(it).base());
            break;
        }
    }
    m_state->idle.notify_all();
}
