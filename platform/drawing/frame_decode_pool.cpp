#include "platform/drawing/frame_decode_pool_internal.h"

#include <QThreadPool>

#include <malloc.h>

#include <algorithm>

namespace {

// A frame at the size of a 1280 x 720 file, and every frame a reader decodes at a big screen's
// size; not a frame shown at 450 x 450, which the streams of a long GIF allocate and free 25
// times a second (mapping each would cost its page faults every time).
constexpr int LIMIT_HEAP_BLOCK_BYTES = 1024 * 1024;

} // namespace

void MapLargeBlocks() {
    // Once: glibc's own threshold rises to the size of each mapped block freed, after which
    // every frame of that size stays in a heap.
    static const bool mapped = mallopt(M_MMAP_THRESHOLD, LIMIT_HEAP_BLOCK_BYTES) == 1;
    (void)mapped;
}

void TrimHeapsAside() {
    CFrameDecodePool::GetShared().PostFrame([] { malloc_trim(0); });
}

CFrameDecodePool::CFrameDecodePool(int threads) : m_threads(threads) {}

CFrameDecodePool::~CFrameDecodePool() {
    std::deque<std::function<void()>> loads;
    std::deque<std::function<void()>> frames;
    std::unique_lock guard(m_lock);
    m_stop = true;
    loads.swap(m_loads);
    frames.swap(m_frames);
    m_idle.wait(guard, [&] { return m_running == 0; });
}

CFrameDecodePool& CFrameDecodePool::GetShared() {
    // Whatever animates first, a GIF or a video, its frames go back to the system.
    MapLargeBlocks();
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

std::function<void()> CFrameDecodePool::PopLocked() {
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
            if (!m_stop)
                job = PopLocked();
            if (!job) {
                --m_running;
                m_idle.notify_all();
                return;
            }
        }
        job();
    }
}
