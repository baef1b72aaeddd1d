/*
 * Runs one CServerRequest on a worker thread and hands its result back on the UI thread. Start
 * creates the request and keeps the callback. OnWorkerBody does the blocking fetch, then posts
 * Deliver through a copy of the event target. Deliver joins the worker, takes the request and
 * callback, and calls the callback only for a fetched document while the program is not quitting.
 */
#include "update/update_check.h"

#include "platform/core/message_loop.h"

CUpdateCheck::CUpdateCheck() : m_target(this) {
    m_worker.Bind(EVT_THREAD_BODY, m_target, &CUpdateCheck::OnWorkerBody);
}

CUpdateCheck::~CUpdateCheck() {
    if (m_request)
        m_request->GetClient().Cancel();
    // Joined before the target is detached: detaching waits for the body, and the body may be
    // waiting for the UI thread, which the join keeps serving.
    m_worker.Join();
    m_target.Detach();
}

bool CUpdateCheck::Start(std::function<void(CServerRequest&)> onFetched) {
    // m_request stays set until Deliver clears it, so a second Start is refused even after the
    // worker thread has ended.
    if (m_worker.IsRunning() || m_request)
        return false;
    m_request = std::make_unique<CServerRequest>();
    m_onFetched = std::move(onFetched);
    if (!m_worker.Start()) {
        m_request.reset();
        return false;
    }
    return true;
}

bool CUpdateCheck::IsRunning() const {
    return m_request != nullptr;
}

void CUpdateCheck::Wait() {
    m_worker.Join();
}

int CUpdateCheck::OnWorkerBody(CObjectBase&, int) {
    if (!m_worker.IsCurrentThread())
        return 0;
    const bool fetched = m_request->FetchUpdateInfo();
    CEventTarget target = m_target;
    PostToUiThread([target, fetched] {
        target.Invoke([fetched](CObjectBase* owner) {
            static_cast<CUpdateCheck*>(owner)->Deliver(fetched);
            return 0;
        });
    });
    return 0;
}

void CUpdateCheck::Deliver(bool fetched) {
    m_worker.Join();
    // Moving both out before the callback runs leaves the object idle, so the callback may call
    // Start again.
    std::unique_ptr<CServerRequest> request = std::move(m_request);
    auto onFetched = std::move(m_onFetched);
    m_onFetched = nullptr;
    if (fetched && request && onFetched && !IsQuitting())
        onFetched(*request);
}
