#pragma once

#include "platform/core/event_slot.h"
#include "platform/media/camera_source.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CWinControl;

// Raised by the grabber sink for every captured buffer, on the capture thread: bytes, count.
inline constexpr CEventKey<const std::uint8_t*, std::size_t> EVT_CAMERA_FRAME{90};

// Bytes carried by a notice from a worker thread to the UI thread.
class CByteBuffer : public CObjectBase {
public:
    CByteBuffer() = default;
    explicit CByteBuffer(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    const std::vector<std::uint8_t>& GetBytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// The capture graph's callback object: raises EVT_CAMERA_FRAME for every buffer, on the capture
// thread (the binding's event target keeps frames from reaching a destroyed receiver).
class CSampleGrabberSink : public CEventSender {
public:
    CSampleGrabberSink();
    ~CSampleGrabberSink() override;
    CSampleGrabberSink(const CSampleGrabberSink&) = delete;
    CSampleGrabberSink& operator=(const CSampleGrabberSink&) = delete;

    void DeliverFrame(const std::uint8_t* data, std::size_t size);

protected:
    CEventSource& GetEventSource() const override;

private:
    std::unique_ptr<CEventSource> m_events;
};

// The camera's capture chain, built step by step; every step can fail and leaves what it got
// held. Stop and ReleaseAll join the capture thread, so once they return no frame is delivered
// and nothing the sink calls is used any more. UI thread only.
class CCameraGraph {
public:
    static constexpr const char* NAME_SOURCE_FILTER = "Video Capture";
    static constexpr const char* NAME_SAMPLE_GRABBER = "Sample Grabber";

    CCameraGraph();
    ~CCameraGraph();
    CCameraGraph(const CCameraGraph&) = delete;
    CCameraGraph& operator=(const CCameraGraph&) = delete;

    // True when any part of the chain is held.
    bool HoldsAny() const;
    bool IsRunning() const;

    // The first video capture device becomes the source; false when there is none.
    bool BindFirstDevice();
    // A graph holding the source under NAME_SOURCE_FILTER.
    bool CreateFilterGraph();
    bool CreateCaptureBuilder();
    bool GetMediaControl();
    // The grabber, in the graph under NAME_SAMPLE_GRABBER, delivering every buffer to the sink;
    // no frame format is forced on it. False when a grabber is held already or a step fails.
    bool AddSampleGrabber(CSampleGrabberSink& sink);
    // Connects the source's preview stream through the grabber.
    bool RenderPreviewStream();
    // The preview window's place. Nothing is drawn there: the frames reach the program through
    // the grabber only.
    bool PlaceVideoWindow(CWinControl& parent, int x, int y, int width, int height);
    // Starts the capture thread.
    bool Run();
    // Stops the capture thread and waits until it delivers no more; nothing when not running.
    void Stop();
    // Stops, then drops the builder, grabber, source, media control, graph and video window.
    void ReleaseAll();

private:
    std::unique_ptr<CCameraSource> m_source;
    bool m_hasGraph = false;
    bool m_hasBuilder = false;
    bool m_hasMediaControl = false;
    bool m_hasVideoWindow = false;
    bool m_rendered = false;
    bool m_running = false;
    CSampleGrabberSink* m_sink = nullptr;
};
