#pragma once

#include "platform/core/event_slot.h"

#include <cstdint>
#include <memory>

// Cross-thread notice queue. Post may be called from any thread; each notice is handled on the UI
// thread on a later turn of the loop (never inside Post), in posting order, as EVT_NOTICE with
// (code, int1, int2, object) and this receiver as sender. A notice older than the expiry when its
// turn comes is dropped (default 1000 ms on the platform clock; 0 = never). Notices are also
// served inside PumpMessagesFor and modal loops. Not a window: it works as soon as the
// application exists. Handle copies share the queue.
class CNoticeReceiver : public CEventSender {
public:
    static constexpr std::int64_t EXPIRY_DEFAULT_MS = 1000;

    CNoticeReceiver();
    CNoticeReceiver(const CNoticeReceiver& other);
    CNoticeReceiver& operator=(const CNoticeReceiver& other);
    ~CNoticeReceiver() override;

    void Post(int code, int int1, int int2, std::shared_ptr<CObjectBase> object = nullptr);
    void SetExpiry(std::int64_t ms);
    std::int64_t GetExpiry() const;
    // Notices queued and not yet handled or dropped.
    int GetPendingCount() const;

    struct CCore;

protected:
    CEventSource& GetEventSource() const override;

private:
    std::shared_ptr<CCore> m_core;
};
