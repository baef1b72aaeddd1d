/*
 * Tests CCameraGraph's step-by-step capture start over a fake camera: binding a device, building
 * the graph, adding the sample grabber, rendering, placing the preview and running. Each test's
 * setup installs the fake before any step runs, and teardown releases the graph before real
 * cameras come back. The sink's handler appends each frame, with the id of the thread it arrived
 * on, to vectors shared under a mutex, so tests can check content, order and delivering thread.
 * Other tests cover missing devices, steps out of order or repeated, release from every partial
 * state, and joining the capture thread on Stop and on destruction.
 */
#include "platform/controls/panel_base.h"
#include "platform/forms/win_form.h"
#include "platform/media/camera_graph.h"
#include "platform/media/camera_source.h"
#include "platform/testing/fake_camera.h"
#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A camera graph over a fake camera, with a window to place the preview in and a sink whose
// frames are recorded with the thread they arrived on.
class CameraGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before any BindFirstDevice so that device lookup finds the fake.
        camera = std::make_shared<ptest::CFakeCamera>();
        ptest::UseFakeCamera(camera);
        form.SetVisible(false);
        ASSERT_NE(form.Open(), 0);
        // The 450 x 800 box matches the rectangle PlaceVideoWindow is given in BuildAndRun.
        ASSERT_TRUE(paintBox.Create(form, 0, 0, 450, 800));
        // The handler runs on the capture thread, so it appends under the mutex the test thread
        // also takes to read the vectors.
        sink.Bind(EVT_CAMERA_FRAME,
                  [this](CObjectBase&, int, const std::uint8_t* data, std::size_t size) {
                      std::lock_guard guard(lock);
                      frames.emplace_back(data, data + size);
                      threads.push_back(std::this_thread::get_id());
                      return 0;
                  });
    }
    void TearDown() override {
        // Released while the fake is still installed, so the graph's source and thread stop before
        // the fake stops being used.
        graph.ReleaseAll();
        ptest::UseRealCameras();
        form.Destroy();
    }

    // Every step of a capture start, in order; false at the first that fails.
    bool BuildAndRun() {
        // The && chain stops at the first failing step, and whatever the earlier steps built stays
        // held until ReleaseAll.
        return graph.BindFirstDevice() && graph.CreateFilterGraph() &&
               graph.CreateCaptureBuilder() && graph.GetMediaControl() &&
               graph.AddSampleGrabber(sink) && graph.RenderPreviewStream() &&
               graph.PlaceVideoWindow(paintBox, 0, 0, 450, 800) && graph.Run();
    }

    std::shared_ptr<ptest::CFakeCamera> camera;
    CWinForm form;
    CPaintBox paintBox;
    CSampleGrabberSink sink;
    CCameraGraph graph;
    std::mutex lock;
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<std::thread::id> threads;
};

TEST_F(CameraGraphTest, WithoutADeviceNothingIsBuiltOrHeld) {
    // With nullptr nothing is installed, so no device can be bound and no later step can start.
    ptest::UseFakeCamera(nullptr);
    EXPECT_FALSE(graph.BindFirstDevice());
    EXPECT_FALSE(graph.CreateFilterGraph());
    EXPECT_FALSE(graph.HoldsAny());
    EXPECT_FALSE(graph.Run());
}

TEST_F(CameraGraphTest, SystemWithoutCaptureNodesHasNoDevice) {
    bool anyNode = false;
    // Probes /dev/video0 to /dev/video63; only a machine with none of them can show real lookup
    // finding nothing.
    for (int node = 0; node < 64; ++node)
        anyNode = anyNode || std::filesystem::exists("/dev/video" + std::to_string(node));
    if (anyNode)
        GTEST_SKIP() << "this machine has video nodes";
    ptest::UseRealCameras();
    EXPECT_EQ(OpenFirstCameraSource(), nullptr);
    EXPECT_FALSE(graph.BindFirstDevice());
    EXPECT_FALSE(graph.HoldsAny());
}

TEST_F(CameraGraphTest, FramesArriveWholeAndInOrderOnTheCaptureThread) {
    ASSERT_TRUE(BuildAndRun());
    EXPECT_TRUE(graph.IsRunning());
    const std::vector<std::vector<std::uint8_t>> sent = {{1, 2, 3}, {4}, {5, 6, 7, 8, 9}};
    for (const auto& frame : sent)
        camera->QueueFrame(frame);
    // Three frames were queued, so three deliveries are expected before the contents are compared.
    EXPECT_EQ(camera->WaitUntilDelivered(), 3);
    // Held so the handler cannot append while the vectors are compared.
    std::lock_guard guard(lock);
    EXPECT_EQ(frames, sent);
    // Every frame must come from a thread other than the test's own.
    for (const std::thread::id& id : threads)
        EXPECT_NE(id, std::this_thread::get_id());
}

// Each step fails until the one before it has succeeded, and a step that already succeeded fails
// when called again.
TEST_F(CameraGraphTest, StepsOutOfOrderOrTwiceFail) {
    EXPECT_FALSE(graph.CreateFilterGraph()); // no source yet
    ASSERT_TRUE(graph.BindFirstDevice());
    EXPECT_FALSE(graph.BindFirstDevice());
    EXPECT_FALSE(graph.CreateCaptureBuilder()); // no graph yet
    ASSERT_TRUE(graph.CreateFilterGraph());
    EXPECT_FALSE(graph.RenderPreviewStream()); // no builder, no grabber
    ASSERT_TRUE(graph.CreateCaptureBuilder());
    ASSERT_TRUE(graph.GetMediaControl());
    ASSERT_TRUE(graph.AddSampleGrabber(sink));
    CSampleGrabberSink other;
    EXPECT_FALSE(graph.AddSampleGrabber(other));
    EXPECT_FALSE(graph.Run()); // not rendered
    ASSERT_TRUE(graph.RenderPreviewStream());
    CPaintBox windowless;
    // Never created, so it has no window; the failed placement does not stop Run from succeeding.
    EXPECT_FALSE(graph.PlaceVideoWindow(windowless, 0, 0, 450, 800));
    EXPECT_TRUE(graph.Run());
    EXPECT_FALSE(graph.Run());
    // One start shows that the second Run did not restart the device.
    EXPECT_EQ(camera->GetStartCount(), 1);
}

TEST_F(CameraGraphTest, DeviceThatCannotStreamFailsTheRenderStep) {
    // Binding, graph, builder, control and grabber still succeed; RenderPreviewStream fails, so
    // Run is never reached.
    camera->SetPrepareFails(true);
    EXPECT_FALSE(BuildAndRun());
    EXPECT_TRUE(graph.HoldsAny());
    EXPECT_FALSE(camera->IsCapturing());
    graph.ReleaseAll();
    EXPECT_FALSE(graph.HoldsAny());
    EXPECT_EQ(camera->GetLiveSourceCount(), 0);
}

// Whatever step the chain got to, releasing leaves nothing held, no source open and no thread.
TEST_F(CameraGraphTest, ReleaseAllLeavesNothingFromAnyState) {
    // Runs the first `steps` links of the chain: 0 runs none, 8 runs through Run.
    for (int steps = 0; steps <= 8; ++steps) {
        SCOPED_TRACE(steps);
        std::vector<std::function<bool()>> chain = {
            [&] { return graph.BindFirstDevice(); },
            [&] { return graph.CreateFilterGraph(); },
            [&] { return graph.CreateCaptureBuilder(); },
            [&] { return graph.GetMediaControl(); },
            [&] { return graph.AddSampleGrabber(sink); },
            [&] { return graph.RenderPreviewStream(); },
            [&] { return graph.PlaceVideoWindow(paintBox, 0, 0, 450, 800); },
            [&] { return graph.Run(); },
        };
        for (int i = 0; i < steps; ++i)
            ASSERT_TRUE(chain[i]());
        // Anything is held only once at least BindFirstDevice has run.
        EXPECT_EQ(graph.HoldsAny(), steps > 0);
        graph.ReleaseAll();
        EXPECT_FALSE(graph.HoldsAny());
        EXPECT_FALSE(graph.IsRunning());
        EXPECT_FALSE(camera->IsCapturing());
        EXPECT_EQ(camera->GetLiveSourceCount(), 0);
    }
    // Released graphs build again.
    EXPECT_TRUE(BuildAndRun());
}

TEST_F(CameraGraphTest, StopJoinsSoNoFrameArrivesAfterIt) {
    camera->QueueFrame({1});
    // Repeating keeps frames coming, so capture is busy when Stop arrives.
    camera->SetRepeatLastFrame(true);
    ASSERT_TRUE(BuildAndRun());
    camera->WaitForDeliveredCount(50);
    graph.Stop();
    EXPECT_FALSE(camera->IsCapturing());
    std::size_t seen = 0;
    {
        std::lock_guard guard(lock);
        seen = frames.size();
    }
    // Equal counts show that every delivered frame reached the sink and none was still in flight
    // after Stop.
    EXPECT_EQ(static_cast<int>(seen), camera->GetDeliveredCount());
    // Frames queued now are never delivered: the thread is gone.
    camera->QueueFrame({2});
    // Gives a thread that was still alive a chance to deliver the new frame.
    std::this_thread::yield();
    EXPECT_EQ(static_cast<int>(seen), camera->GetDeliveredCount());
    // Stop ends only the run; the graph's objects stay held.
    EXPECT_TRUE(graph.HoldsAny());
}

TEST_F(CameraGraphTest, DestroyingARunningGraphJoinsItsThread) {
    camera->QueueFrame({1});
    camera->SetRepeatLastFrame(true);
    {
        // Leaving this scope destroys a running graph, whose destructor must stop capture and
        // release the source.
        auto local = std::make_unique<CCameraGraph>();
        ASSERT_TRUE(local->BindFirstDevice() && local->CreateFilterGraph() &&
                    local->CreateCaptureBuilder() && local->GetMediaControl() &&
                    local->AddSampleGrabber(sink) && local->RenderPreviewStream() && local->Run());
        camera->WaitForDeliveredCount(10);
    }
    EXPECT_FALSE(camera->IsCapturing());
    EXPECT_EQ(camera->GetLiveSourceCount(), 0);
}

// A sink bound through an event target passes nothing on once the target is detached, even
// while the capture thread keeps delivering.
TEST_F(CameraGraphTest, DetachedReceiverGetsNoFrames) {
    struct CReceiver : CObjectBase {
        std::atomic<int> count{0};
        int OnFrame(CObjectBase&, int, const std::uint8_t*, std::size_t) {
            ++count;
            return 0;
        }
    } receiver;
    CEventTarget target(&receiver);
    CSampleGrabberSink bound;
    bound.Bind(EVT_CAMERA_FRAME, target, &CReceiver::OnFrame, 1);
    ASSERT_TRUE(graph.BindFirstDevice() && graph.CreateFilterGraph() &&
                graph.CreateCaptureBuilder() && graph.GetMediaControl() &&
                graph.AddSampleGrabber(bound) && graph.RenderPreviewStream() && graph.Run());
    camera->QueueFrame({1});
    camera->WaitUntilDelivered();
    EXPECT_EQ(receiver.count.load(), 1);
    camera->SetRepeatLastFrame(true);
    camera->QueueFrame({2});
    camera->WaitForDeliveredCount(5);
    // Deliveries go on after Detach; only the receiver's count must stop moving.
    target.Detach();
    const int atDetach = receiver.count.load();
    // Waits for 20 more deliveries after detaching, counted from what had been delivered so far.
    camera->WaitForDeliveredCount(camera->GetDeliveredCount() + 20);
    EXPECT_EQ(receiver.count.load(), atDetach);
    graph.ReleaseAll();
}

} // namespace
