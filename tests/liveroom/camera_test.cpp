/*
 * Checks how a live room shows a camera through a fake device. StartCamera(whole) opens a capture,
 * and its thread passes each frame through the room's frame handler. The handler posts a notice,
 * and the UI thread then puts the decoded picture on the camera sprite. The picture is turned when
 * isRotate is set and sized to a 450 x 800 area for the whole window, or to a 450 x 400 area at y
 * 400 for the lower part. Frames that are undecodable, too small, stale or from an earlier session
 * are dropped. StopCamera, Destroy and the room's destructor must all release the capture and join
 * its thread.
 */
#include "config/app_config.h"
#include "config/settings.h"
#include "displays/layers.h"
#include "liveroom/live_room_form.h"
#include "platform/core/clock.h"
#include "platform/drawing/picture.h"
#include "platform/drawing/raster_image.h"
#include "platform/media/camera_source.h"
#include "platform/media/media_player.h"
#include "platform/testing/platform_test.h"

#include "platform/testing/fake_camera.h"
#include "support/live_room_form_probe.h"
#include "support/live_room_test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A solid BMP of the given size.
std::vector<std::uint8_t> MakeBmp(int width, int height) {
    return testenv::MakeSolidBmp(width, height, 0x40);
}

// One MJPG frame as a camera sends it: a JPEG picture of the camera's size.
std::vector<std::uint8_t> MakeMjpgFrame(int width, int height) {
    CRasterImage image;
    EXPECT_TRUE(image.ConstructFromBitmap(CGdiBitmap::Decode(MakeBmp(width, height))));
    std::vector<std::uint8_t> jpeg;
    EXPECT_TRUE(image.EncodeJpeg(jpeg, 90));
    return jpeg;
}

// One uncompressed YUY2 frame: two bytes a pixel, no file header.
std::vector<std::uint8_t> MakeYuy2Frame(int width, int height) {
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * 2);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = (i % 2 == 0) ? 0x80 : 0x10;
    return frame;
}

// A live room in folders of its own on virtual time (so no notice expires unless a test moves
// time), with a fake camera in place of the system's devices.
class CameraTest : public ::testing::Test {
protected:
    // The fake camera is installed before the room opens, so the room's capture finds it. Open
    // returns nonzero on success.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(m_env.StartRoomSurroundings("camera", m_app));
        m_root = m_env.GetRoot();
        m_camera = std::make_shared<ptest::CFakeCamera>();
        ptest::UseFakeCamera(m_camera);
        m_room = std::make_unique<CLiveRoomForm>();
        ASSERT_NE(m_room->Open(), 0);
        ptest::RunUntilIdle();
    }

    // The room is destroyed and freed while the fake is still installed, so its capture stops
    // against the fake. Only then are real cameras restored.
    void TearDown() override {
        if (m_room && m_room->HasWindow())
            m_room->Destroy();
        m_room.reset();
        ptest::RunUntilIdle();
        ptest::UseRealCameras();
        m_env.Finish();
    }

    // Hands the frame to the capture thread, waits until it went through the room's frame
    // handler, then lets the UI thread take the notice.
    void Feed(const std::vector<std::uint8_t>& frame) {
        m_camera->QueueFrame(frame);
        m_camera->WaitUntilDelivered();
        ptest::RunUntilIdle();
    }

    // An id above zero counts as found. A missing name gives -1.
    std::optional<CSpriteRecord> FindCameraSprite() {
        const int id = m_room->GetCanvas().FindSpriteByName(SPRITE_CAMERA);
        return id > 0 ? m_room->GetCanvas().FindSprite(id) : std::nullopt;
    }

    // The capture is released and its thread joined.
    void ExpectReleased() {
        EXPECT_FALSE(CLiveRoomFormProbe(*m_room).GetCameraGraph().HoldsAny());
        EXPECT_FALSE(m_camera->IsCapturing());
        EXPECT_EQ(m_camera->GetLiveSourceCount(), 0);
    }

    // The room is held by pointer so that tests can destroy it in the middle of a run with reset.
    testenv::CLiveRoomTestEnv m_env;
    fs::path m_root;
    CAssistantAppBase m_app;
    std::shared_ptr<ptest::CFakeCamera> m_camera;
    std::unique_ptr<CLiveRoomForm> m_room;
};

// In these cases a frame is shown only when, after turning, it is at least 450 wide and at least
// as high as the area. For example, 1280 x 720 turned becomes 720 x 1280, which covers 450 x 800,
// while 640 x 480 unturned falls short of 800 high. The sprite exists even when a frame is
// dropped, and it then simply has no picture.
TEST_F(CameraTest, FramesAreShownTurnedAndShrunkToTheAreaOrDropped) {
    struct CCase {
        const char* name;
        int cameraWidth;
        int cameraHeight;
        int turned;
        bool wholeWindow;
        bool shown;
    };
    const CCase cases[] = {
        {"720p unturned whole: too low", 1280, 720, 0, true, false},
        {"720p turned whole", 1280, 720, 1, true, true},
        {"VGA turned lower", 640, 480, 1, false, true},
        {"VGA turned whole: too low", 640, 480, 1, true, false},
        {"VGA unturned lower", 640, 480, 0, false, true},
        {"1080p unturned whole, stretched", 1920, 1080, 0, true, true},
        {"VGA unturned whole: too narrow", 640, 480, 0, true, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // isRotate is written before StartCamera because each start reads it again.
        WriteConfigInt("isRotate", c.turned);
        m_room->StartCamera(c.wholeWindow);
        Feed(MakeMjpgFrame(c.cameraWidth, c.cameraHeight));
        const std::optional<CSpriteRecord> sprite = FindCameraSprite();
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->id, CLiveRoomFormProbe(*m_room).GetCameraSpriteId());
        EXPECT_EQ(sprite->layer, LAYER_CAMERA);
        EXPECT_EQ(sprite->x, 0);
        EXPECT_EQ(sprite->y, c.wholeWindow ? 0 : 400);
        EXPECT_EQ(sprite->hasPicture, c.shown);
        // A shown picture always takes the full area size, whatever the camera's size.
        if (c.shown) {
            EXPECT_EQ(sprite->naturalWidth, 450);
            EXPECT_EQ(sprite->naturalHeight, c.wholeWindow ? 800 : 400);
        }
    }
}

// With no device, the start still creates an empty sprite and holds nothing. Stop then removes the
// sprite and resets its id to -1.
TEST_F(CameraTest, WithoutADeviceTheSpriteStaysEmptyAndNothingIsHeld) {
    ptest::UseFakeCamera(nullptr);
    m_room->StartCamera(true);
    const std::optional<CSpriteRecord> sprite = FindCameraSprite();
    ASSERT_TRUE(sprite);
    EXPECT_FALSE(sprite->hasPicture);
    EXPECT_FALSE(CLiveRoomFormProbe(*m_room).GetCameraGraph().HoldsAny());
    m_room->StopCamera();
    EXPECT_FALSE(FindCameraSprite());
    EXPECT_EQ(CLiveRoomFormProbe(*m_room).GetCameraSpriteId(), -1);
}

// Starts from a shown 640 x 480 frame (turned, lower area), then feeds frames that cannot be
// decoded.
TEST_F(CameraTest, UndecodableFramesAreDroppedAndTheLastPictureStays) {
    WriteConfigInt("isRotate", 1);
    m_room->StartCamera(false);
    Feed(MakeMjpgFrame(640, 480));
    ASSERT_TRUE(FindCameraSprite()->hasPicture);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } bad[] = {
        {"YUY2", MakeYuy2Frame(640, 480)},
        {"garbage", std::vector<std::uint8_t>(1000, 0xAB)},
        {"cut JPEG",
         [] {
             std::vector<std::uint8_t> jpeg = MakeMjpgFrame(640, 480);
             jpeg.resize(20);
             return jpeg;
         }()},
        {"empty", {}},
    };
    for (const auto& frame : bad) {
        SCOPED_TRACE(frame.name);
        m_camera->QueueFrame(frame.bytes);
        m_camera->WaitUntilDelivered();
        // No notice is pending right after delivery, so a frame that fails to decode is dropped on
        // the capture thread before anything is posted. The earlier 400-high picture stays.
        EXPECT_EQ(CLiveRoomFormProbe(*m_room).GetNoticeReceiver().GetPendingCount(), 0);
        ptest::RunUntilIdle();
        const std::optional<CSpriteRecord> sprite = FindCameraSprite();
        ASSERT_TRUE(sprite);
        EXPECT_TRUE(sprite->hasPicture);
        EXPECT_EQ(sprite->naturalHeight, 400);
    }
}

TEST_F(CameraTest, CameraSendingOnlyYuy2NeverShowsAPicture) {
    m_room->StartCamera(true);
    for (int i = 0; i < 3; ++i)
        Feed(MakeYuy2Frame(1280, 720));
    EXPECT_FALSE(FindCameraSprite()->hasPicture);
}

// Every start stops first: a new capture, isRotate read again, the target taken afresh.
TEST_F(CameraTest, RestartRereadsTurnAndArea) {
    WriteConfigInt("isRotate", 1);
    m_room->StartCamera(false);
    Feed(MakeMjpgFrame(1280, 720));
    EXPECT_EQ(FindCameraSprite()->naturalHeight, 400);

    m_room->StartCamera(true);
    EXPECT_EQ(m_camera->GetOpenCount(), 2);
    EXPECT_EQ(m_camera->GetLiveSourceCount(), 1);
    Feed(MakeMjpgFrame(1280, 720));
    EXPECT_EQ(FindCameraSprite()->naturalHeight, 800);

    WriteConfigInt("isRotate", 0);
    m_room->StartCamera(true);
    Feed(MakeMjpgFrame(1280, 720));
    EXPECT_FALSE(FindCameraSprite()->hasPicture);
    EXPECT_EQ(m_room->GetCanvas().ListSprites().size(), 1u);
}

TEST_F(CameraTest, FramesOfAStoppedOrEarlierSessionChangeNothing) {
    WriteConfigInt("isRotate", 0);
    m_room->StartCamera(true);
    m_camera->QueueFrame(MakeMjpgFrame(1920, 1080));
    m_camera->WaitUntilDelivered();
    // The frame has passed the handler and its notice is waiting for the UI thread.
    ASSERT_EQ(CLiveRoomFormProbe(*m_room).GetNoticeReceiver().GetPendingCount(), 1);

    // Stopped while the frame waits: it reaches no sprite.
    m_room->StopCamera();
    ptest::RunUntilIdle();
    EXPECT_FALSE(FindCameraSprite());

    // Restarted while an old whole-window frame waits: the new lower sprite does not take it.
    m_room->StartCamera(true);
    m_camera->QueueFrame(MakeMjpgFrame(1920, 1080));
    m_camera->WaitUntilDelivered();
    m_room->StartCamera(false);
    ptest::RunUntilIdle();
    // The notice from the whole-window session is ignored by the lower sprite, which stays empty
    // until a frame of its own session arrives.
    EXPECT_FALSE(FindCameraSprite()->hasPicture);
    Feed(MakeMjpgFrame(1920, 1080));
    EXPECT_EQ(FindCameraSprite()->naturalHeight, 400);
}

TEST_F(CameraTest, FramesOlderThanASecondAreDropped) {
    WriteConfigInt("isRotate", 0);
    m_room->StartCamera(true);
    m_camera->QueueFrame(MakeMjpgFrame(1920, 1080));
    m_camera->WaitUntilDelivered();
    // The UI thread is held back just past one second after delivery, so the frame is stale by the
    // time its notice is taken.
    ptest::StallUiFor(1001);
    ptest::RunUntilIdle();
    EXPECT_FALSE(FindCameraSprite()->hasPicture);
}

// After the whole room was cleared the sprite is gone while the capture ran on: stopping must
// still release the device, and the next start must show pictures at once.
TEST_F(CameraTest, ClearedRoomStillStopsAndStartsCleanly) {
    WriteConfigInt("isRotate", 0);
    m_room->StartCamera(true);
    Feed(MakeMjpgFrame(1920, 1080));
    m_room->ClearSprites(0);
    EXPECT_FALSE(FindCameraSprite());
    EXPECT_EQ(CLiveRoomFormProbe(*m_room).GetCameraSpriteId(), -1);
    Feed(MakeMjpgFrame(1920, 1080));
    EXPECT_FALSE(FindCameraSprite());

    m_room->StopCamera();
    ExpectReleased();

    m_room->StartCamera(true);
    Feed(MakeMjpgFrame(1920, 1080));
    ASSERT_TRUE(FindCameraSprite());
    EXPECT_TRUE(FindCameraSprite()->hasPicture);

    m_room->ClearSprites(0);
    // Clearing and then starting again still leaves exactly one live source.
    m_room->StartCamera(false);
    EXPECT_EQ(m_camera->GetLiveSourceCount(), 1);
    Feed(MakeMjpgFrame(1920, 1080));
    EXPECT_EQ(FindCameraSprite()->naturalHeight, 400);
}

// Before each case, a frame is queued to repeat so that frames keep streaming while the case runs.
// After Stop the stream is turned off and queued notices are run off, and they must not create a
// sprite.
TEST_F(CameraTest, StopReleasesTheCaptureFromEveryState) {
    struct CCase {
        const char* name;
        std::function<void(CLiveRoomForm&, ptest::CFakeCamera&)> reach;
    };
    const CCase cases[] = {
        {"never started", [](CLiveRoomForm&, ptest::CFakeCamera&) {}},
        {"running", [](CLiveRoomForm& room, ptest::CFakeCamera&) { room.StartCamera(true); }},
        {"built but not running",
         [](CLiveRoomForm& room, ptest::CFakeCamera& camera) {
             // Prepare fails only during this start and is turned back on at once, so the capture
             // is left built but not running.
             camera.SetPrepareFails(true);
             room.StartCamera(true);
             camera.SetPrepareFails(false);
         }},
        {"cleared while running",
         [](CLiveRoomForm& room, ptest::CFakeCamera&) {
             room.StartCamera(false);
             room.ClearSprites(0);
         }},
        {"stopped twice",
         [](CLiveRoomForm& room, ptest::CFakeCamera&) {
             room.StartCamera(false);
             room.StopCamera();
         }},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_camera->QueueFrame(MakeMjpgFrame(640, 480));
        m_camera->SetRepeatLastFrame(true);
        c.reach(*m_room, *m_camera);
        m_room->StopCamera();
        ExpectReleased();
        EXPECT_EQ(CLiveRoomFormProbe(*m_room).GetCameraSpriteId(), -1);
        EXPECT_FALSE(FindCameraSprite());
        m_camera->SetRepeatLastFrame(false);
        ptest::RunUntilIdle();
        EXPECT_FALSE(FindCameraSprite());
    }
}

// The cases run in order, so the key is missing only in the first one. A missing key or "1" gives
// the whole window at y 0, and "0" gives the lower area at y 400. Each double click opens the
// device once more.
TEST_F(CameraTest, DoubleClickStartsTheCameraWhereIsBackgropSays) {
    const struct {
        const char* name;
        const char* value; // nullptr: key missing
        int y;
    } cases[] = {{"default", nullptr, 0}, {"whole", "1", 0}, {"lower", "0", 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.value != nullptr)
            WriteConfigText("isBackgrop", c.value);
        const int before = m_camera->GetOpenCount();
        ptest::CanvasDoubleClick(m_room->GetCanvas(), 200, 200);
        EXPECT_EQ(m_camera->GetOpenCount(), before + 1);
        const std::optional<CSpriteRecord> sprite = FindCameraSprite();
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->y, c.y);
        EXPECT_TRUE(m_camera->IsCapturing());
    }
}

// A double click on a custom-layer sprite removes that sprite instead of starting the camera. Only
// the next double click, on the bare canvas, opens the device.
TEST_F(CameraTest, DoubleClickThatRemovesACustomModuleLeavesTheCameraOff) {
    CSpriteSpec spec;
    spec.SetLayer(LAYER_CUSTOM);
    spec.SetPicture(MakeBmp(100, 100));
    ASSERT_GT(m_room->GetCanvas().AddSprite(spec, 0, 0, 0, "cus_1700000000"), 0);
    ptest::CanvasDoubleClick(m_room->GetCanvas(), 50, 50);
    EXPECT_EQ(m_room->GetCanvas().FindSpriteByName("cus_1700000000"), -1);
    EXPECT_EQ(m_camera->GetOpenCount(), 0);
    EXPECT_FALSE(FindCameraSprite());
    // The next double click on the bare canvas starts it.
    ptest::CanvasDoubleClick(m_room->GetCanvas(), 50, 50);
    EXPECT_EQ(m_camera->GetOpenCount(), 1);
}

// Waiting for five deliveries makes sure frames are streaming when Destroy runs.
TEST_F(CameraTest, ClosingTheRoomStopsTheCapture) {
    m_camera->QueueFrame(MakeMjpgFrame(640, 480));
    m_camera->SetRepeatLastFrame(true);
    m_room->StartCamera(false);
    m_camera->WaitForDeliveredCount(5);
    m_room->Destroy();
    ExpectReleased();
    ptest::RunUntilIdle();
}

// The room object goes while frames stream (no destroy handler ran): its destructor detaches the
// room first, and the capture thread is joined before the members it uses are gone.
TEST_F(CameraTest, FramesAfterTheRoomIsGoneReachNothing) {
    m_camera->QueueFrame(MakeMjpgFrame(640, 480));
    m_camera->SetRepeatLastFrame(true);
    m_room->StartCamera(false);
    m_camera->WaitForDeliveredCount(5);
    m_room.reset();
    EXPECT_FALSE(m_camera->IsCapturing());
    EXPECT_EQ(m_camera->GetLiveSourceCount(), 0);
    ptest::RunUntilIdle();
}

// Starts and stops while a second thread pushes frames as fast as it can: a run under the thread
// sanitizer shows any data shared without synchronisation.
TEST_F(CameraTest, ManyStartsAndStopsWhileFramesStream) {
    WriteConfigInt("isRotate", 1);
    m_camera->QueueFrame(MakeMjpgFrame(640, 480));
    m_camera->SetRepeatLastFrame(true);
    for (int i = 0; i < 200; ++i) {
        m_room->StartCamera(i % 2 == 0);
        if (i % 10 == 0) {
            m_camera->WaitForDeliveredCount(m_camera->GetDeliveredCount() + 1);
            ptest::RunUntilIdle();
        }
        if (i % 3 == 0)
            m_room->StopCamera();
        if (i % 7 == 0)
            m_room->ClearSprites(0);
    }
    EXPECT_LE(m_camera->GetLiveSourceCount(), 1);
    // A final lower start is given two frames, and then the room is freed while they stream. The
    // capture must have stopped, with no source left.
    m_room->StartCamera(false);
    m_camera->WaitForDeliveredCount(m_camera->GetDeliveredCount() + 2);
    m_room.reset();
    EXPECT_FALSE(m_camera->IsCapturing());
    EXPECT_EQ(m_camera->GetLiveSourceCount(), 0);
}

} // namespace
