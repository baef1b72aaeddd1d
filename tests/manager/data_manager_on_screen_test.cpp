#include "manager_database_fixture.h"

#include "manager/data_manager_form.h"
#include "platform/drawing/screen.h"
#include "platform/testing/on_screen.h"
#include "support/data_manager_form_probe.h"

#include <string>
#include <vector>

namespace {

// Under a window manager, the data manager brought back from maximised stands beside the room in
// the space there (on a laptop's 1366 x 768 screen about 910 columns, narrower than the product
// and quiz pages' controls reach; on 1920 x 1080 the whole height, where the window manager may
// tell Qt where it put the window only after the program looked), and on every page each control
// can be scrolled into view whole, with its caption whole.
class CDataManagerOnScreenTest : public CManagerDatabaseTest {
public:
    void TestBody() override {
        CRoomStandIn room;
        room.SetBorderStyle(CWinForm::BORDER_SIZABLE);
        room.SetKeptClear(true);
        ASSERT_NE(room.Open(), 0);
        ASSERT_TRUE(ptest::WaitUntilFramed(room));
        CDataManagerForm form;
        ASSERT_NE(form.Open(), 0);
        ASSERT_TRUE(ptest::WaitUntilFramed(form));
        ASSERT_TRUE(
            ptest::WaitOnScreen([&] { return form.GetWindowState() == CWinForm::SHOW_MAXIMIZED; }));
        form.SetShowState(CWinForm::SHOW_NORMAL);
        ASSERT_TRUE(
            ptest::WaitOnScreen([&] { return form.GetWindowState() == CWinForm::SHOW_NORMAL; }));
        // The window manager may place the restored frame in more than one step, and the form
        // puts right a place that landed low once the window manager has finished.
        const auto beside = [&] {
            return form.GetLeft() >= room.GetLeft() + room.GetWidth() &&
                   ptest::FindControlsOutsideParents(form).empty() &&
                   ptest::FindControlsNotShownWhole(form).empty();
        };
        EXPECT_TRUE(ptest::WaitOnScreen(beside))
            << "at " << form.GetLeft() << "," << form.GetTop() << " " << form.GetWidth() << " x "
            << form.GetHeight() << ", the room " << room.GetWidth() << " wide";
        ptest::SettleOnScreen();
        EXPECT_LE(form.GetWidth(), GetScreenWidth() - room.GetLeft() - room.GetWidth())
            << "not the space beside the room";
        for (int page = 0; page < 4; ++page) {
            SCOPED_TRACE(page);
            ptest::UserSelectTab(CDataManagerFormProbe(form).GetTabControl(), page);
            ptest::SettleOnScreen();
            EXPECT_EQ(ptest::FindControlsNotShownWhole(form), std::vector<std::string>());
            EXPECT_EQ(ptest::FindControlsOutsideParents(form), std::vector<std::string>());
            EXPECT_EQ(ptest::FindClippedCaptions(form), std::vector<std::string>());
        }
        // Maximised again by the window manager, as its maximise button does, it stays so (icewm
        // took it back at once, the data manager's own move rule undoing it).
        ptest::MaximiseByWindowManager(form, true);
        int width = 0;
        int height = 0;
        EXPECT_TRUE(ptest::WaitOnScreen([&] {
            return form.GetWindowState() == CWinForm::SHOW_MAXIMIZED &&
                   ptest::ReadOuterSizeOnScreen(form, width, height) && width >= GetScreenWidth();
        })) << "not maximised: "
            << width << " x " << height << " on screen";
        ptest::SettleOnScreen();
        ptest::SettleOnScreen();
        EXPECT_EQ(form.GetWindowState(), CWinForm::SHOW_MAXIMIZED) << "maximised, then taken back";
        ASSERT_TRUE(ptest::ReadOuterSizeOnScreen(form, width, height));
        EXPECT_GE(width, GetScreenWidth()) << "its frame's borders may lie past the edges";
        form.Destroy();
        room.Destroy();
        ptest::SettleOnScreen();
    }
};

const bool s_registered = [] {
    if (ptest::IsOnScreenRun(ptest::ON_SCREEN_WINDOW_MANAGER) ||
        ptest::IsOnScreenRun(ptest::ON_SCREEN_ICEWM))
        ::testing::RegisterTest(
            "DataManagerOnScreenTest", "EveryControlReachableWholeBesideTheRoom", nullptr, nullptr,
            __FILE__, __LINE__, []() -> ::testing::Test* { return new CDataManagerOnScreenTest; });
    return true;
}();

TEST(DataManagerOnScreenRunTest, RestoredBesideTheRoomOnALaptopAndAFullHdScreen) {
    for (const char* screen : {"1366x768x24", "1920x1080x24"}) {
        SCOPED_TRACE(screen);
        ptest::RunOnPrivateDisplay(ptest::ON_SCREEN_WINDOW_MANAGER, screen, true,
                                   "DataManagerOnScreenTest");
    }
}

TEST(DataManagerOnScreenRunTest, MaximisedAgainUnderIcewm) {
    ptest::RunOnPrivateDisplay(ptest::ON_SCREEN_ICEWM, "1366x768x24", true,
                               "DataManagerOnScreenTest");
}

} // namespace
