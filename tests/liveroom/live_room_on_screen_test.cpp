#include "room_fixture.h"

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

const bool s_registered = [] {
    if (ptest::IsOnScreenRun(ptest::ON_SCREEN_WINDOW_MANAGER) ||
        ptest::IsOnScreenRun(ptest::ON_SCREEN_ICEWM)) {
        ::testing::RegisterTest(
            "RoomOpeningOnScreenTest", "TitleBarOnTheScreen", nullptr, nullptr, __FILE__, __LINE__,
            []() -> ::testing::Test* { return new CRoomOpensWithItsTitleBarOnScreen; });
        ::testing::RegisterTest(
            "RoomMaximiseOnScreenTest", "StaysPut", nullptr, nullptr, __FILE__, __LINE__,
            []() -> ::testing::Test* { return new CRoomStaysPutWhenMaximised; });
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

} // namespace
