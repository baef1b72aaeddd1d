#include "platform/controls/placement_internal.h"

#include "platform/controls/control_internal.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* PROPERTY_KEPT_CLEAR = "plumvaneKeptClear";

std::int64_t CoveredArea(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : std::int64_t{common.width()} * common.height();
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
