#pragma once

// A camera that tests feed in place of the system's capture devices.

#include "platform/media/camera_source.h"

#include <cstdint>
#include <memory>
#include <vector>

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
