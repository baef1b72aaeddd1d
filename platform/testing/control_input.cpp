/*
 * Test-side helpers that act on controls the way a user would, read their state, and stand in for
 * the program folder and the HTTP route. The folder and the route sit in mutex-guarded statics.
 * Tests set them, and the hooks installed by AnswerProgramFolderFromTests and RouteHttpToTests
 * read them again on each call, so a later set applies to later reads. Canvas helpers build Qt
 * mouse and wheel events and deliver them synchronously to the canvas widget. GrabCanvas turns a
 * grabbed image into packed colours.
 */
#include "platform/testing/platform_test.h"

#include "platform/controls/control_internal.h"
#include "platform/controls/date_picker_internal.h"
#include "platform/controls/edit_box_internal.h"
#include "platform/controls/list_view_internal.h"
#include "platform/core/message_loop_internal.h"
#include "platform/drawing/screen.h"
#include "platform/hooks/platform_hooks.h"
#include "platform/media/animation_canvas.h"
#include "platform/media/animation_canvas_internal.h"
#include "platform/system/files.h"
#include "platform/testing/seams_internal.h"

#include <QColor>
#include <QCoreApplication>
#include <QDate>
#include <QEventLoop>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <mutex>
#include <string>

namespace ptest {

void UserSelectRow(CListView& list, int row) {
    SelectListRowAsUser(list, row);
}

void UserClickRow(CListView& list, int row) {
    ClickListRowAsUser(list, row);
}

void UserDoubleClickRow(CListView& list, int row) {
    DoubleClickListRowAsUser(list, row);
}

CBalloonView GetBalloonView(const CEditBox& edit) {
    return ReadEditBalloon(edit);
}

double MakeOleDate(int year, int month, int day, int hour, int minute, int second) {
    // The time of day becomes milliseconds in long long: 1:02:03 gives ((1*60+2)*60+3)*1000 = 3
    // 723 000.
    return ToOleDate(QDate(year, month, day), ((hour * 60LL + minute) * 60 + second) * 1000);
}

void SetScreenDpiY(int dpi) {
    SetScreenDpiOverride(dpi);
}

namespace {

// The folder is written by the test and read by the hook under the same mutex, so the two threads
// never race on the string.
struct CProgramFolder {
    std::mutex lock;
    std::string folder;
};

CProgramFolder& ProgramFolder() {
    static CProgramFolder sandbox;
    return sandbox;
}

} // namespace

// Seen by the program only after AnswerProgramFolderFromTests installed its hook; until then the
// hook answers the empty text.
void SetProgramFolder(const std::string& folder) {
    auto& sandbox = ProgramFolder();
    std::lock_guard guard(sandbox.lock);
    sandbox.folder = folder;
}

namespace {

struct CTestHttpRoute {
    std::mutex lock;
    std::string connectTo;
    std::string caFile;
};

CTestHttpRoute& TestHttpRoute() {
    static CTestHttpRoute route;
    return route;
}

// A local port bound for the whole run and never listened on: a connection to it is refused at
// once, and no other program can take it meanwhile.
int GetClosedPort() {
    // Initialised once, thread-safely, as a function-local static. The zeroed port asks the kernel
    // for any free loopback port, and getsockname reads which one it chose. The socket is never
    // closed, so the port stays taken for the run.
    static const int port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return 9; // discard, closed on nearly every machine
        return static_cast<int>(ntohs(address.sin_port));
    }();
    return port;
}

} // namespace

// An empty connectTo sends connections back to the closed port (see the hook below).
void SetHttpRoute(const std::string& connectTo, const std::string& caFile) {
    auto& route = TestHttpRoute();
    std::lock_guard guard(route.lock);
    route.connectTo = connectTo;
    route.caFile = caFile;
}

// Runs the queued UI-thread calls first, then one pass over Qt's pending events.
void ProcessPendingEvents() {
    ProcessPendingUiCalls();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void AnswerProgramFolderFromTests(CPlatformHooks& hooks) {
    hooks.programFolder = [] {
        auto& sandbox = ProgramFolder();
        std::lock_guard guard(sandbox.lock);
        return sandbox.folder;
    };
}

// The closed-port route is built once, when the hook is installed. Each request copies the current
// route under the lock.
void RouteHttpToTests(CPlatformHooks& hooks) {
    // A test never reaches the network: without a server of its own, every connection goes to a
    // closed local port.
    const std::string nowhere = "::127.0.0.1:" + std::to_string(GetClosedPort());
    hooks.httpRoute = [nowhere](std::string& connectTo, std::string& caFile) {
        auto& route = TestHttpRoute();
        std::lock_guard guard(route.lock);
        connectTo = route.connectTo.empty() ? nowhere : route.connectTo;
        caFile = route.caFile;
    };
}

namespace {

QWidget* CanvasWidgetOf(const CAnimationCanvas& canvas) {
    return canvas.GetCore().widget.data();
}

void SendMouse(const CAnimationCanvas& canvas, QEvent::Type type, int x, int y,
               Qt::MouseButton button) {
    QWidget* w = CanvasWidgetOf(canvas);
    // A canvas without a widget drops the event silently.
    if (!w)
        return;
    const QPointF at(x, y);
    // The buttons held once the event has happened, as Qt reports them.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    // Stack-allocated and delivered by sendEvent, which returns only after the widget has handled
    // it.
    QMouseEvent event(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

} // namespace

void CanvasLeftDown(const CAnimationCanvas& canvas, int x, int y) {
    SendMouse(canvas, QEvent::MouseButtonPress, x, y, Qt::LeftButton);
}

void CanvasLeftUp(const CAnimationCanvas& canvas, int x, int y) {
    SendMouse(canvas, QEvent::MouseButtonRelease, x, y, Qt::LeftButton);
}

void CanvasRightDown(const CAnimationCanvas& canvas, int x, int y) {
    SendMouse(canvas, QEvent::MouseButtonPress, x, y, Qt::RightButton);
}

void CanvasRightUp(const CAnimationCanvas& canvas, int x, int y) {
    SendMouse(canvas, QEvent::MouseButtonRelease, x, y, Qt::RightButton);
}

void CanvasMouseMove(const CAnimationCanvas& canvas, int x, int y) {
    SendMouse(canvas, QEvent::MouseMove, x, y, Qt::NoButton);
}

void CanvasWheel(const CAnimationCanvas& canvas, int x, int y, int steps) {
    QWidget* w = CanvasWidgetOf(canvas);
    if (!w)
        return;
    const QPointF at(x, y);
    // 120 is one wheel notch in Qt's angle delta, so steps = -2 sends -240 vertically. The pixel
    // delta is empty and the direction is not inverted.
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, steps * 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &event);
}

void CanvasDoubleClick(const CAnimationCanvas& canvas, int x, int y) {
    SendMouse(canvas, QEvent::MouseButtonDblClick, x, y, Qt::LeftButton);
}

std::int64_t GetCanvasKeptFrameBytes(const CAnimationCanvas& canvas) {
    return GetCanvasKeptBytes(canvas);
}

std::int64_t GetCanvasPlannedWakeMs(const CAnimationCanvas& canvas) {
    return ReadCanvasPlannedWakeMs(canvas);
}

CCanvasShot GrabCanvas(const CAnimationCanvas& canvas) {
    const QImage image = canvas.Grab();
    CCanvasShot shot;
    // A canvas that cannot be grabbed gives a default-constructed shot.
    if (image.isNull())
        return shot;
    shot.width = image.width();
    shot.height = image.height();
    // The sizes are multiplied in size_t. Colours are stored row by row, so pixel (x, y) is at
    // y*width + x.
    shot.colors.reserve(static_cast<std::size_t>(shot.width) *
                        static_cast<std::size_t>(shot.height));
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Red goes in the low byte, green in the next, blue in bits 16-23, and alpha is
            // dropped: pure red gives 0x0000FF, pure blue 0xFF0000.
            shot.colors.push_back(static_cast<std::uint32_t>(c.red()) |
                                  static_cast<std::uint32_t>(c.green()) << 8 |
                                  static_cast<std::uint32_t>(c.blue()) << 16);
        }
    return shot;
}

int CanvasHitTest(const CAnimationCanvas& canvas, int x, int y) {
    return HitTestCanvas(canvas, x, y);
}

} // namespace ptest
