#include "platform/controls/common_dialogs.h"
#include "platform/controls/control_core.h"
#include "platform/controls/label.h"
#include "platform/core/message_loop.h"
#include "platform/forms/win_form.h"
#include "platform/hooks/platform_hooks.h"
#include "platform/testing/platform_test.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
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

// The offscreen platform cannot stack windows and has no window manager, so the rest of the
// suite never sees a raise, a frame or a minimised window. The tests here re-run this executable
// on a private X server: bare (the broadcasting setup the program must also serve) and with a
// window manager (openbox, as on a streamer's desktop). The on-screen tests exist only in those
// runs: the variable below names the run, and the tests of the other runs are not registered.
constexpr const char* ENV_ON_SCREEN_RUN = "PLUMVANE_ON_SCREEN_RUN";
constexpr const char* RUN_BARE = "bare";
constexpr const char* RUN_WINDOW_MANAGER = "wm";

bool IsOnScreenRun(const char* run) {
    const char* value = std::getenv(ENV_ON_SCREEN_RUN);
    return value && std::strcmp(value, run) == 0;
}

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t RootOn(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_window_t Root() {
    return RootOn(Connection());
}

xcb_atom_t AtomOn(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The frame a window manager announced around the window (_NET_FRAME_EXTENTS); none before it
// framed the window.
std::optional<QMargins> FrameExtentsOn(xcb_connection_t* connection, xcb_window_t window) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, AtomOn(connection, "_NET_FRAME_EXTENTS"),
                         XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    std::optional<QMargins> extents;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        extents = QMargins(static_cast<int>(value[0]), static_cast<int>(value[2]),
                           static_cast<int>(value[1]), static_cast<int>(value[3]));
    }
    std::free(reply);
    return extents;
}

// A request to the window manager about the window (a client message to the root window).
void SendToWindowManager(xcb_connection_t* connection, xcb_window_t window, const char* type,
                         const std::array<std::uint32_t, 5>& data = {}) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = AtomOn(connection, type);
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
        xcb_query_tree_reply(Connection(), xcb_query_tree(Connection(), Root()), nullptr);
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
bool WaitFor(const std::function<bool()>& done, int limitMs = 5000) {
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
        Connection(),
        xcb_get_window_attributes(Connection(), static_cast<xcb_window_t>(w->winId())), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

// Where the client area of the window is on the screen, asked of the X server itself.
QPoint ClientOnScreen(const QWidget* w) {
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        Connection(),
        xcb_translate_coordinates(Connection(), static_cast<xcb_window_t>(w->winId()), Root(), 0,
                                  0),
        nullptr);
    const QPoint at = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-10000, -10000);
    std::free(reply);
    return at;
}

std::optional<QMargins> FrameExtents(const QWidget* w) {
    return FrameExtentsOn(Connection(), static_cast<xcb_window_t>(w->winId()));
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
    xcb_connection_t* connection = Connection();
    const xcb_window_t probe = MakeProbeWindow(connection);
    SendToWindowManager(connection, probe, "_NET_REQUEST_FRAME_EXTENTS");
    const bool answered = WaitFor([&] { return FrameExtentsOn(connection, probe).has_value(); });
    xcb_destroy_window(connection, probe);
    xcb_flush(connection);
    return answered;
}

void WarpPointer(QPoint to) {
    xcb_warp_pointer(Connection(), XCB_NONE, Root(), 0, 0, 0, 0, static_cast<std::int16_t>(to.x()),
                     static_cast<std::int16_t>(to.y()));
    xcb_flush(Connection());
}

// Ends a move of the window that the window manager is carrying out (_NET_WM_MOVERESIZE_CANCEL,
// 11, asked by an application, 1).
void CancelWindowManagerMove(const QWidget* w) {
    SendToWindowManager(Connection(), static_cast<xcb_window_t>(w->winId()), "_NET_WM_MOVERESIZE",
                        {0, 0, 11, 0, 1});
}

void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               QPoint global) {
    const QPointF local = w->mapFromGlobal(QPointF(global));
    QMouseEvent event(type, local, QPointF(global), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

class CSizedForm : public CWinForm {
public:
    CSizedForm(int width, int height) : m_width(width), m_height(height) {}
    int GetDesignWidth() const override { return m_width; }
    int GetDesignHeight() const override { return m_height; }

private:
    int m_width;
    int m_height;
};

QWidget* WindowOf(const CWinForm& form) {
    return form.GetCore().widget.data();
}

// --- Bare X server ------------------------------------------------------------------------------

void StandInAndBroughtForwardFormsAreRaisedForReal() {
    auto& hooks = GetPlatformHooks();
    hooks.noSystemTray = false;
    CSizedForm room(300, 200);
    CSizedForm manager(300, 200);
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
    QWidget* roomWindow = WindowOf(room);
    QWidget* managerWindow = WindowOf(manager);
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

QWidget* FindShownStandIn(const QString& tip) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->windowTitle() == tip)
            return top;
    }
    return nullptr;
}

// A system tray of the test's own, on a connection of its own: it owns the tray selection and
// says so to every client, as a panel does when it starts.
class CFakeSystemTray {
public:
    CFakeSystemTray() : m_connection(xcb_connect(nullptr, nullptr)) {
        m_window = MakeProbeWindow(m_connection);
        const xcb_atom_t selection = AtomOn(m_connection, "_NET_SYSTEM_TRAY_S0");
        xcb_set_selection_owner(m_connection, m_window, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = RootOn(m_connection);
        message.type = AtomOn(m_connection, "MANAGER");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = selection;
        message.data.data32[2] = m_window;
        xcb_send_event(m_connection, 0, RootOn(m_connection), XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
    }
    // The panel goes away: its window and with it the selection.
    ~CFakeSystemTray() {
        xcb_destroy_window(m_connection, m_window);
        xcb_disconnect(m_connection);
    }
    CFakeSystemTray(const CFakeSystemTray&) = delete;
    CFakeSystemTray& operator=(const CFakeSystemTray&) = delete;

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window = XCB_WINDOW_NONE;
};

// Started where the desktop had no tray, the icon moves into a tray that appears later and back
// into its stand-in window when the tray goes (a panel restart).
void TrayIconFollowsATrayThatComesAndGoes() {
    auto& hooks = GetPlatformHooks();
    hooks.noSystemTray = false;
    CSizedForm room(300, 200);
    ASSERT_NE(room.Open(), 0);
    ASSERT_TRUE(room.SetTrayIcon(CWinForm::ICON_FORM_DEFAULT, "托盘"));
    Settle();
    ASSERT_NE(FindShownStandIn(QStringLiteral("托盘")), nullptr) << "no tray yet: the stand-in";
    {
        CFakeSystemTray tray;
        EXPECT_TRUE(WaitFor([] { return FindShownStandIn(QStringLiteral("托盘")) == nullptr; }))
            << "the stand-in stays although a tray appeared";
        EXPECT_TRUE(room.HasTrayIcon());
    }
    EXPECT_TRUE(WaitFor([] { return FindShownStandIn(QStringLiteral("托盘")) != nullptr; }))
        << "the tray went and the stand-in did not come back";
    room.SetTrayIcon(0, "");
    hooks.noSystemTray = true;
}

// --- Under a window manager (openbox, on a screen of 1024 x 768) ------------------------------

void MinimisedFormComesBackWhenBroughtToTheTop() {
    // Made as the live room is: no taskbar button, no minimise box of its own (the window
    // manager offers one anyway).
    CSizedForm form(300, 200);
    form.SetBorderStyle(CWinForm::BORDER_SIZABLE);
    form.SetMinimizeBox(false);
    ASSERT_NE(form.Open(), 0);
    form.SetNoTaskbarButton(true);
    QWidget* w = WindowOf(form);
    ASSERT_TRUE(WaitFor([&] { return IsFramed(w); })) << "the window manager never framed it";

    ptest::UserMinimize(form); // as the frame's minimise button does
    ASSERT_TRUE(WaitFor([&] { return !IsViewable(w) && w->isMinimized(); }))
        << "the window manager did not minimise it";

    form.BringToTop();
    EXPECT_TRUE(WaitFor([&] { return IsViewable(w) && !w->isMinimized(); }))
        << "still minimised after being brought to the top";
    EXPECT_EQ(form.GetWindowState(), CWinForm::SHOW_NORMAL);
}

// The room is taller than this screen; forms open whole on it (the room with its title bar and
// close box on it), and beside the room where they fit.
void FormsOpenWholeOnTheScreenAndBesideTheRoom() {
    CSizedForm room(450, 800);
    room.SetBorderStyle(CWinForm::BORDER_SIZABLE);
    room.SetKeptClear(true);
    ASSERT_NE(room.Open(), 0);
    QWidget* roomWindow = WindowOf(room);
    ASSERT_TRUE(WaitFor([&] { return IsFramed(roomWindow); }));
    const QRect area = roomWindow->screen()->availableGeometry();
    // Placed again once the frame is known: wait for that move to land.
    EXPECT_TRUE(WaitFor([&] {
        const QRect frame = FrameOnScreen(roomWindow);
        return frame.top() == area.top() && frame.left() >= area.left() &&
               frame.right() <= area.right();
    })) << "room frame at "
        << FrameOnScreen(roomWindow).x() << "," << FrameOnScreen(roomWindow).y();

    const struct {
        const char* name;
        int width;
        int height;
        bool fitsBeside;
    } cases[] = {{"narrow form, beside the room", 250, 300, true},
                 {"wide form, whole on the screen", 700, 500, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSizedForm form(c.width, c.height);
        ASSERT_NE(form.Open(), 0);
        QWidget* w = WindowOf(form);
        ASSERT_TRUE(WaitFor([&] { return IsFramed(w); }));
        const QRect roomFrame = FrameOnScreen(roomWindow);
        EXPECT_TRUE(WaitFor([&] { return area.contains(FrameOnScreen(w)); }))
            << "frame at " << FrameOnScreen(w).x() << "," << FrameOnScreen(w).y();
        const QRect frame = FrameOnScreen(w);
        if (c.fitsBeside) {
            EXPECT_FALSE(frame.intersects(roomFrame));
        } else { // it cannot be wholly beside the room: it covers no more of it than it must
            const int widestSide =
                std::max(roomFrame.left() - area.left(), area.right() - roomFrame.right());
            EXPECT_LE(frame.intersected(roomFrame).width(), frame.width() - widestSide);
        }
        form.Destroy();
    }
}

// Made as the live controller is: created at a design size and laid out at its own size when
// first activated, beside the room.
class CLaidOutAtActivationForm : public CWinForm {
public:
    CLaidOutAtActivationForm() : m_target(this) {
        SetBorderStyle(BORDER_SIZABLE);
        SetMinimizeBox(false);
    }
    ~CLaidOutAtActivationForm() override { m_target.Detach(); }
    static constexpr int LAID_OUT_WIDTH = 977;
    static constexpr int LAID_OUT_HEIGHT = 486;
    void BindEvents() override {
        Bind(EVT_FIRST_ACTIVATED, m_target, &CLaidOutAtActivationForm::OnFirstActivated);
    }
    int GetDesignWidth() const override { return 500; }
    int GetDesignHeight() const override { return 800; }
    int OnFirstActivated(CObjectBase&, int) {
        SetOuterSize(LAID_OUT_WIDTH, LAID_OUT_HEIGHT);
        return 0;
    }

private:
    CEventTarget m_target;
};

// Every opening ends at the size the form laid itself out at, whatever the window manager
// reported about the window in between.
void FormLaidOutAtActivationKeepsItsSizeOnEveryOpening() {
    CSizedForm room(450, 800);
    room.SetBorderStyle(CWinForm::BORDER_SIZABLE);
    room.SetKeptClear(true);
    ASSERT_NE(room.Open(), 0);
    ASSERT_TRUE(WaitFor([&] { return IsFramed(WindowOf(room)); }));
    Settle();
    constexpr int OPENINGS = 12;
    int kept = 0;
    for (int opening = 0; opening < OPENINGS; ++opening) {
        CLaidOutAtActivationForm form;
        ASSERT_NE(form.Open(), 0);
        QWidget* w = WindowOf(form);
        ASSERT_TRUE(WaitFor([&] { return IsFramed(w); }));
        ASSERT_TRUE(RoundTripWithWindowManager());
        Settle();
        ASSERT_TRUE(RoundTripWithWindowManager());
        Settle();
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(
            Connection(), xcb_get_geometry(Connection(), static_cast<xcb_window_t>(w->winId())),
            nullptr);
        ASSERT_NE(geometry, nullptr);
        const QSize onScreen(geometry->width, geometry->height);
        std::free(geometry);
        const QMargins frame = FrameExtents(w).value_or(QMargins());
        const QSize wanted(CLaidOutAtActivationForm::LAID_OUT_WIDTH - frame.left() - frame.right(),
                           CLaidOutAtActivationForm::LAID_OUT_HEIGHT - frame.top() -
                               frame.bottom());
        if (onScreen != wanted)
            ADD_FAILURE() << "opening " << opening << ": " << onScreen.width() << " x "
                          << onScreen.height() << " on screen, not " << wanted.width() << " x "
                          << wanted.height();
        else
            ++kept;
        form.Destroy();
        Settle();
    }
    EXPECT_EQ(kept, OPENINGS);
}

// A form the platform placed beside the room stays beside it through changes of its size (the
// controller changes its height with each live mode); one the user moved keeps its corner.
void FormThatChangesSizeStaysClearOfTheRoom() {
    CSizedForm room(450, 700);
    room.SetBorderStyle(CWinForm::BORDER_SIZABLE);
    room.SetKeptClear(true);
    ASSERT_NE(room.Open(), 0);
    QWidget* roomWindow = WindowOf(room);
    ASSERT_TRUE(WaitFor([&] { return IsFramed(roomWindow); }));
    Settle();
    CSizedForm form(300, 200);
    form.SetBorderStyle(CWinForm::BORDER_SIZABLE);
    ASSERT_NE(form.Open(), 0);
    QWidget* w = WindowOf(form);
    ASSERT_TRUE(WaitFor([&] { return IsFramed(w); }));
    Settle();
    const QRect area = w->screen()->availableGeometry();
    const int heights[] = {500, 300, 650, 420};
    for (const int height : heights) {
        SCOPED_TRACE(height);
        form.SetOuterSize(520, height);
        ASSERT_TRUE(RoundTripWithWindowManager());
        Settle();
        const QRect frame = FrameOnScreen(w);
        const QRect roomFrame = FrameOnScreen(roomWindow);
        EXPECT_EQ(frame.size(), QSize(520, height));
        EXPECT_EQ(frame.topLeft(), QPoint(roomFrame.right() + 1, roomFrame.top()))
            << "frame at " << frame.x() << "," << frame.y();
        EXPECT_TRUE(area.contains(frame));
    }

    // Moved by the user (through the window manager), then grown past the screen's bottom.
    const QPoint movedTo(area.right() - 600, area.top() + 150);
    SendToWindowManager(
        Connection(), static_cast<xcb_window_t>(w->winId()), "_NET_MOVERESIZE_WINDOW",
        {(1u << 8) | (1u << 9) | (2u << 12) | 1u, static_cast<std::uint32_t>(movedTo.x()),
         static_cast<std::uint32_t>(movedTo.y()), 0, 0});
    ASSERT_TRUE(RoundTripWithWindowManager());
    ASSERT_TRUE(WaitFor([&] { return FrameOnScreen(w).topLeft() == movedTo; }))
        << "the window manager did not move it: " << FrameOnScreen(w).x() << ","
        << FrameOnScreen(w).y();
    Settle();
    form.SetOuterSize(520, 300);
    ASSERT_TRUE(RoundTripWithWindowManager());
    Settle();
    EXPECT_EQ(FrameOnScreen(w).topLeft(), movedTo) << "a form the user moved keeps its corner";
    form.SetOuterSize(520, area.height() - 100);
    ASSERT_TRUE(RoundTripWithWindowManager());
    Settle();
    EXPECT_EQ(FrameOnScreen(w).left(), movedTo.x());
    EXPECT_EQ(FrameOnScreen(w).bottom(), area.bottom()) << "pulled back up onto the screen";
}

// A click on a label of a form moved by its body (no hold, no move) leaves the window where it
// is; pressing and moving hands the move to the window manager.
void ClickOnTheBodyLeavesTheWindowInPlace() {
    CSizedForm form(300, 200);
    form.SetDragByBody(true);
    ASSERT_NE(form.Open(), 0);
    CLabel label;
    ASSERT_TRUE(label.Create(form, 20, 20, 120, 40));
    label.SetText("拖动");
    QWidget* w = WindowOf(form);
    QWidget* labelWidget = label.GetCore().widget.data();
    ASSERT_TRUE(WaitFor([&] { return IsFramed(w); }));
    Settle();
    const QPoint onLabel = labelWidget->mapToGlobal(QPoint(60, 20));
    WarpPointer(onLabel);
    ASSERT_TRUE(RoundTripWithWindowManager());

    // Press and release with nothing between, as a quick click arrives.
    const QPoint before = ClientOnScreen(w);
    SendMouse(labelWidget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, onLabel);
    SendMouse(labelWidget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, onLabel);
    ASSERT_TRUE(RoundTripWithWindowManager());
    WarpPointer(onLabel + QPoint(80, 60));
    ASSERT_TRUE(RoundTripWithWindowManager());
    EXPECT_EQ(ClientOnScreen(w), before) << "the window follows the pointer after a click";
    CancelWindowManagerMove(w); // ends what the failure above left going
    ASSERT_TRUE(RoundTripWithWindowManager());
    Settle();

    // Press, then move with the button down: the window manager moves the window.
    const QPoint start = ClientOnScreen(w);
    const QPoint from = labelWidget->mapToGlobal(QPoint(60, 20));
    WarpPointer(from);
    ASSERT_TRUE(RoundTripWithWindowManager());
    SendMouse(labelWidget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
    SendMouse(labelWidget, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, from + QPoint(30, 0));
    ASSERT_TRUE(RoundTripWithWindowManager());
    WarpPointer(from + QPoint(60, 40));
    ASSERT_TRUE(RoundTripWithWindowManager());
    EXPECT_NE(ClientOnScreen(w), start) << "a drag by the body no longer moves the window";
    CancelWindowManagerMove(w);
    ASSERT_TRUE(RoundTripWithWindowManager());
}

// The point of the body pressed stays under the pointer through the whole drag, also over the
// distance the mouse went before the move began.
void DragByTheBodyKeepsThePressedPointUnderThePointer() {
    CSizedForm form(300, 200);
    form.SetDragByBody(true);
    ASSERT_NE(form.Open(), 0);
    CLabel label;
    ASSERT_TRUE(label.Create(form, 20, 20, 120, 40));
    label.SetText("拖动");
    QWidget* w = WindowOf(form);
    QWidget* labelWidget = label.GetCore().widget.data();
    ASSERT_TRUE(WaitFor([&] { return IsFramed(w); }));
    Settle();
    const QPoint start = ClientOnScreen(w);
    const QPoint pressed = labelWidget->mapToGlobal(QPoint(60, 20));
    const QPoint beyondThreshold = pressed + QPoint(QApplication::startDragDistance() + 2, 0);
    WarpPointer(pressed);
    ASSERT_TRUE(RoundTripWithWindowManager());
    SendMouse(labelWidget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, pressed);
    // The pointer itself is where the move that crosses the threshold says it is.
    WarpPointer(beyondThreshold);
    ASSERT_TRUE(RoundTripWithWindowManager());
    Settle();
    SendMouse(labelWidget, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, beyondThreshold);
    ASSERT_TRUE(RoundTripWithWindowManager());
    const QPoint dropped = pressed + QPoint(90, 50);
    WarpPointer(dropped);
    ASSERT_TRUE(RoundTripWithWindowManager());
    EXPECT_TRUE(WaitFor([&] { return ClientOnScreen(w) == start + (dropped - pressed); }, 2000))
        << "window moved by " << (ClientOnScreen(w) - start).x() << ","
        << (ClientOnScreen(w) - start).y() << " for a drag of 90,50";
    CancelWindowManagerMove(w);
    ASSERT_TRUE(RoundTripWithWindowManager());
}

// A message box is wide enough for its caption beside the title bar's buttons (the window's
// icon, minimise, maximise and close, each about as wide as the bar is high).
void MessageBoxIsWideEnoughForItsCaption() {
    auto& hooks = GetPlatformHooks();
    const auto seam = hooks.modal;
    struct CSeen {
        int clientWidth = 0;
        int titleBarHeight = 0;
        int captionWidth = 0;
    } seen;
    hooks.modal = [&seen](const CModalRequest& request, CModalAnswer&) {
        PostToUiThread([&seen, respond = request.respond] {
            QMessageBox* box = nullptr;
            WaitFor([&] {
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    if (auto* shown = qobject_cast<QMessageBox*>(top); shown && shown->isVisible())
                        box = shown;
                }
                return box && IsFramed(box);
            });
            if (box) {
                QFont bold = box->font();
                bold.setBold(true);
                seen.clientWidth = box->width();
                seen.titleBarHeight = FrameExtents(box).value_or(QMargins()).top();
                seen.captionWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
            }
            CModalAnswer answer;
            answer.button = IDOK;
            respond(answer);
        });
        return false;
    };
    const struct {
        const char* caption;
        const char* text;
        int type;
    } cases[] = {{"信息:", "已保存", MB_OK},
                 {"询问:", "确定需要全部清空吗", MB_OKCANCEL | MB_ICONQUESTION}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        seen = CSeen{};
        ShowMessageBox(nullptr, c.text, c.caption, c.type);
        ASSERT_GT(seen.titleBarHeight, 0) << "the box was never framed";
        EXPECT_GE(seen.clientWidth, seen.captionWidth + 4 * seen.titleBarHeight);
    }
    hooks.modal = seam;
}

struct COnScreenTest {
    const char* run;
    const char* name;
    void (*body)();
};

const COnScreenTest ON_SCREEN_TESTS[] = {
    {RUN_BARE, "StandInAndBroughtForwardFormsAreRaisedForReal",
     StandInAndBroughtForwardFormsAreRaisedForReal},
    {RUN_BARE, "TrayIconFollowsATrayThatComesAndGoes", TrayIconFollowsATrayThatComesAndGoes},
    {RUN_WINDOW_MANAGER, "MinimisedFormComesBackWhenBroughtToTheTop",
     MinimisedFormComesBackWhenBroughtToTheTop},
    {RUN_WINDOW_MANAGER, "FormsOpenWholeOnTheScreenAndBesideTheRoom",
     FormsOpenWholeOnTheScreenAndBesideTheRoom},
    {RUN_WINDOW_MANAGER, "FormLaidOutAtActivationKeepsItsSizeOnEveryOpening",
     FormLaidOutAtActivationKeepsItsSizeOnEveryOpening},
    {RUN_WINDOW_MANAGER, "FormThatChangesSizeStaysClearOfTheRoom",
     FormThatChangesSizeStaysClearOfTheRoom},
    {RUN_WINDOW_MANAGER, "ClickOnTheBodyLeavesTheWindowInPlace",
     ClickOnTheBodyLeavesTheWindowInPlace},
    {RUN_WINDOW_MANAGER, "DragByTheBodyKeepsThePressedPointUnderThePointer",
     DragByTheBodyKeepsThePressedPointUnderThePointer},
    {RUN_WINDOW_MANAGER, "MessageBoxIsWideEnoughForItsCaption",
     MessageBoxIsWideEnoughForItsCaption},
};

class COnScreenCase : public ::testing::Test {
public:
    explicit COnScreenCase(void (*body)()) : m_body(body) {}
    void TestBody() override { m_body(); }

private:
    void (*m_body)();
};

// Registered before main runs, in the on-screen runs only.
const bool s_registered = [] {
    for (const COnScreenTest& test : ON_SCREEN_TESTS) {
        if (!IsOnScreenRun(test.run))
            continue;
        ::testing::RegisterTest(
            "OnScreenTest", test.name, nullptr, nullptr, __FILE__, __LINE__,
            [body = test.body]() -> ::testing::Test* { return new COnScreenCase(body); });
    }
    return true;
}();

// --- The runs -------------------------------------------------------------------------------

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            posix_spawn_file_actions_t* actions = nullptr) {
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

// Starts a private X server (it picks a free display itself), with openbox when asked, and runs
// this executable's tests of `run` on it. The child's own log shows each test; this test checks
// that they ran, and passed.
void RunOnPrivateDisplay(const char* run, const char* screen, bool withWindowManager) {
    const std::string server = "/usr/bin/Xvfb";
    const std::string manager = "/usr/bin/openbox";
    if (::access(server.c_str(), X_OK) != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    if (withWindowManager && ::access(manager.c_str(), X_OK) != 0)
        GTEST_SKIP() << "openbox is not installed";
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
        managerPid = Spawn({manager, "--sm-disable"}, EnvironmentWith({"DISPLAY=" + display}));
        if (managerPid == 0 || !WaitForWindowManager(display, 20000)) {
            Stop(managerPid);
            Stop(serverPid);
            FAIL() << "openbox did not start";
        }
    }

    char report[] = "/tmp/plumvane-on-screen-XXXXXX";
    const int reportFd = ::mkstemp(report);
    ASSERT_GE(reportFd, 0);
    ::close(reportFd);
    const pid_t child = Spawn({"/proc/self/exe", "--gtest_filter=OnScreenTest.*",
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
        << "the run on " << (withWindowManager ? "openbox" : "the bare display")
        << " failed (status " << status << ")";
    EXPECT_GT(ran, 0) << "no on-screen test ran";
    std::printf("[ on screen] %d tests ran on %s (%s)%s\n", ran,
                withWindowManager ? "openbox" : "a bare X server", screen,
                ::testing::Test::HasFailure() ? "" : " and passed");
}

bool InOnScreenRun() {
    return std::getenv(ENV_ON_SCREEN_RUN) != nullptr;
}

TEST(OnScreenRunTest, RealDisplayTakesTheRaisingSteps) {
    if (InOnScreenRun())
        return; // never from inside a run of its own
    RunOnPrivateDisplay(RUN_BARE, "1280x1024x24", false);
}

TEST(OnScreenRunTest, FormsUnderAWindowManager) {
    if (InOnScreenRun())
        return; // never from inside a run of its own
    RunOnPrivateDisplay(RUN_WINDOW_MANAGER, "1024x768x24", true);
}

} // namespace
