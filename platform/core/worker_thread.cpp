/*
 * Runs the EVT_THREAD_BODY handlers on a std::thread. m_running marks a body in progress, and
 * m_finished is signalled when the body ends. Start refuses while a body runs and first reaps the
 * previous thread. Join waits for the thread, serving queued UI calls meanwhile when called on the
 * UI thread.
 */
#include "platform/core/worker_thread.h"

#include "platform/core/message_loop.h"
#include "platform/core/message_loop_internal.h"

#include <chrono>

CWorkerThread::CWorkerThread() = default;

CWorkerThread::~CWorkerThread() {
    Join();
}

bool CWorkerThread::Start() {
    // exchange sets the flag and returns its old value, so of two concurrent Start calls only one
    // proceeds.
    if (m_running.exchange(true))
        return false;
    // The previous body has returned; only its thread object is left to reap.
    if (m_thread.joinable())
        m_thread.join();
    m_thread = std::thread([this] {
        m_threadId.store(std::this_thread::get_id());
        Raise(EVT_THREAD_BODY);
        m_threadId.store(std::thread::id{});
        {
            std::lock_guard guard(m_lock);
            // Cleared under m_lock, so a Join between its check and its wait cannot miss the
            // notify.
            m_running.store(false);
        }
        m_finished.notify_all();
    });
    return true;
}

bool CWorkerThread::IsRunning() const {
    return m_running.load();
}

bool CWorkerThread::IsCurrentThread() const {
    return m_threadId.load() == std::this_thread::get_id();
}

void CWorkerThread::Join() {
    if (!m_thread.joinable())
        return;
    // Joining from the body's own thread would never return, so it returns without joining.
    if (m_thread.get_id() == std::this_thread::get_id())
        return;
    if (IsUiThread()) {
        std::unique_lock guard(m_lock);
        while (m_running.load()) {
            guard.unlock();
            // The body may be blocked in RunOnUiThread; serving those calls here lets it reach its
            // end.
            ProcessPendingUiCalls();
            guard.lock();
            m_finished.wait_for(guard, std::chrono::milliseconds(5),
                                [this] { return !m_running.load(); });
        }
    }
    m_thread.join();
}
