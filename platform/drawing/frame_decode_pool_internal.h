#pragma once

// Platform-internal: the threads that decode animation frames for every animation at once.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// Two queues of jobs shared by every animated sprite and preview, run by at most LIMIT_THREADS
// threads at a time: a room of forty emoticons costs the same threads as a room of one. Whole
// pictures (a picture's first frame and timing, which a sprite waits for before it shows at all)
// go before frames of animations already showing, which have a frame on screen meanwhile; each
// queue runs in the order posted. The threads are those of Qt's own pool, which already exist
// for the program's pictures and end when idle; on them Qt converts and scales a frame on the
// thread itself instead of waking its whole pool for each frame.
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

    // A whole picture's load.
    void Post(std::function<void()> job);
    // A frame of an animation, or other work that can wait for the loads.
    void PostFrame(std::function<void()> job);
    // Runs the jobs queued now and those they post, on the calling thread, loads first; how many
    // ran. Defined here: only tests call it, and the program does not hold it.
    int RunPending() {
        int ran = 0;
        while (std::function<void()> job = TakeJob())
            job(), ++ran;
        return ran;
    }
    // How many threads may take jobs at once here.
    int GetThreadLimit() const;

private:
    void Enqueue(std::deque<std::function<void()>>& queue, std::function<void()> job);
    // The next job, a load before a frame; an empty one when none is queued.
    std::function<void()> TakeJob() {
        std::lock_guard guard(m_lock);
        return PopLocked();
    }
    std::function<void()> PopLocked();
    // A thread's turn: runs jobs until none is left.
    void RunJobs();

    const int m_threads;
    std::mutex m_lock;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_loads;
    std::deque<std::function<void()>> m_frames;
    int m_running = 0; // threads taking jobs now
    bool m_stop = false;
};

// Gives the free pages of every thread's heap back to the system, on a pool thread: after a
// loop of many frames smaller than a mapped block is let go.
void TrimHeapsAside();
