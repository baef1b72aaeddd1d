#include "platform/forms/win_form.h"

#include "platform/forms/win_form_internal.h"

#include "platform/controls/panel_base_internal.h"
#include "platform/controls/placement_internal.h"
#include "platform/core/message_loop.h"
#include "platform/drawing/resources.h"
#include "platform/drawing/resources_internal.h"
#include "platform/drawing/screen.h"
#include "platform/hooks/platform_hooks.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

void ReleaseSizeBounds(QWidget* w) {
    if (w->minimumSize() != QSize(0, 0))
        w->setMinimumSize(0, 0);
    if (w->maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

QRect FreeAreaOf(const QScreen* screen);

// Without a window manager (a bare X server feeding a broadcasting setup) nothing carries out a
// maximise request, so the window is first given the screen's free area itself. A window manager
// keeps the window's own place and size to restore it to.
void ShowMaximizedOnScreen(QWidget* w) {
    ReleaseSizeBounds(w); // a fixed frame still maximises
    if (QScreen* screen = w->screen(); screen && !HasWindowManager())
        w->setGeometry(FreeAreaOf(screen));
    w->showMaximized();
}

constexpr int SIZE_DEFAULT_FORM_WIDTH = 400;
constexpr int SIZE_DEFAULT_FORM_HEIGHT = 300;
constexpr int LEN_TRAY_TIP_MAX = 126; // UTF-16 units
constexpr int SIZE_TRAY_STAND_IN = 40;
constexpr int INTERVAL_TRAY_WATCH_MS = 1000;
// How long a form sized for a guessed frame waits for the window manager's word on it when
// nothing else happens to the window.
constexpr int TIME_FRAME_ANNOUNCEMENT_MS = 5000;

// The taskbar button is left out through the EWMH state _NET_WM_STATE_SKIP_TASKBAR, not through
// Qt::Tool: a utility window is transient for the program and window managers treat it as a
// helper (KWin hides those of inactive programs by default), while the live room must stay a
// normal window that the broadcasting tool finds and captures. Qt has no API for the hint; Qt
// keeps state atoms already on an unmapped window when it maps it, so the hint is written
// before every map and, on a mapped window, asked of the window manager. Other platforms keep
// the taskbar button.
//
// The window and the names of its state list and of the hint, on the program's X connection.
struct CSkipTaskbarHint {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t skip = XCB_ATOM_NONE;
};

std::optional<CSkipTaskbarHint> FindSkipTaskbarHint(QWidget* w) {
    xcb_connection_t* connection = X11Connection();
    if (!connection || !w)
        return std::nullopt;
    CSkipTaskbarHint hint{connection, static_cast<xcb_window_t>(w->winId()),
                          InternAtom(connection, "_NET_WM_STATE"),
                          InternAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR")};
    if (hint.state == XCB_ATOM_NONE || hint.skip == XCB_ATOM_NONE)
        return std::nullopt;
    return hint;
}

// Before the window is mapped: the hint goes into the window's own state list.
void WriteSkipTaskbarState(QWidget* w, bool on) {
    const std::optional<CSkipTaskbarHint> hint = FindSkipTaskbarHint(w);
    if (!hint)
        return;
    const auto [connection, window, state, skip] = *hint;
    std::vector<xcb_atom_t> atoms;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
    }
    const bool has = std::find(atoms.begin(), atoms.end(), skip) != atoms.end();
    if (has == on)
        return;
    if (on)
        atoms.push_back(skip);
    else
        std::erase(atoms, skip);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(atoms.size()), atoms.data());
    xcb_flush(connection);
}

// On a mapped window the window manager owns the state list: ask it to change the hint.
void RequestSkipTaskbarState(QWidget* w, bool on) {
    const std::optional<CSkipTaskbarHint> hint = FindSkipTaskbarHint(w);
    if (!hint)
        return;
    const auto [connection, window, state, skip] = *hint;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry)
        return;
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = state;
    message.data.data32[0] = on ? 1 : 0; // _NET_WM_STATE_ADD / _NET_WM_STATE_REMOVE
    message.data.data32[1] = skip;
    message.data.data32[3] = 1; // from a normal application
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

bool IsSupportedByWindowManager(xcb_connection_t* connection, xcb_window_t root,
                                xcb_atom_t wanted) {
    const xcb_atom_t supported = InternAtom(connection, "_NET_SUPPORTED");
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply)
        return false;
    bool found = false;
    if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        found = std::find(atoms, atoms + count, wanted) != atoms + count;
    }
    std::free(reply);
    return found;
}

// Hands a move of the window by the mouse to the window manager, counted from where the button
// went down: the window manager keeps the point under the pointer where it stood at `grabbedAt`,
// so the window does not trail the pointer by the distance the mouse went before the move began
// (Qt's own request counts from the pointer's last position). False where no window manager
// takes moves.
bool StartWindowManagerMove(QWidget* w, const QPoint& grabbedAt) {
    xcb_connection_t* connection = X11Connection();
    if (!connection || !w->testAttribute(Qt::WA_WState_Created))
        return false;
    const auto window = static_cast<xcb_window_t>(w->winId());
    const xcb_atom_t moveResize = InternAtom(connection, "_NET_WM_MOVERESIZE");
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (moveResize == XCB_ATOM_NONE || !geometry) {
        std::free(geometry);
        return false;
    }
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    if (!IsSupportedByWindowManager(connection, root, moveResize))
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = moveResize;
    message.data.data32[0] = static_cast<std::uint32_t>(grabbedAt.x());
    message.data.data32[1] = static_cast<std::uint32_t>(grabbedAt.y());
    message.data.data32[2] = 8; // _NET_WM_MOVERESIZE_MOVE
    message.data.data32[3] = 1; // the left button
    message.data.data32[4] = 1; // from a normal application
    // The button's implicit grab would keep the pointer from the window manager.
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
}

class CFormCore;

// Where the desktop has no system tray: a small window of ours that offers the tray icon's
// actions, so the program stays reachable.
class CTrayStandIn : public QWidget {
public:
    CTrayStandIn(std::weak_ptr<CControlCore> form, const QIcon& icon)
        : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint),
          m_form(std::move(form)) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 4);
        m_label = new QLabel(this);
        m_label->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_label);
        SetIcon(icon);
        resize(SIZE_TRAY_STAND_IN, SIZE_TRAY_STAND_IN);
    }
    void SetIcon(const QIcon& icon) {
        m_label->setPixmap(icon.pixmap(SIZE_TRAY_STAND_IN - 8, SIZE_TRAY_STAND_IN - 8));
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            Notify(2);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton)
            Notify(3);
        else if (event->button() == Qt::LeftButton)
            Notify(1);
    }

private:
    void Notify(int action) {
        if (auto core = m_form.lock())
            core->Raise(EVT_TRAY_NOTIFY, action);
    }

    std::weak_ptr<CControlCore> m_form;
    QLabel* m_label = nullptr;
};

// The part of the screen's work area the program's forms are placed and sized in: above the
// tray icon's stand-in, which stays over every window and would hide a form's bottom row there
// (the scroll arrow of a page beside the room, a status bar).
QRect FreeAreaOf(const QScreen* screen) {
    QRect area = screen->availableGeometry();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        const auto* standIn = dynamic_cast<CTrayStandIn*>(top);
        if (standIn && standIn->isVisible() && area.intersects(standIn->frameGeometry()))
            area.setBottom(std::min(area.bottom(), standIn->frameGeometry().top() - 1));
    }
    return area;
}

// Without a window manager the newest mapped window is on top and the stand-in's stay-on-top
// hint means nothing: a maximised form would cover it, and with it the way to the tray menu.
// So each time a form of the program is shown or activated, the stand-ins are raised again,
// on the next turn of the loop, after the form's window was mapped.
void RaiseTrayStandInsLater() {
    PostToUiThread([] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* standIn = dynamic_cast<CTrayStandIn*>(top); standIn && standIn->isVisible())
                standIn->raise();
    });
}

class CFormCore : public CCoreOf<CFormCore, CPanelCore> {
public:
    ~CFormCore() override { RemoveTray(); }

    bool IsTopLevel() const override { return true; }

    QWidget* CreateWidget(QWidget*) override {
        auto* w =
            new CPanelWidget(nullptr, std::static_pointer_cast<CPanelCore>(shared_from_this()));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->setWindowFlags(ComputeFlags());
        MarkKeptClear(w, keptClear);
        return w;
    }
    void WriteText(QWidget* w, const std::string& t) override {
        w->setWindowTitle(QString::fromStdString(t));
    }
    std::string ReadText(QWidget* w) const override { return w->windowTitle().toStdString(); }

    bool FilterEvent(QWidget* w, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Close:
            // Closing a form destroys its window; the object stays for the next Open.
            event->ignore();
            DestroyCoreWindow(shared_from_this());
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && escCloses) {
                DestroyCoreWindow(shared_from_this());
                return true;
            }
            return false;
        case QEvent::WindowActivate:
            RefitToAnnouncedFrame(w);
            NoteFrame(w, true);
            RaiseTrayStandInsLater();
            RaiseFirstActivation();
            return false;
        case QEvent::Paint:
            RefitToAnnouncedFrame(w);
            NoteFrame(w, true);
            return CPanelCore::FilterEvent(w, event);
        case QEvent::Move:
            RefitToAnnouncedFrame(w);
            NoteFrame(w, false);
            return CPanelCore::FilterEvent(w, event);
        case QEvent::Show:
            // Sent before the window is mapped; the window manager drops the state list of a
            // window that was unmapped, so it is written again for every map.
            if (noTaskbarButton && w->isWindow())
                WriteSkipTaskbarState(w, true);
            UpdateSizeBounds(w);
            RaiseTrayStandInsLater();
            return false;
        case QEvent::Resize:
            // Only the window system's report tells that the size arrived.
            if (event->spontaneous() && w->size() == requestedClientSize)
                requestedClientSize = QSize();
            RefitToAnnouncedFrame(w);
            NoteFrame(w, false);
            UpdateSizeBounds(w);
            return CPanelCore::FilterEvent(w, event);
        case QEvent::WindowStateChange:
            // Back from maximised or minimised, the window takes the size it had before, not
            // one the program asked for earlier.
            requestedClientSize = QSize();
            NoteFrame(w, false);
            UpdateSizeBounds(w);
            if ((static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMaximized) &&
                w->windowState() == Qt::WindowNoState)
                PlaceRestored(w);
            return CPanelCore::FilterEvent(w, event);
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            return HandleBodyDrag(w, event);
        default:
            return CPanelCore::FilterEvent(w, event);
        }
    }

    // A maximised window going away over the window others keep clear of (the data manager over
    // the live room) sinks below it first: icewm leaves the emptied frame of a closed window on
    // the screen, black, for a moment after the window is gone, which a broadcasting tool
    // capturing the room's region put on air as a black picture. Only a maximised one: a window
    // of normal size lingering for a moment, even below, may take the activation the next window
    // of the form waits for.
    void DisposeWidget(QWidget* w) override {
        QWidget* kept = w->isVisible() && w->isMaximized() ? FindKeptClearWindow(w) : nullptr;
        if (!kept || !HasWindowManager()) {
            CPanelCore::DisposeWidget(w);
            return;
        }
        w->lower();
        QPointer<QWidget> sunk(w);
        RunAfterWindowManager(w, [sunk] {
            if (sunk) {
                sunk->hide();
                sunk->deleteLater();
            }
        });
    }

    void OnWidgetDestroying(QWidget* w) override {
        // The next window of this form, in this run, opens where the user left this one.
        if (w && w->isVisible() &&
            !(w->windowState() &
              (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
            leftAt = OuterRectOf(w).topLeft();
        placed = false;
        framePending = false;
        restoring = false;
        outerSizeAskedWhileRestoring = QSize();
        frameLookPending = false; // its wait went with the window
        frameLookDone = false;
        RemoveTray();
    }

    // Where a window of this form with an outer size of `outer` goes: where the user left the
    // last one, else at the top-left corner of the screen's free area (where a new window opens
    // on the desktop the program's forms were first made for, and where a streamer looks for
    // the live room) unless that covers the window others keep clear of, else beside it.
    // Always whole on the screen's free area, or at least its top-left corner.
    QRect PlanFrame(const QSize& outer) const {
        QScreen* screen = QGuiApplication::primaryScreen();
        QWidget* kept = leftAt ? nullptr : FindKeptClearWindow(widget.data());
        if (kept && kept->screen())
            screen = kept->screen();
        if (!screen)
            return QRect(leftAt.value_or(QPoint()), outer);
        const QRect area = FreeAreaOf(screen);
        if (leftAt)
            return KeepInside(QRect(*leftAt, outer), area);
        const QRect corner = KeepInside(QRect(area.topLeft(), outer), area);
        const QRect keptRect = kept ? OuterRectOf(kept) : QRect();
        if (!kept || !corner.intersects(keptRect))
            return corner;
        return KeepClearOf(QRect(keptRect.topLeft(), outer), keptRect, area);
    }

    // Places a window that is not shown yet. Its frame is not known before the window manager
    // maps it, so the margins seen on other windows stand in for it; NoteFrame corrects the place
    // once the real frame is known.
    void PlaceNewWindow(QWidget* w, bool raiseMoved) {
        const QMargins margins =
            borderStyle == CWinForm::BORDER_NONE ? QMargins() : SeenFrameMargins();
        const QRect frame = PlanFrame(w->size().grownBy(margins));
        MoveClientTo(w, frame.topLeft() + QPoint(margins.left(), margins.top()));
        placed = true;
        placedAt = frame.topLeft();
        framePending = true;
        if (raiseMoved)
            SyncGeometryFromWidget();
    }

    // Puts a shown window that still stands where the platform placed it at its planned place
    // for its present outer size (the window manager's frame included).
    bool PlaceAgain(QWidget* w) {
        if (!placed || w->isMinimized() || w->isMaximized() || w->isFullScreen())
            return false;
        const QRect frame = OuterRectOf(w);
        if (frame.topLeft() != placedAt)
            return false; // moved since: the user's place holds
        MoveToPlan(w, frame);
        return true;
    }

    // Back from maximised, a window is placed by the rule a new one opens by, for the size the
    // window manager restored (the room may have moved meanwhile, and a form that opened
    // maximised never had a place of its own), once the window manager has restored it.
    //
    // A window manager that left the window at its maximised size (icewm, for a window that was
    // mapped maximised) has it sized back to the size it had in the normal state, together with
    // the move: one change, so that the frame never stands at the old corner at the new size.
    void PlaceRestored(QWidget* w) {
        restoring = true;
        std::weak_ptr<CControlCore> weak = weak_from_this();
        RunAfterWindowManager(w, [weak] {
            auto core = std::static_pointer_cast<CFormCore>(weak.lock());
            QWidget* window = core ? core->widget.data() : nullptr;
            if (!core)
                return;
            core->restoring = false;
            const QSize askedOuter = std::exchange(core->outerSizeAskedWhileRestoring, QSize());
            if (!window || window->windowState() != Qt::WindowNoState)
                return;
            if (askedOuter.isValid())
                core->normalSize = askedOuter.shrunkBy(FrameMarginsOf(window));
            core->placed = true;
            if (core->normalSize.isValid() && window->size() != core->normalSize) {
                const QMargins margins = FrameMarginsOf(window);
                const QRect planned = core->PlanFrame(core->normalSize.grownBy(margins));
                core->placedAt = planned.topLeft();
                core->requestedClientSize = core->normalSize;
                window->setGeometry(QRect(planned.topLeft() + QPoint(margins.left(), margins.top()),
                                          core->normalSize));
            } else {
                // Qt may not have heard yet where the window manager put the restored window:
                // its place is asked of the window system.
                const QMargins margins = FrameMarginsOf(window);
                const QRect frame = QRect(ClientOnScreenNow(window), IntendedClientSize(window))
                                        .marginsAdded(margins);
                const QRect planned = core->PlanFrame(frame.size());
                core->placedAt = planned.topLeft();
                const QPoint client = planned.topLeft() + QPoint(margins.left(), margins.top());
                MoveClientFromWhereItIs(window, client);
                // A window manager that restores the frame where the client stood before may
                // still be carrying that out: the place is looked at once it is done.
                RunAfterWindowManager(window, [weak, client] {
                    auto again = std::static_pointer_cast<CFormCore>(weak.lock());
                    QWidget* restored = again ? again->widget.data() : nullptr;
                    if (restored && restored->windowState() == Qt::WindowNoState &&
                        ClientOnScreenNow(restored) != client) {
                        MoveClientFromWhereItIs(restored, client);
                        again->SyncGeometryFromWidget();
                    }
                });
            }
            core->SyncGeometryFromWidget();
        });
    }

    // The client size of the window in the normal state, as the program gave it (a window
    // manager may report a maximised size before it reports the state). Not while a restore from
    // maximised is under way: the size then may still be the window manager's maximised one.
    void NoteNormalSize(QWidget* w) {
        if (w->windowState() == Qt::WindowNoState && !restoring)
            normalSize = IntendedClientSize(w);
    }

    // Puts the window, whose frame is at `frame` now, at the planned place for that outer size.
    void MoveToPlan(QWidget* w, const QRect& frame) {
        const QRect planned = PlanFrame(frame.size());
        placedAt = planned.topLeft();
        if (planned.topLeft() != frame.topLeft())
            MoveOuterTo(w, planned.topLeft());
    }

    // A form laid out before the window manager announced its frame (under load the layout at the
    // first activation can come first) was given a client size for a guessed frame: once the
    // real frame is read, the outer size the program asked for is applied again, and a form the
    // platform placed is placed again for it.
    void RefitToAnnouncedFrame(QWidget* w) {
        if (!frameGuessed || applyingGeometry || !w->isVisible())
            return;
        bool announced = false;
        const QMargins margins = FrameMarginsOf(w, &announced);
        if (!announced) {
            LookForFrameLater(w);
            return;
        }
        frameGuessed = false;
        frameLookDone = false;
        if (margins == countedFrame || w->isMaximized() || w->isMinimized() || w->isFullScreen())
            return;
        int l = 0;
        int t = 0;
        {
            std::lock_guard guard(lock);
            l = left;
            t = top;
        }
        ApplyGeometry(l, t, guessedOuterSize.width(), guessedOuterSize.height());
        PlaceAgain(w);
    }

    // The window manager may announce the frame of a window already laid out without moving,
    // resizing or repainting it, under load after the events that would have told: the form
    // waits for the announcement itself, where a window manager runs, until one wait has run out.
    void LookForFrameLater(QWidget* w) {
        if (frameLookPending || frameLookDone)
            return;
        if (!HasWindowManager()) {
            frameLookDone = true; // nothing will announce a frame
            return;
        }
        frameLookPending = true;
        std::weak_ptr<CControlCore> weak = weak_from_this();
        WaitForFrameExtents(w, TIME_FRAME_ANNOUNCEMENT_MS, [weak](bool changed) {
            auto core = std::static_pointer_cast<CFormCore>(weak.lock());
            if (!core)
                return;
            core->frameLookPending = false;
            core->frameLookDone = !changed;
            if (QWidget* window = core->widget.data())
                core->RefitToAnnouncedFrame(window);
        });
    }

    // Called as the new window is shown: once the window manager's frame is known (or it is
    // clear that there is none: the window was painted or activated without one), the window
    // is placed again for its real outer size.
    void NoteFrame(QWidget* w, bool shown) {
        if (!framePending || !w->isVisible())
            return;
        const QMargins margins = FrameMarginsOf(w);
        if (margins.isNull() && !shown)
            return;
        framePending = false;
        // A maximised frame may lack the borders of a normal one (openbox's does).
        if (!margins.isNull() && borderStyle != CWinForm::BORDER_NONE &&
            w->windowState() == Qt::WindowNoState) {
            SeenFrameMargins() = margins;
            NoteSeenTitleBarHeight(margins.top());
        }
        if (!placed)
            return;
        // Placed again on the next turn, outside the event that told: the user cannot have moved
        // the window yet, but the estimate of its frame may have been wrong, and some window
        // managers put a new window where they like.
        std::weak_ptr<CControlCore> weak = weak_from_this();
        PostToUiThread([weak] {
            auto core = std::static_pointer_cast<CFormCore>(weak.lock());
            QWidget* window = core ? core->widget.data() : nullptr;
            if (!window || !core->placed || window->isMinimized() || window->isMaximized())
                return;
            core->PlaceWhereItIs(window);
        });
    }

    // Puts the window at its planned place, judged by where the window system has it, not by
    // Qt's record, which may hold a place the window manager reported on the way: a move asked
    // for a window already in place is not harmless (icewm lifts a window taller than the work
    // area on every move it is asked for, until its title bar is above the screen).
    void PlaceWhereItIs(QWidget* w) {
        const QMargins margins = FrameMarginsOf(w);
        const QRect frame =
            QRect(ClientOnScreenNow(w), IntendedClientSize(w)).marginsAdded(margins);
        const QRect planned = PlanFrame(frame.size());
        placedAt = planned.topLeft();
        if (planned.topLeft() != frame.topLeft())
            MoveClientFromWhereItIs(w, planned.topLeft() + QPoint(margins.left(), margins.top()));
        SyncGeometryFromWidget();
    }

    // A fixed dialog frame has no resize handles: the window manager learns it from equal
    // minimum and maximum sizes, kept at the window's size in the normal state. The program's
    // own resizes lift them for a moment (ApplyGeometry); maximising lifts them for as long.
    void UpdateSizeBounds(QWidget* w) {
        const bool normal = !(w->windowState() &
                              (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
        // A frame with a maximise box keeps the window manager's maximise, which it offers only
        // to a window whose size may change.
        const bool fixedFrame = borderStyle == CWinForm::BORDER_FIXED_DIALOG || sizeFixed;
        if (fixedFrame && normal && !maximizeBox) {
            if (w->minimumSize() != w->size() || w->maximumSize() != w->size())
                w->setFixedSize(w->size());
        } else {
            ReleaseSizeBounds(w);
        }
    }

    void RaiseFirstActivation() {
        if (!firstActivationPending)
            return;
        firstActivationPending = false;
        Raise(EVT_FIRST_ACTIVATED);
    }

    Qt::WindowFlags ComputeFlags() const {
        Qt::WindowFlags f = Qt::Window;
        if (borderStyle == CWinForm::BORDER_NONE) {
            f |= Qt::FramelessWindowHint;
        } else {
            f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
            if (systemMenu)
                f |= Qt::WindowSystemMenuHint;
            if (minimizeBox)
                f |= Qt::WindowMinimizeButtonHint;
            if (maximizeBox)
                f |= Qt::WindowMaximizeButtonHint;
            if (closeBox)
                f |= Qt::WindowCloseButtonHint;
        }
        return f;
    }

    // A shown window keeps its native window: only the decoration hints change, which window
    // managers read on a mapped window too, so the window is never unmapped (the room's picture
    // would go black on air for a frame or two). A window not shown yet takes the flags anew.
    void ApplyFlags() {
        QWidget* w = widget.data();
        if (!w)
            return;
        const Qt::WindowFlags f = ComputeFlags();
        if (w->windowFlags() == f)
            return;
        if (!w->isVisible() || !w->windowHandle()) {
            RemakeWithFlags(w, f);
            return;
        }
        const bool reframed = w->windowState() == Qt::WindowNoState &&
                              ((w->windowFlags() ^ f) & Qt::FramelessWindowHint);
        const QPoint client = reframed ? ClientOnScreenNow(w) : QPoint();
        w->overrideWindowFlags(f);
        if (w->windowHandle()->flags() != f)
            w->windowHandle()->setFlags(f);
        if (xcb_connection_t* connection = X11Connection())
            xcb_flush(connection);
        UpdateSizeBounds(w);
        SyncGeometryFromWidget();
        if (reframed)
            KeepClientAfterReframe(w, client, true);
    }

    // Changing a shown window's flags through Qt unmaps and maps it again; it comes back at the
    // same place and size. Only where the window manager left a mapped window's decoration as it
    // was.
    void RemakeWithFlags(QWidget* w, Qt::WindowFlags f,
                         std::optional<QPoint> clientBefore = std::nullopt) {
        const bool shown = w->isVisible();
        const QRect g = w->geometry();
        const bool reframed = shown && w->windowState() == Qt::WindowNoState &&
                              ((w->windowFlags() ^ f) & Qt::FramelessWindowHint);
        const QPoint client = reframed ? clientBefore.value_or(ClientOnScreenNow(w)) : QPoint();
        applyingGeometry = true;
        w->setWindowFlags(f);
        ReleaseSizeBounds(w);
        w->setGeometry(g);
        if (shown)
            w->show();
        UpdateSizeBounds(w);
        applyingGeometry = false;
        SyncGeometryFromWidget();
        if (reframed)
            KeepClientAfterReframe(w, client, false);
    }

    // A frame that comes or goes (the room's title bar shown or hidden) leaves the client area,
    // the picture a broadcasting tool captures by its screen region, where it was: the window
    // manager keeps the frame's corner instead, so the client is put back once it has reframed
    // the window. Where the new frame would then reach above or left of the screen, it comes
    // down or right onto it, so the title bar stays within reach; the other edges are left as
    // they are, since a frame that already reached past them (a room taller than a small screen)
    // would otherwise take the picture with it at every change.
    //
    // `inPlace`: the decoration was changed on the mapped window. A window manager that did not
    // follow it (its announced frame still has the old title bar) gets the window anew instead.
    void KeepClientAfterReframe(QWidget* w, const QPoint& client, bool inPlace) {
        placed = false; // from now on the streamer's place, not the platform's plan
        framePending = false;
        ++reframes;
        std::weak_ptr<CControlCore> weak = weak_from_this();
        RunAfterWindowManager(w, [weak, client, inPlace, reframe = reframes] {
            auto core = std::static_pointer_cast<CFormCore>(weak.lock());
            QWidget* window = core ? core->widget.data() : nullptr;
            // A later change of frame puts the client back by itself.
            if (!window || reframe != core->reframes || window->windowState() != Qt::WindowNoState)
                return;
            bool announced = false;
            const QMargins margins = FrameMarginsOf(window, &announced);
            const bool framed = !(window->windowFlags() & Qt::FramelessWindowHint);
            if (inPlace && announced && (margins.top() > 0) != framed) {
                core->RemakeAfterIgnoredDecoration(window, client);
                return;
            }
            const QPoint offset(margins.left(), margins.top());
            QPoint corner = client - offset;
            if (QScreen* screen = window->screen()) {
                const QRect area = screen->availableGeometry();
                corner.setX(std::max(corner.x(), area.left()));
                corner.setY(std::max(corner.y(), area.top()));
            }
            if (ClientOnScreenNow(window) != corner + offset)
                MoveClientTo(window, corner + offset);
            core->SyncGeometryFromWidget();
        });
    }

    void RemakeAfterIgnoredDecoration(QWidget* w, const QPoint& client) {
        const Qt::WindowFlags f = w->windowFlags();
        // Qt's record already holds the new flags: it remakes the window only for a change.
        w->overrideWindowFlags(f ^ Qt::FramelessWindowHint);
        RemakeWithFlags(w, f, client);
    }

    void ApplyShowState() {
        QWidget* w = widget.data();
        if (!w || !w->isVisible())
            return;
        if (showState == CWinForm::SHOW_MAXIMIZED)
            ShowMaximizedOnScreen(w);
        else if (showState == CWinForm::SHOW_MINIMIZED)
            w->showMinimized();
        else
            w->showNormal();
    }

    bool ShowTray() {
        if (!widget)
            return false;
        trayPresent = true;
        if (GetPlatformHooks().noSystemTray)
            return true;
        PlaceTrayIcon();
        // A tray may come later (a panel that starts after the program) and go again (a panel
        // restart): the icon follows it, so the tray menu stays reachable all evening.
        if (!trayWatch) {
            trayWatch = new QTimer(widget.data());
            trayWatch->setInterval(INTERVAL_TRAY_WATCH_MS);
            std::weak_ptr<CControlCore> weak = weak_from_this();
            QObject::connect(trayWatch, &QTimer::timeout, trayWatch, [weak] {
                auto core = std::static_pointer_cast<CFormCore>(weak.lock());
                if (core && core->trayPresent)
                    core->FollowTray();
            });
        }
        trayWatch->start();
        return true;
    }

    // Places the icon again only where the tray came or went, or the stand-in was closed:
    // setting the icon has the panel fetch it anew.
    void FollowTray() {
        const bool inTray = QSystemTrayIcon::isSystemTrayAvailable();
        if (inTray == !standIn.isNull() || (standIn && !standIn->isVisible()))
            PlaceTrayIcon();
    }

    // In the system tray where the desktop has one, else in the stand-in window.
    void PlaceTrayIcon() {
        QWidget* w = widget.data();
        if (!w)
            return;
        const QIcon icon = LoadResourceIcon(trayIconId);
        const QString tip = QString::fromStdString(trayTip);
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            if (!tray) {
                tray = new QSystemTrayIcon(w);
                std::weak_ptr<CControlCore> weak = shared_from_this();
                QObject::connect(tray, &QSystemTrayIcon::activated, tray,
                                 [weak](QSystemTrayIcon::ActivationReason reason) {
                                     auto core = weak.lock();
                                     if (!core)
                                         return;
                                     int action = 1;
                                     if (reason == QSystemTrayIcon::DoubleClick)
                                         action = 2;
                                     else if (reason == QSystemTrayIcon::Context)
                                         action = 3;
                                     core->Raise(EVT_TRAY_NOTIFY, action);
                                 });
            }
            tray->setIcon(icon);
            tray->setToolTip(tip);
            tray->show();
            if (standIn) {
                standIn->hide();
                standIn->deleteLater();
            }
            standIn = nullptr;
            return;
        }
        // A tray icon already made stays shown: Qt puts it into a tray that appears later.
        if (!standIn) {
            standIn = new CTrayStandIn(weak_from_this(), icon);
            // Where a tray would be: the bottom-right corner of the work area.
            if (QScreen* screen = QGuiApplication::primaryScreen()) {
                const QRect area = screen->availableGeometry();
                standIn->move(area.right() - SIZE_TRAY_STAND_IN - 8,
                              area.bottom() - SIZE_TRAY_STAND_IN - 8);
            }
        }
        standIn->SetIcon(icon);
        standIn->setToolTip(tip);
        standIn->setWindowTitle(tip);
        if (!standIn->isVisible())
            standIn->show();
    }

    void RemoveTray() {
        trayPresent = false;
        if (trayWatch)
            trayWatch->stop();
        if (tray) {
            tray->hide();
            tray->deleteLater();
        }
        tray = nullptr;
        if (standIn) {
            standIn->hide();
            standIn->deleteLater();
        }
        standIn = nullptr;
    }

    int borderStyle = CWinForm::BORDER_FIXED_DIALOG;
    bool systemMenu = true;
    bool minimizeBox = true;
    bool maximizeBox = false;
    bool sizeFixed = false;
    bool closeBox = true;
    bool escCloses = true;
    bool dragByBody = false;
    bool noTaskbarButton = false;
    int showState = CWinForm::SHOW_NORMAL;
    int iconId = CWinForm::ICON_FORM_DEFAULT;
    bool firstActivationPending = false;
    bool keptClear = false;
    std::optional<QPoint> leftAt; // frame corner of the last window when it was closed
    bool placed = false;          // the platform placed the present window...
    QPoint placedAt;              // ...with its frame's top-left corner here
    bool framePending = false;    // the window manager's frame is not known yet
    int reframes = 0;             // changes of frame asked, the last one's client place holds

    QSize normalSize;       // client size in the normal state, to restore to
    bool restoring = false; // back from maximised, not yet placed again
    // An outer size the program asked for while the restore was under way, applied with it.
    QSize outerSizeAskedWhileRestoring;

    bool frameLookPending = false; // waiting for the frame's announcement
    bool frameLookDone = false;    // waited since the frame was last found

    bool trayPresent = false;
    int trayIconId = 0;
    std::string trayTip;
    QPointer<QSystemTrayIcon> tray;
    QPointer<QTimer> trayWatch;
    QPointer<CTrayStandIn> standIn;
};

CFormCore& Core(const CWinControl& c) {
    return static_cast<CFormCore&>(c.GetCore());
}

// The frame's menu and buttons are one set of window flags: changing any one re-applies them all.
void SetFrameFlag(const CWinControl& form, bool CFormCore::*flag, bool on) {
    RunOnUiThread([&] {
        Core(form).*flag = on;
        Core(form).ApplyFlags();
    });
}

} // namespace

namespace {

// A press on the body of a form that may move it. The move starts only once the mouse moves
// with the button still down: a window manager asked to move the window on the press alone
// takes the mouse from the program, and a release that came before it took it (a quick click on
// a label) never reaches it, so the window would follow the pointer after the click. Where the
// window system cannot take the move over, the form follows the mouse itself until the release.
struct CBodyDrag {
    QPointer<QWidget> window;
    QPoint pressedAt;    // cursor at the press
    QPoint offset;       // cursor minus the window's outer corner at the press
    bool manual = false; // following the mouse ourselves
};

CBodyDrag& BodyDrag() {
    static CBodyDrag drag;
    return drag;
}

} // namespace

bool HandleBodyDrag(QWidget* widget, QEvent* event) {
    if (!widget)
        return false;
    auto& drag = BodyDrag();
    // Only the mouse cases may treat the event as a mouse event: callers pass every event.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        QWidget* top = widget->window();
        auto core = std::dynamic_pointer_cast<CFormCore>(FindCoreOfWidget(top));
        if (!core || !core->dragByBody)
            return false;
        drag.window = top;
        drag.pressedAt = mouse->globalPosition().toPoint();
        drag.offset = drag.pressedAt - top->frameGeometry().topLeft();
        drag.manual = false;
        return true;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QWidget* top = drag.window.data();
        if (!top || top != widget->window())
            return false;
        if (!(mouse->buttons() & Qt::LeftButton)) {
            drag.window = nullptr; // the release went elsewhere
            return false;
        }
        const QPoint at = mouse->globalPosition().toPoint();
        if (!drag.manual) {
            // A hand that shakes a little while clicking does not move the window.
            if ((at - drag.pressedAt).manhattanLength() < QApplication::startDragDistance())
                return true;
            if (StartWindowManagerMove(top, drag.pressedAt)) {
                drag.window = nullptr;
                return true;
            }
            drag.manual = true;
        }
        top->move(at - drag.offset);
        if (auto core = FindCoreOfWidget(top))
            core->SyncGeometryFromWidget();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !drag.window)
            return false;
        drag.window = nullptr;
        return true;
    }
    default:
        return false;
    }
}

CWinForm::CWinForm() : CPanelBase(std::make_shared<CFormCore>()) {}

CWinForm::CWinForm(std::shared_ptr<CControlCore> core) : CPanelBase(std::move(core)) {}

int CWinForm::Open(const CWinControl*) {
    if (!IsUiThread()) {
        int result = 0;
        RunOnUiThread([&] { result = Open(); });
        return result;
    }
    auto core = std::static_pointer_cast<CFormCore>(GetCorePtr());
    if (core->widget)
        return 0;
    BuildControls();
    if (core->widget)
        return 0;
    QWidget* made = core->CreateWidget(nullptr);
    if (!made)
        return 0;
    core->AttachWidget(made);

    const int width = GetDesignWidth() > 0 ? GetDesignWidth() : SIZE_DEFAULT_FORM_WIDTH;
    const int height = GetDesignHeight() > 0 ? GetDesignHeight() : SIZE_DEFAULT_FORM_HEIGHT;
    // The native window is made now, so that every position given to it (by the platform and by
    // the creation handler) is that of its client area, whatever the window manager adds.
    made->winId();
    made->resize(width, height);
    core->requestedClientSize = QSize(width, height);
    core->PlaceNewWindow(made, false);
    const QPoint placed = made->pos();
    {
        std::lock_guard guard(core->lock);
        core->left = placed.x();
        core->top = placed.y();
        core->width = core->clientWidth = width;
        core->height = core->clientHeight = height;
    }
    core->firstActivationPending = true;
    core->OnWidgetCreated(made);
    core->Raise(EVT_CREATED);
    // After the creation handler, which may choose the icon: a group is decoded only when a
    // window shows it, and the live room never shows the default one. An icon the handler set is
    // on the window already; setting it again would send every size to the window system again.
    if (QWidget* w = core->widget.data(); w && !w->testAttribute(Qt::WA_SetWindowIcon))
        w->setWindowIcon(LoadResourceIcon(core->iconId));
    if (core->hasWindow)
        core->Raise(EVT_RESIZED);
    if (core->hasWindow)
        core->Raise(EVT_MOVED);
    // A creation handler that sized the form from its controls left it placed for its design
    // size: place it again for the size it has now, unless the handler placed it itself.
    if (QWidget* w = core->widget.data(); w && w->pos() == placed)
        core->PlaceNewWindow(w, true);
    else
        core->placed = false;
    if (QWidget* w = core->widget.data())
        core->normalSize = w->size();
    if (QWidget* w = core->widget.data(); w && core->visible) {
        if (core->showState == SHOW_MAXIMIZED)
            ShowMaximizedOnScreen(w);
        else if (core->showState == SHOW_MINIMIZED)
            w->showMinimized();
        else
            w->show();
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            w->raise();
        w->activateWindow();
        // Showing a new window activates it; where the window system refuses or delays the
        // activation, the first-activation event still comes, on the next turn of the loop.
        std::weak_ptr<CFormCore> weak = core;
        const CWinHandle handle = core->handle;
        PostToUiThread([weak, handle] {
            if (auto alive = weak.lock(); alive && alive->handle == handle)
                alive->RaiseFirstActivation();
        });
    }
    return 1;
}

void CWinForm::BuildControls() {
    BindEvents();
}

void CWinForm::SetBorderStyle(int style) {
    RunOnUiThread([&] {
        Core(*this).borderStyle = style;
        Core(*this).ApplyFlags();
    });
}

int CWinForm::GetBorderStyle() const {
    return Core(*this).borderStyle;
}

void CWinForm::SetSystemMenu(bool on) {
    SetFrameFlag(*this, &CFormCore::systemMenu, on);
}

void CWinForm::SetMinimizeBox(bool on) {
    SetFrameFlag(*this, &CFormCore::minimizeBox, on);
}

void CWinForm::SetMaximizeBox(bool on) {
    SetFrameFlag(*this, &CFormCore::maximizeBox, on);
}

void CWinForm::SetCloseBox(bool on) {
    SetFrameFlag(*this, &CFormCore::closeBox, on);
}

bool CWinForm::HasMinimizeBox() const {
    return Core(*this).minimizeBox;
}

bool CWinForm::HasMaximizeBox() const {
    return Core(*this).maximizeBox;
}

bool CWinForm::HasCloseBox() const {
    return Core(*this).closeBox;
}

void CWinForm::UpdateCaptionStyles() {
    RunOnUiThread([&] { Core(*this).ApplyFlags(); });
}

void CWinForm::SetEscCloses(bool on) {
    Core(*this).escCloses = on;
}

bool CWinForm::IsEscCloses() const {
    return Core(*this).escCloses;
}

void CWinForm::SetDragByBody(bool on) {
    Core(*this).dragByBody = on;
}

void CWinForm::SetShowState(int state) {
    RunOnUiThread([&] {
        Core(*this).showState = state;
        Core(*this).ApplyShowState();
    });
}

int CWinForm::GetWindowState() const {
    const auto& core = Core(*this);
    QWidget* w = core.widget.data();
    if (!w || !IsUiThread())
        return core.showState;
    if (w->windowState() & Qt::WindowMinimized)
        return SHOW_MINIMIZED;
    // A maximise the window manager carried out of itself (its button, a double click on the
    // title) moves and sizes the window before Qt learns the state: a form that keeps its
    // restored size on every move would otherwise take the maximise back at once.
    if (w->windowState() & Qt::WindowMaximized || IsMaximizedByWindowManager(w))
        return SHOW_MAXIMIZED;
    return SHOW_NORMAL;
}

bool CWinForm::SetIcon(int iconId) {
    if (!HasIconResource(iconId))
        return false;
    RunOnUiThread([&] {
        Core(*this).iconId = iconId;
        if (QWidget* w = Core(*this).widget.data())
            w->setWindowIcon(LoadResourceIcon(iconId));
    });
    return true;
}

int CWinForm::GetIconId() const {
    return Core(*this).iconId;
}

void CWinForm::SetOuterSize(int width, int height) {
    // Back from maximised, the window manager still frames the window as maximised until it has
    // restored it (its moves arrive first): the size is applied with the restore, counting the
    // frame the window gets back, rather than now with the wrong frame and at the maximised
    // window's corner, over the room.
    bool deferred = false;
    RunOnUiThread([&] {
        auto& core = Core(*this);
        if (core.restoring && core.widget) {
            core.outerSizeAskedWhileRestoring = QSize(width, height);
            deferred = true;
        }
    });
    if (deferred)
        return;
    SetSize(width, height);
    // A shown form that changes its size (the live controller lays itself out on its first
    // activation and at each change of mode) and still stands where the platform placed it is
    // placed again for its new size; one the user moved is only moved back inside the screen's
    // free area where it now crosses an edge.
    RunOnUiThread([&] {
        auto& core = Core(*this);
        QWidget* w = core.widget.data();
        QScreen* screen = w ? w->screen() : nullptr;
        if (!screen || !w->isVisible() || w->isMaximized() || w->isMinimized())
            return;
        core.NoteNormalSize(w);
        if (!core.PlaceAgain(w)) {
            const QRect outer = OuterRectOf(w);
            const QRect inside = KeepInside(outer, FreeAreaOf(screen));
            if (inside.topLeft() != outer.topLeft())
                MoveOuterTo(w, inside.topLeft());
        }
        core.SyncGeometryFromWidget();
    });
}

void CWinForm::SetSizeFixed(bool on) {
    RunOnUiThread([&] {
        Core(*this).sizeFixed = on;
        if (QWidget* w = Core(*this).widget.data())
            Core(*this).UpdateSizeBounds(w);
    });
}

void CWinForm::SetKeptClear(bool on) {
    RunOnUiThread([&] {
        Core(*this).keptClear = on;
        MarkKeptClear(Core(*this).widget.data(), on);
    });
}

bool CWinForm::IsKeptClear() const {
    return Core(*this).keptClear;
}

bool CWinForm::ReadSpaceBesideKeptClear(int& width, int& height) const {
    bool found = false;
    RunOnUiThread([&] {
        QWidget* kept = FindKeptClearWindow(Core(*this).widget.data());
        QScreen* screen = kept ? kept->screen() : nullptr;
        if (!screen)
            return;
        const QRect area = FreeAreaOf(screen);
        const QRect keptRect = OuterRectOf(kept);
        width = std::max(area.right() - keptRect.right(), keptRect.left() - area.left());
        height = area.height();
        found = width > 0;
    });
    return found;
}

void CWinForm::SetNoTaskbarButton(bool on) {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        if (core.noTaskbarButton == on)
            return;
        core.noTaskbarButton = on;
        QWidget* w = core.widget.data();
        if (!w)
            return;
        if (w->isVisible())
            RequestSkipTaskbarState(w, on);
        else if (w->testAttribute(Qt::WA_WState_Created))
            WriteSkipTaskbarState(w, on);
    });
}

bool CWinForm::SetTrayIcon(int iconId, const std::string& tip) {
    bool shown = false;
    RunOnUiThread([&] {
        auto& core = Core(*this);
        if (iconId == 0) {
            core.RemoveTray();
            core.trayIconId = 0;
            core.trayTip.clear();
            return;
        }
        QString cut = QString::fromStdString(tip);
        if (cut.size() > LEN_TRAY_TIP_MAX) {
            // Never keep half of a surrogate pair.
            const bool split = cut.at(LEN_TRAY_TIP_MAX - 1).isHighSurrogate();
            cut.truncate(split ? LEN_TRAY_TIP_MAX - 1 : LEN_TRAY_TIP_MAX);
        }
        core.trayIconId = iconId;
        core.trayTip = cut.toStdString();
        shown = core.ShowTray();
    });
    return shown;
}

bool CWinForm::HasTrayIcon() const {
    return Core(*this).trayPresent;
}

void CWinForm::ShowTrayBalloon(const std::string& title, const std::string& text) {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        if (!core.trayPresent)
            return;
        auto& hooks = GetPlatformHooks();
        if (hooks.balloon)
            hooks.balloon(*this, title, text);
        if (core.tray)
            core.tray->showMessage(QString::fromStdString(title), QString::fromStdString(text));
    });
}

void ReadFormTray(const CWinForm& form, bool& present, int& iconId, std::string& tip) {
    const auto& core = Core(form);
    present = core.trayPresent;
    iconId = core.trayIconId;
    tip = core.trayTip;
}

void RaiseFormFirstActivation(CWinForm& form) {
    Core(form).RaiseFirstActivation();
}
