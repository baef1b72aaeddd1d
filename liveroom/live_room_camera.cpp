#include "config/settings.h"
#include "displays/layers.h"
#include "liveroom/camera_frame.h"
#include "liveroom/live_room_form.h"
#include "platform/drawing/picture.h"
#include "platform/drawing/sprite_spec.h"

namespace {

// Height of the camera area in the lower part of the room, which starts halfway down.
constexpr int SIZE_CAMERA_LOWER_HEIGHT = 400;

} // namespace

void CLiveRoomForm::StartCamera(bool wholeWindow) {
    StopCamera();
    m_cameraTurned = ReadConfigInt("isRotate", "1");

    CSpriteSpec spec;
    spec.SetLayer(LAYER_CAMERA);
    // The area follows the room's client, which the canvas covers exactly, not its outer frame.
    int areaHeight = SIZE_CAMERA_LOWER_HEIGHT;
    if (wholeWindow) {
        m_cameraSpriteId = m_canvas.AddSprite(spec, 0, 0, 0, SPRITE_CAMERA);
        areaHeight = SIZE_ROOM_HEIGHT;
    } else {
        m_cameraSpriteId = m_canvas.AddSprite(spec, 0, SIZE_ROOM_HEIGHT - SIZE_CAMERA_LOWER_HEIGHT,
                                              0, SPRITE_CAMERA);
    }
    m_cameraPaintBox.SetBounds(0, 0, SIZE_ROOM_WIDTH, areaHeight);

    // No capture thread runs now (the stop above joined it), so the new session's snapshot is
    // written before its thread starts and is never shared with a running one.
    m_cameraSession.areaWidth = SIZE_ROOM_WIDTH;
    m_cameraSession.areaHeight = areaHeight;
    m_cameraSession.turned = m_cameraTurned;
    m_cameraSession.serial = ++m_cameraSerial;
    m_cameraSession.frameTargetWidth = 0;
    m_cameraSession.frameTargetHeight = 0;
    m_cameraSession.frameImage = CRasterImage();
    StartCapture();
}

bool CLiveRoomForm::StartCapture() {
    if (m_cameraGraph.HoldsAny()) {
        m_cameraGraph.ReleaseAll();
        return false;
    }
    if (!m_cameraGraph.BindFirstDevice() || !m_cameraGraph.CreateFilterGraph() ||
        !m_cameraGraph.CreateCaptureBuilder() || !m_cameraGraph.GetMediaControl()) {
        m_cameraGraph.ReleaseAll();
        return false;
    }
    // What these steps got stays held until the next stop, which every start performs first.
    if (!m_cameraGraph.AddSampleGrabber(m_grabberSink) || !m_cameraGraph.RenderPreviewStream() ||
        !m_cameraGraph.PlaceVideoWindow(m_cameraPaintBox, 0, 0, m_cameraPaintBox.GetWidth(),
                                        m_cameraPaintBox.GetHeight()))
        return false;
    return m_cameraGraph.Run();
}

void CLiveRoomForm::StopCamera() {
    // A cleared room leaves the capture running without its sprite: it is released all the same,
    // so the device goes off and no thread outlives the room.
    if (m_cameraSpriteId < 0 && !m_cameraGraph.HoldsAny())
        return;
    // Joins the capture thread: nothing below races with a frame in conversion.
    m_cameraGraph.Stop();
    m_cameraGraph.ReleaseAll();
    if (m_cameraSpriteId > 0)
        m_canvas.RemoveSprite(m_cameraSpriteId);
    m_cameraSpriteId = -1;
    m_cameraSession.frameTargetWidth = 0;
    m_cameraSession.frameTargetHeight = 0;
}

int CLiveRoomForm::OnCanvasDoubleClick(CObjectBase&, int) {
    if (ConsumeCustomModuleRemoval())
        return 0;
    StartCamera(ReadConfigInt("isBackgrop", "1") == 1);
    return 0;
}

// Capture thread. Touches only the session, which the UI thread leaves alone while it runs, and
// the notice receiver, whose posting is safe from any thread.
int CLiveRoomForm::OnCameraFrame(CObjectBase&, int, const std::uint8_t* data, std::size_t size) {
    CCameraSession& session = m_cameraSession;
    // The area is the paint box's size at the start; the target keeps it for the session.
    if (session.frameTargetWidth == 0 && session.frameTargetHeight == 0) {
        session.frameTargetWidth = session.areaWidth;
        session.frameTargetHeight = session.areaHeight;
    }
    std::vector<std::uint8_t> jpeg;
    if (!ConvertCameraFrame(data, size, session.frameTargetWidth, session.frameTargetHeight,
                            session.turned == 1, session.frameImage, jpeg))
        return 0;
    // The session number lets the UI drop frames of an earlier session still queued.
    m_noticeReceiver.Post(NOTICE_CAMERA_FRAME, session.serial, 0,
                          std::make_shared<CByteBuffer>(std::move(jpeg)));
    return 0;
}

int CLiveRoomForm::OnNotice(CObjectBase&, int tag, int code, int int1, int,
                            std::shared_ptr<CObjectBase> object) {
    if (tag != 1 || code != NOTICE_CAMERA_FRAME || m_cameraSpriteId < 0)
        return 0;
    const auto* frame = dynamic_cast<const CByteBuffer*>(object.get());
    if (frame == nullptr || int1 != m_cameraSession.serial)
        return 0;
    m_canvas.SetSpritePicture(m_cameraSpriteId, frame->GetBytes());
    return 0;
}
