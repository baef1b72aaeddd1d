#include "config/app_config.h"
#include "config/constants.h"
#include "config/settings.h"
#include "data/live_database.h"
#include "liveroom/live_room_form.h"
#include "liveroom/tray_menu.h"
#include "platform/core/clock.h"
#include "platform/drawing/screen.h"
#include "platform/media/media_player.h"
#include "platform/system/files.h"
#include "platform/testing/fake_media.h"
#include "platform/testing/platform_test.h"
#include "support/live_room_form_probe.h"
#include "support/new_version_form_probe.h"
#include "support/update_panel_probe.h"
#include "tests/update/update_fixture.h"
#include "update/new_version_form.h"
#include "util/md5.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A live room opened in a program folder and a config folder of its own, on virtual time pinned
// to 9 December 2026.
class LiveRoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "plumvane-room-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::create_directories(m_root / "home");
        fs::create_directories(m_root / "config");
        ptest::SetProgramFolder((m_root / "home").string());
        setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        m_app.SetConfigPath((m_root / "home" / "config.ini").string());
        ptest::UseFakeMediaBackend();
        ptest::EnableVirtualTime(CLocalDateTime{2026, 12, 9, 10, 30, 0, 0, 3});
    }

    void TearDown() override {
        if (m_room.HasWindow())
            m_room.Destroy();
        ptest::RunUntilIdle();
        ptest::DisableVirtualTime();
        ptest::SetProgramFolder("");
        unsetenv("XDG_CONFIG_HOME");
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    void OpenRoom() {
        ASSERT_NE(m_room.Open(), 0);
        ptest::RunUntilIdle();
    }

    void Choose(int commandId) {
        ptest::TrayAction(m_room, CLiveRoomForm::TRAY_ACTION_MENU);
        ASSERT_TRUE(ptest::ChooseMenuItem(commandId)) << commandId;
        ptest::RunUntilIdle();
    }

    // The forms the tray menu opens, with the command that opens each and its caption.
    struct CTrayForm {
        int command;
        CWinForm& form;
        const char* caption;
    };
    std::vector<CTrayForm> TrayForms() {
        return {
            {IDM_TRAY_ABOUT, CLiveRoomFormProbe(m_room).GetAboutForm(), "关于本软件-Plumvane"},
            {IDM_TRAY_DATA_MANAGER, CLiveRoomFormProbe(m_room).GetDataManager(),
             "数据管理器-Plumvane"},
            {IDM_TRAY_LIVE_CONTROLLER, CLiveRoomFormProbe(m_room).GetLiveController(),
             "直播控制器-Plumvane"},
        };
    }

    fs::path m_root;
    CAssistantAppBase m_app;
    CLiveRoomForm m_room;
};

TEST_F(LiveRoomTest, CreationSetsCaptionTrayAndCloseBox) {
    OpenRoom();
    EXPECT_EQ(m_room.GetCaption(), "Plumvane");
    EXPECT_TRUE(m_room.HasCloseBox());
    EXPECT_FALSE(m_room.HasMinimizeBox());
    EXPECT_FALSE(m_room.HasMaximizeBox());
    const ptest::CTrayState tray = ptest::GetTrayState(m_room);
    EXPECT_TRUE(tray.present);
    EXPECT_EQ(tray.iconId, CLiveRoomForm::ICON_ROOM);
    EXPECT_EQ(tray.tip, "Plumvane");
    EXPECT_EQ(m_room.GetIconId(), CLiveRoomForm::ICON_ROOM);
    // The room's creation opens (here: creates) the database.
    EXPECT_TRUE(g_liveDatabase.IsOpen());
    EXPECT_TRUE(fs::exists(m_root / "home" / "src" / "data" / "live.db"));
    // Nothing is written at start: the room only reads its settings.
    EXPECT_FALSE(fs::exists(m_root / "home" / "config.ini"));
}

// The camera area lies under the whole room, the quiz player waits parked, silent and closed,
// and the clock's timer exists bound to its number but does not run until the clock is shown.
TEST_F(LiveRoomTest, CreationPreparesCameraAreaMainPlayerAndClockTimer) {
    OpenRoom();
    const CPaintBox& cameraArea = CLiveRoomFormProbe(m_room).GetCameraPaintBox();
    ASSERT_TRUE(cameraArea.HasWindow());
    EXPECT_EQ(cameraArea.GetLeft(), 0);
    EXPECT_EQ(cameraArea.GetTop(), 0);
    // Made with the window's size at creation, before any frame is known: the whole client.
    EXPECT_EQ(cameraArea.GetWidth(), CLiveRoomForm::SIZE_ROOM_WIDTH);
    EXPECT_EQ(cameraArea.GetHeight(), CLiveRoomForm::SIZE_ROOM_HEIGHT);

    CMediaPlayer& player = CLiveRoomFormProbe(m_room).GetMainPlayer();
    ASSERT_TRUE(player.HasWindow());
    EXPECT_EQ(player.GetLeft(), -1);
    EXPECT_EQ(player.GetTop(), -1);
    EXPECT_EQ(player.GetWidth(), 1);
    EXPECT_EQ(player.GetHeight(), 1);
    EXPECT_EQ(player.GetUiMode(), "none");
    EXPECT_TRUE(player.IsStretchToFit());
    EXPECT_TRUE(player.IsMute());
    EXPECT_EQ(player.GetVolume(), 0);
    EXPECT_TRUE(player.IsAutoStart());
    EXPECT_EQ(player.GetPlayState(), PLAYSTATE_UNDEFINED);
    // The parked player has no engine yet: making one would hold up the room's first paint.
    EXPECT_EQ(ptest::FindFakeMediaBackend(player), nullptr);
    // Nor is the media module loaded, nor what it brings (codecs, the sound server's client): it
    // is opened with the first video or sound.
    std::ifstream maps("/proc/self/maps");
    std::string mapping;
    while (std::getline(maps, mapping))
        for (const char* library :
             {"libavcodec", "libavformat", "libswscale", "libplumvane_media", "libpulse"})
            EXPECT_EQ(mapping.find(library), std::string::npos) << mapping;

    CTimer& clockTimer = CLiveRoomFormProbe(m_room).GetClockTimer();
    ASSERT_TRUE(clockTimer.HasWindow());
    EXPECT_FALSE(clockTimer.IsRunning());
    EXPECT_EQ(clockTimer.GetBoundTag(EVT_TIMER), TIMER_CLOCK);
    // Until the clock is on the canvas a tick changes nothing.
    clockTimer.SetInterval(1000);
    ptest::AdvanceVirtualTime(1000);
    clockTimer.SetInterval(0);
    EXPECT_TRUE(m_room.GetCanvas().ListSprites().empty());
    EXPECT_TRUE(m_room.HasWindow());
}

TEST_F(LiveRoomTest, ClientAndCanvasAreHeldAtTheCapturedSize) {
    OpenRoom();
    const struct {
        int width;
        int height;
    } attempts[] = {{300, 300}, {900, 1600}, {450, 800}, {452, 900}};
    for (const auto& attempt : attempts) {
        SCOPED_TRACE(std::to_string(attempt.width) + " x " + std::to_string(attempt.height));
        ptest::UserResize(m_room, attempt.width, attempt.height);
        ptest::RunUntilIdle();
        EXPECT_EQ(m_room.GetClientWidth(), CLiveRoomForm::SIZE_ROOM_WIDTH);
        EXPECT_EQ(m_room.GetClientHeight(), CLiveRoomForm::SIZE_ROOM_HEIGHT);
        // A canvas larger than the captured client would push layers placed from its width
        // out of the picture.
        EXPECT_EQ(m_room.GetCanvas().GetLeft(), 0);
        EXPECT_EQ(m_room.GetCanvas().GetTop(), 0);
        EXPECT_EQ(m_room.GetCanvas().GetWidth(), CLiveRoomForm::SIZE_ROOM_WIDTH);
        EXPECT_EQ(m_room.GetCanvas().GetHeight(), CLiveRoomForm::SIZE_ROOM_HEIGHT);
    }
}

TEST_F(LiveRoomTest, EscDoesNotCloseTheRoom) {
    OpenRoom();
    ptest::UserPressEsc(m_room);
    ptest::RunUntilIdle();
    EXPECT_TRUE(m_room.HasWindow());
}

TEST_F(LiveRoomTest, TrayActionsOnlyDoubleClickAndMenuAct) {
    OpenRoom();
    const struct {
        int action;
        bool showsMenu;
    } cases[] = {{1, false}, {2, false}, {0, false}, {7, false}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        const size_t menusBefore = ptest::GetShownMenus().size();
        ptest::TrayAction(m_room, c.action);
        ptest::RunUntilIdle();
        EXPECT_EQ(ptest::GetShownMenus().size(), menusBefore + (c.showsMenu ? 1 : 0));
        EXPECT_TRUE(m_room.HasWindow());
        EXPECT_FALSE(CLiveRoomFormProbe(m_room).GetAboutForm().HasWindow());
        EXPECT_FALSE(CLiveRoomFormProbe(m_room).GetDataManager().HasWindow());
        EXPECT_FALSE(CLiveRoomFormProbe(m_room).GetLiveController().HasWindow());
    }
    ptest::DismissMenu();
}

TEST_F(LiveRoomTest, TrayMenuListsTheCommandsInOrder) {
    OpenRoom();
    ptest::TrayAction(m_room, CLiveRoomForm::TRAY_ACTION_MENU);
    ASSERT_FALSE(ptest::GetShownMenus().empty());
    const ptest::CShownMenu& menu = ptest::GetShownMenus().back();
    EXPECT_EQ(menu.owner, m_room.GetHandle());
    const std::pair<int, std::string> expected[] = {
        {IDM_TRAY_HELP, "使用帮助"},
        {IDM_TRAY_ABOUT, "关于"},
        {IDM_TRAY_DATA_MANAGER, "数据管理器"},
        {IDM_TRAY_LIVE_CONTROLLER, "直播控制器"},
        {IDM_TRAY_EXIT, "退出"},
    };
    ASSERT_EQ(menu.items.size(), std::size(expected));
    for (size_t i = 0; i < menu.items.size(); ++i) {
        EXPECT_EQ(menu.items[i].id, expected[i].first);
        EXPECT_EQ(menu.items[i].text, expected[i].second);
    }
    ptest::DismissMenu();
}

TEST_F(LiveRoomTest, MenuOpensEachFormOnceAndAgainAfterItWasClosed) {
    OpenRoom();
    for (const CTrayForm& c : TrayForms()) {
        SCOPED_TRACE(c.caption);
        Choose(c.command);
        ASSERT_TRUE(c.form.HasWindow());
        EXPECT_EQ(c.form.GetCaption(), c.caption);
        const CWinHandle first = c.form.GetHandle();

        // A second choice brings the open window forward instead of making another.
        Choose(c.command);
        EXPECT_EQ(c.form.GetHandle(), first);

        ptest::UserCloseBox(c.form);
        ptest::RunUntilIdle();
        EXPECT_FALSE(c.form.HasWindow());

        // The same form object gets a new window.
        Choose(c.command);
        ASSERT_TRUE(c.form.HasWindow());
        EXPECT_NE(c.form.GetHandle(), first);
        EXPECT_EQ(c.form.GetCaption(), c.caption);
        c.form.Destroy();
    }
    EXPECT_TRUE(m_room.HasWindow());
}

// The window manager offers a minimise button on every frame, the room's included; the room has
// no taskbar button, so the tray is the way back.
TEST_F(LiveRoomTest, MinimisedRoomAndFormsComeBackFromTheTray) {
    OpenRoom();
    ptest::UserMinimize(m_room);
    ptest::RunUntilIdle();
    ASSERT_EQ(m_room.GetWindowState(), CWinForm::SHOW_MINIMIZED);
    ptest::TrayAction(m_room, CLiveRoomForm::TRAY_ACTION_DOUBLE_CLICK);
    ptest::RunUntilIdle();
    EXPECT_EQ(m_room.GetWindowState(), CWinForm::SHOW_NORMAL);

    for (const CTrayForm& c : TrayForms()) {
        SCOPED_TRACE(c.caption);
        Choose(c.command);
        const int opened = c.form.GetWindowState(); // the data manager opens maximised
        ptest::UserMinimize(c.form);
        ptest::RunUntilIdle();
        ASSERT_EQ(c.form.GetWindowState(), CWinForm::SHOW_MINIMIZED);
        Choose(c.command);
        EXPECT_EQ(c.form.GetWindowState(), opened);
        c.form.Destroy();
    }
}

// A capture of the room's area must not put the other forms on air: they open beside the room,
// or, where the screen has no room beside it, cover no more of it than they must.
TEST_F(LiveRoomTest, TrayFormsOpenClearOfTheRoom) {
    OpenRoom();
    const int roomLeft = m_room.GetLeft();
    const int roomRight = roomLeft + m_room.GetWidth();
    const int widestSide = std::max(roomLeft, GetScreenWidth() - roomRight);
    for (const CTrayForm& c : TrayForms()) {
        SCOPED_TRACE(c.caption);
        Choose(c.command);
        ptest::UserActivate(c.form); // the controller lays itself out at its first activation
        ptest::RunUntilIdle();
        const int left = c.form.GetLeft();
        const int right = left + c.form.GetWidth();
        const int covered = std::max(0, std::min(right, roomRight) - std::max(left, roomLeft));
        EXPECT_LE(covered, std::max(0, c.form.GetWidth() - widestSide));
        EXPECT_GE(left, 0);
        EXPECT_LE(right, GetScreenWidth());
        EXPECT_GE(c.form.GetTop(), 0);
        EXPECT_LE(c.form.GetTop() + c.form.GetHeight(), GetScreenHeight());
        c.form.Destroy();
    }
}

TEST_F(LiveRoomTest, HelpOpensTheUsageHelpPage) {
    OpenRoom();
    Choose(IDM_TRAY_HELP);
    ASSERT_EQ(ptest::GetOpenedDocuments().size(), 1U);
    EXPECT_EQ(ptest::GetOpenedDocuments().front(), g_helpPageAddress);
    EXPECT_TRUE(ptest::GetModalCalls().empty());
    EXPECT_TRUE(m_room.HasWindow());
}

// Where no browser takes the page (none installed), a box gives the address instead.
TEST_F(LiveRoomTest, HelpWithoutABrowserShowsTheAddress) {
    OpenRoom();
    ptest::SetOpenDocumentResult(false);
    ptest::AnswerMessageBox(IDOK);
    Choose(IDM_TRAY_HELP);
    EXPECT_EQ(ptest::GetOpenedDocuments(), std::vector<std::string>{g_helpPageAddress});
    ASSERT_EQ(ptest::GetModalCalls().size(), 1U);
    const ptest::CModalCall& box = ptest::GetModalCalls().front();
    EXPECT_EQ(box.kind, ptest::CModalCallKind::MESSAGE_BOX);
    EXPECT_NE(box.text.find(g_helpPageAddress), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("浏览器"), std::string::npos) << box.text;
    EXPECT_EQ(box.type, MB_OK | MB_ICONINFORMATION);
    EXPECT_TRUE(m_room.HasWindow());
}

// The whole of what the process writes to its standard error while it lives.
class CCapturedStandardError {
public:
    explicit CCapturedStandardError(const fs::path& file) : m_file(file) {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~CCapturedStandardError() { Stop(); }
    CCapturedStandardError(const CCapturedStandardError&) = delete;
    CCapturedStandardError& operator=(const CCapturedStandardError&) = delete;
    std::string Stop() {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
        std::ifstream in(m_file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    fs::path m_file;
    int m_saved = -1;
};

// The desktop's opener really runs: a fake xdg-open of the test's own, alone on PATH, that opens
// the page, fails as xdg-open does without a browser ("no method available", exit 3, with its
// complaints on standard error), or is not there. The address box comes exactly where the page
// did not open, after the opener ended, and the opener's complaints reach the terminal only
// under PLUMVANE_DEBUG.
TEST_F(LiveRoomTest, HelpWaitsForTheRealOpenerAndShowsTheAddressWhereItFailed) {
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const char* NOISE = "xdg-open: no method available for opening";
    enum class COpener { OPENS, FAILS, NONE };
    const struct {
        const char* name;
        COpener opener;
        bool debug;
        bool boxShown;
        bool noiseOnTerminal;
    } cases[] = {
        {"the opener opens the page", COpener::OPENS, false, false, false},
        {"no browser: the opener fails", COpener::FAILS, false, true, false},
        {"no opener at all", COpener::NONE, false, true, false},
        {"the opener fails, debug output asked", COpener::FAILS, true, true, true},
    };
    std::string failing = "#!/bin/sh\necho \"$1\" > \"$0.opened\"\n";
    for (int line = 0; line < 17; ++line)
        failing += std::string("echo '") + NOISE + "' >&2\n";
    failing += "exit 3\n";
    const std::string opening = "#!/bin/sh\necho \"$1\" > \"$0.opened\"\nexit 0\n";
    OpenRoom();
    ptest::LetOpenerRun(true);
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path bin = m_root / ("bin" + std::to_string(round++));
        fs::create_directories(bin);
        const bool missing = c.opener == COpener::NONE;
        const fs::path opener = bin / "xdg-open";
        if (!missing) {
            std::ofstream(opener) << (c.opener == COpener::OPENS ? opening : failing);
            fs::permissions(opener, fs::perms::owner_all);
        }
        setenv("PATH", bin.c_str(), 1);
        ptest::SetDebugOutput(c.debug);
        const std::size_t boxesBefore = ptest::GetModalCalls().size();
        if (c.boxShown)
            ptest::AnswerMessageBox(IDOK);
        CCapturedStandardError captured(m_root / "stderr.txt");
        Choose(IDM_TRAY_HELP);
        // Real time: the opener is a process of its own.
        const auto ended = [&] {
            return c.boxShown ? ptest::GetModalCalls().size() > boxesBefore
                              : fs::exists(bin / "xdg-open.opened");
        };
        for (int waited = 0; waited < 500 && !ended(); ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ptest::RunUntilIdle();
        }
        // Time for a box that should not come to come all the same.
        for (int waited = 0; waited < 20; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ptest::RunUntilIdle();
        }
        const std::string terminal = captured.Stop();
        setenv("PATH", savedPath.c_str(), 1);
        ptest::SetDebugOutput(false);
        if (!missing) {
            std::ifstream told(bin / "xdg-open.opened");
            std::string address;
            std::getline(told, address);
            EXPECT_EQ(address, g_helpPageAddress) << "the opener was not given the page";
        }
        ASSERT_EQ(ptest::GetModalCalls().size(), boxesBefore + (c.boxShown ? 1 : 0));
        if (c.boxShown) {
            const ptest::CModalCall& box = ptest::GetModalCalls().back();
            EXPECT_EQ(box.caption, "信息:");
            EXPECT_NE(box.text.find(g_helpPageAddress), std::string::npos) << box.text;
        }
        EXPECT_EQ(terminal.find(NOISE) != std::string::npos, c.noiseOnTerminal) << terminal;
        if (c.noiseOnTerminal) {
            // Braced: the assertion macro ends in an else of its own. Under debug output, the
            // program's own word on why comes too.
            EXPECT_NE(terminal.find("exit code 3"), std::string::npos) << terminal;
        }
    }
    EXPECT_EQ(ptest::GetOpenedDocuments().size(), std::size(cases));
    EXPECT_TRUE(m_room.HasWindow());
}

// "退出" and the room's close box both end the room: tray icon gone, database closed.
TEST_F(LiveRoomTest, ExitAndCloseBoxDestroyTheRoomAndRemoveTheTrayIcon) {
    const struct {
        const char* how;
        std::function<void()> end;
    } ways[] = {
        {"退出", [this] { Choose(IDM_TRAY_EXIT); }},
        {"close box", [this] { ptest::UserCloseBox(m_room); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        OpenRoom();
        ASSERT_TRUE(g_liveDatabase.IsOpen());
        way.end();
        ptest::RunUntilIdle();
        EXPECT_FALSE(m_room.HasWindow());
        EXPECT_FALSE(ptest::GetTrayState(m_room).present);
        EXPECT_FALSE(g_liveDatabase.IsOpen());
        // The object outlives its window; a stray command afterwards does nothing.
        m_room.OnTrayCommand(m_room, 0, IDM_TRAY_EXIT);
        EXPECT_FALSE(m_room.HasWindow());
    }
}

TEST_F(LiveRoomTest, UpdateCheckIsArmedOnlyWhenNotOfferedToday) {
    const struct {
        const char* updateDay;
        bool armed;
    } cases[] = {
        {"2026年12月9日", false},
        {"2026年12月8日", true},
        {"", true},
        {"2026年12月09日", true}, // the date text has no leading zeros
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.updateDay);
        ASSERT_TRUE(WriteConfigText("update_day", c.updateDay));
        OpenRoom();
        EXPECT_EQ(CLiveRoomFormProbe(m_room).GetUpdateCheckTimer().IsRunning(), c.armed);
        if (c.armed) {
            EXPECT_EQ(CLiveRoomFormProbe(m_room).GetUpdateCheckTimer().GetInterval(), 15000);
            ptest::AdvanceVirtualTime(15000 - 1);
            EXPECT_TRUE(CLiveRoomFormProbe(m_room).GetUpdateCheckTimer().IsRunning());
            ptest::AdvanceVirtualTime(1);
            // One tick, then the timer is stopped: the check runs once per start.
            EXPECT_FALSE(CLiveRoomFormProbe(m_room).GetUpdateCheckTimer().IsRunning());
        }
        EXPECT_EQ(ReadConfigText("update_day", "?"), c.updateDay);
        m_room.Destroy();
        ptest::RunUntilIdle();
    }
}

// Starting the installer ends the program: the room that ran the update check closes itself,
// and with it the tray icon and the database.
TEST_F(LiveRoomTest, StartingTheInstallerClosesTheRoom) {
    const std::string installer = "#!/bin/sh\necho installed\n";
    const std::string document =
        "{\"name\":\"Plumvane\",\"ver\":2,\"verns\":\"32002E0030002E003000\",\"day\":"
        "\"2026-12-09\",\"url\":\"" +
        CTestUpdateKey::Get().EncipherAddress(u"https://update.plumvane.com/files/setup.run") +
        "\",\"md5\":\"" +
        ComputeMd5Hex(std::vector<std::uint8_t>(installer.begin(), installer.end())) +
        "\",\"body\":\"a;\",\"size\":" + std::to_string(installer.size()) + "}";
    CTestHttpsServer server([&](const std::string&, const std::string& path) {
        return CTestReply{200, {}, path == "/update/plumvane/index.json" ? document : installer};
    });
    server.Route();
    setenv("XDG_CACHE_HOME", (m_root / "cache").c_str(), 1);
    ASSERT_TRUE(WriteConfigText("update_day", ""));
    OpenRoom();
    CNewVersionForm& offer = CLiveRoomFormProbe(m_room).GetNewVersionForm();
    CUpdatePanel& panel = CNewVersionFormProbe(offer).GetPanel();
    CUpdatePanelProbe(panel).SetPublicKey(CTestUpdateKey::Get().publicPem);

    ptest::AdvanceVirtualTime(15000);
    CNewVersionFormProbe(offer).GetUpdateCheck().Wait();
    ptest::RunUntilIdle();
    ASSERT_TRUE(offer.HasWindow());
    ptest::UserClick(CUpdatePanelProbe(panel).GetDownloadButton());
    CUpdatePanelProbe(panel).GetWorker().Join();
    ptest::RunUntilIdle();
    ASSERT_EQ(CUpdatePanelProbe(panel).GetDownloadButton().GetText(), "立即安装");
    EXPECT_TRUE(m_room.HasWindow());

    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CUpdatePanelProbe(panel).GetDownloadButton());
    ptest::RunUntilIdle();
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(ptest::GetStartedPrograms().size(), 1u);
    EXPECT_FALSE(m_room.HasWindow());
    EXPECT_FALSE(ptest::GetTrayState(m_room).present);
    EXPECT_FALSE(g_liveDatabase.IsOpen());
}

TEST(TodayDateText, HasNoLeadingZeros) {
    const struct {
        CLocalDateTime now;
        const char* text;
    } cases[] = {
        {{2026, 1, 5, 0, 0, 0, 0, 1}, "2026年1月5日"},
        {{2026, 12, 31, 23, 59, 59, 999, 4}, "2026年12月31日"},
    };
    for (const auto& c : cases) {
        ptest::EnableVirtualTime(c.now);
        EXPECT_EQ(GetTodayDateText(), c.text);
        ptest::DisableVirtualTime();
    }
}

} // namespace
