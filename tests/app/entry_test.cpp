#include "platform/forms/windowed_app.h"
#include "platform/system/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The built program run as a user starts it, from a program folder of its own, with nothing of
// this process's environment but what a case gives.
class EntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "plumvane-entry-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::create_directories(m_root / "home");
        const fs::path built =
            fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "plumvane";
        fs::copy_file(built, Program());
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    fs::path Program() const { return m_root / "home" / "plumvane"; }
    fs::path Config() const { return m_root / "config"; }

    struct CRun {
        int status = -1; // exit status; -1000 when it had to be killed, -2000 for a signal
        std::string errors;
    };

    // Runs the program to its end (bounded) with the environment and arguments given; stdout
    // and stderr are collected together.
    CRun Run(std::vector<std::string> env, std::vector<std::string> args = {}) const {
        env.push_back("HOME=" + m_root.string());
        env.push_back("XDG_CONFIG_HOME=" + Config().string());
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string arg0 = Program().string();
        std::vector<char*> argv = {arg0.data()};
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const std::string output = (m_root / "output.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        CRun run;
        pid_t pid = 0;
        const int spawned =
            posix_spawn(&pid, arg0.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return run;
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 600 && !ended; ++i) {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            run.status = -1000;
        } else {
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -2000;
        }
        std::ifstream in(output, std::ios::binary);
        run.errors.assign(std::istreambuf_iterator<char>(in), {});
        return run;
    }

    fs::path m_root;
};

// Without a display Qt would abort with advice to reinstall; the program says what it needs
// in one line and ends with 1 before it touches anything.
TEST_F(EntryTest, WithoutADisplayOneLineAndStatusOne) {
    const CRun run = Run({});
    EXPECT_EQ(run.status, EXIT_CODE_NO_DISPLAY);
    EXPECT_EQ(run.errors, std::string(TEXT_NO_GRAPHICAL_SESSION) + "\n");
    EXPECT_FALSE(fs::exists(Config()));
    EXPECT_FALSE(fs::exists(m_root / "home" / "src"));
}

// Qt's and the media libraries' messages stay off unless PLUMVANE_DEBUG asks for them. A style
// that does not exist makes Qt warn at once; another instance holding the lock ends the program
// right after its start.
TEST_F(EntryTest, LibraryMessagesOnlyWhenDebugOutputIsAskedFor) {
    fs::create_directories(Config() / "Plumvane");
    CMappedFile other;
    ASSERT_TRUE(other.Open((Config() / "Plumvane" / "sys.kq").string()));
    const struct {
        const char* debug;
        bool shown;
    } cases[] = {{nullptr, false}, {"0", false}, {"1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.debug ? c.debug : "unset");
        std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen"};
        if (c.debug)
            env.push_back(std::string("PLUMVANE_DEBUG=") + c.debug);
        const CRun run = Run(env, {"-style", "nosuchstyle"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.errors.find("nosuchstyle") != std::string::npos, c.shown) << run.errors;
        if (!c.shown) {
            EXPECT_EQ(run.errors, "");
        }
    }
}

} // namespace
