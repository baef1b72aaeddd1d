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
// null when there is none (the hooks may open one in its place). The device stays open until the
// source is destroyed.
std::unique_ptr<CCameraSource> OpenFirstCameraSource();
// The first V4L2 capture node, which OpenFirstCameraSource gives unless the hooks open another.
std::unique_ptr<CCameraSource> OpenFirstV4l2Source();
