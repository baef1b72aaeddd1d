#include "platform/controls/placement_internal.h"

#include "platform/controls/control_internal.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr const char* PROPERTY_KEPT_CLEAR = "plumvaneKeptClear";
constexpr int TIME_WINDOW_MANAGER_ANSWER_MS = 1000;
constexpr int TIME_WINDOW_MANAGER_UNASKED_MS = 200;

std::int64_t CoveredArea(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : std::int64_t{common.width()} * common.height();
}

xcb_window_t RootOf(xcb_connection_t* connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    return screens.rem > 0 ? screens.data->root : xcb_window_t{XCB_WINDOW_NONE};
}

// The window a window property names; none where it names no window (or the window is gone).
xcb_window_t ReadWindowProperty(xcb_connection_t* connection, xcb_window_t window,
                                xcb_atom_t property) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    xcb_window_t named = XCB_WINDOW_NONE;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        named = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return named;
}

// The window manager's own window, which it names on the root window while it runs and which
// names itself (a window manager that died leaves the root's word behind, naming a window that is
// gone or, its number reused, one that names nothing).
bool HasWindowManagerOn(xcb_connection_t* connection, xcb_window_t root) {
    static const xcb_atom_t check = InternAtom(connection, "_NET_SUPPORTING_WM_CHECK");
    const xcb_window_t named = ReadWindowProperty(connection, root, check);
    return named != XCB_WINDOW_NONE && ReadWindowProperty(connection, named, check) == named;
}

// Waits for the window manager's word on a window's frame (_NET_FRAME_EXTENTS changed on it), as
// the X server tells the program, instead of asking again and again: one filter of the program's
// X events for every wait.
class CFrameExtentsWatch : public QAbstractNativeEventFilter {
public:
    static CFrameExtentsWatch& Get() {
        static CFrameExtentsWatch* watch = [] {
            auto* made = new CFrameExtentsWatch;
            QCoreApplication::instance()->installNativeEventFilter(made);
            return made;
        }();
        return *watch;
    }

    // `then` runs once, on a later turn of the loop: when the window's frame extents change, or
    // after `limitMs`, whichever comes first (it looks itself whether what it serves still lives).
    // `then` learns whether the extents changed (false: the time ran out).
    void Wait(xcb_window_t window, int limitMs, std::function<void(bool)> then) {
        const int id = ++m_lastId;
        m_waits.push_back({id, window, std::move(then)});
        QTimer::singleShot(limitMs, QCoreApplication::instance(),
                           [this, id] { Finish(id, false); });
    }

    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY || m_waits.empty())
            return false;
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        static const xcb_atom_t extents = InternAtom(X11Connection(), "_NET_FRAME_EXTENTS");
        if (property->atom != extents)
            return false;
        for (const CWait& wait : m_waits) {
            if (wait.window != property->window)
                continue;
            // Outside the event's handling, which is no place to move windows.
            QTimer::singleShot(0, QCoreApplication::instance(),
                               [this, id = wait.id] { Finish(id, true); });
        }
        return false;
    }

private:
    struct CWait {
        int id;
        xcb_window_t window;
        std::function<void(bool)> then;
    };

    void Finish(int id, bool changed) {
        const auto it = std::find_if(m_waits.begin(), m_waits.end(),
                                     [id](const CWait& wait) { return wait.id == id; });
        if (it == m_waits.end())
            return;
        std::function<void(bool)> then = std::move(it->then);
        m_waits.erase(it);
        then(changed);
    }

    int m_lastId = 0;
    std::vector<CWait> m_waits;
};

bool SupportsAtom(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t wanted) {
    const xcb_atom_t supported = InternAtom(connection, "_NET_SUPPORTED");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096),
        nullptr);
    bool found = false;
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        found = std::find(atoms, atoms + count, wanted) != atoms + count;
    }
    std::free(reply);
    return found;
}

} // namespace

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

bool HasWindowManager() {
    xcb_connection_t* connection = X11Connection();
    return connection && HasWindowManagerOn(connection, RootOf(connection));
}

bool IsMaximizedByWindowManager(QWidget* w) {
    xcb_connection_t* connection = X11Connection();
    if (!connection || !w->testAttribute(Qt::WA_WState_Created) || !w->isVisible() ||
        !HasWindowManager())
        return false;
    static const xcb_atom_t state = InternAtom(connection, "_NET_WM_STATE");
    static const xcb_atom_t vertical = InternAtom(connection, "_NET_WM_STATE_MAXIMIZED_VERT");
    static const xcb_atom_t horizontal = InternAtom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(w->winId()), state, XCB_ATOM_ATOM,
                         0, 64),
        nullptr);
    bool maximized = false;
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        maximized = std::any_of(atoms, atoms + count, [](xcb_atom_t atom) {
            return atom == vertical || atom == horizontal;
        });
    }
    std::free(reply);
    return maximized;
}

QPoint ClientOnScreenNow(QWidget* w) {
    xcb_connection_t* connection = X11Connection();
    if (!connection || !w->testAttribute(Qt::WA_WState_Created))
        return w->geometry().topLeft();
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, static_cast<xcb_window_t>(w->winId()),
                                  RootOf(connection), 0, 0),
        nullptr);
    const QPoint at = reply ? QPoint(reply->dst_x, reply->dst_y) : w->geometry().topLeft();
    std::free(reply);
    return at;
}

void MoveClientFromWhereItIs(QWidget* w, const QPoint& client) {
    // The widget's record and its native window's may differ: either one that says the window is
    // there already makes a move through Qt send nothing.
    QWindow* window = w->windowHandle();
    const bool recordedThere =
        w->geometry().topLeft() == client || (window && window->geometry().topLeft() == client);
    if (!recordedThere || !window || ClientOnScreenNow(w) == client) {
        MoveClientTo(w, client);
        return;
    }
    // Qt's record says the window is there already, so a move through Qt sends nothing. Placing
    // the frame sends its place whatever Qt's record says, as a frame's place, which every window
    // manager reads the same way.
    const QMargins margins = FrameMarginsOf(w);
    w->windowHandle()->setFramePosition(client - QPoint(margins.left(), margins.top()));
}

// The window manager handles the requests it gets in order: once it announced the frame of a
// window of ours it never saw, asked after everything else, it has done the rest too.
void RunAfterWindowManager(QWidget* context, std::function<void()> then) {
    QPointer<QWidget> alive(context);
    auto run = [alive, then = std::move(then)] {
        if (alive)
            then();
    };
    xcb_connection_t* connection = X11Connection();
    const xcb_window_t root = connection ? RootOf(connection) : xcb_window_t{XCB_WINDOW_NONE};
    if (!connection || root == XCB_WINDOW_NONE || !HasWindowManagerOn(connection, root)) {
        QTimer::singleShot(0, context, run);
        return;
    }
    const xcb_atom_t request = InternAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    if (request == XCB_ATOM_NONE || !SupportsAtom(connection, root, request)) {
        QTimer::singleShot(TIME_WINDOW_MANAGER_UNASKED_MS, context, run);
        return;
    }
    // The probe tells the program when its frame extents are written.
    const xcb_window_t probe = xcb_generate_id(connection);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = probe;
    message.type = request;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    CFrameExtentsWatch::Get().Wait(probe, TIME_WINDOW_MANAGER_ANSWER_MS, [probe, run](bool) {
        if (xcb_connection_t* now = X11Connection()) {
            xcb_destroy_window(now, probe);
            xcb_flush(now);
        }
        run();
    });
}

void WaitForFrameExtents(QWidget* w, int limitMs, std::function<void(bool)> then) {
    QPointer<QWidget> alive(w);
    CFrameExtentsWatch::Get().Wait(static_cast<xcb_window_t>(w->winId()), limitMs,
                                   [alive, then = std::move(then)](bool changed) {
                                       if (alive)
                                           then(changed);
                                   });
}

QMargins& SeenFrameMargins() {
    static QMargins margins;
    return margins;
}

std::optional<QMargins> ReadFrameExtents(xcb_connection_t* connection, xcb_window_t window,
                                         xcb_atom_t extents) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::optional<QMargins> margins;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        margins = QMargins(static_cast<int>(value[0]), static_cast<int>(value[2]),
                           static_cast<int>(value[1]), static_cast<int>(value[3]));
    }
    std::free(reply);
    return margins;
}

QMargins FrameMarginsOf(QWidget* w, bool* announced) {
    if (announced)
        *announced = false;
    xcb_connection_t* connection = X11Connection();
    if (connection && w->testAttribute(Qt::WA_WState_Created)) {
        // Asked on every move and resize of a window: the name is looked up once per run.
        static const xcb_atom_t extents = InternAtom(connection, "_NET_FRAME_EXTENTS");
        if (const std::optional<QMargins> margins =
                ReadFrameExtents(connection, static_cast<xcb_window_t>(w->winId()), extents)) {
            if (announced)
                *announced = true;
            return *margins;
        }
    }
    // Qt works the frame out from the window tree where the window manager announces none; before
    // the window is framed, or while a resize is on its way, that gives nonsense.
    const QMargins known = QtFrameMargins(w);
    if (known.left() < 0 || known.top() < 0 || known.right() < 0 || known.bottom() < 0)
        return QMargins();
    return known;
}

QSize IntendedClientSize(QWidget* w) {
    // A maximised or minimised window has the size the window manager gave it.
    const bool normal =
        !(w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    const auto core = FindCoreOfWidget(w);
    return normal && core && core->requestedClientSize.isValid() ? core->requestedClientSize
                                                                 : w->size();
}

QRect OuterRectOf(QWidget* w) {
    return QRect(w->geometry().topLeft(), IntendedClientSize(w)).marginsAdded(FrameMarginsOf(w));
}

// Qt moves a window by its whole geometry: where it still has a size the window system reported
// before the program's last resize was carried out, the move would undo that resize.
void MoveClientTo(QWidget* w, const QPoint& client) {
    const QSize intended = IntendedClientSize(w);
    if (w->size() != intended)
        w->resize(intended);
    w->move(client - (w->geometry().topLeft() - w->pos()));
}

// By the client area, whose place means the same to every window manager.
void MoveOuterTo(QWidget* w, const QPoint& corner) {
    const QMargins margins = FrameMarginsOf(w);
    MoveClientTo(w, corner + QPoint(margins.left(), margins.top()));
}

QRect KeepInside(QRect outer, const QRect& area) {
    outer.moveLeft(std::max(area.left(), std::min(outer.left(), area.right() - outer.width() + 1)));
    outer.moveTop(std::max(area.top(), std::min(outer.top(), area.bottom() - outer.height() + 1)));
    return outer;
}

QRect KeepClearOf(const QRect& wanted, const QRect& kept, const QRect& area) {
    const QRect inside = KeepInside(wanted, area);
    if (!inside.intersects(kept))
        return inside;
    const QSize outer = wanted.size();
    const int w = outer.width();
    const int h = outer.height();
    const QRect candidates[] = {
        KeepInside(QRect(QPoint(kept.right() + 1, wanted.top()), outer), area),
        KeepInside(QRect(QPoint(kept.left() - w, wanted.top()), outer), area),
        KeepInside(QRect(QPoint(area.right() - w + 1, area.top()), outer), area),
        KeepInside(QRect(QPoint(area.left(), area.top()), outer), area),
        KeepInside(QRect(QPoint(area.right() - w + 1, area.bottom() - h + 1), outer), area),
        KeepInside(QRect(QPoint(area.left(), area.bottom() - h + 1), outer), area),
        KeepInside(QRect(QPoint(kept.left(), kept.bottom() + 1), outer), area),
        KeepInside(QRect(QPoint(kept.left(), kept.top() - h), outer), area),
    };
    const QRect* best = &candidates[0];
    for (const QRect& candidate : candidates)
        if (CoveredArea(candidate, kept) < CoveredArea(*best, kept))
            best = &candidate;
    return *best;
}

void MarkKeptClear(QWidget* w, bool on) {
    if (w)
        w->setProperty(PROPERTY_KEPT_CLEAR, on);
}

QWidget* FindKeptClearWindow(const QWidget* except) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == except || !window->isVisible() || window->isMinimized())
            continue;
        if (window->property(PROPERTY_KEPT_CLEAR).toBool())
            return window;
    }
    return nullptr;
}

void PlaceModalWindow(QWidget* modal) {
    QWidget* owner = modal->parentWidget() ? modal->parentWidget()->window() : nullptr;
    if (owner && !owner->isVisible())
        owner = nullptr;
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins margins = SeenFrameMargins();
    const QSize outer = modal->size().grownBy(margins);
    const QRect over = owner ? OuterRectOf(owner) : area;
    QRect planned(over.center() - QPoint(outer.width() / 2, outer.height() / 2), outer);
    if (QWidget* kept = FindKeptClearWindow(modal))
        planned = KeepClearOf(planned, OuterRectOf(kept), area);
    else
        planned = KeepInside(planned, area);
    // Not shown yet: a window manager puts a window moved before it is mapped by its frame's
    // corner, a bare X server by its client area, which then has no frame.
    modal->move(planned.topLeft());
}
