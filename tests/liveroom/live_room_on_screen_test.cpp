#include "room_fixture.h"

#include "manager/data_manager_form.h"
#include "platform/testing/on_screen.h"

#include <string>

namespace {

std::string Describe(const ptest::COnScreenRect& r) {
    return std::to_string(r.width) + " x " + std::to_string(r.height) + " at " +
           std::to_string(r.left) + "," + std::to_string(r.top);
}

bool IsSame(const ptest::COnScreenRect& a, const ptest::COnScreenRect& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

// The live room as the program opens it, once in the run, on a streamer's laptop screen
// (1366 x 768: its work area is shorter than the room with its frame).
class CRoomOnScreenTest : public CRoomFixture {
protected:
    // On real time: the window manager answers in real time, and the room's placement waits for
    // its answers.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(m_env.StartRoomSurroundings("room", m_app));
        ptest::DisableVirtualTime();
        m_root = m_env.GetRoot();
        ASSERT_NO_FATAL_FAILURE(testenv::CLiveRoomTestEnv::OpenRoom(m_room));
        ASSERT_TRUE(ptest::WaitUntilFramed(m_room));
    }

    ptest::COnScreenPlace ReadPlace() {
        ptest::COnScreenPlace place;
        EXPECT_TRUE(ptest::ReadPlaceOnScreen(m_room, place));
        return place;
    }

    // Framed, the frame's top-left corner at the work area's.
    bool IsAtTheWorkAreasCorner() {
        const ptest::COnScreenPlace place = ReadPlace();
        return place.frame.height > place.client.height && place.frame.top == place.workArea.top &&
               place.frame.left == place.workArea.left;
    }
};

// The streamer drags the room by its title bar and closes it by its close box: the frame's top
// lies in the work area, at its corner, though the room is taller than the work area (icewm
// lifted a window it had first made shorter and that then took its size back, until its title
// bar was above the screen).
class CRoomOpensWithItsTitleBarOnScreen : public CRoomOnScreenTest {
public:
    void TestBody() override {
        EXPECT_TRUE(ptest::WaitOnScreen([this] { return IsAtTheWorkAreasCorner(); }))
            << "frame " << Describe(ReadPlace().frame) << ", work area "
            << Describe(ReadPlace().workArea);
        ptest::SettleOnScreen();
        ptest::SettleOnScreen();
        EXPECT_TRUE(IsAtTheWorkAreasCorner()) << "frame " << Describe(ReadPlace().frame)
                                              << ", work area " << Describe(ReadPlace().workArea);
        EXPECT_EQ(ReadPlace().client.width, 450);
        EXPECT_EQ(ReadPlace().client.height, 800);
    }
};

// The room is fixed at its size: the window manager's maximise (its button, a double click on
// the title bar and a pager's request all come to this request) leaves it where it is, at its
// size, so a broadcasting tool's capture region keeps every row and column (openbox moved it by
// a pixel for good).
class CRoomStaysPutWhenMaximised : public CRoomOnScreenTest {
public:
    void TestBody() override {
        EXPECT_TRUE(ptest::WaitOnScreen([this] { return IsAtTheWorkAreasCorner(); }))
            << "frame " << Describe(ReadPlace().frame);
        ptest::SettleOnScreen();
        const ptest::COnScreenRect before = ReadPlace().client;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ptest::MaximiseByWindowManager(m_room, true);
            ptest::SettleOnScreen();
            ptest::SettleOnScreen();
            EXPECT_FALSE(
                ptest::WaitOnScreen([&] { return !IsSame(ReadPlace().client, before); }, 500))
                << "maximised: client " << Describe(ReadPlace().client) << ", was "
                << Describe(before);
            EXPECT_EQ(m_room.GetWindowState(), CWinForm::SHOW_NORMAL);
            ptest::MaximiseByWindowManager(m_room, false);
            ptest::SettleOnScreen();
            ptest::SettleOnScreen();
            EXPECT_TRUE(IsSame(ReadPlace().client, before))
                << "restored: client " << Describe(ReadPlace().client) << ", was "
                << Describe(before);
        }
    }
};

// The streamer closes the data manager, maximised over the room, with its close box, again and
// again: the room's picture comes back, and at no moment is the room's region black on the
// screen, where a broadcasting tool captures it (icewm showed the emptied frame of the closed
// window, black, for a moment, in about half the closes).
class CRoomCaptureStaysLitWhenTheManagerCloses : public CRoomOnScreenTest {
public:
    void TestBody() override {
        ASSERT_TRUE(ptest::WaitOnScreen([this] { return IsAtTheWorkAreasCorner(); }));
        ptest::SettleOnScreen();
        const ptest::COnScreenPlace place = ReadPlace();
        // A band across the middle of the room's picture, on the screen on any screen size.
        const ptest::COnScreenRect band = {place.client.left, place.workArea.height / 2,
                                           place.client.width, 40};
        constexpr int CLOSES = 8;
        for (int close = 0; close < CLOSES; ++close) {
            SCOPED_TRACE(close);
            CDataManagerForm manager;
            ASSERT_NE(manager.Open(), 0);
            ASSERT_TRUE(ptest::WaitUntilFramed(manager));
            ASSERT_TRUE(ptest::WaitOnScreen(
                [&] { return manager.GetWindowState() == CWinForm::SHOW_MAXIMIZED; }));
            ptest::SettleOnScreen();
            ptest::CBlackRegionWatch watch(band);
            ptest::CloseByWindowManager(manager);
            ASSERT_TRUE(ptest::WaitOnScreen([&] { return !manager.HasWindow(); }));
            ptest::SettleOnScreen();
            ptest::SettleOnScreen();
            ASSERT_TRUE(watch.Stop()) << "the screen could not be looked at";
            EXPECT_EQ(watch.GetBlackLookCount(), 0) << "black at " << watch.GetBlackLookCount()
                                                    << " of " << watch.GetLookCount() << " looks";
        }
    }
};

const bool s_registered = [] {
    if (ptest::IsOnScreenRun(ptest::ON_SCREEN_WINDOW_MANAGER) ||
        ptest::IsOnScreenRun(ptest::ON_SCREEN_ICEWM)) {
        ::testing::RegisterTest(
            "RoomOpeningOnScreenTest", "TitleBarOnTheScreen", nullptr, nullptr, __FILE__, __LINE__,
            []() -> ::testing::Test* { return new CRoomOpensWithItsTitleBarOnScreen; });
        ::testing::RegisterTest(
            "RoomMaximiseOnScreenTest", "StaysPut", nullptr, nullptr, __FILE__, __LINE__,
            []() -> ::testing::Test* { return new CRoomStaysPutWhenMaximised; });
        ::testing::RegisterTest("RoomCaptureOnScreenTest", "StaysLitWhenTheManagerCloses", nullptr,
                                nullptr, __FILE__, __LINE__, []() -> ::testing::Test* {
                                    return new CRoomCaptureStaysLitWhenTheManagerCloses;
                                });
    }
    return true;
}();

// Each in a run of its own, where the room opens as the program opens it: once.
TEST(RoomOnScreenRunTest, OpensWithItsTitleBarOnTheScreen) {
    for (const char* run : {ptest::ON_SCREEN_WINDOW_MANAGER, ptest::ON_SCREEN_ICEWM}) {
        SCOPED_TRACE(run);
        ptest::RunOnPrivateDisplay(run, "1366x768x24", true, "RoomOpeningOnScreenTest");
    }
}

TEST(RoomOnScreenRunTest, StaysPutWhenTheWindowManagerMaximisesIt) {
    for (const char* run : {ptest::ON_SCREEN_WINDOW_MANAGER, ptest::ON_SCREEN_ICEWM}) {
        SCOPED_TRACE(run);
        ptest::RunOnPrivateDisplay(run, "1366x768x24", true, "RoomMaximiseOnScreenTest");
    }
}

TEST(RoomOnScreenRunTest, CaptureStaysLitWhenTheDataManagerCloses) {
    for (const char* run : {ptest::ON_SCREEN_WINDOW_MANAGER, ptest::ON_SCREEN_ICEWM}) {
        SCOPED_TRACE(run);
        ptest::RunOnPrivateDisplay(run, "1366x768x24", true, "RoomCaptureOnScreenTest");
    }
}

} // namespace
