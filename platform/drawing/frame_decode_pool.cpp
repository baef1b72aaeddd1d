#include "platform/drawing/frame_decode_pool_internal.h"

CFrameDecodePool::CFrameDecodePool(int threads) : m_threads(threads) {}

CFrameDecodePool::~CFrameDecodePool() {
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_running)
        thread.join();
}

CFrameDecodePool& CFrameDecodePool::GetShared() {
    static CFrameDecodePool shared(LIMIT_THREADS);
    return shared;
}

void CFrameDecodePool::Post(std::function<void()> job) {
    {
        std::lock_guard guard(m_lock);
        // A job posted by a job still running while the pool goes starts no thread.
        if (m_stop)
            return;
        m_jobs.push_back(std::move(job));
        if (static_cast<int>(m_running.size()) < m_threads)
            m_running.emplace_back(&CFrameDecodePool::RunThread, this);
    }
    m_wake.notify_one();
}

int CFrameDecodePool::RunPending() {
    int ran = 0;
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard guard(m_lock);
            if (m_jobs.empty())
                return ran;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
        ++ran;
    }
}

int CFrameDecodePool::GetStartedThreads() const {
    std::lock_guard guard(m_lock);
    return static_cast<int>(m_running.size());
}

void CFrameDecodePool::RunThread() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock guard(m_lock);
            m_wake.wait(guard, [&] { return m_stop || !m_jobs.empty(); });
            if (m_stop)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}
