#include "controller_fixture.h"
#include "platform/testing/on_screen.h"
#include "widgets/auto_layout.h"

namespace {

// Opened from the tray's path on a streamer's desktop, again and again: every opening is laid
// out at the controller's own size, whatever the window manager reported about the window while
// it was being framed.
class CControllerOnScreenTest : public controllertest::CControllerFixture {
public:
    void TestBody() override {
        constexpr int OPENINGS = 10;
        for (int opening = 0; opening < OPENINGS; ++opening) {
            SCOPED_TRACE(opening);
            m_room.OpenLiveController();
            ASSERT_TRUE(ptest::WaitUntilFramed(Controller()));
            ptest::SettleOnScreen();
            ptest::SettleOnScreen();
            int width = 0;
            int height = 0;
            ASSERT_TRUE(ptest::ReadOuterSizeOnScreen(Controller(), width, height));
            EXPECT_EQ(width, 56 * g_layoutCharWidth + 2 * g_layoutGapX + g_layoutTop);
            const CWinControl& emoticons = Controller().GetEmoticonGroup();
            EXPECT_EQ(height, emoticons.GetTop() + emoticons.GetHeight() +
                                  2 * (g_layoutGapY + g_layoutTop));
            Controller().Destroy();
            ptest::SettleOnScreen();
        }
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
