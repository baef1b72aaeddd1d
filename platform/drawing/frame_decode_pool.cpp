/*
 * Runs posted jobs on Qt's global thread pool, using at most GetThreadLimit of its threads at
 * once. Enqueue adds a job to the load or frame queue and starts a RunJobs turn when fewer turns
 * than the limit are running; each turn takes loads before frames until both queues are empty,
 * then counts itself out. The destructor sets m_stop, drops queued jobs and waits for the running
 * turns to end.
 */
#include "platform/drawing/frame_decode_pool_internal.h"

#include "platform/system/heap_policy.h"

#include <QThreadPool>

#include <algorithm>

void TrimHeapsAside() {
    // Posted as a frame job, so pending picture loads run before the trim.
    CFrameDecodePool::GetShared().PostFrame([] { CHeapPolicy::ReturnFreePages(); });
}

CFrameDecodePool::CFrameDecodePool(int threads) : m_threads(threads) {}

CFrameDecodePool::~CFrameDecodePool() {
    std::deque<std::function<void()>> loads;
    std::deque<std::function<void()>> frames;
    // The guard is declared after the two deques, so it is destroyed first: the dropped jobs are
    // destroyed after m_lock is released.
    std::unique_lock guard(m_lock);
    m_stop = true;
    loads.swap(m_loads);
    frames.swap(m_frames);
    // Running turns see m_stop after their current job and return; this waits until the last has
    // counted itself out.
    m_idle.wait(guard, [&] { return m_running == 0; });
}

CFrameDecodePool& CFrameDecodePool::GetShared() {
    // Whatever animates first, a GIF or a video, decodes under the process's one heap policy.
    CHeapPolicy::Apply();
    static CFrameDecodePool shared(LIMIT_THREADS);
    return shared;
}

void CFrameDecodePool::Post(std::function<void()> job) {
    Enqueue(m_loads, std::move(job));
}

void CFrameDecodePool::PostFrame(std::function<void()> job) {
    Enqueue(m_frames, std::move(job));
}

void CFrameDecodePool::Enqueue(std::deque<std::function<void()>>& queue,
                               std::function<void()> job) {
    bool start = false;
    {
        std::lock_guard guard(m_lock);
        // A job posted by a job still running while the pool goes is dropped.
        if (m_stop)
            return;
        queue.push_back(std::move(job));
        // The count rises under the lock before the turn is started, so concurrent posts cannot
        // start more turns than the limit.
        if (m_running < GetThreadLimit()) {
            ++m_running;
            start = true;
        }
    }
    if (start)
        QThreadPool::globalInstance()->start([this] { RunJobs(); });
}

int CFrameDecodePool::GetThreadLimit() const {
    // With no threads no turn is ever started; jobs wait for RunPending.
    if (m_threads <= 0)
        return 0;
    // One thread of Qt's pool is left over: with 8 threads the limit is min(2, 7) = 2, with 2
    // threads min(2, 1) = 1.
    return std::min(m_threads, std::max(1, QThreadPool::globalInstance()->maxThreadCount() - 1));
}

std::function<void()> CFrameDecodePool::PopLocked() {
    // Loads are checked first, so a frame runs only when no load waits.
    for (auto* queue : {&m_loads, &m_frames})
        if (!queue->empty()) {
            std::function<void()> job = std::move(queue->front());
            queue->pop_front();
            return job;
        }
    return {};
}

void CFrameDecodePool::RunJobs() {
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard guard(m_lock);
            // Once stopping, a turn takes no further job and goes straight to counting itself out.
            if (!m_stop)
                job = PopLocked();
            if (!job) {
                --m_running;
                // Wakes the destructor, which waits for m_running to reach 0.
                m_idle.notify_all();
                return;
            }
        }
        job();
    }
}
