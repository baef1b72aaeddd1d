/*
 * Holds process-wide loop state in function-local statics: calls other threads wait on, the quit
 * flag and code, and the nested pump loops active on the UI thread. RunOnUiThread queues a call,
 * posts a wake that runs ProcessPendingUiCalls on the UI thread, and blocks until the call is
 * finished or cancelled. RequestQuit cancels every queued call and quits the pump and main loops,
 * reposting itself to the UI thread when called elsewhere. PumpMessagesFor runs a nested Qt loop
 * with a deadline or hands the wait to a time source.
 */
#include "platform/core/message_loop.h"

#include "platform/core/clock.h"
#include "platform/core/message_loop_internal.h"
#include "platform/core/time_source.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace {

struct CUiCall {
    std::function<void()> fn;
    std::mutex lock;
    std::condition_variable done;
    // Both flags change only under the call's lock; the waiter returns when either is set.
    bool finished = false;
    bool cancelled = false;
};

struct CLoopState {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::shared_ptr<CUiCall>> calls;
    std::atomic<bool> quitting{false};
    std::atomic<int> quitCode{0};
    std::atomic<bool> mainLoopRunning{false};
    std::vector<QEventLoop*> pumpLoops; // UI thread only
};

CLoopState& Loop() {
    static CLoopState state;
    return state;
}

struct CRandomState {
    std::mutex lock;
    bool seeded = false;
    std::uint32_t value = 0;
};

CRandomState& Random() {
    static CRandomState state;
    return state;
}

} // namespace

bool IsUiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return true; // no other thread of ours runs before the application exists
    return QThread::currentThread() == app->thread();
}

bool IsQuitting() {
    return Loop().quitting.load();
}

void RequestQuit(int code) {
    auto& loop = Loop();
    // The code is stored before the flag, so a thread that sees quitting true also reads the new
    // code.
    loop.quitCode = code;
    loop.quitting = true;
    {
        // Wake workers waiting for the UI thread: they give up instead of blocking shutdown.
        std::lock_guard guard(loop.lock);
        // RunOnUiThread checks quitting under this same lock before queuing, so once this block
        // ends no further call can be queued.
        for (auto& call : loop.calls) {
            std::lock_guard callGuard(call->lock);
            call->cancelled = true;
            call->done.notify_all();
        }
        loop.calls.clear();
    }
    if (IsUiThread()) {
        for (QEventLoop* pump : loop.pumpLoops)
            pump->quit();
        if (loop.mainLoopRunning)
            QCoreApplication::exit(code);
    } else {
        // Qt loops are quit only from the UI thread, so the request runs again there.
        PostToUiThread([code] { RequestQuit(code); });
    }
}

void SetMainLoopRunning(bool running) {
    Loop().mainLoopRunning = running;
}

int GetQuitCode() {
    return Loop().quitCode.load();
}

void ResetQuitting() {
    Loop().quitting = false;
    Loop().quitCode = 0;
}

void PostToUiThread(std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Queued connection: fn runs on the application's thread in a later turn of its loop.
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void ProcessPendingUiCalls() {
    auto& loop = Loop();
    for (;;) {
        std::shared_ptr<CUiCall> call;
        {
            std::lock_guard guard(loop.lock);
            if (loop.calls.empty())
                return;
            // The call is run outside loop.lock, because fn may itself call RequestQuit or
            // RunOnUiThread, which take that lock.
            call = loop.calls.front();
            loop.calls.pop_front();
        }
        {
            std::lock_guard callGuard(call->lock);
            if (call->cancelled)
                continue;
        }
        // The caller waits until finished, so running outside its lock is safe: nobody can
        // cancel a call that has been taken off the queue.
        call->fn();
        std::lock_guard callGuard(call->lock);
        call->finished = true;
        call->done.notify_all();
    }
}

bool RunOnUiThread(const std::function<void()>& fn) {
    if (IsUiThread()) {
        fn();
        return true;
    }
    auto& loop = Loop();
    auto call = std::make_shared<CUiCall>();
    call->fn = fn;
    {
        std::lock_guard guard(loop.lock);
        if (loop.quitting)
            return false;
        loop.calls.push_back(call);
    }
    // Each wake drains the whole queue; wakes that arrive after an earlier one served their call
    // find the queue empty and return.
    PostToUiThread([] { ProcessPendingUiCalls(); });
    std::unique_lock callGuard(call->lock);
    call->done.wait(callGuard, [&] { return call->finished || call->cancelled; });
    // False means the call was cancelled and fn did not run.
    return call->finished;
}

void PumpMessagesFor(int ms) {
    auto& loop = Loop();
    if (IsQuitting())
        return;
    if (CTimeSource* source = GetTimeSource()) {
        source->WaitOnUiThread(ms);
        return;
    }
    QEventLoop pump;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &pump, &QEventLoop::quit);
    // A negative ms is treated as 0.
    deadline.start(std::max(ms, 0));
    // Registered so that RequestQuit can end this nested loop; removed once exec returns, and
    // nested pumps stack in order.
    loop.pumpLoops.push_back(&pump);
    pump.exec();
    loop.pumpLoops.erase(std::find(loop.pumpLoops.begin(), loop.pumpLoops.end(), &pump));
}

int RandomInt() {
    auto& r = Random();
    std::lock_guard guard(r.lock);
    if (!r.seeded) {
        // The 32-bit seed is the tick count truncated.
        r.value = static_cast<std::uint32_t>(GetTickCountMs());
        r.seeded = true;
    }
    // The classic C library generator: 15 bits, non-negative.
    r.value = r.value * 214013u + 2531011u;
    return static_cast<int>((r.value >> 16) & 0x7fff);
}

void SeedRandom(std::uint32_t seed) {
    auto& r = Random();
    std::lock_guard guard(r.lock);
    r.value = seed;
    r.seeded = true;
}
