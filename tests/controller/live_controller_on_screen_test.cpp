#include "controller_fixture.h"
#include "platform/testing/on_screen.h"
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
            const CWinControl& emoticons = Controller().GetEmoticonGroup();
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

const bool s_registered = [] {
    if (ptest::IsOnScreenRun(ptest::ON_SCREEN_WINDOW_MANAGER))
        ::testing::RegisterTest("ControllerOnScreenTest", "LaidOutAtItsOwnSizeOnEveryOpening",
                                nullptr, nullptr, __FILE__, __LINE__,
                                []() -> ::testing::Test* { return new CControllerOnScreenTest; });
    return true;
}();

TEST(ControllerOnScreenRunTest, OpenedUnderAWindowManager) {
    ptest::RunOnPrivateDisplay(ptest::ON_SCREEN_WINDOW_MANAGER, "1920x1080x24", true,
                               "ControllerOnScreenTest");
}

} // namespace
