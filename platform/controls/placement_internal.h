#pragma once

// Platform-internal: where top-level windows go on the screen. The window a broadcasting tool
// captures is marked kept clear; forms, message boxes and dialogs open beside it where the
// screen has room, counting with the frame the window manager puts around them.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QShowEvent>
#include <QSize>

#include <xcb/xcb.h>

#include <functional>
#include <optional>

class QWidget;

xcb_connection_t* X11Connection();
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name);
// The frame a window manager announced around the window (_NET_FRAME_EXTENTS, whose atom on
// this connection is `extents`); none before it framed the window.
std::optional<QMargins> ReadFrameExtents(xcb_connection_t* connection, xcb_window_t window,
                                         xcb_atom_t extents);

// The frame a window manager last put around one of the program's windows. A window not yet
// shown is placed counting with it; zero until a framed window was seen, and without a window
// manager.
QMargins& SeenFrameMargins();

// The window manager's frame around a top-level window: the extents it announces on the window
// (_NET_FRAME_EXTENTS), which Qt's frame geometry does not always catch up with; else what Qt
// knows. Zero until the window is framed, and without a window manager. `announced`, where given,
// tells whether the window manager's own word was read.
QMargins FrameMarginsOf(QWidget* w, bool* announced = nullptr);
// The client size the program gave the window, also while the window system still reports an
// older one.
QSize IntendedClientSize(QWidget* w);
// The window's outer rectangle, its frame included, at the size the program gave it.
QRect OuterRectOf(QWidget* w);
// Puts the client area of the window at `client`, whatever frame Qt believes the window has,
// keeping the size the program gave it.
void MoveClientTo(QWidget* w, const QPoint& client);
// Puts the window's frame at `corner`, by its client area.
void MoveOuterTo(QWidget* w, const QPoint& corner);

// True where a window manager runs on the program's X display.
bool HasWindowManager();
// True where a window manager holds the window maximised in either direction, by its own word
// on the window (_NET_WM_STATE). It says so before the window's first move and resize at that
// size, which reach the program before Qt hears of the new state.
bool IsMaximizedByWindowManager(QWidget* w);
// Where the client area of the window is on the screen now, asked of the X server where there is
// one (Qt's geometry may not have caught up with the window manager yet).
QPoint ClientOnScreenNow(QWidget* w);
// Moves the window's client area to `client` on the screen even where Qt's record of its place
// is stale and already says `client` (a move through Qt then sends the window system nothing).
void MoveClientFromWhereItIs(QWidget* w, const QPoint& client);
// Runs `then` on the UI thread once the window manager has carried out everything the program
// asked of it so far (it answered a request sent after them), while `context` lives; on the next
// turn of the loop where there is no window manager, after a short wait where it cannot tell.
void RunAfterWindowManager(QWidget* context, std::function<void()> then);
// Runs `then` on the UI thread once the window manager writes the frame extents of the shown
// window (true), or after `limitMs` (false), whichever is first, while the window lives.
void WaitForFrameExtents(QWidget* w, int limitMs, std::function<void(bool)> then);

// Moves `outer` back inside `area` from whichever edges it crosses; one larger than the area
// keeps its top-left corner inside, where the title bar and the close box are.
QRect KeepInside(QRect outer, const QRect& area);
// Where a frame that would stand at `wanted` goes so as to keep clear of `kept`: where it is when
// it covers nothing of `kept`; else right of `kept`, else left of it, at the same height; else
// wherever on the area it covers the least of it. Always inside the area where it fits.
QRect KeepClearOf(const QRect& wanted, const QRect& kept, const QRect& area);

// Marks the window the others keep clear of.
void MarkKeptClear(QWidget* w, bool on);
// The shown window marked kept clear, other than `except`; null when there is none.
QWidget* FindKeptClearWindow(const QWidget* except);

// Places a modal window that is about to be shown: centred on its owner's window (on the screen
// when it has none), then clear of the kept-clear window where the screen has room.
void PlaceModalWindow(QWidget* modal);

// A message box or dialog that places itself as it is first shown, once its size is known and
// before the window system maps it.
template <class Dialog> class CPlacedModal : public Dialog {
public:
    using Dialog::Dialog;

protected:
    void showEvent(QShowEvent* event) override {
        Dialog::showEvent(event);
        if (!event->spontaneous())
            PlaceModalWindow(this);
    }
};
