#pragma once

// The X side of the on-screen runs, for the platform's own on-screen tests: the X server and the
// window manager asked directly, real mouse events, real waits.

#include "platform/controls/placement_internal.h"

#include <QEvent>
#include <QMargins>
#include <QPoint>
#include <QRect>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace ptest {

xcb_window_t RootOn(xcb_connection_t* connection);
xcb_window_t Root();
// The frame a window manager announced around the window; none before it framed the window.
std::optional<QMargins> FrameExtentsOn(xcb_connection_t* connection, xcb_window_t window);
std::optional<QMargins> FrameExtents(const QWidget* w);
// A request to the window manager about the window (a client message to the root window).
void SendToWindowManager(xcb_connection_t* connection, xcb_window_t window, const char* type,
                         const std::array<std::uint32_t, 5>& data = {});
// A window that is never shown, for a window manager to answer requests about.
xcb_window_t MakeProbeWindow(xcb_connection_t* connection);
// The windows on the screen, bottom first, and a window's place among them.
std::vector<xcb_window_t> StackingOrder();
int StackIndex(const QWidget* w);
// Lets the X server carry out what was asked and the program see the answers.
void Settle();
// Runs the loop until `done` holds, for at most `limitMs`; the answer of `done` at the end.
bool WaitFor(const std::function<bool()>& done, int limitMs = 5000);
bool IsViewable(const QWidget* w);
// Where the client area of the window is on the screen, asked of the X server itself.
QPoint ClientOnScreen(const QWidget* w);
// Shown, framed by the window manager, and known to the program as shown.
bool IsFramed(const QWidget* w);
// The window's frame on the screen, as the X server and the window manager have it.
QRect FrameOnScreen(const QWidget* w);
// Returns once the window manager has handled everything sent to it before.
bool RoundTripWithWindowManager();
void WarpPointer(QPoint to);
// Ends a move of the window that the window manager is carrying out.
void CancelWindowManagerMove(const QWidget* w);
void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               QPoint global);

// What another client of the display sees happen to a window of the program: each unmap of the
// window itself, and each place on the screen its outermost window (the window manager's frame)
// was given, from the watch's start on. Read on a connection of its own, so that the program's
// own event handling takes nothing away.
class CWindowWatch {
public:
    explicit CWindowWatch(const QWidget* w);
    ~CWindowWatch();
    CWindowWatch(const CWindowWatch&) = delete;
    CWindowWatch& operator=(const CWindowWatch&) = delete;
    // Reads what arrived so far.
    int CountUnmaps();
    const std::vector<QRect>& ReadFramePlaces();

private:
    void Drain();

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_window_t m_frame = 0;
    int m_unmaps = 0;
    std::vector<QRect> m_places;
};

} // namespace ptest
