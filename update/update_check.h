#pragma once

#include "platform/core/event_target.h"
#include "platform/core/object_base.h"
#include "platform/core/worker_thread.h"
#include "update/server_request.h"

#include <functional>
#include <memory>

// Runs one update request on a worker so the on-air room never waits for the server, and hands
// a fetched document back on the UI thread.
class CUpdateCheck : public CObjectBase {
public:
    CUpdateCheck();
    // Ends a running request and waits for the worker; nothing is handed back afterwards.
    ~CUpdateCheck() override;
    CUpdateCheck(const CUpdateCheck&) = delete;
    CUpdateCheck& operator=(const CUpdateCheck&) = delete;

    // Starts the request; onFetched runs later on the UI thread, only when the document was
    // fetched whole. False while a request runs.
    bool Start(std::function<void(CServerRequest&)> onFetched);
    bool IsRunning() const;
    // Waits until the worker is done; the hand-back still waits for the next turn of the loop.
    void Wait();

    int OnWorkerBody(CObjectBase& sender, int tag);

private:
    void Deliver(bool fetched);

    std::unique_ptr<CServerRequest> m_request;
    std::function<void(CServerRequest&)> m_onFetched;
    CWorkerThread m_worker;
    CEventTarget m_target;
};
