#include "platform/forms/windowed_app.h"
#include "platform/testing/platform_test.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test starts with clean seams, real time and no quit pending, and ends with its windows'
// deferred deletes done; scripted answers a test never used fail it.
class CSeamListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { ptest::ResetSeams(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        ptest::RunUntilIdle();
        ptest::ResetSeams();
    }
};

std::string WriteScreenConfig() {
    char path[] = "/tmp/plumvane-screen-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return {};
    const std::string config = R"({"screens":[{"name":"test","x":0,"y":0,"width":1280,)"
                               R"("height":1024,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}],)"
                               R"("windowFrameMargins":false})";
    const bool written =
        write(fd, config.data(), config.size()) == static_cast<ssize_t>(config.size());
    close(fd);
    if (!written) {
        std::remove(path);
        return {};
    }
    return path;
}

// A home of the tests' own: what Qt and the tools the tests start keep in the user's folders (the
// file dialog's history, a window manager's log, the runtime folder) lands there, never in the
// real home or config folder of whoever runs the suite. Empty where it cannot be made; the
// folders then stay as they were.
std::string MakePrivateHome() {
    std::string home = (std::filesystem::temp_directory_path() / "plumvane-home-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr)
        return {};
    const std::string runtime = home + "/runtime";
    mkdir(runtime.c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    return home;
}

// Removed when main ends, after the application (which may still write its settings).
struct CPrivateHome {
    std::string path = MakePrivateHome();
    CPrivateHome() = default;
    CPrivateHome(const CPrivateHome&) = delete;
    CPrivateHome& operator=(const CPrivateHome&) = delete;
    ~CPrivateHome() {
        std::error_code error;
        if (!path.empty())
            std::filesystem::remove_all(path, error);
    }
};

} // namespace

// One offscreen application for the whole test executable, so widget tests and
// font measuring work without a display.
int main(int argc, char** argv) {
    const CPrivateHome home;
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // The offscreen screen is 1280 x 1024 at 96 DPI, the smallest screen the program is made for:
    // the test click refuses what lies off the screen, and maximised forms take this size.
    // A plain "offscreen" from the environment gets the same screen.
    const std::string screenFile = WriteScreenConfig();
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if ((platform.isEmpty() || platform == "offscreen") && !screenFile.empty())
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screenFile).c_str());
    else if (platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // No sound server unless a test starts one of its own: nothing comes out of a developer's
    // speakers, and none is started on demand for a test to leave behind.
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        qputenv("PULSE_SERVER", "unix:/nonexistent/plumvane-tests/pulse");
    // Local dates and day stamps are checked against one fixed zone, whatever the machine's.
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    qputenv("LC_ALL", "C.UTF-8");
    QApplication app(argc, argv);
    if (!screenFile.empty())
        std::remove(screenFile.c_str());
    QApplication::setQuitOnLastWindowClosed(false);
    // As the entry does: the standard dialogs speak Chinese.
    InstallChineseQtTexts();
    ::testing::InitGoogleTest(&argc, argv);
    ptest::InstallSeams();
    ::testing::UnitTest::GetInstance()->listeners().Append(new CSeamListener);
    return RUN_ALL_TESTS();
}
