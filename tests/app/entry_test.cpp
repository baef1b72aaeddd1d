#include "platform/forms/windowed_app.h"
#include "platform/system/files.h"
#include "program_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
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
        ASSERT_EQ(apptest::CopyBuiltProgram(m_root / "home"), Program());
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    fs::path Program() const { return m_root / "home" / "plumvane"; }
    fs::path Config() const { return m_root / "config"; }

    struct CRun {
        int status = -1; // exit status, else apptest::STATUS_* (or -1: it did not start)
        std::string errors;
    };

    // Runs the program to its end (bounded, killed past the bound) with the environment and
    // arguments given; stdout and stderr are collected together.
    CRun Run(std::vector<std::string> env, std::vector<std::string> args = {}) const {
        env.push_back("HOME=" + m_root.string());
        env.push_back("XDG_CONFIG_HOME=" + Config().string());
        const std::string output = (m_root / "output.txt").string();
        CRun run;
        const pid_t pid = apptest::SpawnProgram(Program(), std::move(env), std::move(args), output);
        if (pid < 0)
            return run;
        run.status = apptest::WaitForExit(pid);
        if (run.status == apptest::STATUS_STILL_RUNNING) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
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

// A display that is named but cannot be reached (a stale DISPLAY in a remote shell, an X server
// gone) ends the same way, in one line of its own, instead of Qt's abort.
TEST_F(EntryTest, WithAnUnreachableDisplayOneLineAndStatusOne) {
    const CRun run = Run({"DISPLAY=:" + std::to_string(9000 + getpid() % 900)});
    EXPECT_EQ(run.status, EXIT_CODE_NO_DISPLAY);
    EXPECT_EQ(run.errors, std::string(TEXT_DISPLAY_UNREACHABLE) + "\n");
    EXPECT_FALSE(fs::exists(Config()));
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
            // Braced: the assertion macro ends in an else of its own.
            EXPECT_EQ(run.errors, "");
        }
    }
}

} // namespace
