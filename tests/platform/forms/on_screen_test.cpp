#include "platform/controls/common_dialogs.h"
#include "platform/controls/control_internal.h"
#include "platform/controls/label.h"
#include "platform/core/message_loop.h"
#include "platform/forms/win_form.h"
#include "platform/hooks/platform_hooks.h"
#include "platform/testing/on_screen.h"
#include "platform/testing/on_screen_internal.h"
#include "platform/testing/platform_test.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace {

using namespace ptest; // the X side of the runs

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

// The window others keep clear of, as the live room is made: sizable, shown and framed.
void OpenRoom(CSizedForm& room) {
    room.SetBorderStyle(CWinForm::BORDER_SIZABLE);
    room.SetKeptClear(true);
    ASSERT_NE(room.Open(), 0);
    ASSERT_TRUE(WaitFor([&] { return IsFramed(WindowOf(room)); }));
}

// --- Bare X server ------------------------------------------------------------------------------

// A window manager is counted as running only where the window the root names as its check
// window exists and names itself: one that died leaves the root's word behind, and the program
// would wait on it for every framed form.
void WindowManagerCheckWindowIsValidated() {
    xcb_connection_t* connection = X11Connection();
    const xcb_atom_t check = InternAtom(connection, "_NET_SUPPORTING_WM_CHECK");
    const auto name = [&](xcb_window_t on, xcb_window_t named) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, on, check, XCB_ATOM_WINDOW, 32, 1,
                            &named);
    };
    const xcb_window_t gone = MakeProbeWindow(connection);
    xcb_destroy_window(connection, gone);
    const xcb_window_t silent = MakeProbeWindow(connection);
    const xcb_window_t self = MakeProbeWindow(connection);
    name(self, self);
    const struct {
        const char* name;
        xcb_window_t named; // by the root; none: no word at all
        bool running;
    } cases[] = {{"no word on the root", XCB_WINDOW_NONE, false},
                 {"a window that is gone", gone, false},
                 {"a window that names nothing", silent, false},
                 {"a window that names itself", self, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.named == XCB_WINDOW_NONE)
            xcb_delete_property(connection, Root(), check);
        else
            name(Root(), c.named);
        xcb_flush(connection);
        EXPECT_EQ(HasWindowManager(), c.running);
    }
    xcb_delete_property(connection, Root(), check);
    xcb_destroy_window(connection, silent);
    xcb_destroy_window(connection, self);
    xcb_flush(connection);
}

void StandInAndBroughtForwardFormsAreRaisedForReal() {
    auto& hooks = GetPlatformHooks();
    hooks.noSystemTray = false;
    CSizedForm room(300, 200);
    CSizedForm manager(300, 200);
    ASSERT_NE(room.Open(), 0);
    ASSERT_TRUE(room.SetTrayIcon(CWinForm::ICON_FORM_DEFAULT, "托盘"));
    Settle();
    QWidget* standIn = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == QStringLiteral("托盘"))
            standIn = top;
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
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == tip)
            return top;
    return nullptr;
}

// A system tray of the test's own, on a connection of its own: it owns the tray selection and
// says so to every client, as a panel does when it starts.
class CFakeSystemTray {
public:
    CFakeSystemTray() : m_connection(xcb_connect(nullptr, nullptr)) {
        m_window = MakeProbeWindow(m_connection);
        const xcb_atom_t selection = InternAtom(m_connection, "_NET_SYSTEM_TRAY_S0");
        xcb_set_selection_owner(m_connection, m_window, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = RootOn(m_connection);
        message.type = InternAtom(m_connection, "MANAGER");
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

// A window manager of the test's own making on the bare display: named on the root as running,
// it frames nothing by itself; the test announces frames and sizes windows as a slow one would.
class CScriptedWindowManager {
public:
    CScriptedWindowManager() : m_connection(xcb_connect(nullptr, nullptr)) {
        m_check = MakeProbeWindow(m_connection);
        const xcb_atom_t check = InternAtom(m_connection, "_NET_SUPPORTING_WM_CHECK");
        for (const xcb_window_t on : {m_check, RootOn(m_connection)})
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, on, check, XCB_ATOM_WINDOW, 32,
                                1, &m_check);
        Sync();
    }
    ~CScriptedWindowManager() {
        xcb_delete_property(m_connection, RootOn(m_connection),
                            InternAtom(m_connection, "_NET_SUPPORTING_WM_CHECK"));
        xcb_destroy_window(m_connection, m_check);
        Sync();
        xcb_disconnect(m_connection);
    }
    CScriptedWindowManager(const CScriptedWindowManager&) = delete;
    CScriptedWindowManager& operator=(const CScriptedWindowManager&) = delete;

    void Resize(const QWidget* w, const QSize& client) {
        const std::uint32_t size[] = {static_cast<std::uint32_t>(client.width()),
                                      static_cast<std::uint32_t>(client.height())};
        xcb_configure_window(m_connection, static_cast<xcb_window_t>(w->winId()),
                             XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        Sync();
    }
    void AnnounceFrame(const QWidget* w, const QMargins& frame) {
        const std::uint32_t extents[] = {
            static_cast<std::uint32_t>(frame.left()), static_cast<std::uint32_t>(frame.right()),
            static_cast<std::uint32_t>(frame.top()), static_cast<std::uint32_t>(frame.bottom())};
        xcb_change_property(
            m_connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(w->winId()),
            InternAtom(m_connection, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32, 4, extents);
        Sync();
    }

private:
    // Returns once the server has carried out what was asked, for every client to see.
    void Sync() {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_check = XCB_WINDOW_NONE;
};

QSize ClientSizeOnScreen(const QWidget* w) {
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(
        X11Connection(), xcb_get_geometry(X11Connection(), static_cast<xcb_window_t>(w->winId())),
        nullptr);
    const QSize size = geometry ? QSize(geometry->width, geometry->height) : QSize();
    std::free(geometry);
    return size;
}

// A form laid out at its first activation, before the window manager announced its frame (the
// first form of a run has no frame seen on others to count with), ends at the outer size it laid
// itself out at once the frame is announced, whatever size the window manager reported for the
// window in between (one answers the map with the size the window had then).
void FormLaidOutBeforeItsFrameIsAnnouncedEndsAtItsOwnSize() {
    CScriptedWindowManager manager;
    ASSERT_TRUE(HasWindowManager());
    SeenFrameMargins() = QMargins();
    CLaidOutAtActivationForm form;
    ASSERT_NE(form.Open(), 0);
    QWidget* w = WindowOf(form);
    const QSize laidOut(CLaidOutAtActivationForm::LAID_OUT_WIDTH,
                        CLaidOutAtActivationForm::LAID_OUT_HEIGHT);
    ASSERT_TRUE(WaitFor([&] { return IsViewable(w) && ClientSizeOnScreen(w) == laidOut; }))
        << "not laid out for a frame of nothing";
    Settle();

    manager.Resize(w, QSize(form.GetDesignWidth(), form.GetDesignHeight()));
    ASSERT_TRUE(WaitFor([&] { return w->size() == QSize(500, 800); }));
    Settle();
    const QMargins frame(1, 20, 1, 5);
    manager.AnnounceFrame(w, frame);
    const QSize wanted = laidOut.shrunkBy(frame);
    EXPECT_TRUE(WaitFor([&] { return ClientSizeOnScreen(w) == wanted; }))
        << ClientSizeOnScreen(w).width() << " x " << ClientSizeOnScreen(w).height()
        << " on screen, not " << wanted.width() << " x " << wanted.height();
    Settle();
    EXPECT_EQ(ClientSizeOnScreen(w), wanted);
    EXPECT_EQ(QSize(form.GetWidth(), form.GetHeight()), laidOut);
    form.Destroy();
    Settle();
}

// A window moved behind Qt's back (Qt has not yet read the X server's word on it) still goes
// where the program puts it, also back to the place Qt's stale record already names.
void WindowMovedBehindQtsBackGoesWhereItIsPut() {
    CSizedForm form(300, 200);
    ASSERT_NE(form.Open(), 0);
    QWidget* w = WindowOf(form);
    ASSERT_TRUE(WaitFor([&] { return IsViewable(w); }));
    Settle();
    const QPoint recorded = w->geometry().topLeft();
    ASSERT_EQ(ClientOnScreen(w), recorded);
    const struct {
        const char* name;
        QPoint put;         // from the place Qt recorded
        bool windowRecords; // only the native window's record names the place (Qt sent a move
                            // there that the widget has not heard of, then the window went on)
    } cases[] = {{"back to the place Qt recorded", QPoint(0, 0), false},
                 {"somewhere else", QPoint(40, 30), false},
                 {"where only the native window's record has it", QPoint(60, 20), true}};
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.windowRecords) {
            w->windowHandle()->setPosition(recorded + c.put);
            std::free(xcb_get_input_focus_reply(X11Connection(),
                                                xcb_get_input_focus(X11Connection()), nullptr));
            ASSERT_EQ(w->windowHandle()->geometry().topLeft(), recorded + c.put);
        }
        const QPoint elsewhere = recorded + QPoint(150, 90);
        const std::uint32_t place[] = {static_cast<std::uint32_t>(elsewhere.x()),
                                       static_cast<std::uint32_t>(elsewhere.y())};
        xcb_configure_window(other, static_cast<xcb_window_t>(w->winId()),
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
        std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
        ASSERT_EQ(w->geometry().topLeft(), recorded) << "Qt heard of the move already";
        const QPoint wanted = recorded + c.put;
        MoveClientFromWhereItIs(w, wanted);
        EXPECT_TRUE(WaitFor([&] { return ClientOnScreen(w) == wanted; }))
            << "at " << ClientOnScreen(w).x() << "," << ClientOnScreen(w).y();
        Settle();
        EXPECT_EQ(ClientOnScreen(w), wanted);
        MoveClientTo(w, recorded);
        ASSERT_TRUE(WaitFor(
            [&] { return ClientOnScreen(w) == recorded && w->geometry().topLeft() == recorded; }));
    }
    xcb_disconnect(other);
    form.Destroy();
    Settle();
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
    ASSERT_NO_FATAL_FAILURE(OpenRoom(room));
    QWidget* roomWindow = WindowOf(room);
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
            // Braced: the assertion macro ends in an else of its own.
            EXPECT_FALSE(frame.intersects(roomFrame));
        } else { // it cannot be wholly beside the room: it covers no more of it than it must
            const int widestSide =
                std::max(roomFrame.left() - area.left(), area.right() - roomFrame.right());
            EXPECT_LE(frame.intersected(roomFrame).width(), frame.width() - widestSide);
        }
        form.Destroy();
    }
}

// Every opening ends at the size the form laid itself out at, whatever the window manager
// reported about the window in between.
void FormLaidOutAtActivationKeepsItsSizeOnEveryOpening() {
    CSizedForm room(450, 800);
    ASSERT_NO_FATAL_FAILURE(OpenRoom(room));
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
            X11Connection(),
            xcb_get_geometry(X11Connection(), static_cast<xcb_window_t>(w->winId())), nullptr);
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
    ASSERT_NO_FATAL_FAILURE(OpenRoom(room));
    QWidget* roomWindow = WindowOf(room);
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
        X11Connection(), static_cast<xcb_window_t>(w->winId()), "_NET_MOVERESIZE_WINDOW",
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

// A form moved by its body, shown and framed, with a label to press on.
void OpenFormMovedByItsBody(CSizedForm& form, CLabel& label) {
    form.SetDragByBody(true);
    ASSERT_NE(form.Open(), 0);
    ASSERT_TRUE(label.Create(form, 20, 20, 120, 40));
    label.SetText("拖动");
    ASSERT_TRUE(WaitFor([&] { return IsFramed(WindowOf(form)); }));
    Settle();
}

// A click on a label of a form moved by its body (no hold, no move) leaves the window where it
// is; pressing and moving hands the move to the window manager.
void ClickOnTheBodyLeavesTheWindowInPlace() {
    CSizedForm form(300, 200);
    CLabel label;
    ASSERT_NO_FATAL_FAILURE(OpenFormMovedByItsBody(form, label));
    QWidget* w = WindowOf(form);
    QWidget* labelWidget = label.GetCore().widget.data();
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
    CLabel label;
    ASSERT_NO_FATAL_FAILURE(OpenFormMovedByItsBody(form, label));
    QWidget* w = WindowOf(form);
    QWidget* labelWidget = label.GetCore().widget.data();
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

// The message box on the screen once the window manager framed it; null if it never was.
QMessageBox* WaitForFramedMessageBox() {
    QMessageBox* box = nullptr;
    WaitFor([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<QMessageBox*>(top); shown && shown->isVisible())
                box = shown;
        return box && IsFramed(box);
    });
    return box;
}

// While it lives, each message box is looked at once the window manager framed it, then
// answered OK on the screen.
class CFramedBoxWatch {
public:
    explicit CFramedBoxWatch(std::function<void(QMessageBox&)> look)
        : m_seam(GetPlatformHooks().modal) {
        GetPlatformHooks().modal = [look = std::move(look)](const CModalRequest& request,
                                                            CModalAnswer&) {
            PostToUiThread([look, respond = request.respond] {
                if (QMessageBox* box = WaitForFramedMessageBox())
                    look(*box);
                CModalAnswer answer;
                answer.button = IDOK;
                respond(answer);
            });
            return false;
        };
    }
    CFramedBoxWatch(const CFramedBoxWatch&) = delete;
    CFramedBoxWatch& operator=(const CFramedBoxWatch&) = delete;
    ~CFramedBoxWatch() { GetPlatformHooks().modal = m_seam; }

private:
    std::function<bool(const CModalRequest&, CModalAnswer&)> m_seam;
};

// A message box is wide enough for its caption beside the title bar's buttons (the window's
// icon, minimise, maximise and close, each about as wide as the bar is high).
void MessageBoxIsWideEnoughForItsCaption() {
    struct CSeen {
        int clientWidth = 0;
        int titleBarHeight = 0;
        int captionWidth = 0;
    } seen;
    const CFramedBoxWatch watch([&seen](QMessageBox& box) {
        QFont bold = box.font();
        bold.setBold(true);
        seen.clientWidth = box.width();
        seen.titleBarHeight = FrameExtents(&box).value_or(QMargins()).top();
        seen.captionWidth = QFontMetrics(bold).horizontalAdvance(box.windowTitle());
    });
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
}

// A box a form asks stands in the middle of the form as the streamer sees it: at its own size
// and maximised, as the data manager opens.
void MessageBoxIsCentredOnItsForm() {
    QRect boxFrame;
    int boxTitleBar = 0;
    const CFramedBoxWatch watch([&boxFrame, &boxTitleBar](QMessageBox& box) {
        boxFrame = FrameOnScreen(&box);
        boxTitleBar = FrameExtents(&box).value_or(QMargins()).top();
    });
    const struct {
        const char* name;
        int showState;
    } cases[] = {{"at its own size", CWinForm::SHOW_NORMAL},
                 {"maximised", CWinForm::SHOW_MAXIMIZED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSizedForm form(400, 300);
        form.SetShowState(c.showState);
        ASSERT_NE(form.Open(), 0);
        QWidget* w = WindowOf(form);
        ASSERT_TRUE(WaitFor([&] {
            return IsFramed(w) && w->isMaximized() == (c.showState == CWinForm::SHOW_MAXIMIZED);
        }));
        Settle();
        boxFrame = QRect();
        ShowMessageBox(&form, "已保存", "信息:", MB_OK);
        ASSERT_FALSE(boxFrame.isNull()) << "the box was never framed";
        const QRect formFrame = FrameOnScreen(w);
        const QPoint off = boxFrame.center() - formFrame.center();
        // The box is placed before its frame exists: a window manager may put its client area,
        // not its frame, at the planned corner, a title bar's height off.
        const int slack = std::max(8, boxTitleBar);
        EXPECT_LE(std::abs(off.x()), slack);
        EXPECT_LE(std::abs(off.y()), slack)
            << "box centre " << boxFrame.center().x() << "," << boxFrame.center().y()
            << ", form centre " << formFrame.center().x() << "," << formFrame.center().y();
        form.Destroy();
    }
}

// The window manager moved the window's frame by the user's hand (as a drag by the title bar
// ends), to `corner`.
void MoveByWindowManager(QWidget* w, const QPoint& corner) {
    SendToWindowManager(
        X11Connection(), static_cast<xcb_window_t>(w->winId()), "_NET_MOVERESIZE_WINDOW",
        {(1u << 8) | (1u << 9) | (2u << 12) | 1u, static_cast<std::uint32_t>(corner.x()),
         static_cast<std::uint32_t>(corner.y()), 0, 0});
}

// Hiding and showing the room's title bar leaves its client area, the picture a broadcasting
// tool captures by its screen region, where it was, and never unmaps the room (an unmapped room
// is a black picture on air); where the frame would then reach above or left of the screen, the
// frame stays on the screen instead. A room reaching past the screen's bottom (taller than a
// small screen) keeps its picture in place too.
void TitleBarTogglesKeepThePictureInPlace() {
    CSizedForm room(450, 600);
    ASSERT_NO_FATAL_FAILURE(OpenRoom(room));
    QWidget* w = WindowOf(room);
    CWindowWatch watch(w);
    const QRect area = w->screen()->availableGeometry();
    const auto waitUntil = [&](bool framed, const QPoint& client) {
        return WaitFor([&] {
            const QMargins extents = FrameExtents(w).value_or(QMargins());
            return IsViewable(w) && (extents.top() > 0) == framed && ClientOnScreen(w) == client;
        });
    };
    const struct {
        const char* name;
        QPoint frameAt; // where the streamer left the room's frame
        bool pastAnEdge;
    } cases[] = {
        {"as it opens, at the screen's top-left corner", area.topLeft(), false},
        {"moved into the screen", area.topLeft() + QPoint(70, 90), false},
        {"reaching past the screen's bottom", QPoint(area.left() + 70, area.bottom() - 500), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.pastAnEdge && IsOnScreenRun(ptest::ON_SCREEN_ICEWM))
            continue; // icewm keeps every frame it moves whole on the screen
        MoveByWindowManager(w, c.frameAt);
        ASSERT_TRUE(WaitFor([&] { return FrameOnScreen(w).topLeft() == c.frameAt; }));
        Settle();
        const QPoint client = ClientOnScreen(w);
        const int titleBar = FrameExtents(w).value_or(QMargins()).top();
        ASSERT_GT(titleBar, 0);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            room.SetBorderStyle(CWinForm::BORDER_NONE);
            EXPECT_TRUE(waitUntil(false, client))
                << "hidden: client at " << ClientOnScreen(w).x() << "," << ClientOnScreen(w).y()
                << ", was " << client.x() << "," << client.y();
            ASSERT_TRUE(RoundTripWithWindowManager());
            Settle();
            room.SetBorderStyle(CWinForm::BORDER_SIZABLE);
            EXPECT_TRUE(waitUntil(true, client))
                << "shown: client at " << ClientOnScreen(w).x() << "," << ClientOnScreen(w).y()
                << ", was " << client.x() << "," << client.y();
            ASSERT_TRUE(RoundTripWithWindowManager());
            Settle();
            EXPECT_EQ(FrameOnScreen(w).top(), client.y() - titleBar);
            EXPECT_TRUE(area.contains(FrameOnScreen(w).topLeft()));
        }
    }

    // Without its title bar the room was put at the screen's corner: shown again, the title bar
    // comes on the screen, the picture moving down by its height.
    room.SetBorderStyle(CWinForm::BORDER_NONE);
    ASSERT_TRUE(WaitFor([&] { return FrameExtents(w).value_or(QMargins()).top() == 0; }));
    ASSERT_TRUE(RoundTripWithWindowManager());
    Settle();
    MoveByWindowManager(w, area.topLeft());
    ASSERT_TRUE(WaitFor([&] { return ClientOnScreen(w) == area.topLeft(); }));
    Settle();
    room.SetBorderStyle(CWinForm::BORDER_SIZABLE);
    EXPECT_TRUE(WaitFor([&] {
        return FrameExtents(w).value_or(QMargins()).top() > 0 &&
               FrameOnScreen(w).topLeft() == area.topLeft();
    })) << "frame at "
        << FrameOnScreen(w).x() << "," << FrameOnScreen(w).y();
    EXPECT_EQ(watch.CountUnmaps(), 0);
}

// What the window manager offers for the window (_NET_WM_ALLOWED_ACTIONS), by atom name.
bool IsActionAllowed(QWidget* w, const char* action) {
    xcb_connection_t* connection = X11Connection();
    const xcb_atom_t wanted = InternAtom(connection, action);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(w->winId()),
                         InternAtom(connection, "_NET_WM_ALLOWED_ACTIONS"), XCB_ATOM_ATOM, 0, 64),
        nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        found = std::find(atoms, atoms + count, wanted) != atoms + count;
    }
    std::free(reply);
    return found;
}

// Made as the data manager is: a fixed frame with a maximise box that opens maximised, sized for
// its restore as it is made, and in the normal state back at that size on every move.
// `fillBeside`: restored to the whole space beside the room, as on a laptop's screen.
class CRestoredSizeForm : public CSizedForm {
public:
    static constexpr int RESTORED_WIDTH = 420;
    static constexpr int RESTORED_HEIGHT = 340;
    explicit CRestoredSizeForm(bool fillBeside = false)
        : CSizedForm(400, 300), m_target(this), m_fillBeside(fillBeside) {
        SetMaximizeBox(true);
        SetShowState(SHOW_MAXIMIZED);
    }
    ~CRestoredSizeForm() override { m_target.Detach(); }
    void BindEvents() override {
        Bind(EVT_CREATED, m_target, &CRestoredSizeForm::OnCreated);
        Bind(EVT_MOVED, m_target, &CRestoredSizeForm::OnMoved);
    }
    int OnCreated(CObjectBase&, int) {
        SetRestoredSize();
        return 0;
    }
    int OnMoved(CObjectBase&, int) {
        if (m_snapping || GetWindowState() != SHOW_NORMAL)
            return 0;
        m_snapping = true;
        SetRestoredSize();
        m_snapping = false;
        return 0;
    }

private:
    void SetRestoredSize() {
        int width = RESTORED_WIDTH;
        int height = RESTORED_HEIGHT;
        if (m_fillBeside)
            ReadSpaceBesideKeptClear(width, height);
        SetOuterSize(width, height);
    }

    CEventTarget m_target;
    bool m_fillBeside;
    bool m_snapping = false;
};

// The tray icon's stand-in, which stays over every window, covers nothing of a form restored
// beside the room to the whole space there (its bottom row holds a page's scroll arrow).
void RestoredFormBesideTheRoomStaysClearOfTheTrayStandIn() {
    auto& hooks = GetPlatformHooks();
    hooks.noSystemTray = false;
    CSizedForm room(450, 600);
    ASSERT_NO_FATAL_FAILURE(OpenRoom(room));
    ASSERT_TRUE(room.SetTrayIcon(CWinForm::ICON_FORM_DEFAULT, "托盘"));
    Settle();
    QWidget* standIn = FindShownStandIn(QStringLiteral("托盘"));
    ASSERT_NE(standIn, nullptr) << "no system tray here: the stand-in is shown";
    CRestoredSizeForm form(true);
    ASSERT_NE(form.Open(), 0);
    QWidget* w = WindowOf(form);
    ASSERT_TRUE(WaitFor([&] { return IsFramed(w) && w->isMaximized(); }));
    form.SetShowState(CWinForm::SHOW_NORMAL);
    ASSERT_TRUE(WaitFor([&] { return !w->isMaximized(); }));
    ASSERT_TRUE(RoundTripWithWindowManager());
    Settle();
    ASSERT_TRUE(RoundTripWithWindowManager());
    Settle();
    const QRect restored = FrameOnScreen(w);
    const QRect standInOnScreen(ClientOnScreen(standIn), standIn->size());
    EXPECT_FALSE(restored.intersects(standInOnScreen))
        << "restored frame at " << restored.x() << "," << restored.y() << " size "
        << restored.width() << " x " << restored.height() << ", the stand-in at "
        << standInOnScreen.x() << "," << standInOnScreen.y();
    EXPECT_GT(restored.height(), w->screen()->availableGeometry().height() / 2)
        << "not the space beside the room";
    form.Destroy();
    room.SetTrayIcon(0, "");
    hooks.noSystemTray = true;
}

// A form made as the data manager is can be maximised again after each restore, by the program
// and by the window manager's own command (its maximise button, a double click on the title and a
// pager's request all come to that), and stays maximised; each restore brings it back beside the
// room at the size it was made for, and no place the window manager gives its frame on the way
// covers the room, not for one frame.
void FormRestoredFromMaximisedKeepsClearOfTheRoom() {
    CSizedForm room(450, 600);
    ASSERT_NO_FATAL_FAILURE(OpenRoom(room));
    QWidget* roomWindow = WindowOf(room);
    Settle();
    CRestoredSizeForm form;
    ASSERT_NE(form.Open(), 0);
    QWidget* w = WindowOf(form);
    ASSERT_TRUE(WaitFor([&] { return IsFramed(w) && w->isMaximized(); }));
    ASSERT_TRUE(RoundTripWithWindowManager());
    Settle();
    const QRect area = w->screen()->availableGeometry();
    const QRect roomFrame = FrameOnScreen(roomWindow);
    const struct {
        const char* name;
        bool byWindowManager;
    } means[] = {{"restored by the program, maximised by the window manager", true},
                 {"restored and maximised by the window manager", true},
                 {"restored and maximised by the program", false}};
    for (const auto& m : means) {
        SCOPED_TRACE(m.name);
        ASSERT_TRUE(w->isMaximized());
        CWindowWatch watch(w);
        if (&m == &means[0])
            form.SetShowState(CWinForm::SHOW_NORMAL); // as the frame's restore button does
        else
            ptest::MaximiseByWindowManager(form, false);
        ASSERT_TRUE(WaitFor([&] { return !w->isMaximized(); }));
        ASSERT_TRUE(RoundTripWithWindowManager());
        Settle();
        ASSERT_TRUE(RoundTripWithWindowManager());
        Settle();
        const QRect restored = FrameOnScreen(w);
        EXPECT_TRUE(area.contains(restored) && !restored.intersects(roomFrame))
            << "restored frame at " << restored.x() << "," << restored.y() << " size "
            << restored.width() << " x " << restored.height();
        EXPECT_EQ(restored.size(),
                  QSize(CRestoredSizeForm::RESTORED_WIDTH, CRestoredSizeForm::RESTORED_HEIGHT));
        for (const QRect& place : watch.ReadFramePlaces())
            EXPECT_FALSE(place.intersects(roomFrame))
                << "on the way, the frame stood at " << place.x() << "," << place.y() << " size "
                << place.width() << " x " << place.height();
        EXPECT_TRUE(IsActionAllowed(w, "_NET_WM_ACTION_MAXIMIZE_HORZ") &&
                    IsActionAllowed(w, "_NET_WM_ACTION_MAXIMIZE_VERT"))
            << "the window manager offers no maximise";

        if (m.byWindowManager)
            ptest::MaximiseByWindowManager(form, true);
        else
            form.SetShowState(CWinForm::SHOW_MAXIMIZED);
        const auto maximised = [&] {
            return w->isMaximized() && IsMaximizedByWindowManager(w) &&
                   FrameOnScreen(w).contains(area);
        };
        EXPECT_TRUE(WaitFor(maximised))
            << "not maximised again: frame at " << FrameOnScreen(w).x() << ","
            << FrameOnScreen(w).y() << " size " << FrameOnScreen(w).width() << " x "
            << FrameOnScreen(w).height();
        ASSERT_TRUE(RoundTripWithWindowManager());
        Settle();
        ASSERT_TRUE(RoundTripWithWindowManager());
        Settle();
        ASSERT_TRUE(maximised()) << "maximised, then taken back: frame at " << FrameOnScreen(w).x()
                                 << "," << FrameOnScreen(w).y() << " size "
                                 << FrameOnScreen(w).width() << " x " << FrameOnScreen(w).height();
    }
}

// Where a window stood on the screen, as the X server had it, when it was first painted.
class CFirstPaintWatch : public QObject {
public:
    explicit CFirstPaintWatch(QWidget* w) : m_window(w) { w->installEventFilter(this); }
    bool IsSeen() const { return m_seen; }
    bool IsFrameKnown() const { return m_frameKnown; }
    QRect GetFrame() const { return m_frame; }
    QSize GetClientSize() const { return m_clientSize; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            const std::optional<QMargins> extents = FrameExtents(m_window);
            m_frameKnown = extents.has_value();
            m_clientSize = ClientSizeOnScreen(m_window);
            m_frame = QRect(ClientOnScreen(m_window), m_clientSize)
                          .marginsAdded(extents.value_or(QMargins()));
        }
        return false;
    }

private:
    QWidget* m_window;
    bool m_seen = false;
    bool m_frameKnown = false;
    QRect m_frame;
    QSize m_clientSize;
};

// The room opens, then the data manager maximised (openbox draws a maximised frame without the
// borders of a normal one), then the controller, placed and laid out for the frame seen on the
// others before its own is known. Its very first picture has its whole frame on the screen, and,
// once laid out, at its own size: a maximised frame's borders are no guess for a normal one.
void FormOpenedAfterAMaximisedOneIsWholeAtItsOwnSizeAtItsFirstPaint() {
    CSizedForm room(450, 600);
    ASSERT_NO_FATAL_FAILURE(OpenRoom(room));
    ASSERT_TRUE(RoundTripWithWindowManager());
    Settle();
    const QSize laidOut(CLaidOutAtActivationForm::LAID_OUT_WIDTH,
                        CLaidOutAtActivationForm::LAID_OUT_HEIGHT);
    CRestoredSizeForm manager;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NE(manager.Open(), 0);
        QWidget* managerWindow = WindowOf(manager);
        ASSERT_TRUE(
            WaitFor([&] { return IsFramed(managerWindow) && managerWindow->isMaximized(); }));
        ASSERT_TRUE(RoundTripWithWindowManager());
        Settle();
        CLaidOutAtActivationForm form;
        ASSERT_NE(form.Open(), 0);
        const CFirstPaintWatch watch(WindowOf(form));
        ASSERT_TRUE(WaitFor([&] { return watch.IsSeen(); })) << "never painted";
        ASSERT_TRUE(watch.IsFrameKnown());
        const QRect frame = watch.GetFrame();
        const QRect area = WindowOf(form)->screen()->availableGeometry();
        EXPECT_TRUE(area.contains(frame)) << "frame at " << frame.x() << "," << frame.y();
        // Painted before its layout, it still has its design size.
        const QSize design(form.GetDesignWidth(), form.GetDesignHeight());
        EXPECT_TRUE(watch.GetClientSize() == design || frame.size() == laidOut)
            << "frame " << frame.width() << " x " << frame.height() << " at its first paint";
        form.Destroy();
        manager.Destroy();
        Settle();
    }
    room.Destroy();
    Settle();
}

struct COnScreenTest {
    const char* run;
    const char* name;
    void (*body)();
};

const COnScreenTest ON_SCREEN_TESTS[] = {
    {ptest::ON_SCREEN_BARE, "WindowManagerCheckWindowIsValidated",
     WindowManagerCheckWindowIsValidated},
    {ptest::ON_SCREEN_BARE, "StandInAndBroughtForwardFormsAreRaisedForReal",
     StandInAndBroughtForwardFormsAreRaisedForReal},
    {ptest::ON_SCREEN_BARE, "TrayIconFollowsATrayThatComesAndGoes",
     TrayIconFollowsATrayThatComesAndGoes},
    {ptest::ON_SCREEN_BARE, "FormLaidOutBeforeItsFrameIsAnnouncedEndsAtItsOwnSize",
     FormLaidOutBeforeItsFrameIsAnnouncedEndsAtItsOwnSize},
    {ptest::ON_SCREEN_BARE, "WindowMovedBehindQtsBackGoesWhereItIsPut",
     WindowMovedBehindQtsBackGoesWhereItIsPut},
    {ptest::ON_SCREEN_WINDOW_MANAGER, "MinimisedFormComesBackWhenBroughtToTheTop",
     MinimisedFormComesBackWhenBroughtToTheTop},
    {ptest::ON_SCREEN_WINDOW_MANAGER, "FormsOpenWholeOnTheScreenAndBesideTheRoom",
     FormsOpenWholeOnTheScreenAndBesideTheRoom},
    {ptest::ON_SCREEN_WINDOW_MANAGER, "FormLaidOutAtActivationKeepsItsSizeOnEveryOpening",
     FormLaidOutAtActivationKeepsItsSizeOnEveryOpening},
    {ptest::ON_SCREEN_WINDOW_MANAGER, "FormThatChangesSizeStaysClearOfTheRoom",
     FormThatChangesSizeStaysClearOfTheRoom},
    {ptest::ON_SCREEN_WINDOW_MANAGER, "ClickOnTheBodyLeavesTheWindowInPlace",
     ClickOnTheBodyLeavesTheWindowInPlace},
    {ptest::ON_SCREEN_WINDOW_MANAGER, "DragByTheBodyKeepsThePressedPointUnderThePointer",
     DragByTheBodyKeepsThePressedPointUnderThePointer},
    {ptest::ON_SCREEN_WINDOW_MANAGER, "MessageBoxIsWideEnoughForItsCaption",
     MessageBoxIsWideEnoughForItsCaption},
    {ptest::ON_SCREEN_WINDOW_MANAGER, "MessageBoxIsCentredOnItsForm", MessageBoxIsCentredOnItsForm},
    {ptest::ON_SCREEN_WINDOW_MANAGER, "TitleBarTogglesKeepThePictureInPlace",
     TitleBarTogglesKeepThePictureInPlace},
    {ptest::ON_SCREEN_WINDOW_MANAGER, "FormRestoredFromMaximisedKeepsClearOfTheRoom",
     FormRestoredFromMaximisedKeepsClearOfTheRoom},
    {ptest::ON_SCREEN_WINDOW_MANAGER, "RestoredFormBesideTheRoomStaysClearOfTheTrayStandIn",
     RestoredFormBesideTheRoomStaysClearOfTheTrayStandIn},
    {ptest::ON_SCREEN_ICEWM, "TitleBarTogglesKeepThePictureInPlace",
     TitleBarTogglesKeepThePictureInPlace},
    {ptest::ON_SCREEN_ICEWM, "FormRestoredFromMaximisedKeepsClearOfTheRoom",
     FormRestoredFromMaximisedKeepsClearOfTheRoom},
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
    // In a run of its own: the first window of the run must be the maximised one.
    if (ptest::IsOnScreenRun(ptest::ON_SCREEN_WINDOW_MANAGER))
        ::testing::RegisterTest(
            "FirstFrameOnScreenTest",
            "FormOpenedAfterAMaximisedOneIsWholeAtItsOwnSizeAtItsFirstPaint", nullptr, nullptr,
            __FILE__, __LINE__, []() -> ::testing::Test* {
                return new COnScreenCase(
                    FormOpenedAfterAMaximisedOneIsWholeAtItsOwnSizeAtItsFirstPaint);
            });
    for (const COnScreenTest& test : ON_SCREEN_TESTS) {
        if (!ptest::IsOnScreenRun(test.run))
            continue;
        ::testing::RegisterTest(
            "OnScreenTest", test.name, nullptr, nullptr, __FILE__, __LINE__,
            [body = test.body]() -> ::testing::Test* { return new COnScreenCase(body); });
    }
    return true;
}();

TEST(OnScreenRunTest, RealDisplayTakesTheRaisingSteps) {
    ptest::RunOnPrivateDisplay(ptest::ON_SCREEN_BARE, "1280x1024x24", false, "OnScreenTest");
}

TEST(OnScreenRunTest, FormsUnderAWindowManager) {
    ptest::RunOnPrivateDisplay(ptest::ON_SCREEN_WINDOW_MANAGER, "1024x768x24", true,
                               "OnScreenTest");
}

// On a screen where the controller is whole at its design size too, as it may be painted before
// its layout.
TEST(OnScreenRunTest, FormOpenedAfterAMaximisedOneUnderAWindowManager) {
    ptest::RunOnPrivateDisplay(ptest::ON_SCREEN_WINDOW_MANAGER, "1920x1080x24", true,
                               "FirstFrameOnScreenTest");
}

TEST(OnScreenRunTest, FormsUnderIcewm) {
    ptest::RunOnPrivateDisplay(ptest::ON_SCREEN_ICEWM, "1366x768x24", true, "OnScreenTest");
}

} // namespace
