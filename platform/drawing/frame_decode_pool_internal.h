#pragma once

// Platform-internal: the threads that decode animation frames for every animation at once.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A few threads shared by every animated sprite and preview: each job decodes one frame of one
// stream, so a room of forty emoticons costs the same threads as a room of one. The threads
// start with the first job; jobs run in the order posted.
class CFrameDecodePool {
public:
    // Two: a second thread lets a small emoticon's frame pass a big screen's 1080p one, and the
    // room's UI thread keeps a core of its own on a two-core machine.
    static constexpr int LIMIT_THREADS = 2;

    // Without threads, jobs wait until RunPending runs them (tests drive the decoding so).
    explicit CFrameDecodePool(int threads);
    ~CFrameDecodePool();
    CFrameDecodePool(const CFrameDecodePool&) = delete;
    CFrameDecodePool& operator=(const CFrameDecodePool&) = delete;

    // The one every animation uses.
    static CFrameDecodePool& GetShared();

    void Post(std::function<void()> job);
    // Runs the jobs queued now and those they post, on the calling thread; how many ran.
    int RunPending();
    int GetStartedThreads() const;

private:
    void RunThread();

    const int m_threads;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stop = false;
    std::vector<std::thread> m_running;
};
