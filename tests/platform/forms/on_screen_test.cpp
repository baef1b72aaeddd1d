#include "platform/controls/control_core.h"
#include "platform/core/message_loop.h"
#include "platform/forms/win_form.h"
#include "platform/hooks/platform_hooks.h"
#include "platform/testing/platform_test.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The offscreen platform cannot stack windows, so the rest of the suite never sees a raise. The
// tests below run the raising steps on a real X server without a window manager (the
// broadcasting setup the program must also serve): the first starts one and runs the second in a
// child process on it.

bool OnRealDisplay() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The windows on the screen, bottom first.
std::vector<xcb_window_t> StackingOrder() {
    std::vector<xcb_window_t> order;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return order;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (!tree)
        return order;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    order.assign(children, children + xcb_query_tree_children_length(tree));
    std::free(tree);
    return order;
}

int StackIndex(const QWidget* w) {
    const std::vector<xcb_window_t> order = StackingOrder();
    const auto it = std::find(order.begin(), order.end(), static_cast<xcb_window_t>(w->winId()));
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

// Lets the X server carry out what was asked and the program see the answers.
void Settle() {
    for (int i = 0; i < 5; ++i) {
        PumpMessagesFor(40);
        ptest::RunUntilIdle();
    }
}

class CStackForm : public CWinForm {
public:
    int GetDesignWidth() const override { return 300; }
    int GetDesignHeight() const override { return 200; }
};

TEST(OnScreenTest, StandInAndBroughtForwardFormsAreRaisedForReal) {
    if (!OnRealDisplay())
        GTEST_SKIP() << "runs on a real display, from RealDisplayTakesTheRaisingSteps";
    auto& hooks = GetPlatformHooks();
    hooks.noSystemTray = false;
    CStackForm room;
    CStackForm manager;
    ASSERT_NE(room.Open(), 0);
    ASSERT_TRUE(room.SetTrayIcon(CWinForm::ICON_FORM_DEFAULT, "托盘"));
    Settle();
    QWidget* standIn = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->windowTitle() == QStringLiteral("托盘"))
            standIn = top;
    }
    ASSERT_NE(standIn, nullptr) << "no system tray here: the stand-in is shown";

    // A maximised form opened later must not cover the way to the tray menu.
    manager.SetShowState(CWinForm::SHOW_MAXIMIZED);
    ASSERT_NE(manager.Open(), 0);
    Settle();
    QWidget* roomWindow = room.GetCore().widget.data();
    QWidget* managerWindow = manager.GetCore().widget.data();
    EXPECT_GT(StackIndex(managerWindow), StackIndex(roomWindow));
    EXPECT_GT(StackIndex(standIn), StackIndex(managerWindow));

    // Bringing a form to the top raises it over the others, the stand-in staying above.
    room.BringToTop();
    Settle();
    EXPECT_GT(StackIndex(roomWindow), StackIndex(managerWindow));
    EXPECT_GT(StackIndex(standIn), StackIndex(roomWindow));

    room.SetTrayIcon(0, "");
    hooks.noSystemTray = true;
}

// Starts a private X server (it picks a free display itself) and runs the test above on it.
TEST(OnScreenTest, RealDisplayTakesTheRaisingSteps) {
    if (OnRealDisplay())
        GTEST_SKIP() << "the child run on the real display";
    const char* server = "/usr/bin/Xvfb";
    if (::access(server, X_OK) != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server writes the display number it took to its fd 3.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 3);
    const std::string serverPath = server;
    std::vector<std::string> serverArgs = {serverPath, "-displayfd",   "3",         "-screen",
                                           "0",        "1280x1024x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& arg : serverArgs)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t serverPid = 0;
    const int spawned = posix_spawn(&serverPid, server, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    ASSERT_EQ(spawned, 0);

    std::string display;
    pollfd wait{pipeFds[0], POLLIN, 0};
    char buffer[16] = {};
    while (::poll(&wait, 1, 20000) > 0) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer - 1);
        if (n <= 0)
            break;
        display.append(buffer, static_cast<std::size_t>(n));
        if (display.find('\n') != std::string::npos)
            break;
    }
    ::close(pipeFds[0]);
    display = display.substr(0, display.find('\n'));
    if (display.empty()) {
        ::kill(serverPid, SIGTERM);
        ::waitpid(serverPid, nullptr, 0);
        FAIL() << "the X server did not start";
    }

    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.push_back(text);
    }
    env.push_back("DISPLAY=:" + display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter =
        "--gtest_filter=OnScreenTest.StandInAndBroughtForwardFormsAreRaisedForReal";
    char* childArgv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    const int started = posix_spawn(&child, self.c_str(), nullptr, nullptr, childArgv, envp.data());
    int status = -1;
    if (started == 0) {
        // Bounded, so a hang fails the test instead of blocking the suite.
        bool ended = false;
        for (int i = 0; i < 1200 && !ended; ++i) {
            ended = ::waitpid(child, &status, WNOHANG) == child;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            status = -1;
        }
    }
    ::kill(serverPid, SIGTERM);
    ::waitpid(serverPid, nullptr, 0);
    ASSERT_EQ(started, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the run on the real display failed (status " << status << ")";
}

} // namespace
