#include "platform/testing/on_screen.h"
#include "platform/testing/on_screen_internal.h"

#include "platform/controls/control_internal.h"
#include "platform/core/message_loop.h"
#include "platform/forms/win_form.h"
#include "platform/testing/platform_test.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ptest {

namespace {

constexpr const char* ENV_ON_SCREEN_RUN = "PLUMVANE_ON_SCREEN_RUN";

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            posix_spawn_file_actions_t* actions = nullptr);

} // namespace

bool IsOnScreenRun(const char* run) {
    const char* value = std::getenv(ENV_ON_SCREEN_RUN);
    return value && std::strcmp(value, run) == 0;
}

xcb_window_t RootOn(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_window_t Root() {
    return RootOn(X11Connection());
}

std::optional<QMargins> FrameExtentsOn(xcb_connection_t* connection, xcb_window_t window) {
    return ReadFrameExtents(connection, window, InternAtom(connection, "_NET_FRAME_EXTENTS"));
}

// A request to the window manager about the window (a client message to the root window).
void SendToWindowManager(xcb_connection_t* connection, xcb_window_t window, const char* type,
                         const std::array<std::uint32_t, 5>& data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = InternAtom(connection, type);
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(connection, 0, RootOn(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

// A window that is never shown, for a window manager to answer requests about.
xcb_window_t MakeProbeWindow(xcb_connection_t* connection) {
    const xcb_window_t probe = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, RootOn(connection), 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    return probe;
}

// The windows on the screen, bottom first.
std::vector<xcb_window_t> StackingOrder() {
    std::vector<xcb_window_t> order;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(X11Connection(), xcb_query_tree(X11Connection(), Root()), nullptr);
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

// Runs the loop until `done` holds, for at most `limitMs`; the answer of `done` at the end.
bool WaitFor(const std::function<bool()>& done, int limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        PumpMessagesFor(10);
        ptest::RunUntilIdle();
    }
    return true;
}

bool IsViewable(const QWidget* w) {
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        X11Connection(),
        xcb_get_window_attributes(X11Connection(), static_cast<xcb_window_t>(w->winId())), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

// Where the client area of the window is on the screen, asked of the X server itself.
QPoint ClientOnScreen(const QWidget* w) {
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        X11Connection(),
        xcb_translate_coordinates(X11Connection(), static_cast<xcb_window_t>(w->winId()), Root(), 0,
                                  0),
        nullptr);
    const QPoint at = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-10000, -10000);
    std::free(reply);
    return at;
}

std::optional<QMargins> FrameExtents(const QWidget* w) {
    return FrameExtentsOn(X11Connection(), static_cast<xcb_window_t>(w->winId()));
}

// Shown, framed by the window manager, and known to the program as shown.
bool IsFramed(const QWidget* w) {
    return w && IsViewable(w) && FrameExtents(w).has_value() && w->windowHandle() &&
           w->windowHandle()->isExposed();
}

// The window's frame on the screen, as the X server and the window manager have it.
QRect FrameOnScreen(const QWidget* w) {
    return QRect(ClientOnScreen(w), w->size()).marginsAdded(FrameExtents(w).value_or(QMargins()));
}

// Returns once the window manager has handled everything sent to it before: it answers a
// request for the frame of a window it never saw (the requests reach it in order).
bool RoundTripWithWindowManager() {
    xcb_connection_t* connection = X11Connection();
    const xcb_window_t probe = MakeProbeWindow(connection);
    SendToWindowManager(connection, probe, "_NET_REQUEST_FRAME_EXTENTS");
    const bool answered = WaitFor([&] { return FrameExtentsOn(connection, probe).has_value(); });
    xcb_destroy_window(connection, probe);
    xcb_flush(connection);
    return answered;
}

void WarpPointer(QPoint to) {
    xcb_warp_pointer(X11Connection(), XCB_NONE, Root(), 0, 0, 0, 0,
                     static_cast<std::int16_t>(to.x()), static_cast<std::int16_t>(to.y()));
    xcb_flush(X11Connection());
}

// Ends a move of the window that the window manager is carrying out (_NET_WM_MOVERESIZE_CANCEL,
// 11, asked by an application, 1).
void CancelWindowManagerMove(const QWidget* w) {
    SendToWindowManager(X11Connection(), static_cast<xcb_window_t>(w->winId()),
                        "_NET_WM_MOVERESIZE", {0, 0, 11, 0, 1});
}

void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               QPoint global) {
    const QPointF local = w->mapFromGlobal(QPointF(global));
    QMouseEvent event(type, local, QPointF(global), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

CWindowWatch::CWindowWatch(const QWidget* w) {
    m_window = static_cast<xcb_window_t>(w->winId());
    m_connection = xcb_connect(std::getenv("DISPLAY"), nullptr);
    if (xcb_connection_has_error(m_connection))
        return;
    // The child of the root window that holds the window: the frame, where a manager framed it.
    m_frame = m_window;
    for (;;) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_frame), nullptr);
        if (!tree)
            break;
        const bool top = tree->parent == tree->root;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (top)
            break;
        m_frame = parent;
    }
    const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_window, XCB_CW_EVENT_MASK, &structure);
    if (m_frame != m_window)
        xcb_change_window_attributes(m_connection, m_frame, XCB_CW_EVENT_MASK, &structure);
    // Answered only once the selections are in place: nothing after this is missed.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

CWindowWatch::~CWindowWatch() {
    xcb_disconnect(m_connection);
}

void CWindowWatch::Drain() {
    if (xcb_connection_has_error(m_connection))
        return;
    // A round trip first: whatever the server sent before it has arrived.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        switch (event->response_type & 0x7f) {
        case XCB_UNMAP_NOTIFY:
            if (reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window == m_window)
                ++m_unmaps;
            break;
        case XCB_CONFIGURE_NOTIFY: {
            const auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            if (configure->window == m_frame)
                m_places.emplace_back(configure->x, configure->y,
                                      configure->width + 2 * configure->border_width,
                                      configure->height + 2 * configure->border_width);
            break;
        }
        default:
            break;
        }
        std::free(event);
    }
}

int CWindowWatch::CountUnmaps() {
    Drain();
    return m_unmaps;
}

const std::vector<QRect>& CWindowWatch::ReadFramePlaces() {
    Drain();
    return m_places;
}

namespace {

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            posix_spawn_file_actions_t* actions) {
    std::vector<std::string> argStore = args;
    std::vector<char*> argv;
    for (std::string& arg : argStore)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore = env;
    std::vector<char*> envp;
    for (std::string& entry : envStore)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argStore[0].c_str(), actions, nullptr, argv.data(), envp.data()) != 0)
        return 0;
    return pid;
}

void Stop(pid_t pid) {
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

// Waits for the process to end, for at most `limitMs`; its wait status, or -1 when it was killed.
int WaitForExit(pid_t pid, int limitMs) {
    int status = -1;
    for (int waited = 0; waited < limitMs; waited += 50) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

// The environment without a display, with the variables given added.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& added) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
            text.rfind(ENV_ON_SCREEN_RUN, 0) != 0)
            env.push_back(text);
    }
    env.insert(env.end(), added.begin(), added.end());
    return env;
}

// True once a window manager on the display answers a request for the frame of a window (so it
// has started and handles what clients ask), within `limitMs`.
bool WaitForWindowManager(const std::string& display, int limitMs) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const xcb_window_t probe = MakeProbeWindow(connection);
    bool found = false;
    for (int waited = 0; !found && waited < limitMs; waited += 20) {
        // Asked again each time: a request sent before the manager started reached no one.
        SendToWindowManager(connection, probe, "_NET_REQUEST_FRAME_EXTENTS");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        found = FrameExtentsOn(connection, probe).has_value();
    }
    xcb_disconnect(connection);
    return found;
}

} // namespace

// Starts a private X server (it picks a free display itself), with openbox when asked, and runs
// this executable's tests of `run` on it. The child's own log shows each test; this test checks
// that they ran, and passed.
void RunOnPrivateDisplay(const char* run, const char* screen, bool withWindowManager,
                         const char* suite) {
    if (InOnScreenRun())
        return; // never from inside a run of its own
    const std::string server = "/usr/bin/Xvfb";
    const bool icewm = std::strcmp(run, ON_SCREEN_ICEWM) == 0;
    const std::string manager = icewm ? "/usr/bin/icewm" : "/usr/bin/openbox";
    if (::access(server.c_str(), X_OK) != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    if (withWindowManager && ::access(manager.c_str(), X_OK) != 0)
        GTEST_SKIP() << manager << " is not installed";
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server writes the display number it took to its fd 3.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 3);
    const pid_t serverPid =
        Spawn({server, "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"},
              EnvironmentWith({}), &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    ASSERT_NE(serverPid, 0);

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
    display = ":" + display.substr(0, display.find('\n'));
    if (display == ":") {
        Stop(serverPid);
        FAIL() << "the X server did not start";
    }

    pid_t managerPid = 0;
    if (withWindowManager) {
        // icewm reads no one's own settings: a folder of its own that does not exist.
        managerPid =
            icewm ? Spawn({manager},
                          EnvironmentWith({"DISPLAY=" + display, "ICEWM_PRIVCFG=/nonexistent"}))
                  : Spawn({manager, "--sm-disable"}, EnvironmentWith({"DISPLAY=" + display}));
        if (managerPid == 0 || !WaitForWindowManager(display, 20000)) {
            Stop(managerPid);
            Stop(serverPid);
            FAIL() << manager << " did not start";
        }
    }

    char report[] = "/tmp/plumvane-on-screen-XXXXXX";
    const int reportFd = ::mkstemp(report);
    if (reportFd < 0) {
        Stop(managerPid);
        Stop(serverPid);
        FAIL() << "no report file for the on-screen run";
    }
    ::close(reportFd);
    const pid_t child = Spawn({"/proc/self/exe", std::string("--gtest_filter=") + suite + ".*",
                               std::string("--gtest_output=json:") + report},
                              EnvironmentWith({"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                                               std::string(ENV_ON_SCREEN_RUN) + "=" + run}));
    // Bounded, so a hang fails the test instead of blocking the suite.
    const int status = child == 0 ? -1 : WaitForExit(child, 90000);
    Stop(managerPid);
    Stop(serverPid);

    std::ifstream in(report);
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(report);
    std::smatch tests;
    const std::regex count("\"tests\": ([0-9]+)");
    const int ran = std::regex_search(json, tests, count) ? std::stoi(tests[1]) : 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the run on " << (withWindowManager ? manager : "the bare display") << " failed (status "
        << status << ")";
    EXPECT_GT(ran, 0) << "no on-screen test ran";
    std::printf("[ on screen] %d tests ran on %s (%s)%s\n", ran,
                withWindowManager ? manager.c_str() : "a bare X server", screen,
                ::testing::Test::HasFailure() ? "" : " and passed");
}

bool InOnScreenRun() {
    return std::getenv(ENV_ON_SCREEN_RUN) != nullptr;
}

bool WaitUntilFramed(const CWinForm& form) {
    QWidget* w = form.GetCore().widget.data();
    return w && WaitFor([&] { return IsFramed(form.GetCore().widget.data()); }, 5000) &&
           RoundTripWithWindowManager();
}

void SettleOnScreen() {
    RoundTripWithWindowManager();
    Settle();
}

bool WaitOnScreen(const std::function<bool()>& done, int limitMs) {
    return WaitFor(done, limitMs);
}

void CloseByWindowManager(const CWinForm& form) {
    QWidget* w = form.GetCore().widget.data();
    if (!w)
        return;
    // At no particular time, from a pager or the user's own command (source 2). Sent on the
    // program's own connection, which stays open: the X server drops the unread requests of a
    // client whose connection it finds closed, so a sender that hangs up at once can lose it.
    SendToWindowManager(X11Connection(), static_cast<xcb_window_t>(w->winId()), "_NET_CLOSE_WINDOW",
                        {XCB_CURRENT_TIME, 2});
}

void MaximiseByWindowManager(const CWinForm& form, bool on) {
    QWidget* w = form.GetCore().widget.data();
    if (!w)
        return;
    // _NET_WM_STATE: 1 add or 0 remove, both directions, from a normal application.
    xcb_connection_t* connection = X11Connection();
    SendToWindowManager(connection, static_cast<xcb_window_t>(w->winId()), "_NET_WM_STATE",
                        {on ? 1u : 0u, InternAtom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ"),
                         InternAtom(connection, "_NET_WM_STATE_MAXIMIZED_VERT"), 1, 0});
}

bool ReadOuterSizeOnScreen(const CWinForm& form, int& width, int& height) {
    QWidget* w = form.GetCore().widget.data();
    if (!w)
        return false;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(
        X11Connection(), xcb_get_geometry(X11Connection(), static_cast<xcb_window_t>(w->winId())),
        nullptr);
    if (!geometry)
        return false;
    const QMargins frame = FrameExtents(w).value_or(QMargins());
    width = geometry->width + frame.left() + frame.right();
    height = geometry->height + frame.top() + frame.bottom();
    std::free(geometry);
    return true;
}

struct CBlackRegionWatch::CState {
    std::atomic<bool> stop{false};
    std::atomic<bool> failed{false};
    std::atomic<int> looks{0};
    std::atomic<int> blackLooks{0};
    std::thread looker;
};

CBlackRegionWatch::CBlackRegionWatch(const COnScreenRect& region)
    : m_state(std::make_unique<CState>()) {
    CState* state = m_state.get();
    state->looker = std::thread([state, region] {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) {
            state->failed = true;
            xcb_disconnect(connection);
            return;
        }
        const xcb_window_t root = RootOn(connection);
        // A channel this dark counts as black (a picture's darkest parts are lighter).
        constexpr std::uint32_t DARK = 0x14;
        while (!state->stop) {
            xcb_get_image_reply_t* image =
                xcb_get_image_reply(connection,
                                    xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root,
                                                  static_cast<std::int16_t>(region.left),
                                                  static_cast<std::int16_t>(region.top),
                                                  static_cast<std::uint16_t>(region.width),
                                                  static_cast<std::uint16_t>(region.height), ~0u),
                                    nullptr);
            if (!image) {
                state->failed = true;
                break;
            }
            const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image));
            const int count = xcb_get_image_data_length(image) / 4;
            bool black = count > 0;
            for (int i = 0; i < count && black; ++i) {
                const std::uint32_t p = pixels[i];
                black =
                    (p & 0xFF) <= DARK && ((p >> 8) & 0xFF) <= DARK && ((p >> 16) & 0xFF) <= DARK;
            }
            std::free(image);
            ++state->looks;
            if (black)
                ++state->blackLooks;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        xcb_disconnect(connection);
    });
}

CBlackRegionWatch::~CBlackRegionWatch() {
    Stop();
}

bool CBlackRegionWatch::Stop() {
    m_state->stop = true;
    if (m_state->looker.joinable())
        m_state->looker.join();
    return !m_state->failed && m_state->looks > 0;
}

int CBlackRegionWatch::GetLookCount() const {
    return m_state->looks;
}

int CBlackRegionWatch::GetBlackLookCount() const {
    return m_state->blackLooks;
}

bool ReadPlaceOnScreen(const CWinForm& form, COnScreenPlace& place) {
    QWidget* w = form.GetCore().widget.data();
    if (!w || !w->windowHandle())
        return false;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(
        X11Connection(), xcb_get_geometry(X11Connection(), static_cast<xcb_window_t>(w->winId())),
        nullptr);
    if (!geometry)
        return false;
    const QRect client(ClientOnScreen(w), QSize(geometry->width, geometry->height));
    std::free(geometry);
    const QRect frame = client.marginsAdded(FrameExtents(w).value_or(QMargins()));
    const QRect area = w->screen() ? w->screen()->availableGeometry() : QRect();
    const auto put = [](const QRect& from, COnScreenRect& to) {
        to = {from.left(), from.top(), from.width(), from.height()};
    };
    put(client, place.client);
    put(frame, place.frame);
    put(area, place.workArea);
    return true;
}

} // namespace ptest
