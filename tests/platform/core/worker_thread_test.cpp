/*
 * Checks that CWorkerThread runs the handler bound to EVT_THREAD_BODY on a thread of its own each
 * time Start succeeds. Start is refused while a body runs, Join waits for it to end, and after
 * Join the worker can start again. Destroying a worker whose body is still waiting on
 * RunOnUiThread calls must let those calls run on the UI thread instead of locking up.
 */
#include "platform/core/message_loop.h"
#include "platform/core/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(WorkerThreadTest, RunsItsBodyOnItsOwnThreadOncePerStart) {
    CWorkerThread worker;
    std::atomic<int> runs{0};
    std::atomic<bool> onWorker{false};
    std::atomic<bool> release{false};
    std::thread::id bodyThread;
    // The body spins until release is set, so the test can check IsRunning and the refused second
    // Start while the body is still inside.
    worker.Bind(EVT_THREAD_BODY, [&](CObjectBase& sender, int) {
        onWorker.store(&sender == &worker && worker.IsCurrentThread());
        bodyThread = std::this_thread::get_id();
        while (!release.load())
            std::this_thread::yield();
        ++runs;
        return 0;
    });
    ASSERT_TRUE(worker.Start());
    EXPECT_TRUE(worker.IsRunning());
    // At most one body at a time.
    EXPECT_FALSE(worker.Start());
    EXPECT_FALSE(worker.IsCurrentThread());
    release.store(true);
    worker.Join();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(onWorker.load());
    EXPECT_NE(bodyThread, std::this_thread::get_id());

    // A second Start after Join runs the body once more, bringing runs to 2.
    ASSERT_TRUE(worker.Start());
    worker.Join();
    EXPECT_EQ(runs.load(), 2);
}

TEST(WorkerThreadTest, JoinOnTheUiThreadServesTheBodysCallsThere) {
    std::atomic<int> served{0};
    {
        CWorkerThread worker;
        worker.Bind(EVT_THREAD_BODY, [&](CObjectBase&, int) {
            for (int i = 0; i < 3; ++i)
                RunOnUiThread([&] { served += IsUiThread() ? 1 : 100; });
            return 0;
        });
        ASSERT_TRUE(worker.Start());
        // Released while the body still waits for the UI thread: no deadlock.
    }
    EXPECT_EQ(served.load(), 3);
}

} // namespace
