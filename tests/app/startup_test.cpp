#include "app/assistant_app.h"
#include "app/instance_lock.h"
#include "liveroom/tray_menu.h"
#include "platform/core/message_loop.h"
#include "platform/forms/windowed_app.h"
#include "platform/media/animation_canvas.h"
#include "platform/system/files.h"
#include "platform/testing/platform_test.h"
#include "program_process.h"
#include "support/assistant_app_probe.h"
#include "util/versioned_database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A program folder and a per-user config folder of the test's own.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "plumvane-start-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::create_directories(Home());
        fs::create_directories(Config());
        ptest::SetProgramFolder(Home().string());
        setenv("XDG_CONFIG_HOME", Config().c_str(), 1);
    }

    void TearDown() override {
        for (const pid_t pid : m_started) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        g_instanceLock.Close();
        ptest::SetProgramFolder("");
        unsetenv("XDG_CONFIG_HOME");
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    fs::path Home() const { return m_root / "home"; }
    fs::path Config() const { return m_root / "config"; }
    fs::path LockFile() const { return Config() / "Plumvane" / "sys.kq"; }
    fs::path Database() const { return Home() / "src" / "data" / "live.db"; }

    // Runs the program in-process; on the loop's first turn, after Start, it notes whether the
    // room is up as the main window, then the streamer picks 退出 from the tray menu.
    static int RunUntilExitFromTheTray(bool& sawRoom) {
        return RunApplication([&]() -> CWindowedApp* {
            auto* app = new CAssistantApp();
            PostToUiThread([app, &sawRoom] {
                CLiveRoomForm& room = CAssistantAppProbe(*app).GetLiveRoom();
                sawRoom = room.HasWindow() && g_mainWindow == room.GetHandle();
                ptest::TrayAction(room, CLiveRoomForm::TRAY_ACTION_MENU);
                ptest::ChooseMenuItem(IDM_TRAY_EXIT);
            });
            return app;
        });
    }

    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // True while some process holds the lock on the file.
    static bool IsLockHeld(const fs::path& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
        ::close(fd);
        return held;
    }

    // The program runs from a copy in the test's own program folder, as an installed one runs
    // from its folder: its settings and database go beside it.
    pid_t StartProgram() {
        const fs::path program = apptest::CopyBuiltProgram(Home());
        if (program.empty())
            return -1;
        const pid_t pid = apptest::SpawnProgram(
            program, {"QT_QPA_PLATFORM=offscreen", "TZ=Asia/Shanghai",
                      "XDG_CONFIG_HOME=" + Config().string(), "HOME=" + m_root.string()});
        if (pid > 0)
            m_started.push_back(pid);
        return pid;
    }

    // Exit status of the process once it ended; STATUS_STILL_RUNNING when it runs on at the
    // bound (the tear-down ends it then).
    int WaitForExit(pid_t pid) {
        const int status = apptest::WaitForExit(pid);
        if (status != apptest::STATUS_STILL_RUNNING)
            std::erase(m_started, pid);
        return status;
    }

    void StopProgram(pid_t pid) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        std::erase(m_started, pid);
    }

    fs::path m_root;
    std::vector<pid_t> m_started;
};

TEST_F(StartupTest, SecondInstanceEndsSilentlyAndChangesNothing) {
    ASSERT_TRUE(fs::exists(apptest::GetBuiltProgram())) << apptest::GetBuiltProgram();
    const pid_t first = StartProgram();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(apptest::WaitFor([&] { return IsLockHeld(LockFile()) && fs::exists(Database()); }));
    // The first start makes the lock folder and the database, and writes no settings.
    EXPECT_EQ(fs::file_size(LockFile()), 4096U);
    EXPECT_FALSE(fs::exists(Home() / "config.ini"));

    const auto lockTime = fs::last_write_time(LockFile());
    const pid_t second = StartProgram();
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitForExit(second), 0);

    // The running instance is untouched.
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0);
    EXPECT_TRUE(IsLockHeld(LockFile()));
    EXPECT_EQ(fs::file_size(LockFile()), 4096U);
    EXPECT_EQ(fs::last_write_time(LockFile()), lockTime);
    EXPECT_FALSE(fs::exists(Home() / "config.ini"));
    StopProgram(first);
}

// The first start creates the five tables and leaves the version at 0; the next start finds
// version 0 and marks the file version 1.
TEST_F(StartupTest, DatabaseIsCreatedThenVersionedOnTheNextStart) {
    ASSERT_TRUE(fs::exists(apptest::GetBuiltProgram())) << apptest::GetBuiltProgram();
    struct CState {
        int tables = 0;
        int version = -1;
    };
    auto readState = [&] {
        CState state;
        if (!fs::exists(Database()))
            return state;
        CVersionedDatabase database;
        if (database.OpenOrCreate(Database().string()) == DB_OPEN_FAILED)
            return state;
        state.tables =
            database
                .RunQuery("SELECT count(*) FROM sqlite_master WHERE type='table' AND "
                          "name IN ('live_subject','live_sps','live_ju','live_tx','live_edu')")
                .ReadScalarInt();
        state.version = database.ReadSchemaVersion();
        return state;
    };
    for (const int expectedVersion : {0, 1}) {
        SCOPED_TRACE(expectedVersion);
        const pid_t pid = StartProgram();
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(apptest::WaitFor([&] {
            const CState state = readState();
            return IsLockHeld(LockFile()) && state.tables == 5 && state.version == expectedVersion;
        }));
        StopProgram(pid);
        const CState state = readState();
        EXPECT_EQ(state.tables, 5);
        EXPECT_EQ(state.version, expectedVersion);
    }
}

TEST_F(StartupTest, StaleLockFileDoesNotBlock) {
    fs::create_directories(LockFile().parent_path());
    std::ofstream(LockFile(), std::ios::binary) << "left by a crashed run";
    ASSERT_TRUE(AcquireInstanceLock(LockFile().string()));
    EXPECT_EQ(fs::file_size(LockFile()), 4096U);
    EXPECT_EQ(ReadFile(LockFile()), std::string(4096, '\0'));
    EXPECT_TRUE(IsLockHeld(LockFile()));
}

// A refused instance must not empty or resize the holder's file: it opens without truncation
// and gives up before it sizes anything.
TEST_F(StartupTest, RefusedLockLeavesTheHoldersFileAlone) {
    fs::create_directories(LockFile().parent_path());
    ASSERT_TRUE(AcquireInstanceLock(LockFile().string()));
    {
        std::fstream marker(LockFile(), std::ios::binary | std::ios::in | std::ios::out);
        marker << "holder";
    }
    CMappedFile second;
    // On a thread of its own, waited for with a bound: an open that waits for the lock instead
    // of giving up fails the test, and the holder lets go so that the waiting open ends.
    std::promise<bool> opened;
    std::future<bool> result = opened.get_future();
    std::thread opener([&] { opened.set_value(second.Open(LockFile().string())); });
    const bool gaveUp = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!gaveUp)
        g_instanceLock.Close();
    opener.join();
    ASSERT_TRUE(gaveUp) << "the open waited for the held lock";
    EXPECT_FALSE(result.get());
    EXPECT_FALSE(second.IsOpen());
    const std::string content = ReadFile(LockFile());
    EXPECT_EQ(content.size(), 4096U);
    EXPECT_EQ(content.substr(0, 6), "holder");

    // Taking it again in the same process first lets go of the old hold.
    EXPECT_TRUE(AcquireInstanceLock(LockFile().string()));
    g_instanceLock.Close();
    EXPECT_FALSE(IsLockHeld(LockFile()));
    EXPECT_TRUE(second.Open(LockFile().string()));
}

TEST_F(StartupTest, LockIsNotInheritedByStartedProcesses) {
    fs::create_directories(LockFile().parent_path());
    ASSERT_TRUE(AcquireInstanceLock(LockFile().string()));
    // The child lists where its open descriptors point.
    FILE* child = popen("for f in /proc/self/fd/*; do readlink \"$f\"; done", "r");
    ASSERT_NE(child, nullptr);
    std::string listing;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, child) != nullptr)
        listing += buffer;
    pclose(child);
    EXPECT_EQ(listing.find("sys.kq"), std::string::npos) << listing;
}

TEST_F(StartupTest, LockHeldElsewhereOpensNoWindowAndExitsWithZero) {
    fs::create_directories(LockFile().parent_path());
    CMappedFile other;
    ASSERT_TRUE(other.Open(LockFile().string()));
    // First as a process of its own, waited for with a bound: a start that waits for the lock
    // instead of giving up fails here, where the run below would hang the test executable.
    const pid_t refused = StartProgram();
    ASSERT_GT(refused, 0);
    ASSERT_EQ(WaitForExit(refused), 0) << "the start did not give up on the held lock";
    EXPECT_FALSE(fs::exists(Database())) << "the room came up";

    CAssistantApp* started = nullptr;
    const int code = RunApplication([&]() -> CWindowedApp* {
        started = new CAssistantApp();
        return started;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_mainWindow, 0U);
    EXPECT_TRUE(ptest::GetModalCalls().empty());
}

TEST_F(StartupTest, ExitFromTheTrayEndsWithZero) {
    bool sawRoom = false;
    const int code = RunUntilExitFromTheTray(sawRoom);
    EXPECT_TRUE(sawRoom);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(fs::exists(Home() / "config.ini"));
    EXPECT_TRUE(fs::exists(Database()));
}

// A live.db that cannot be read is named in a box once the room is up; the room stays.
TEST_F(StartupTest, ADamagedDatabaseIsNamedAndTheRoomStillAppears) {
    fs::create_directories(Database().parent_path());
    std::ofstream(Database()) << std::string(4096, 'x');
    ptest::AnswerMessageBox(IDOK);
    bool sawRoom = false;
    const int code = RunUntilExitFromTheTray(sawRoom);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(sawRoom);
    ASSERT_EQ(ptest::GetModalCalls().size(), 1u);
    const ptest::CModalCall& box = ptest::GetLastModalCall();
    EXPECT_EQ(box.caption, "提示:");
    EXPECT_EQ(box.text.rfind("数据库文件已损坏，无法读取:\n" + Database().string() + "\n", 0), 0u)
        << box.text;
    EXPECT_EQ(ReadFile(Database()), std::string(4096, 'x')) << "the file is left for mending";
}

// An exception escaping the live room's creation handler ends the start-up with the box and -1.
TEST_F(StartupTest, ExceptionDuringCreationShowsTheBoxAndExitsWithMinusOne) {
    const struct {
        const char* name;
        void (*raise)();
        const char* text;
    } cases[] = {
        {"platform exception", [] { throw CPlatformException(7, "画布无法创建"); },
         "俘获到异常,代码值为: 7, 描述为: 画布无法创建"},
        {"other exception", [] { throw std::runtime_error("x"); },
         "程序在运行时抛出了未被管理的异常"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t boxesBefore = ptest::GetModalCalls().size();
        ptest::AnswerMessageBox(IDOK);
        const int code = RunApplication([&]() -> CWindowedApp* {
            auto* app = new CAssistantApp();
            // The canvas is made inside the room's creation handler.
            CAssistantAppProbe(*app).GetLiveRoom().GetCanvas().Bind(
                EVT_CREATED, [raise = c.raise](CObjectBase&, int) {
                    raise();
                    return 0;
                });
            return app;
        });
        EXPECT_EQ(code, -1);
        ASSERT_EQ(ptest::GetModalCalls().size(), boxesBefore + 1);
        const ptest::CModalCall& box = ptest::GetLastModalCall();
        EXPECT_EQ(box.caption, "运行时异常");
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.type & MB_ICONERROR, MB_ICONERROR);
        g_instanceLock.Close();
    }
}

} // namespace
