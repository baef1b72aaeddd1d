#include "platform/drawing/frame_decode_pool_internal.h"

#include <QThreadPool>

#include <algorithm>

CFrameDecodePool::CFrameDecodePool(int threads) : m_threads(threads) {}

CFrameDecodePool::~CFrameDecodePool() {
    std::deque<std::function<void()>> dropped;
    std::unique_lock guard(m_lock);
    m_stop = true;
    dropped.swap(m_jobs);
    m_idle.wait(guard, [&] { return m_running == 0; });
}

CFrameDecodePool& CFrameDecodePool::GetShared() {
    static CFrameDecodePool shared(LIMIT_THREADS);
    return shared;
}

void CFrameDecodePool::Post(std::function<void()> job) {
    bool start = false;
    {
        std::lock_guard guard(m_lock);
        // A job posted by a job still running while the pool goes is dropped.
        if (m_stop)
            return;
        m_jobs.push_back(std::move(job));
        if (m_running < GetThreadLimit()) {
            ++m_running;
            start = true;
        }
    }
    if (start)
        QThreadPool::globalInstance()->start([this] { RunJobs(); });
}

int CFrameDecodePool::GetThreadLimit() const {
    if (m_threads <= 0)
        return 0;
    return std::min(m_threads, std::max(1, QThreadPool::globalInstance()->maxThreadCount() - 1));
}

void CFrameDecodePool::RunJobs() {
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard guard(m_lock);
            if (m_stop || m_jobs.empty()) {
                --m_running;
                m_idle.notify_all();
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}
