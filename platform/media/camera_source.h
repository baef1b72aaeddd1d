#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Receives each buffer a capture device hands out, on the source's capture thread. The bytes are
// valid only during the call.
using CCameraFrameSink = std::function<void(const std::uint8_t* data, std::size_t size)>;

// One video capture device. Buffers reach the sink on a thread of the source's own, from Start
// until Stop returns; Stop joins that thread, so after it the sink is never called again.
class CCameraSource {
public:
    CCameraSource() = default;
    CCameraSource(const CCameraSource&) = delete;
    CCameraSource& operator=(const CCameraSource&) = delete;
    virtual ~CCameraSource() = default;

    // Chooses the frame format (compressed MJPG where the device offers it) and readies the
    // buffers; false when the device cannot stream.
    virtual bool Prepare() = 0;
    // Starts the capture thread; false when it cannot start (or runs already).
    virtual bool Start(CCameraFrameSink sink) = 0;
    // Stops capturing and joins the capture thread; nothing when it does not run.
    virtual void Stop() = 0;
};

// The first video capture device of the system (the lowest /dev/videoN that captures video), or
// null when there is none. The device stays open until the source is destroyed.
std::unique_ptr<CCameraSource> OpenFirstCameraSource();
// The first V4L2 capture node, which OpenFirstCameraSource gives unless a test put a fake in.
std::unique_ptr<CCameraSource> OpenFirstV4l2Source();

namespace ptest {

// A camera that tests feed: frames queued with QueueFrame are delivered, in order, on a capture
// thread of the fake's own while it is started. Shared between the test and the sources it makes.
class CFakeCamera {
public:
    CFakeCamera();
    ~CFakeCamera();
    CFakeCamera(const CFakeCamera&) = delete;
    CFakeCamera& operator=(const CFakeCamera&) = delete;

    void QueueFrame(std::vector<std::uint8_t> bytes);
    // Queues the frame again after each delivery, so frames flow without end until stopped.
    void SetRepeatLastFrame(bool repeat);
    // Waits until every queued frame was delivered and the sink returned, or the capture
    // stopped. Returns the number of frames delivered so far.
    int WaitUntilDelivered();
    // Waits until at least count frames were delivered in all, or the capture stopped.
    int WaitForDeliveredCount(int count);
    // Makes Prepare fail (a device that cannot stream).
    void SetPrepareFails(bool fails);

    int GetOpenCount() const;
    int GetStartCount() const;
    int GetStopCount() const;
    int GetDeliveredCount() const;
    // Sources made from this camera and not yet destroyed.
    int GetLiveSourceCount() const;
    bool IsCapturing() const;

    struct CState;
    std::shared_ptr<CState> GetState() const { return m_state; }

private:
    std::shared_ptr<CState> m_state;
};

// From now on OpenFirstCameraSource gives sources of this camera; null: no device at all.
void UseFakeCamera(const std::shared_ptr<CFakeCamera>& camera);
// Back to the system's devices.
void UseRealCameras();

} // namespace ptest
