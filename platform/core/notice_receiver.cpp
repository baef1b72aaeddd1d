/*
 * Queues notices in a core shared by all handle copies and delivers them one per posted UI-thread
 * turn. Post appends an entry stamped with the tick count under the core's lock and posts a lambda
 * holding only a weak pointer, so a turn that arrives after every handle is gone does nothing.
 * DeliverOne pops entries until it finds one within the expiry and reads the sender under the
 * lock, then raises EVT_NOTICE outside the lock. The sender is the handle that created the core,
 * cleared when that handle is destroyed.
 */
#include "platform/core/notice_receiver.h"

#include "platform/core/clock.h"
#include "platform/core/message_loop.h"

#include <deque>
#include <mutex>

struct CNoticeReceiver::CCore : std::enable_shared_from_this<CNoticeReceiver::CCore> {
    struct CEntry {
        int code = 0;
        int int1 = 0;
        int int2 = 0;
        std::shared_ptr<CObjectBase> object;
        std::int64_t postedAt = 0;
    };

    // Takes the oldest notice that has not expired, dropping expired ones on the way, and raises
    // it. Each Post queues one such turn, so every notice gets a turn of its own.
    void DeliverOne() {
        CEntry entry;
        CEventSender* from = nullptr;
        {
            std::lock_guard guard(lock);
            const std::int64_t now = GetTickCountMs();
            for (;;) {
                if (queue.empty())
                    return;
                entry = std::move(queue.front());
                queue.pop_front();
                // With expiry 1000, a notice posted at tick 5000 and taken at 6200 is 1200 old and
                // is dropped; an expiry of 0 or less keeps every notice.
                if (expiryMs <= 0 || now - entry.postedAt <= expiryMs)
                    break;
            }
            // Read under the lock because the creating handle's destructor clears it under the
            // same lock.
            from = sender;
        }
        // Raised outside the lock, so a handler may Post again or query the pending count.
        auto slot = events.FindSlot(EVT_NOTICE);
        if (!slot)
            return;
        CEmptyHelper none;
        // With the creating handle gone, handlers receive an empty CEmptyHelper as sender.
        CObjectBase& s = from ? static_cast<CObjectBase&>(*from) : none;
        slot->Raise(s, entry.code, entry.int1, entry.int2, entry.object);
    }

    mutable std::mutex lock;
    std::deque<CEntry> queue;
    std::int64_t expiryMs = EXPIRY_DEFAULT_MS;
    CEventSender* sender = nullptr;
    CEventSource events;
};

CNoticeReceiver::CNoticeReceiver() : m_core(std::make_shared<CCore>()) {
    // Only the constructing handle is recorded; copies share the core but do not change it.
    m_core->sender = this;
}

CNoticeReceiver::CNoticeReceiver(const CNoticeReceiver& other)
    : CEventSender(other), m_core(other.m_core) {}

CNoticeReceiver& CNoticeReceiver::operator=(const CNoticeReceiver& other) {
    // Takes the other's queue; the old core lives on while a handle or a pending turn holds it.
    if (this != &other)
        m_core = other.m_core;
    return *this;
}

CNoticeReceiver::~CNoticeReceiver() {
    std::lock_guard guard(m_core->lock);
    // Only the handle recorded as sender clears it; destroying a copy leaves it set.
    if (m_core->sender == this)
        m_core->sender = nullptr;
}

void CNoticeReceiver::Post(int code, int int1, int int2, std::shared_ptr<CObjectBase> object) {
    {
        std::lock_guard guard(m_core->lock);
        m_core->queue.push_back({code, int1, int2, std::move(object), GetTickCountMs()});
    }
    // A weak pointer keeps the posted turn from holding the core alive.
    std::weak_ptr<CCore> weak = m_core;
    PostToUiThread([weak] {
        if (auto core = weak.lock())
            core->DeliverOne();
    });
}

void CNoticeReceiver::SetExpiry(std::int64_t ms) {
    std::lock_guard guard(m_core->lock);
    m_core->expiryMs = ms;
}

std::int64_t CNoticeReceiver::GetExpiry() const {
    std::lock_guard guard(m_core->lock);
    return m_core->expiryMs;
}

int CNoticeReceiver::GetPendingCount() const {
    std::lock_guard guard(m_core->lock);
    return static_cast<int>(m_core->queue.size());
}

CEventSource& CNoticeReceiver::GetEventSource() const {
    return m_core->events;
}
