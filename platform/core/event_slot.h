#pragma once

#include "platform/core/event_target.h"
#include "platform/core/object_base.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>

// Events are bound slots (handler, receiver, tag). Raising a slot calls the handler with the
// sender, the tag and the event's arguments and returns the handler's int, 0 when nothing is
// bound or the receiver is detached. One slot holds one binding: binding again replaces it, so
// re-running a creation handler never doubles a handler.

// Typed key of an event: the argument types after (sender, tag) are part of the key, so a
// handler of the wrong shape does not compile. Program-defined events use ids from
// EVT_PROGRAM_BASE upward.
template <class... A> struct CEventKey { int id = 0; };

// Platform events. Arguments after (sender, tag) are the key's template arguments.
inline constexpr CEventKey<> EVT_CREATED{1};
inline constexpr CEventKey<> EVT_RESIZED{2};
inline constexpr CEventKey<> EVT_MOVED{3};
inline constexpr CEventKey<> EVT_DESTROYING{4};
inline constexpr CEventKey<> EVT_FIRST_ACTIVATED{5};
inline constexpr CEventKey<> EVT_CLICKED{6};
inline constexpr CEventKey<> EVT_SELECTION_CHANGED{7};
inline constexpr CEventKey<> EVT_TEXT_CHANGED{8};
inline constexpr CEventKey<> EVT_LBUTTON_DBLCLK{9};
inline constexpr CEventKey<> EVT_COLOR_CHANGED{10};
inline constexpr CEventKey<> EVT_DATE_CHANGED{11};
inline constexpr CEventKey<> EVT_TAB_CHANGED{12};
inline constexpr CEventKey<> EVT_ITEM_SELECTED{13};
// Media player state in the player's numbering (1 stopped, 3 playing, 8 ended, 9, 10).
inline constexpr CEventKey<int> EVT_PLAY_STATE_CHANGED{14};
// Form: a popup-menu command chosen (command id).
inline constexpr CEventKey<int> EVT_MENU_COMMAND{20};
// Form: tray icon action (1 single click, 2 left double click, 3 right click / context key).
inline constexpr CEventKey<int> EVT_TRAY_NOTIFY{21};
// Timer elapsed; bind with the timer number as tag.
inline constexpr CEventKey<> EVT_TIMER{22};
// Notice delivered on the UI thread: code, int1, int2, object (may be empty).
inline constexpr CEventKey<int, int, int, std::shared_ptr<CObjectBase>> EVT_NOTICE{23};
// Ids 24..99 are kept for platform events that later controls add.
inline constexpr int EVT_PROGRAM_BASE = 1000;

template <class... A> class CEventSlot;

class CEventSlotBase {
public:
    virtual ~CEventSlotBase() = default;
};

template <class... A> class CEventSlot : public CEventSlotBase {
public:
    using CHandler = std::function<int(CObjectBase& sender, int tag, A... args)>;

    // Binds a member function of the target's owner.
    template <class Owner>
    void Bind(const CEventTarget& target,
              int (Owner::*handler)(CObjectBase&, int, std::type_identity_t<A>...), int tag = 0) {
        CInvoker invoker = [handler](CObjectBase* owner, CObjectBase& sender, int t, A... args) {
            return (static_cast<Owner*>(owner)->*handler)(sender, t, args...);
        };
        Store(std::move(invoker), target, true, tag);
    }
    // Binds a function that needs no receiver (platform internals and tests).
    void Bind(CHandler handler, int tag = 0) {
        CInvoker invoker = [handler = std::move(handler)](CObjectBase*, CObjectBase& sender, int t,
                                                          A... args) {
            return handler(sender, t, args...);
        };
        Store(std::move(invoker), CEventTarget(), false, tag);
    }
    void Unbind() { Store(nullptr, CEventTarget(), false, 0); }
    bool IsBound() const {
        std::lock_guard guard(m_lock);
        return static_cast<bool>(m_invoker);
    }
    int GetTag() const {
        std::lock_guard guard(m_lock);
        return m_tag;
    }

    // Safe from any thread; the handler runs on the raising thread.
    int Raise(CObjectBase& sender, A... args) const {
        CInvoker invoker;
        CEventTarget target;
        bool hasTarget = false;
        int tag = 0;
        {
            std::lock_guard guard(m_lock);
            invoker = m_invoker;
            target = m_target;
            hasTarget = m_hasTarget;
            tag = m_tag;
        }
        if (!invoker)
            return 0;
        if (!hasTarget)
            return invoker(nullptr, sender, tag, args...);
        return target.Invoke(
            [&](CObjectBase* owner) { return invoker(owner, sender, tag, args...); });
    }

private:
    using CInvoker = std::function<int(CObjectBase*, CObjectBase&, int, A...)>;

    void Store(CInvoker invoker, const CEventTarget& target, bool hasTarget, int tag) {
        std::lock_guard guard(m_lock);
        m_invoker = std::move(invoker);
        m_target = target;
        m_hasTarget = hasTarget;
        m_tag = tag;
    }

    mutable std::mutex m_lock;
    CInvoker m_invoker;
    CEventTarget m_target;
    bool m_hasTarget = false;
    int m_tag = 0;
};

// The slots of one event source, made on first use and keyed by event id.
class CEventSource {
public:
    template <class... A> std::shared_ptr<CEventSlot<A...>> GetSlot(CEventKey<A...> key) {
        std::lock_guard guard(m_lock);
        auto& slot = m_slots[key.id];
        if (!slot)
            slot = std::make_shared<CEventSlot<A...>>();
        return std::static_pointer_cast<CEventSlot<A...>>(slot);
    }
    template <class... A> std::shared_ptr<CEventSlot<A...>> FindSlot(CEventKey<A...> key) const {
        std::lock_guard guard(m_lock);
        auto it = m_slots.find(key.id);
        if (it == m_slots.end())
            return nullptr;
        return std::static_pointer_cast<CEventSlot<A...>>(it->second);
    }
    void Clear() {
        std::lock_guard guard(m_lock);
        m_slots.clear();
    }

private:
    mutable std::mutex m_lock;
    std::map<int, std::shared_ptr<CEventSlotBase>> m_slots;
};

// Base of every object that raises keyed events (controls, forms, timers, notice receivers,
// program panels). Bind/Unbind/IsBound/Raise take the event's key.
class CEventSender : public CObjectBase {
public:
    template <class Owner, class... A>
    void Bind(CEventKey<A...> key, const CEventTarget& target,
              int (Owner::*handler)(CObjectBase&, int, std::type_identity_t<A>...), int tag = 0) {
        GetEventSource().GetSlot(key)->Bind(target, handler, tag);
    }
    template <class... A>
    void Bind(CEventKey<A...> key,
              std::type_identity_t<std::function<int(CObjectBase&, int, A...)>> handler,
              int tag = 0) {
        GetEventSource().GetSlot(key)->Bind(std::move(handler), tag);
    }
    template <class... A> void Unbind(CEventKey<A...> key) {
        if (auto slot = GetEventSource().FindSlot(key))
            slot->Unbind();
    }
    template <class... A> bool IsBound(CEventKey<A...> key) const {
        auto slot = GetEventSource().FindSlot(key);
        return slot && slot->IsBound();
    }
    template <class... A> int GetBoundTag(CEventKey<A...> key) const {
        auto slot = GetEventSource().FindSlot(key);
        return slot ? slot->GetTag() : 0;
    }
    // Raises with this object as the sender; 0 when nothing is bound.
    template <class... A> int Raise(CEventKey<A...> key, std::type_identity_t<A>... args) {
        auto slot = GetEventSource().FindSlot(key);
        return slot ? slot->Raise(*this, args...) : 0;
    }

protected:
    virtual CEventSource& GetEventSource() const = 0;
};
