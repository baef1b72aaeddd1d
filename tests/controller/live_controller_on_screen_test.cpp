#include "controller_fixture.h"
#include "platform/testing/fake_media.h"
#include "platform/testing/on_screen.h"
#include "support/custom_module_panel_probe.h"
#include "support/live_controller_form_probe.h"
#include "support/media_files.h"
#include "support/media_preview_probe.h"
#include "widgets/auto_layout.h"

namespace {

// Opened from the tray's path on a streamer's desktop, again and again: every opening is laid
// out at the controller's own size, whatever the window manager reported about the window while
// it was being framed. The layout comes at the first activation and the frame's refit when the
// window manager announces it, each when the program gets to it: each opening waits for the
// program to have laid the controller out and for the X server to show that size (a size that
// never comes fails at the limit), then lets everything settle and reads it again, so a late
// change away from it is caught too.
class CControllerOnScreenTest : public controllertest::CControllerFixture {
public:
    void TestBody() override {
        constexpr int OPENINGS = 10;
        for (int opening = 0; opening < OPENINGS; ++opening) {
            SCOPED_TRACE(opening);
            m_room.OpenLiveController();
            ASSERT_TRUE(ptest::WaitUntilFramed(Controller()));
            const CWinControl& emoticons =
                CLiveControllerFormProbe(Controller()).GetEmoticonGroup();
            const auto laidOut = [&] {
                return emoticons.GetHeight() > 0 && Controller().GetWidth() == Width() &&
                       Controller().GetHeight() == Height(emoticons);
            };
            EXPECT_TRUE(ptest::WaitOnScreen(laidOut)) << "never laid out";
            int width = 0;
            int height = 0;
            EXPECT_TRUE(ptest::WaitOnScreen([&] {
                return ptest::ReadOuterSizeOnScreen(Controller(), width, height) &&
                       width == Width() && height == Height(emoticons);
            })) << width
                << " x " << height << " on screen";
            ptest::SettleOnScreen();
            ASSERT_TRUE(ptest::ReadOuterSizeOnScreen(Controller(), width, height));
            EXPECT_EQ(width, Width());
            EXPECT_EQ(height, Height(emoticons));
            Controller().Destroy();
            ptest::SettleOnScreen();
        }
    }

private:
    static int Width() { return 56 * g_layoutCharWidth + 2 * g_layoutGapX + g_layoutTop; }
    static int Height(const CWinControl& emoticons) {
        return emoticons.GetTop() + emoticons.GetHeight() + 2 * (g_layoutGapY + g_layoutTop);
    }
};

// The streamer adds a custom video and a moment later closes the controller with the window
// manager's close: the controller goes at once, every time, and its preview, which was playing
// the video, decodes no more. The file is picked in the dialog as the user picks it.
class CControllerCloseOnScreenTest : public controllertest::CControllerFixture {
public:
    void TestBody() override {
        const std::string video = (m_root / "clip.mp4").string();
        ASSERT_TRUE(testenv::MakeMediaFile(testenv::CMediaFile::VIDEO, video));
        ptest::UseFakeMediaBackend();
        constexpr int TRIES = 5;
        for (int attempt = 0; attempt < TRIES; ++attempt) {
            SCOPED_TRACE(attempt);
            m_room.OpenLiveController();
            ASSERT_TRUE(ptest::WaitUntilFramed(Controller()));
            CCustomModulePanelProbe panel(
                CLiveControllerFormProbe(Controller()).GetCustomModulePanel());
            ptest::UserClick(panel.GetVideoRadio());
            ptest::AnswerOpenFile(video);
            ptest::UserClick(panel.GetVideoButton());
            ASSERT_TRUE(ptest::WaitForPlayableChecks());
            ptest::UserClick(panel.GetAddButton());
            const CMediaPlayer& preview = CMediaPreviewProbe(panel.GetPreview()).GetPlayer();
            EXPECT_TRUE(ptest::WaitOnScreen([&] {
                return ptest::FindFakeMediaBackend(preview) != nullptr;
            })) << "the preview never played the video";
            ptest::WaitOnScreen([] { return false; }, 1000);
            ptest::CloseByWindowManager(Controller());
            EXPECT_TRUE(ptest::WaitOnScreen([&] { return !Controller().HasWindow(); }))
                << "the close was not obeyed";
            EXPECT_EQ(ptest::FindFakeMediaBackend(preview), nullptr)
                << "the closed preview still decodes";
            Controller().Destroy();
            ptest::SettleOnScreen();
        }
    }
};

const bool s_registered = [] {
    if (ptest::IsOnScreenRun(ptest::ON_SCREEN_WINDOW_MANAGER)) {
        ::testing::RegisterTest("ControllerOnScreenTest", "LaidOutAtItsOwnSizeOnEveryOpening",
                                nullptr, nullptr, __FILE__, __LINE__,
                                []() -> ::testing::Test* { return new CControllerOnScreenTest; });
        ::testing::RegisterTest(
            "ControllerOnScreenTest", "ClosedAtOnceAfterAddingAVideo", nullptr, nullptr, __FILE__,
            __LINE__, []() -> ::testing::Test* { return new CControllerCloseOnScreenTest; });
    }
    return true;
}();

TEST(ControllerOnScreenRunTest, OpenedUnderAWindowManager) {
    ptest::RunOnPrivateDisplay(ptest::ON_SCREEN_WINDOW_MANAGER, "1920x1080x24", true,
                               "ControllerOnScreenTest");
}

} // namespace
