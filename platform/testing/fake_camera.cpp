/*
 * Fakes a camera for tests: a CFakeCamera owns one mutex-guarded state, and each CFakeCameraSource
 * the camera hook makes from it counts itself there and, once started, runs a thread that hands
 * queued frames one at a time to the sink. Tests queue frames and wait on the state's condition
 * variable, which is notified on each change those waits depend on. Which camera the hook gives is
 * set by UseFakeCamera or UseRealCameras.
 */
#include "platform/testing/fake_camera.h"

#include "platform/hooks/platform_hooks.h"
#include "platform/testing/seams_internal.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Shared with every source made from the camera, so sources may outlive it; all fields are read
// and written under lock.
struct ptest::CFakeCamera::CState {
    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<std::vector<std::uint8_t>> frames;
    bool repeat = false;
    bool prepareFails = false;
    bool capturing = false;
    // True only while the sink runs unlocked, so an empty queue alone does not mean the last frame
    // was taken in.
    bool delivering = false;
    int openCount = 0;
    int startCount = 0;
    int stopCount = 0;
    int deliveredCount = 0;
    int liveSourceCount = 0;
};

namespace ptest {

namespace {

using CFakeState = CFakeCamera::CState;

class CFakeCameraSource : public CCameraSource {
public:
    explicit CFakeCameraSource(std::shared_ptr<CFakeState> state) : m_state(std::move(state)) {
        std::lock_guard guard(m_state->lock);
        ++m_state->openCount;
        ++m_state->liveSourceCount;
    }
    // Stop joins the capture thread before the members it uses go away.
    ~CFakeCameraSource() override {
        Stop();
        std::lock_guard guard(m_state->lock);
        --m_state->liveSourceCount;
    }

    bool Prepare() override {
        std::lock_guard guard(m_state->lock);
        return !m_state->prepareFails;
    }

    bool Start(CCameraFrameSink sink) override {
        if (m_thread.joinable())
            return false;
        {
            std::lock_guard guard(m_state->lock);
            // Reset so a stopped source can start again, and set under the lock because RunCapture
            // reads it under that lock.
            m_stopping = false;
            m_state->capturing = true;
            ++m_state->startCount;
        }
        m_thread = std::thread([this, sink = std::move(sink)] { RunCapture(sink); });
        return true;
    }

    void Stop() override {
        if (!m_thread.joinable())
            return;
        {
            std::lock_guard guard(m_state->lock);
            m_stopping = true;
        }
        // Wakes RunCapture; the join runs without the lock, which RunCapture needs to see the flag
        // and return.
        m_state->changed.notify_all();
        m_thread.join();
        std::lock_guard guard(m_state->lock);
        m_state->capturing = false;
        ++m_state->stopCount;
        // Lets waiters in WaitUntilDelivered and WaitForDeliveredCount return, as capturing is now
        // false.
        m_state->changed.notify_all();
    }

private:
    void RunCapture(const CCameraFrameSink& sink) {
        std::unique_lock guard(m_state->lock);
        for (;;) {
            m_state->changed.wait(guard, [&] { return m_stopping || !m_state->frames.empty(); });
            // Checked before the queue, so frames still queued stay undelivered.
            if (m_stopping)
                return;
            std::vector<std::uint8_t> frame = std::move(m_state->frames.front());
            m_state->frames.pop_front();
            // A copy goes back to the end: with A then B queued, deliveries run A, B, A, B until
            // Stop.
            if (m_state->repeat)
                m_state->frames.push_back(frame);
            m_state->delivering = true;
            // Unlocked so the sink may queue frames or read counts without deadlock.
            guard.unlock();
            sink(frame.data(), frame.size());
            guard.lock();
            m_state->delivering = false;
            ++m_state->deliveredCount;
            m_state->changed.notify_all();
        }
    }

    std::shared_ptr<CFakeState> m_state;
    std::thread m_thread;
    bool m_stopping = false; // guarded by the state's lock
};

} // namespace

CFakeCamera::CFakeCamera() : m_state(std::make_shared<CState>()) {}

CFakeCamera::~CFakeCamera() = default;

void CFakeCamera::QueueFrame(std::vector<std::uint8_t> bytes) {
    {
        std::lock_guard guard(m_state->lock);
        m_state->frames.push_back(std::move(bytes));
    }
    m_state->changed.notify_all();
}

void CFakeCamera::SetRepeatLastFrame(bool repeat) {
    std::lock_guard guard(m_state->lock);
    m_state->repeat = repeat;
}

// Returns at once before Start or after Stop; with repeat on, the queue never empties, so only a
// stop ends the wait.
int CFakeCamera::WaitUntilDelivered() {
    std::unique_lock guard(m_state->lock);
    m_state->changed.wait(guard, [&] {
        return !m_state->capturing || (m_state->frames.empty() && !m_state->delivering);
    });
    return m_state->deliveredCount;
}

int CFakeCamera::WaitForDeliveredCount(int count) {
    std::unique_lock guard(m_state->lock);
    m_state->changed.wait(guard,
                          [&] { return !m_state->capturing || m_state->deliveredCount >= count; });
    return m_state->deliveredCount;
}

void CFakeCamera::SetPrepareFails(bool fails) {
    std::lock_guard guard(m_state->lock);
    m_state->prepareFails = fails;
}

int CFakeCamera::GetOpenCount() const {
    std::lock_guard guard(m_state->lock);
    return m_state->openCount;
}

int CFakeCamera::GetStartCount() const {
    std::lock_guard guard(m_state->lock);
    return m_state->startCount;
}

int CFakeCamera::GetStopCount() const {
    std::lock_guard guard(m_state->lock);
    return m_state->stopCount;
}

int CFakeCamera::GetDeliveredCount() const {
    std::lock_guard guard(m_state->lock);
    return m_state->deliveredCount;
}

int CFakeCamera::GetLiveSourceCount() const {
    std::lock_guard guard(m_state->lock);
    return m_state->liveSourceCount;
}

bool CFakeCamera::IsCapturing() const {
    std::lock_guard guard(m_state->lock);
    return m_state->capturing;
}

namespace {

// The camera a test chose: asked on the camera graph's thread, chosen on the test's.
struct CCameraChoice {
    std::mutex lock;
    bool real = false;
    std::shared_ptr<CFakeCamera> camera;
};

CCameraChoice& CameraChoice() {
    static CCameraChoice choice;
    return choice;
}

} // namespace

void AnswerCamerasFromTests(CPlatformHooks& hooks) {
    // With real chosen, it answers false and leaves source alone; otherwise it answers true and
    // sets source only when a camera is chosen, so a null camera yields none.
    hooks.cameraSource = [](std::unique_ptr<CCameraSource>& source) {
        auto& choice = CameraChoice();
        std::lock_guard guard(choice.lock);
        if (choice.real)
            return false;
        if (choice.camera)
            source = std::make_unique<CFakeCameraSource>(choice.camera->GetState());
        return true;
    };
}

void UseFakeCamera(const std::shared_ptr<CFakeCamera>& camera) {
    auto& choice = CameraChoice();
    std::lock_guard guard(choice.lock);
    choice.real = false;
    choice.camera = camera;
}

void UseRealCameras() {
    auto& choice = CameraChoice();
    std::lock_guard guard(choice.lock);
    choice.real = true;
    choice.camera = nullptr;
}

} // namespace ptest
