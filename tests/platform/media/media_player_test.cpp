#include "platform/drawing/resources.h"
#include "platform/forms/win_form.h"
#include "platform/hooks/platform_hooks.h"
#include "platform/media/gif_view.h"
#include "platform/media/media_module.h"
#include "platform/media/media_player.h"
#include "platform/media/sound_player.h"
#include "platform/testing/fake_media.h"
#include "platform/testing/platform_test.h"
#include "real_time_loop.h"
#include "red_video.h"
#include "support/pcm_wav.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern "C" CMediaModule* PlumvaneMediaModule(int version);

namespace {

using CEvent = CMediaEvent;
using wavmake::MakeWav;

class MediaPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ptest::UseFakeMediaBackend();
        ASSERT_NE(form.Open(), 0);
        video = QDir(dir.path()).filePath("clip.mp4").toStdString();
        QFile file(QString::fromStdString(video));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not decoded by the fake");
    }
    void TearDown() override {
        form.Destroy();
        ptest::ReleaseHeldMediaBackends();
        ptest::UseModuleMediaBackend();
    }

    // A player set up as the live room sets up its players, recording every state it reports.
    void MakePlayer(bool autoStart) {
        ASSERT_TRUE(player.Create(form, 0, 0, 1, 1));
        player.SetUiMode("none");
        player.SetEnableContextMenu(false);
        player.SetStretchToFit(true);
        player.SetMute(true);
        player.SetVolume(0);
        player.SetAutoStart(autoStart);
        player.Close();
        player.Bind(EVT_PLAY_STATE_CHANGED, [this](CObjectBase&, int, int state) {
            states.push_back(state);
            return 0;
        });
    }
    ptest::CFakeMediaBackend& Fake() {
        ptest::CFakeMediaBackend* fake = ptest::FindFakeMediaBackend(player);
        EXPECT_NE(fake, nullptr);
        return *fake;
    }

    CWinForm form;
    CMediaPlayer player;
    QTemporaryDir dir;
    std::string video;
    std::vector<int> states;
};

// Each case sets a URL, lets the engine report a sequence and lists the states the program
// sees. A missing file or an engine failure must never show up as 9, 10 or 3.
TEST_F(MediaPlayerTest, StateMappingFromEngineEvents) {
    struct CCase {
        const char* name;
        bool autoStart;
        bool missingFile;
        std::vector<CEvent> events;
        std::vector<int> want;
    };
    const CCase cases[] = {
        {"auto start: transitioning then playing",
         true,
         false,
         {CEvent::LOADED, CEvent::PLAYING},
         {9, 3}},
        {"no auto start: transitioning then ready", false, false, {CEvent::LOADED}, {9, 10}},
        {"end of media: ended then stopped",
         true,
         false,
         {CEvent::LOADED, CEvent::PLAYING, CEvent::ENDED},
         {9, 3, 8, 1}},
        {"pause and stop",
         true,
         false,
         {CEvent::LOADED, CEvent::PLAYING, CEvent::PAUSED, CEvent::STOPPED},
         {9, 3, 2, 1}},
        {"engine says playing before the media is open",
         true,
         false,
         {CEvent::PLAYING, CEvent::LOADED, CEvent::PLAYING},
         {9, 3}},
        {"missing file reports nothing",
         true,
         true,
         {CEvent::LOADED, CEvent::PLAYING, CEvent::ENDED},
         {}},
        {"undecodable file reports nothing",
         true,
         false,
         {CEvent::FAILED, CEvent::LOADED, CEvent::PLAYING},
         {}},
        {"failure after opening stops the reports",
         true,
         false,
         {CEvent::LOADED, CEvent::FAILED, CEvent::PLAYING},
         {9}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        player = CMediaPlayer();
        states.clear();
        MakePlayer(c.autoStart);
        // A missing file opens nothing; the engine that reports is the one of earlier media.
        if (c.missingFile)
            player.SetUrl(video);
        const int playsBefore = c.missingFile ? Fake().playCount : 0;
        states.clear();
        const std::string url = c.missingFile ? video + ".gone" : video;
        player.SetUrl(url);
        EXPECT_EQ(Fake().openedUrl, c.missingFile ? "" : url);
        EXPECT_EQ(Fake().playCount - playsBefore, c.autoStart && !c.missingFile ? 1 : 0);
        for (CEvent event : c.events)
            Fake().Emit(event);
        EXPECT_EQ(states, c.want);
        player.Destroy();
    }
}

TEST_F(MediaPlayerTest, LoopsOnStoppedButNeverRestartsAClosedPlayer) {
    MakePlayer(true);
    // The live room's rule: play again on 1.
    player.Bind(EVT_PLAY_STATE_CHANGED, [this](CObjectBase&, int, int state) {
        states.push_back(state);
        if (state == PLAYSTATE_STOPPED)
            player.GetControls().Play();
        return 0;
    });
    player.SetUrl(video);
    Fake().Emit(CEvent::LOADED);
    Fake().Emit(CEvent::PLAYING);
    Fake().Emit(CEvent::ENDED);
    EXPECT_EQ(Fake().playCount, 2); // auto start, then the loop
    EXPECT_EQ(states, (std::vector<int>{9, 3, 8, 1}));

    player.Close();
    EXPECT_EQ(player.GetPlayState(), PLAYSTATE_UNDEFINED);
    EXPECT_EQ(Fake().openedUrl, "");
    Fake().Emit(CEvent::STOPPED);
    Fake().Emit(CEvent::PLAYING);
    player.GetControls().Play();
    EXPECT_EQ(Fake().playCount, 2);
    EXPECT_EQ(states, (std::vector<int>{9, 3, 8, 1}));
}

TEST_F(MediaPlayerTest, SettingsReachTheEngineAndSurviveCreation) {
    // Set before the window exists, applied when it is made.
    player.SetMute(true);
    player.SetVolume(140);
    player.SetUrl(video);
    ASSERT_TRUE(player.Create(form, 0, 0, 10, 10));
    EXPECT_TRUE(Fake().muted);
    EXPECT_EQ(Fake().volume, 100);
    EXPECT_EQ(Fake().openedUrl, video);
    EXPECT_EQ(player.GetVolume(), 100);
    EXPECT_TRUE(player.IsAutoStart());
}

// The engine is made when media is first opened, not with the window (the live room makes a
// parked player before its first paint); what was set before reaches it then, and later
// changes go on reaching it.
TEST_F(MediaPlayerTest, EngineIsMadeWhenMediaFirstOpensWithTheSettingsGivenBefore) {
    MakePlayer(true); // mute, volume 0, closed: as the room parks its player
    EXPECT_EQ(ptest::FindFakeMediaBackend(player), nullptr);
    player.SetUrl(video + ".gone");
    EXPECT_EQ(ptest::FindFakeMediaBackend(player), nullptr);
    player.GetControls().Play();
    player.SetUrl(video);
    ASSERT_NE(ptest::FindFakeMediaBackend(player), nullptr);
    EXPECT_TRUE(Fake().muted);
    EXPECT_EQ(Fake().volume, 0);
    EXPECT_EQ(Fake().openedUrl, video);
    EXPECT_EQ(Fake().playCount, 1);
    player.SetVolume(30);
    player.SetMute(false);
    EXPECT_FALSE(Fake().muted);
    EXPECT_EQ(Fake().volume, 30);
}

// What the player's window shows after each step, frames coming through its sink as the
// engine's do. A frame delivered before a step reaches the player after it (the engine's render
// thread hands frames over through the loop), so each case also covers a late frame.
TEST_F(MediaPlayerTest, ShowsOnlyFramesOfTheMediaOpenNow) {
    constexpr std::uint32_t BLACK = 0x000000;
    constexpr std::uint32_t RED = 0xFF0000;
    constexpr std::uint32_t BLUE = 0x0000FF;
    const std::string other = QDir(dir.path()).filePath("other.mp4").toStdString();
    QFile otherFile(QString::fromStdString(other));
    ASSERT_TRUE(otherFile.open(QIODevice::WriteOnly));
    otherFile.write("also not decoded");
    otherFile.close();

    enum class CStep { CLOSE, MISSING_FILE, EMPTY_URL, OTHER_VIDEO, SAME_VIDEO_AGAIN };
    struct CCase {
        const char* name;
        CStep step;
        bool newFrameAfter; // the engine delivers a frame of what is open after the step
        std::uint32_t shown;
    };
    const CCase cases[] = {
        {"closed", CStep::CLOSE, false, BLACK},
        {"a missing file opened", CStep::MISSING_FILE, false, BLACK},
        {"an empty URL", CStep::EMPTY_URL, false, BLACK},
        {"another video, before its first frame", CStep::OTHER_VIDEO, false, BLACK},
        {"another video, with its first frame", CStep::OTHER_VIDEO, true, BLUE},
        {"the same video opened again", CStep::SAME_VIDEO_AGAIN, true, BLUE},
        {"closed, the engine still delivering", CStep::CLOSE, true, BLACK},
        {"a missing file, the engine still delivering", CStep::MISSING_FILE, true, BLACK},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        player = CMediaPlayer();
        MakePlayer(true);
        player.Move(0, 0, 64, 36);
        player.Show();
        player.SetUrl(video);
        Fake().DeliverFrame(RED);
        ptest::RunUntilIdle();
        ASSERT_TRUE(ptest::GrabControl(player).IsAll(RED));

        ptest::CFakeMediaBackend& engine = Fake();
        engine.DeliverFrame(RED); // on its way when the step is taken
        switch (c.step) {
        case CStep::CLOSE:
            player.Close();
            break;
        case CStep::MISSING_FILE:
            player.SetUrl(video + ".gone");
            break;
        case CStep::EMPTY_URL:
            player.SetUrl("");
            break;
        case CStep::OTHER_VIDEO:
            player.SetUrl(other);
            break;
        case CStep::SAME_VIDEO_AGAIN:
            player.SetUrl(video);
            break;
        }
        ptest::RunUntilIdle();
        if (c.newFrameAfter) {
            engine.DeliverFrame(BLUE);
            ptest::RunUntilIdle();
        }
        const ptest::CGrabbedPixels shown = ptest::GrabControl(player);
        EXPECT_EQ(shown.width, 64);
        EXPECT_TRUE(shown.IsAll(c.shown)) << std::hex << shown.At(32, 18);
        player.Destroy();
    }
}

// Stretched, a frame fills the window whatever its shape; otherwise it keeps its aspect and
// the rest is black.
TEST_F(MediaPlayerTest, FramesFillOrFitTheWindow) {
    MakePlayer(true);
    player.Move(0, 0, 80, 20);
    player.Show();
    player.SetUrl(video);
    Fake().DeliverFrame(0x00FF00, 40, 40);
    ptest::RunUntilIdle();
    EXPECT_TRUE(ptest::GrabControl(player).IsAll(0x00FF00));

    player.SetStretchToFit(false);
    const ptest::CGrabbedPixels fitted = ptest::GrabControl(player);
    EXPECT_EQ(fitted.At(40, 10), 0x00FF00u);
    EXPECT_EQ(fitted.At(5, 10), 0x000000u);
    EXPECT_EQ(fitted.At(75, 10), 0x000000u);
    // A new size is drawn at once, without waiting for the next frame.
    player.SetStretchToFit(true);
    player.Move(0, 0, 30, 60);
    const ptest::CGrabbedPixels resized = ptest::GrabControl(player);
    EXPECT_EQ(resized.height, 60);
    EXPECT_TRUE(resized.IsAll(0x00FF00));
}

// A frame needs no more memory than the biggest picture the program decodes (the same
// allocation bound). Over it, the media is refused as one the engine cannot play: nothing is
// shown, the engine opens nothing more, and a play or a later frame brings nothing back.
TEST_F(MediaPlayerTest, FramesOverThePictureBoundAreRefused) {
    const int bound = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1); // MiB: 512 x 512 at 4 bytes a pixel
    struct CCase {
        const char* name;
        int width;
        int height;
        bool shown;
    };
    const CCase cases[] = {
        {"within the bound", 512, 512, true},
        {"one line over", 512, 513, false},
        {"long and thin", 262145, 1, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        player = CMediaPlayer();
        states.clear();
        MakePlayer(true);
        player.Move(0, 0, 32, 18);
        player.Show();
        player.SetUrl(video);
        Fake().Emit(CEvent::LOADED);
        Fake().Emit(CEvent::PLAYING);
        Fake().DeliverFrame(0xFF0000, c.width, c.height);
        ptest::RunUntilIdle();
        EXPECT_TRUE(ptest::GrabControl(player).IsAll(c.shown ? 0xFF0000 : 0x000000));
        EXPECT_EQ(Fake().openedUrl, c.shown ? video : "");
        EXPECT_EQ(player.GetPlayState(), c.shown ? PLAYSTATE_PLAYING : PLAYSTATE_UNDEFINED);
        if (!c.shown) {
            const int plays = Fake().playCount;
            player.GetControls().Play();
            Fake().Emit(CEvent::PLAYING);
            Fake().DeliverFrame(0x0000FF, 16, 16);
            ptest::RunUntilIdle();
            EXPECT_EQ(Fake().playCount, plays);
            EXPECT_TRUE(ptest::GrabControl(player).IsAll(0x000000));
            EXPECT_EQ(states, (std::vector<int>{9, 3}));
        }
        player.Destroy();
    }
    QImageReader::setAllocationLimit(bound);
}

// The engine may come a while after the first media is set (the module opened off the UI
// thread): what the player was asked meanwhile is what the engine then does, and a player
// closed or gone meanwhile asks nothing of it.
TEST_F(MediaPlayerTest, WhatIsAskedBeforeTheEngineComesIsDoneWhenItComes) {
    enum class CStep { NOTHING, PAUSE, PAUSE_PLAY, CLOSE, OTHER_URL, DESTROY };
    struct CCase {
        const char* name;
        CStep step;
        std::string opened; // by the engine once it has come ("-": no engine wanted)
        int plays;
    };
    const std::string other = video + ".other.mp4";
    QFile otherFile(QString::fromStdString(other));
    ASSERT_TRUE(otherFile.open(QIODevice::WriteOnly));
    otherFile.write("not decoded either");
    otherFile.close();
    const CCase cases[] = {
        {"nothing more", CStep::NOTHING, video, 1},
        {"paused", CStep::PAUSE, video, 0},
        {"paused and played again", CStep::PAUSE_PLAY, video, 1},
        {"closed", CStep::CLOSE, "", 0},
        {"given another file", CStep::OTHER_URL, other, 1},
        {"destroyed", CStep::DESTROY, "-", 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        player = CMediaPlayer();
        states.clear();
        MakePlayer(true);
        ptest::HoldMediaBackends(true);
        player.SetUrl(video);
        EXPECT_EQ(ptest::FindFakeMediaBackend(player), nullptr);
        switch (c.step) {
        case CStep::NOTHING:
            break;
        case CStep::PAUSE:
            player.GetControls().Pause();
            break;
        case CStep::PAUSE_PLAY:
            player.GetControls().Pause();
            player.GetControls().Play();
            break;
        case CStep::CLOSE:
            player.Close();
            break;
        case CStep::OTHER_URL:
            player.SetUrl(other);
            break;
        case CStep::DESTROY:
            player.Destroy();
            break;
        }
        ptest::ReleaseHeldMediaBackends();
        if (c.opened == "-") {
            EXPECT_EQ(ptest::FindFakeMediaBackend(player), nullptr);
            continue;
        }
        ASSERT_NE(ptest::FindFakeMediaBackend(player), nullptr);
        EXPECT_EQ(Fake().openedUrl, c.opened);
        EXPECT_EQ(Fake().openCount, c.opened.empty() ? 0 : 1);
        EXPECT_EQ(Fake().playCount, c.plays);
        EXPECT_TRUE(Fake().muted);
        if (c.opened.empty())
            continue;
        Fake().Emit(CEvent::LOADED);
        Fake().Emit(c.plays > 0 ? CEvent::PLAYING : CEvent::PAUSED);
        const std::vector<int> reported =
            c.plays > 0 ? std::vector<int>{9, 3} : std::vector<int>{9, 10, 2};
        EXPECT_EQ(states, reported);
        player.Destroy();
    }
}

// A form put away plays nothing: hidden (as a closed form's window is), its players close their
// media and a frame still on its way is not shown; shown again, they open it again. A player
// hidden alone goes on (a preview keeps its video while it shows a picture), and so does one
// whose form only changes its frame (hidden and shown again within one call).
TEST_F(MediaPlayerTest, PlayersCloseWithTheirHiddenForm) {
    enum class CStep { HIDE_FORM, HIDE_PLAYER, CHANGE_FRAME };
    struct CCase {
        const char* name;
        CStep step;
        bool closed;
    };
    const CCase cases[] = {
        {"the form hidden", CStep::HIDE_FORM, true},
        {"the player hidden alone", CStep::HIDE_PLAYER, false},
        {"the form's frame changed", CStep::CHANGE_FRAME, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        form.Show();
        form.SetBorderStyle(CWinForm::BORDER_FIXED_DIALOG);
        player = CMediaPlayer();
        states.clear();
        MakePlayer(true);
        player.Move(0, 0, 32, 18);
        player.Show();
        player.SetUrl(video);
        Fake().Emit(CEvent::LOADED);
        Fake().Emit(CEvent::PLAYING);
        ptest::CFakeMediaBackend& engine = Fake();
        engine.DeliverFrame(0xFF0000); // on its way when the step is taken
        switch (c.step) {
        case CStep::HIDE_FORM:
            form.Hide();
            break;
        case CStep::HIDE_PLAYER:
            player.Hide();
            break;
        case CStep::CHANGE_FRAME:
            form.SetBorderStyle(CWinForm::BORDER_NONE);
            break;
        }
        ptest::RunUntilIdle();
        EXPECT_EQ(engine.openedUrl, c.closed ? "" : video);
        EXPECT_EQ(player.GetPlayState(), c.closed ? PLAYSTATE_UNDEFINED : PLAYSTATE_PLAYING);
        player.Show();
        EXPECT_TRUE(ptest::GrabControl(player).IsAll(c.closed ? 0x000000 : 0xFF0000));

        form.Show();
        ptest::RunUntilIdle();
        EXPECT_EQ(engine.openedUrl, video);
        EXPECT_EQ(engine.openCount, c.closed ? 3 : 1);
        player.Destroy();
    }
}

// A player hidden within its form, itself or with the panel it sits on, has its engine decode
// nothing until it shows again; one hidden before its media opens has its engine made hidden.
// The program sees no state change either way (the room's loop plays again on 1).
TEST_F(MediaPlayerTest, APlayerHiddenWithinItsFormTellsItsEngine) {
    enum class CHide { PLAYER, PANEL, BEFORE_OPENING };
    struct CCase {
        const char* name;
        CHide hide;
        bool formShown;
    };
    const CCase cases[] = {
        {"the player hidden", CHide::PLAYER, true},
        {"the panel it sits on hidden", CHide::PANEL, true},
        {"hidden before its media opens", CHide::BEFORE_OPENING, true},
        {"hidden in a form not on screen", CHide::PLAYER, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.formShown)
            form.Show();
        else
            form.Hide();
        CPanel panel;
        ASSERT_TRUE(panel.Create(form, 0, 0, 64, 64));
        panel.Show();
        player = CMediaPlayer();
        states.clear();
        ASSERT_TRUE(player.Create(panel, 0, 0, 32, 18));
        player.SetAutoStart(true);
        player.Bind(EVT_PLAY_STATE_CHANGED, [this](CObjectBase&, int, int state) {
            states.push_back(state);
            return 0;
        });
        player.Show();
        if (c.hide == CHide::BEFORE_OPENING)
            player.Hide();
        player.SetUrl(video);
        ptest::CFakeMediaBackend& engine = Fake();
        engine.Emit(CEvent::LOADED);
        engine.Emit(CEvent::PLAYING);
        EXPECT_EQ(engine.shown, c.hide != CHide::BEFORE_OPENING);

        if (c.hide == CHide::PANEL)
            panel.Hide();
        else
            player.Hide();
        ptest::RunUntilIdle();
        EXPECT_FALSE(engine.shown);
        EXPECT_EQ(engine.pauseCount, 0);
        EXPECT_EQ(engine.openCount, 1);

        if (c.hide == CHide::PANEL)
            panel.Show();
        else
            player.Show();
        ptest::RunUntilIdle();
        EXPECT_TRUE(engine.shown);
        EXPECT_EQ(engine.openCount, 1);
        EXPECT_EQ(states, (std::vector<int>{9, 3}));
        player.Destroy();
        panel.Destroy();
    }
}

// A minimised form shows nothing, so its players decode nothing: they pause, and play on when
// the form is restored, without a word to the program either way (the room's loop plays again
// on 1). What the program asks meanwhile holds: a player it paused stays paused, and one it
// starts while the form is minimised waits for the form.
TEST_F(MediaPlayerTest, PlayersPauseWhileTheirFormIsMinimised) {
    enum class CMeanwhile { NOTHING, PROGRAM_PAUSES, PROGRAM_OPENS_ANOTHER };
    struct CCase {
        const char* name;
        CMeanwhile meanwhile;
        int pausesWhileMinimised;
        int playsOnRestore;
    };
    const CCase cases[] = {
        {"left alone", CMeanwhile::NOTHING, 1, 1},
        {"paused by the program meanwhile", CMeanwhile::PROGRAM_PAUSES, 2, 0},
        {"another video set meanwhile", CMeanwhile::PROGRAM_OPENS_ANOTHER, 1, 1},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        form.Show();
        player = CMediaPlayer();
        states.clear();
        MakePlayer(true);
        player.Move(0, 0, 32, 18);
        player.Show();
        player.SetUrl(video);
        ptest::CFakeMediaBackend& engine = Fake();
        engine.Emit(CEvent::LOADED);
        engine.Emit(CEvent::PLAYING);
        const int plays = engine.playCount;

        ptest::UserMinimize(form);
        ptest::RunUntilIdle();
        engine.Emit(CEvent::PAUSED); // as the engine answers
        switch (c.meanwhile) {
        case CMeanwhile::NOTHING:
            break;
        case CMeanwhile::PROGRAM_PAUSES:
            player.GetControls().Pause();
            engine.Emit(CEvent::PAUSED);
            break;
        case CMeanwhile::PROGRAM_OPENS_ANOTHER:
            player.SetUrl(video);
            engine.Emit(CEvent::LOADED);
            break;
        }
        EXPECT_EQ(engine.pauseCount, c.pausesWhileMinimised);
        EXPECT_EQ(engine.playCount, plays);
        EXPECT_EQ(engine.openedUrl, video); // paused, not closed

        form.BringToTop(); // restored
        ptest::RunUntilIdle();
        EXPECT_EQ(engine.playCount, plays + c.playsOnRestore);
        if (c.playsOnRestore > 0)
            engine.Emit(CEvent::PLAYING);
        const std::vector<int> want =
            c.meanwhile == CMeanwhile::PROGRAM_PAUSES          ? std::vector<int>{9, 3, 2}
            : c.meanwhile == CMeanwhile::PROGRAM_OPENS_ANOTHER ? std::vector<int>{9, 3, 9, 3}
                                                               : std::vector<int>{9, 3};
        EXPECT_EQ(states, want);
        player.Destroy();
    }
}

TEST_F(MediaPlayerTest, MouseEventsOnlyWhenEnabled) {
    MakePlayer(true);
    std::vector<std::string> log;
    player.Bind(EVT_PLAYER_MOUSE_DOWN, [&](CObjectBase&, int, int b, int, int x, int y) {
        log.push_back("down " + std::to_string(b) + " " + std::to_string(x) + "," +
                      std::to_string(y));
        return 0;
    });
    player.Bind(EVT_PLAYER_MOUSE_UP, [&](CObjectBase&, int, int, int, int, int) {
        log.push_back("up");
        return 0;
    });
    player.Bind(EVT_PLAYER_DBLCLK, [&](CObjectBase&, int) {
        log.push_back("dblclk");
        return 0;
    });
    ptest::PlayerMouse(player, ptest::PLAYER_MOUSE_DOWN, 1, 4, 5);
    ptest::PlayerMouse(player, ptest::PLAYER_MOUSE_UP, 1, 4, 5);
    ptest::PlayerMouse(player, ptest::PLAYER_MOUSE_DBLCLK, 1, 4, 5);
    player.SetDisabled(true);
    ptest::PlayerMouse(player, ptest::PLAYER_MOUSE_DOWN, 1, 4, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"down 1 4,5", "up", "dblclk"}));
}

// A player on the real engine (the media module's), muted, recording every state it reports.
class MediaPlayerRealBackend : public ::testing::Test {
protected:
    void SetUp() override {
        ptest::UseModuleMediaBackend();
        ASSERT_NE(form.Open(), 0);
        ASSERT_TRUE(player.Create(form, 0, 0, 32, 18));
        player.Bind(EVT_PLAY_STATE_CHANGED, [this](CObjectBase&, int, int state) {
            states.push_back(state);
            return 0;
        });
        player.SetMute(true);
    }
    void TearDown() override { form.Destroy(); }

    CWinForm form;
    CMediaPlayer player;
    std::vector<int> states;
};

TEST_F(MediaPlayerRealBackend, MissingFileNeverReportsReadyOrPlaying) {
    player.SetUrl("/nonexistent/folder/clip.mp4");
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(player.GetPlayState(), PLAYSTATE_UNDEFINED);
}

// The real engine's frames reach the window through the same output as the fake's, and Close
// empties it. The video is made by ffmpeg (installed with the build tools); the wait is bounded,
// not timed.
TEST_F(MediaPlayerRealBackend, PaintsRealFramesAndShowsNothingOnceClosed) {
    QTemporaryDir dir;
    const QString video = MakeRedVideo(dir, "64x36");
    if (video.isEmpty())
        GTEST_SKIP() << "ffmpeg could not make a video";
    player.SetStretchToFit(true);
    player.Show();
    player.SetUrl(video.toStdString());
    auto centre = [&] {
        const ptest::CGrabbedPixels shown = ptest::GrabControl(player);
        return shown.At(shown.width / 2, shown.height / 2);
    };
    auto reddish = [](std::uint32_t rgb) {
        return (rgb >> 16 & 0xFF) > 0xC0 && (rgb >> 8 & 0xFF) < 0x40 && (rgb & 0xFF) < 0x40;
    };
    QDeadlineTimer deadline(10000);
    while (!reddish(centre()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(reddish(centre())) << std::hex << centre();

    player.Close();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(ptest::GrabControl(player).IsAll(0x000000));
}

// The real engine's media over the bound is refused when it opens, before its frames are
// decoded: nothing is reported and nothing shown.
TEST_F(MediaPlayerRealBackend, RefusesMediaOverThePictureBoundWhenItOpens) {
    QTemporaryDir dir;
    const QString video = MakeRedVideo(dir, "640x480");
    if (video.isEmpty())
        GTEST_SKIP() << "ffmpeg could not make a video";
    const int bound = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1); // 640 x 480 frames need 1.2 MiB
    player.SetStretchToFit(true);
    player.Show();
    player.SetUrl(video.toStdString());
    QDeadlineTimer deadline(1500);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(ptest::GrabControl(player).IsAll(0x000000));
    QImageReader::setAllocationLimit(bound);
}

// A picture of media left behind may reach the player after the player has moved on (the
// engine made it just before): it is never shown, whatever the player moved on to; a picture of
// the media open now is.
TEST_F(MediaPlayerRealBackend, APictureOfMediaLeftBehindIsNeverShown) {
    void* scripted = dlopen(PLUMVANE_SCRIPTED_MEDIA, RTLD_NOW);
    ASSERT_NE(scripted, nullptr) << dlerror();
    const auto present = reinterpret_cast<bool (*)(std::uint64_t, std::uint32_t)>(
        dlsym(scripted, "PlumvaneScriptedPresent"));
    const auto ticket =
        reinterpret_cast<std::uint64_t (*)()>(dlsym(scripted, "PlumvaneScriptedTicket"));
    ASSERT_TRUE(present != nullptr && ticket != nullptr);
    ptest::SetMediaModuleFile(PLUMVANE_SCRIPTED_MEDIA);
    QTemporaryDir dir;
    const QString first = dir.filePath("first.mp4"), second = dir.filePath("second.mp4");
    for (const QString& name : {first, second}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not decoded by the scripted engine");
    }
    constexpr std::uint32_t BLACK = 0x000000, RED = 0xFF0000, BLUE = 0x0000FF, GREEN = 0x00FF00;
    enum class CStep { OTHER_VIDEO, SAME_VIDEO_AGAIN, EMPTY_URL, CLOSE };
    struct CCase {
        const char* name;
        CStep step;
        bool hasMedia; // media is open after the step, and its pictures are shown
    };
    const CCase cases[] = {
        {"another video", CStep::OTHER_VIDEO, true},
        {"the same video again", CStep::SAME_VIDEO_AGAIN, true},
        {"an empty URL", CStep::EMPTY_URL, false},
        {"closed", CStep::CLOSE, false},
    };
    player.SetStretchToFit(true);
    player.Show();
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        player.SetUrl(first.toStdString());
        ASSERT_TRUE(realtime::WaitFor([&] { return ticket() != 0; }));
        const std::uint64_t left = ticket();
        ASSERT_TRUE(present(left, RED));
        ASSERT_TRUE(realtime::WaitFor([&] { return ptest::GrabControl(player).IsAll(RED); }));
        switch (c.step) {
        case CStep::OTHER_VIDEO:
            player.SetUrl(second.toStdString());
            break;
        case CStep::SAME_VIDEO_AGAIN:
            player.SetUrl(first.toStdString());
            break;
        case CStep::EMPTY_URL:
            player.SetUrl("");
            break;
        case CStep::CLOSE:
            player.Close();
            break;
        }
        ASSERT_GT(ticket(), left);
        ASSERT_TRUE(present(left, BLUE));
        ptest::RunUntilIdle();
        EXPECT_TRUE(ptest::GrabControl(player).IsAll(BLACK))
            << std::hex << ptest::GrabControl(player).At(16, 9);
        if (c.hasMedia) {
            ASSERT_TRUE(present(ticket(), GREEN));
            EXPECT_TRUE(realtime::WaitFor([&] { return ptest::GrabControl(player).IsAll(GREEN); }));
        }
    }
    player.Destroy();
    ptest::SetMediaModuleFile("");
}

TEST(GifView, LoadsAnimationsAndClears) {
    CWinForm form;
    ASSERT_NE(form.Open(), 0);
    CGifView view;
    view.SetBackgroundColor(0x808080);
    view.SetDrawMode(CGifView::DRAW_MODE_STRETCH);
    // Bytes given before the window exists are shown once it does.
    EXPECT_TRUE(view.LoadData(LoadResourceBytes(RESOURCE_FIREWORKS)));
    ASSERT_TRUE(view.Create(form, 0, 0, 90, 90));
    EXPECT_TRUE(view.HasPicture());
    EXPECT_GT(view.GetFrameCount(), 1);
    EXPECT_TRUE(view.LoadData({}));
    EXPECT_FALSE(view.HasPicture());
    EXPECT_FALSE(view.LoadFile("/nonexistent.gif"));
    EXPECT_FALSE(view.LoadData({'G', 'I', 'F'}));
    EXPECT_EQ(view.GetFrameCount(), 0);
    form.Destroy();
}

// A GIF without a loop block asks for one pass; the view, like the live room, loops it anyway.
// A still picture is not restarted.
TEST(GifView, LoopsWithoutEndWhateverTheFileAsks) {
    const std::vector<std::uint8_t> twoFramesNoLoopBlock = {
        'G',  'I',  'F',  '8',  '9',  'a',  0x02, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00, 0x80,
        0x80, 0x80, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x2C,
        0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02, 0x02, 0x84, 0x51, 0x00,
        0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x02,
        0x00, 0x02, 0x00, 0x00, 0x02, 0x02, 0x84, 0x51, 0x00, 0x3B};
    CWinForm form;
    ASSERT_NE(form.Open(), 0);
    CGifView view;
    ASSERT_TRUE(view.Create(form, 0, 0, 20, 20));
    ASSERT_TRUE(view.LoadData(twoFramesNoLoopBlock));
    ASSERT_EQ(view.GetFrameCount(), 2);
    std::vector<int> frames;
    for (int i = 0; i < 5; ++i)
        frames.push_back(ptest::StepGifView(view));
    EXPECT_EQ(frames, (std::vector<int>{1, 0, 1, 0, 1}));

    // One frame only: shown, and left alone once its pass is over.
    std::vector<std::uint8_t> oneFrame(twoFramesNoLoopBlock.begin(),
                                       twoFramesNoLoopBlock.begin() + 42);
    oneFrame.push_back(0x3B);
    ASSERT_TRUE(view.LoadData(oneFrame));
    ASSERT_EQ(view.GetFrameCount(), 1);
    ptest::StepGifView(view);
    EXPECT_EQ(ptest::StepGifView(view), -1);
    EXPECT_TRUE(view.HasPicture());
    form.Destroy();
}

// Where the media module this test links lies, to open it again as the program does.
std::string ModuleFile() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&PlumvaneMediaModule), &info) == 0 || !info.dli_fname)
        return {};
    return info.dli_fname;
}

// The test seam hears what the player takes, once the module answers, and nothing it refuses: a
// test must not pass for a sound the audience never hears.
TEST(SoundPlayer, OnlyTheSoundsThePlayerTakesAreRecorded) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string wavFile = dir.filePath("tone.wav").toStdString();
    const std::string notAWav = dir.filePath("noise.wav").toStdString();
    QFile tone(QString::fromStdString(wavFile));
    ASSERT_TRUE(tone.open(QIODevice::WriteOnly));
    const std::vector<std::uint8_t> toneBytes = wavmake::ToneWav(0x90, 4000);
    tone.write(reinterpret_cast<const char*>(toneBytes.data()),
               static_cast<qint64>(toneBytes.size()));
    tone.close();
    QFile noise(QString::fromStdString(notAWav));
    ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
    noise.write("no WAV at all");
    noise.close();
    struct CCase {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string path; // played from this file instead of the bytes
        bool taken;
    };
    const CCase cases[] = {
        {"8-bit mono", wavmake::ToneWav(0x90), {}, true},
        {"16-bit stereo", MakeWav(1, 2, 16, 400, 400), {}, true},
        {"float", MakeWav(3, 1, 32, 100, 100), {}, true},
        {"24-bit", MakeWav(1, 1, 24, 90, 90), {}, true},
        {"a format tag of no codec", MakeWav(0x1234, 1, 16, 100, 100), {}, false},
        {"no samples", MakeWav(1, 1, 16, 0, 0), {}, false},
        {"cut inside the header", {'R', 'I', 'F', 'F', 9, 9}, {}, false},
        {"no WAV", {1, 2, 3}, {}, false},
        {"nothing", {}, {}, false},
        {"a WAV file", {}, wavFile, true},
        {"a file that is no WAV", {}, notAWav, false},
        {"a file that is not there", {}, dir.filePath("gone.wav").toStdString(), false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        ptest::ClearPlayedSounds();
        if (c.path.empty())
            CSoundPlayer::Play(c.bytes);
        else
            CSoundPlayer::PlayFile(c.path);
        ASSERT_TRUE(ptest::WaitForSoundAnswer());
        const auto played = ptest::GetPlayedSounds();
        if (c.taken) {
            ASSERT_EQ(played.size(), 1u);
            EXPECT_EQ(played[0], (ptest::CPlayedSound{c.path, c.bytes}));
        } else {
            EXPECT_TRUE(played.empty());
        }
    }
    CSoundPlayer::Stop();
    ptest::ClearPlayedSounds();
}

// An emoticon's sound plays again and again on air: the player must not keep what it played.
// Without the test seam's listener the shipped program runs, and its heap must not grow by the
// sounds it was handed once they are answered.
TEST(SoundPlayer, PlayingKeepsNoCopyOfTheSound) {
    const std::vector<std::uint8_t> sound(4u << 20, 0x80); // no WAV: nothing is heard either
    const auto inUse = [] {
        const struct mallinfo2 info = ::mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    const auto listener = std::exchange(GetPlatformHooks().soundPlayed, nullptr);
    const std::size_t before = inUse();
    for (int play = 0; play < 8; ++play)
        CSoundPlayer::Play(sound);
    EXPECT_TRUE(ptest::WaitForSoundAnswer());
    const std::size_t after = inUse();
    GetPlatformHooks().soundPlayed = listener;
    if (before == 0)
        GTEST_SKIP() << "the allocator in use does not report its heap";
    EXPECT_LT(after, before + sound.size());
}

// The module is opened on a worker: nothing is answered before the call returns, every request
// made while it opens gets the one module, and a module that cannot be opened is answered with
// the loader's reason, printed under debug output. Each file is the test's own: a link to the
// module (a name not opened before), a broken module, or none.
TEST(MediaModule, RequestsAreAnsweredOnTheUiThreadWithTheModuleOrItsFailure) {
    using realtime::TurnLoopFor;
    using realtime::WaitFor;
    const std::string module = ModuleFile();
    ASSERT_FALSE(module.empty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto folder = [&](const char* name) {
        const std::string path = dir.filePath(name).toStdString() + "/";
        std::filesystem::create_directories(path);
        return path;
    };
    const std::string withModule = folder("with"), withModuleAgain = folder("again");
    const std::string withBroken = folder("broken"), without = folder("without");
    std::filesystem::create_symlink(module, withModule + MEDIA_MODULE_FILE);
    std::filesystem::create_symlink(module, withModuleAgain + MEDIA_MODULE_FILE);
    const std::string broken = withBroken + MEDIA_MODULE_FILE;
    QFile fake(QString::fromStdString(broken));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("\x7f"
               "ELF but no more");
    fake.close();
    struct CModuleReset {
        ~CModuleReset() { ptest::SetMediaModuleFile(""); }
    } reset;

    ptest::SetMediaModuleFile(withModule + MEDIA_MODULE_FILE);
    std::vector<CMediaModuleResult> answers;
    const auto answer = [&](const CMediaModuleResult& opened) { answers.push_back(opened); };
    RequestMediaModule(answer);
    RequestMediaModule(answer);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(WaitFor([&] { return answers.size() == 2; }));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_NE(answers[0].module, nullptr);
    EXPECT_EQ(answers[0].module, answers[1].module);
    EXPECT_EQ(answers[0].error, "");

    // Printed where debugging asks for it: stderr goes to a file for the time of the request.
    ptest::SetMediaModuleFile(withBroken + MEDIA_MODULE_FILE);
    const QString printed = dir.filePath("stderr.txt");
    const int kept = ::dup(STDERR_FILENO);
    const int file = ::open(printed.toUtf8().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, STDERR_FILENO);
    ptest::SetDebugOutput(true);
    answers.clear();
    RequestMediaModule(answer);
    const bool answered = WaitFor([&] { return answers.size() == 1; });
    ptest::SetDebugOutput(false);
    std::fflush(stderr);
    ::dup2(kept, STDERR_FILENO);
    ::close(kept);
    ::close(file);
    ASSERT_TRUE(answered);
    EXPECT_EQ(answers[0].module, nullptr);
    const std::string reason = answers[0].error;
    EXPECT_NE(reason.find(broken), std::string::npos) << reason;
    QFile log(printed);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(QByteArray::fromStdString(reason)));

    // None beside the program: the loader names the file it looked for.
    ptest::SetMediaModuleFile(without + MEDIA_MODULE_FILE);
    const CMediaModuleResult missing = LoadMediaModule();
    EXPECT_EQ(missing.module, nullptr);
    EXPECT_NE(missing.error.find(without + MEDIA_MODULE_FILE), std::string::npos) << missing.error;

    // A sound asked for then finds no module: silent, and the player is not left waiting.
    ptest::ClearPlayedSounds();
    CSoundPlayer::Play(wavmake::ToneWav(0x90));
    EXPECT_TRUE(CSoundPlayer::IsStarting());
    EXPECT_TRUE(ptest::WaitForSoundAnswer());
    EXPECT_TRUE(ptest::GetPlayedSounds().empty());

    // A stop while the module still opens cancels the play: it never starts.
    ptest::SetMediaModuleFile(withModuleAgain + MEDIA_MODULE_FILE);
    CSoundPlayer::Play(wavmake::ToneWav(0x90));
    CSoundPlayer::Stop();
    EXPECT_FALSE(CSoundPlayer::IsStarting());
    TurnLoopFor(300);
    EXPECT_TRUE(ptest::GetPlayedSounds().empty());

    // In the order asked and never inside the call, also where the module is open already
    // while another request still waits for a module being opened.
    ptest::SetMediaModuleFile("");
    ASSERT_NE(LoadMediaModule().module, nullptr);
    std::vector<std::string> order;
    const auto tagged = [&](std::string tag) {
        return [&order, tag](const CMediaModuleResult& opened) {
            order.push_back(tag + (opened.module != nullptr ? "" : " without"));
        };
    };
    const std::string withModuleLast = folder("last");
    std::filesystem::create_symlink(module, withModuleLast + MEDIA_MODULE_FILE);
    ptest::SetMediaModuleFile(withModuleLast + MEDIA_MODULE_FILE);
    RequestMediaModule(tagged("opening"));
    ptest::SetMediaModuleFile("");
    RequestMediaModule(tagged("open"));
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(WaitFor([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"opening", "open"}));
    order.clear();
    RequestMediaModule(tagged("first"));
    RequestMediaModule(tagged("second"));
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(WaitFor([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

} // namespace
