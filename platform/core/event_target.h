#pragma once

#include "platform/core/object_base.h"

#include <memory>
#include <utility>

// The receiver of bound events: a counted reference holding a pointer back to its owner,
// guarded by its own lock. The owner makes one in its constructor and calls Detach first in
// its destructor, so that an event raised afterwards - from any thread - reaches no handler.
//
// The lock is never held while a handler runs (handlers open modal boxes, pump messages and
// stop threads). Raises from other threads are counted instead, and Detach waits until those
// have returned; raises on the UI thread are not waited for, so a handler may destroy its own
// owner's target.
class CEventTarget {
public:
    CEventTarget();
    explicit CEventTarget(CObjectBase* owner);
    CEventTarget(const CEventTarget&) = default;
    CEventTarget& operator=(const CEventTarget&) = default;
    ~CEventTarget();

    // Points the target at another owner (or at none). Copies see the change.
    void Attach(CObjectBase* owner);
    // Clears the owner pointer and waits until handlers running on other threads return.
    void Detach();
    bool IsAttached() const;
    CObjectBase* GetOwner() const;

    // Calls fn(owner) when the target is attached; returns fn's result, 0 when detached.
    template <class F> int Invoke(F&& fn) const {
        CObjectBase* owner = nullptr;
        bool counted = false;
        if (!Enter(owner, counted))
            return 0;
        CLeaveGuard guard{this, counted};
        return std::forward<F>(fn)(owner);
    }

    struct CState;

private:
    struct CLeaveGuard {
        const CEventTarget* target;
        bool counted;
        ~CLeaveGuard() { target->Leave(counted); }
    };
    bool Enter(CObjectBase*& owner, bool& counted) const;
    void Leave(bool counted) const;

    std::shared_ptr<CState> m_state;
};
