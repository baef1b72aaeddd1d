#pragma once

#include "platform/core/event_slot.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Raised on the worker's own thread as its body (sender: the worker).
inline constexpr CEventKey<> EVT_THREAD_BODY{41};

// A thread that runs its EVT_THREAD_BODY handler once per Start. Releasing the worker waits
// for the body to return.
class CWorkerThread : public CEventSender {
public:
    CWorkerThread();
    ~CWorkerThread() override;
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Starts the body on a new thread; false (nothing started) while a body still runs.
    bool Start();
    bool IsRunning() const;
    // True on the thread this worker runs its body on.
    bool IsCurrentThread() const;
    // Waits for the body to return. On the UI thread it keeps serving the calls the body waits
    // for there, so a body that hands work to the UI thread cannot deadlock the wait.
    void Join();

protected:
    CEventSource& GetEventSource() const override { return m_events; }

private:
    mutable CEventSource m_events;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<std::thread::id> m_threadId{};
    std::mutex m_lock;
    std::condition_variable m_finished;
};
