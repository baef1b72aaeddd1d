#pragma once

// Platform-internal: the threads that decode animation frames for every animation at once.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// A queue of jobs shared by every animated sprite and preview, each job one frame of one stream
// (or one picture's first frame), run by at most LIMIT_THREADS threads at a time: a room of forty
// emoticons costs the same threads as a room of one. The threads are those of Qt's own pool,
// which already exist for the program's pictures and end when idle; on them Qt converts and
// scales a frame on the thread itself instead of waking its whole pool for each frame. Jobs run
// in the order posted.
class CFrameDecodePool {
public:
    // Two: a second thread lets a small emoticon's frame pass a big screen's 1080p one; one
    // only where Qt's pool has no more than two threads, so that a picture the UI thread
    // converts still finds one free.
    static constexpr int LIMIT_THREADS = 2;

    // Without threads, jobs wait until RunPending runs them (tests drive the decoding so).
    explicit CFrameDecodePool(int threads);
    // Drops the jobs not started and waits for those running.
    ~CFrameDecodePool();
    CFrameDecodePool(const CFrameDecodePool&) = delete;
    CFrameDecodePool& operator=(const CFrameDecodePool&) = delete;

    // The one every animation uses.
    static CFrameDecodePool& GetShared();

    void Post(std::function<void()> job);
    // Runs the jobs queued now and those they post, on the calling thread; how many ran. Defined
    // here: only tests call it, and the program does not hold it.
    int RunPending() {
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
    // How many threads may take jobs at once here.
    int GetThreadLimit() const;

private:
    // A thread's turn: runs jobs until none is left.
    void RunJobs();

    const int m_threads;
    std::mutex m_lock;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    int m_running = 0; // threads taking jobs now
    bool m_stop = false;
};
