/*
 * Models the camera capture chain as ordered steps. Each step checks the flags of the steps before
 * it and sets its own, so the calls go BindFirstDevice, then CreateFilterGraph, then the builder,
 * media control and grabber, then RenderPreviewStream and Run. A step called out of order or twice
 * returns false and changes nothing. The source is the only owned object; the sink is borrowed,
 * and frames go from the source's capture callback to the sink, which raises EVT_CAMERA_FRAME.
 */
#include "platform/media/camera_graph.h"

#include "platform/controls/win_control.h"

CSampleGrabberSink::CSampleGrabberSink() : m_events(std::make_unique<CEventSource>()) {}

CSampleGrabberSink::~CSampleGrabberSink() = default;

// Runs on the capture thread, so receivers of the event are called there.
void CSampleGrabberSink::DeliverFrame(const std::uint8_t* data, std::size_t size) {
    Raise(EVT_CAMERA_FRAME, data, size);
}

CEventSource& CSampleGrabberSink::GetEventSource() const {
    return *m_events;
}

CCameraGraph::CCameraGraph() = default;

CCameraGraph::~CCameraGraph() {
    // The capture thread calls into the sink: it must be gone before the owner's members are.
    ReleaseAll();
}

bool CCameraGraph::HoldsAny() const {
    return m_source || m_hasGraph || m_hasBuilder || m_hasMediaControl || m_hasVideoWindow ||
           m_sink != nullptr;
}

bool CCameraGraph::IsRunning() const {
    return m_running;
}

bool CCameraGraph::BindFirstDevice() {
    // A second bind fails rather than replacing the bound source.
    if (m_source)
        return false;
    m_source = OpenFirstCameraSource();
    return m_source != nullptr;
}

bool CCameraGraph::CreateFilterGraph() {
    if (!m_source || m_hasGraph)
        return false;
    m_hasGraph = true;
    return true;
}

bool CCameraGraph::CreateCaptureBuilder() {
    if (!m_hasGraph || m_hasBuilder)
        return false;
    m_hasBuilder = true;
    return true;
}

bool CCameraGraph::GetMediaControl() {
    if (!m_hasGraph || m_hasMediaControl)
        return false;
    m_hasMediaControl = true;
    return true;
}

bool CCameraGraph::AddSampleGrabber(CSampleGrabberSink& sink) {
    if (!m_hasGraph || m_sink != nullptr)
        return false;
    m_sink = &sink;
    return true;
}

bool CCameraGraph::RenderPreviewStream() {
    if (!m_hasBuilder || !m_source || m_sink == nullptr || m_rendered)
        return false;
    // When Prepare fails, m_rendered stays false, so the step can be tried again.
    if (!m_source->Prepare())
        return false;
    m_rendered = true;
    return true;
}

bool CCameraGraph::PlaceVideoWindow(CWinControl& parent, int, int, int width, int height) {
    // x and y are not used; only the size is checked.
    if (!m_rendered || !parent.HasWindow() || width <= 0 || height <= 0)
        return false;
    m_hasVideoWindow = true;
    return true;
}

bool CCameraGraph::Run() {
    if (!m_hasMediaControl || !m_rendered || m_running)
        return false;
    // The lambda captures the sink pointer rather than this, so the sink must stay alive until
    // Stop returns.
    CSampleGrabberSink* sink = m_sink;
    m_running = m_source->Start(
        [sink](const std::uint8_t* data, std::size_t size) { sink->DeliverFrame(data, size); });
    return m_running;
}

void CCameraGraph::Stop() {
    if (m_source)
        m_source->Stop();
    // m_running is cleared even when there is no source.
    m_running = false;
}

void CCameraGraph::ReleaseAll() {
    // Stopping first ends the capture thread before the source is reset and the sink pointer
    // dropped.
    Stop();
    m_hasBuilder = false;
    m_sink = nullptr;
    m_rendered = false;
    m_source.reset();
    m_hasMediaControl = false;
    m_hasGraph = false;
    m_hasVideoWindow = false;
}
