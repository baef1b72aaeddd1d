/*
 * Tests for the live room's media players, run on the room fixture with a fake media backend in
 * place of real playback. Each test adds videos through the room's own calls, reaches the
 * resulting players through CLiveRoomFormProbe or GetCoursePlayers, and checks their window,
 * placement and flags. Engine finds the fake backend behind a player, so a test can read its open,
 * play and pause counts and emit media events such as LOADED. Together the tests cover starting
 * placement from config, silence and hiding until loaded, routing of play-state changes by id,
 * parking of the quiz player, mouse dragging and locking, and clearing of custom players.
 */
#include "platform/system/files.h"
#include "platform/testing/fake_media.h"
#include "room_fixture.h"
#include "support/live_room_form_probe.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LiveRoomPlayersTest : public CRoomFixture {
protected:
    // Returns the fake backend that plays this player's media. A player with no backend fails the
    // expectation but still gets a usable object back, so the test goes on and reports more than
    // that one failure.
    static ptest::CFakeMediaBackend& Engine(const CMediaPlayer& player) {
        ptest::CFakeMediaBackend* engine = ptest::FindFakeMediaBackend(player);
        EXPECT_NE(engine, nullptr);
        // A single default object shared by every lookup that fails, so counts read from it are
        // not tied to any one player.
        static ptest::CFakeMediaBackend none;
        return engine != nullptr ? *engine : none;
    }
};

TEST_F(LiveRoomPlayersTest, ListPlayersStartSilentHiddenAndInPlace) {
    // Course videos are placed from these two keys; custom and product videos do not read them, as
    // the cases below show.
    WriteConfigInt("edu_x", 20);
    WriteConfigInt("edu_y", 40);
    const std::string video = MakeFile("clip.mp4");
    m_room.AddCustomVideo(video, 320, 180);
    m_room.AddCustomVideo(video, 160, 90);
    m_room.AddProductVideo(video, 9, 300, 200, 100);
    m_room.AddCourseVideo(video);
    // Lets queued work from the four additions run before any player is inspected.
    ptest::RunUntilIdle();

    const struct {
        const char* what;
        const CMediaPlayer* player;
        int left, top, width, height;
        bool disabled;
    } cases[] = {
        // Nothing writes "cus_1" / "cus_2": both custom videos start at one place.
        {"custom 0", CLiveRoomFormProbe(m_room).GetCustomPlayers()[0].get(), 50, 200, 320, 180,
         false},
        {"custom 1", CLiveRoomFormProbe(m_room).GetCustomPlayers()[1].get(), 50, 200, 160, 90,
         false},
        {"product 0", CLiveRoomFormProbe(m_room).GetProductPlayers()[0].get(), 9, 300, 200, 100,
         true},
        {"course", m_room.GetCoursePlayers()[0].get(), 20, 40, 416, 234, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CMediaPlayer& player = *c.player;
        ASSERT_TRUE(player.HasWindow());
        EXPECT_EQ(player.GetLeft(), c.left);
        EXPECT_EQ(player.GetTop(), c.top);
        EXPECT_EQ(player.GetWidth(), c.width);
        EXPECT_EQ(player.GetHeight(), c.height);
        EXPECT_EQ(player.IsDisabled(), c.disabled);
        EXPECT_EQ(player.GetUrl(), video);
        EXPECT_EQ(player.GetUiMode(), "none");
        EXPECT_TRUE(player.IsStretchToFit());
        EXPECT_TRUE(player.IsMute());
        EXPECT_EQ(player.GetVolume(), 0);
        EXPECT_TRUE(player.IsAutoStart());
        // Hidden until the media is open, so a file that cannot play shows no black box.
        EXPECT_FALSE(player.IsVisible());
        // The backend must already hold the file and at least one play request while the player is
        // still hidden.
        ptest::CFakeMediaBackend& engine = Engine(player);
        EXPECT_EQ(engine.openedUrl, video);
        EXPECT_GE(engine.playCount, 1);
        // Loading is what reveals the player: the same player was hidden by the check just above.
        engine.Emit(CMediaEvent::LOADED);
        EXPECT_TRUE(player.IsVisible());
    }
}

// config.ini may be edited by hand: a stored place is held to window coordinates before the
// player's rectangle is computed from it.
TEST_F(LiveRoomPlayersTest, StoredPlacesAreHeldToWindowCoordinates) {
    // Values that fit an int but not a window coordinate: the course player is expected at 32767
    // and -32768.
    WriteConfigText("edu_x", "2147483647");
    WriteConfigText("edu_y", "-2147483648");
    // Too large even for an int, yet it is expected to end at 32767 for the first custom player's
    // left and top alike.
    WriteConfigText("cus_1", "99999999999");
    const std::string video = MakeFile("clip.mp4");
    m_room.AddCourseVideo(video);
    m_room.AddCustomVideo(video, 320, 180);
    const CMediaPlayer& course = *m_room.GetCoursePlayers()[0];
    EXPECT_EQ(course.GetLeft(), 32767);
    EXPECT_EQ(course.GetTop(), -32768);
    const CMediaPlayer& custom = *CLiveRoomFormProbe(m_room).GetCustomPlayers()[0];
    EXPECT_EQ(custom.GetLeft(), 32767);
    EXPECT_EQ(custom.GetTop(), 32767);
}

// Each play-state change reaches the player its id names, and nothing else; a stop (which
// follows each end) asks nothing of any player: the player loops by itself, in the file's time,
// where a play from the room would come a turn of the UI thread late.
TEST_F(LiveRoomPlayersTest, PlayStatesReachThePlayerTheirIdNames) {
    const std::string video = MakeFile("clip.mp4");
    m_room.PlayQuizVideo(video, 9, 130);
    // Starts the main player hidden like the others, so each case can check which player the
    // change shows.
    CLiveRoomFormProbe(m_room).GetMainPlayer().Hide();
    m_room.AddCourseVideo(video);
    m_room.AddCustomVideo(video, 160, 90);
    m_room.AddProductVideo(video, 0, 0, 100, 100);
    m_room.AddProductVideo(video, 0, 100, 100, 100);
    // Index order here is what shown refers to: 0 quiz, 1 course, 2 first custom, 3 first product,
    // 4 second product.
    CMediaPlayer* players[] = {
        &CLiveRoomFormProbe(m_room).GetMainPlayer(),
        m_room.GetCoursePlayers()[0].get(),
        CLiveRoomFormProbe(m_room).GetCustomPlayers()[0].get(),
        CLiveRoomFormProbe(m_room).GetProductPlayers()[0].get(),
        CLiveRoomFormProbe(m_room).GetProductPlayers()[1].get(),
    };
    const struct {
        int id;
        int state;
        int shown; // index into players, -1: none
    } cases[] = {
        {1, 9, 0},     {2, 10, 1},   {100, 10, 2}, {1001, 9, 4},  {100, 1, -1},
        {1001, 1, -1}, {2, 1, -1},   {50, 9, -1},  {2000, 9, -1}, {101, 9, -1},
        {1002, 1, -1}, {100, 3, -1}, {1, 8, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id) + ", state " + std::to_string(c.state));
        // All five players are hidden and their play counts recorded before each case, so a case
        // sees only the effect of its own change.
        int plays[5];
        for (int i = 0; i < 5; ++i) {
            players[i]->Hide();
            plays[i] = Engine(*players[i]).playCount;
        }
        // For example id 1001 with state 9 must show players[4] alone, while ids 50, 101, 1002 and
        // 2000 name no existing player and show none.
        m_room.OnPlayStateChange(m_room, c.id, c.state);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(players[i]->IsVisible(), i == c.shown) << i;
            // No case, whatever its state, may send a new play request to any player.
            EXPECT_EQ(Engine(*players[i]).playCount, plays[i]) << i;
        }
    }
}

TEST_F(LiveRoomPlayersTest, QuizVideoPlaysOnlyAnExistingFileAndParksAgain) {
    CMediaPlayer& player = CLiveRoomFormProbe(m_room).GetMainPlayer();
    // A path under the test folder that is never created.
    m_room.PlayQuizVideo((m_root / "missing.mp4").string(), 9, 130);
    EXPECT_EQ(player.GetLeft(), -1);
    EXPECT_EQ(player.GetWidth(), 1);
    // Nothing was opened: no engine was even made for it.
    EXPECT_EQ(ptest::FindFakeMediaBackend(player), nullptr);
    // Not visible: nothing to stop.
    m_room.StopMainPlayer();
    EXPECT_EQ(player.GetLeft(), -1);

    const std::string video = MakeFile("quiz.mp4");
    m_room.PlayQuizVideo(video, 9, 130);
    EXPECT_EQ(player.GetLeft(), 9);
    EXPECT_EQ(player.GetTop(), 130);
    EXPECT_EQ(player.GetWidth(), 416);
    EXPECT_EQ(player.GetHeight(), 234);
    EXPECT_EQ(player.GetUrl(), video);
    EXPECT_EQ(Engine(player).openedUrl, video);
    EXPECT_GE(Engine(player).playCount, 1);
    // Made now, with the silence the room gave the parked player.
    EXPECT_TRUE(Engine(player).muted);
    EXPECT_EQ(Engine(player).volume, 0);
    Engine(player).Emit(CMediaEvent::LOADED);
    EXPECT_TRUE(player.IsVisible());

    // Stopping puts the player back to the parked size and place, hidden, with an undefined play
    // state, ready for the next quiz video.
    m_room.StopMainPlayer();
    EXPECT_FALSE(player.IsVisible());
    EXPECT_EQ(player.GetLeft(), -1);
    EXPECT_EQ(player.GetTop(), -1);
    EXPECT_EQ(player.GetWidth(), 1);
    EXPECT_EQ(player.GetHeight(), 1);
    EXPECT_EQ(player.GetPlayState(), PLAYSTATE_UNDEFINED);
}

// Pressing pauses, moving drags (the quiz video saves where it goes, for the quiz title),
// releasing resumes; course and product videos take no mouse input.
TEST_F(LiveRoomPlayersTest, QuizAndCustomVideosAreDraggedWithTheLeftButton) {
    const std::string video = MakeFile("clip.mp4");
    m_room.PlayQuizVideo(video, 9, 130);
    m_room.AddCustomVideo(video, 160, 90);
    m_room.AddCourseVideo(video);
    m_room.AddProductVideo(video, 9, 500, 100, 100);
    const struct {
        const char* what;
        const CMediaPlayer* player;
        bool drags;
        bool savesPosition;
    } cases[] = {
        {"quiz", &CLiveRoomFormProbe(m_room).GetMainPlayer(), true, true},
        {"custom", CLiveRoomFormProbe(m_room).GetCustomPlayers()[0].get(), true, false},
        {"course", m_room.GetCoursePlayers()[0].get(), false, false},
        {"product", CLiveRoomFormProbe(m_room).GetProductPlayers()[0].get(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CMediaPlayer& player = *c.player;
        // Removed before each case so that a player that does not save leaves no config file
        // behind at all.
        std::filesystem::remove(ConfigPath());
        ptest::CFakeMediaBackend& engine = Engine(player);
        const int left = player.GetLeft();
        const int top = player.GetTop();
        const int width = player.GetWidth();
        const int pauses = engine.pauseCount;
        const int plays = engine.playCount;

        // The right button does nothing.
        ptest::PlayerMouse(player, ptest::PLAYER_MOUSE_DOWN, 2, 10, 10);
        EXPECT_EQ(engine.pauseCount, pauses);

        ptest::PlayerMouse(player, ptest::PLAYER_MOUSE_DOWN, 1, 10, 10);
        EXPECT_EQ(engine.pauseCount - pauses, c.drags ? 1 : 0);
        // Positions in the player's own coordinates: the player follows the cursor.
        ptest::PlayerMouse(player, ptest::PLAYER_MOUSE_MOVE, 1, 30, 50);
        // The press was at 10,10 and the move is to 30,50 in the player's coordinates, so a
        // dragging player moves by 20,40.
        const int dx = c.drags ? 20 : 0;
        const int dy = c.drags ? 40 : 0;
        EXPECT_EQ(player.GetLeft(), left + dx);
        EXPECT_EQ(player.GetTop(), top + dy);
        EXPECT_EQ(player.GetWidth(), width);
        if (c.savesPosition) {
            EXPECT_EQ(ReadConfigInt("subs_x", "-1"), left + dx);
            EXPECT_EQ(ReadConfigInt("subs_y", "-1"), top + dy);
        }
        // The player has already moved by 20,40; the cursor is now 5,10 from the grab point, so
        // the total move is 25,50.
        ptest::PlayerMouse(player, ptest::PLAYER_MOUSE_MOVE, 1, 15, 20);
        EXPECT_EQ(player.GetLeft(), left + (c.drags ? 25 : 0));
        EXPECT_EQ(player.GetTop(), top + (c.drags ? 50 : 0));
        if (c.savesPosition) {
            EXPECT_EQ(ReadConfigInt("subs_x", "-1"), left + 25);
            EXPECT_EQ(ReadConfigInt("subs_y", "-1"), top + 50);
        } else {
            // Course, product and custom players write nothing while dragged.
            EXPECT_FALSE(FileExists(ConfigPath()));
        }

        // Releasing resumes play once, balancing the single pause from the press.
        ptest::PlayerMouse(player, ptest::PLAYER_MOUSE_UP, 1, 15, 20);
        EXPECT_EQ(engine.playCount - plays, c.drags ? 1 : 0);
        // Released: moving no longer drags.
        ptest::PlayerMouse(player, ptest::PLAYER_MOUSE_MOVE, 0, 100, 100);
        EXPECT_EQ(player.GetLeft(), left + (c.drags ? 25 : 0));
    }
}

TEST_F(LiveRoomPlayersTest, LockingStopsMouseInputOnQuizAndCustomVideos) {
    const std::string video = MakeFile("clip.mp4");
    m_room.PlayQuizVideo(video, 9, 130);
    m_room.AddCustomVideo(video, 160, 90);
    m_room.AddCourseVideo(video);
    m_room.AddProductVideo(video, 9, 500, 100, 100);
    CMediaPlayer& quiz = CLiveRoomFormProbe(m_room).GetMainPlayer();
    const CMediaPlayer& custom = *CLiveRoomFormProbe(m_room).GetCustomPlayers()[0];

    // Any nonzero value is not tested here; 1 locks and 0 unlocks.
    m_room.SetPlayersLocked(1);
    EXPECT_TRUE(quiz.IsDisabled());
    EXPECT_TRUE(custom.IsDisabled());
    const int pauses = Engine(quiz).pauseCount;
    ptest::PlayerMouse(quiz, ptest::PLAYER_MOUSE_DOWN, 1, 10, 10);
    EXPECT_EQ(Engine(quiz).pauseCount, pauses);
    // A custom video added while locked takes input; course and product ones never do.
    m_room.AddCustomVideo(video, 160, 90);
    EXPECT_FALSE(CLiveRoomFormProbe(m_room).GetCustomPlayers()[1]->IsDisabled());

    m_room.SetPlayersLocked(0);
    EXPECT_FALSE(quiz.IsDisabled());
    EXPECT_FALSE(custom.IsDisabled());
    EXPECT_TRUE(m_room.GetCoursePlayers()[0]->IsDisabled());
    EXPECT_TRUE(CLiveRoomFormProbe(m_room).GetProductPlayers()[0]->IsDisabled());
    ptest::PlayerMouse(quiz, ptest::PLAYER_MOUSE_DOWN, 1, 10, 10);
    EXPECT_EQ(Engine(quiz).pauseCount, pauses + 1);
    // Releases the button, so the quiz player is not left in the middle of a drag.
    ptest::PlayerMouse(quiz, ptest::PLAYER_MOUSE_UP, 1, 10, 10);
}

TEST_F(LiveRoomPlayersTest, ClearingTheCustomModulesDestroysTheirVideosOnly) {
    const std::string video = MakeFile("clip.mp4");
    m_room.AddCustomVideo(video, 160, 90);
    m_room.AddCourseVideo(video);
    // Taken before clearing, so it can be checked after the room's list has been emptied.
    const CMediaPlayer custom = *CLiveRoomFormProbe(m_room).GetCustomPlayers()[0];
    m_room.ClearCustomPlayers();
    ptest::RunUntilIdle();
    EXPECT_TRUE(CLiveRoomFormProbe(m_room).GetCustomPlayers().empty());
    EXPECT_FALSE(custom.HasWindow());
    // Clearing touches only the custom list; the course player is still there.
    EXPECT_EQ(m_room.GetCoursePlayers().size(), 1u);
    // The next one is custom player 0 again, with its id.
    m_room.AddCustomVideo(video, 160, 90);
    // The new player takes index 0 and answers to the base id, so ids are reused after a clear
    // rather than counted on.
    m_room.OnPlayStateChange(m_room, PLAYER_ID_CUSTOM_BASE, PLAYSTATE_READY);
    EXPECT_TRUE(CLiveRoomFormProbe(m_room).GetCustomPlayers()[0]->IsVisible());
}

} // namespace
