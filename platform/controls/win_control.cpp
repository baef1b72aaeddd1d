/*
 * Implements the window control handle. Every CWinControl copy shares one CControlCore, which
 * holds the control's state under a lock and owns its Qt widget. Create makes the widget on the UI
 * thread, and AttachWidget writes the stored state into it; a CWidgetBridge child then forwards
 * the widget's events and keeps the core's geometry in step. Setters store into the core first and
 * touch the widget only on the UI thread. DestroyCoreWindow tears down a core and the platform
 * cores below it, then deletes the widget later.
 */
#include "platform/controls/win_control.h"

#include "platform/controls/common_dialogs.h"
#include "platform/controls/control_internal.h"
#include "platform/controls/placement_internal.h"
#include "platform/core/message_loop.h"
#include "platform/drawing/font_internal.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// Handles count up from 1 and are never reused; 0 stands for no window.
std::atomic<CWinHandle> g_nextHandle{1};

// Lives as a child of each platform-made widget: forwards the widget's events to its core and
// tells the core when the widget dies by a path other than Destroy (a parent deleted by Qt).
class CWidgetBridge : public QObject {
public:
    // The bridge is a QObject child of the widget, so Qt deletes it with the widget; it holds the
    // core weakly and never keeps the core alive.
    CWidgetBridge(QWidget* widget, std::weak_ptr<CControlCore> core)
        : QObject(widget), m_widget(widget), m_core(std::move(core)) {}

    ~CWidgetBridge() override {
        if (auto core = m_core.lock()) {
            // The window state is cleared only when the core still names this widget or has
            // already lost its widget; a core attached to a newer widget is left alone.
            if (core->widget.data() == m_widget || core->widget.isNull()) {
                std::lock_guard guard(core->lock);
                core->hasWindow = false;
                core->handle = 0;
                core->left = core->top = core->width = core->height = 0;
                core->clientWidth = core->clientHeight = 0;
            }
        }
    }

    std::shared_ptr<CControlCore> GetCore() const { return m_core.lock(); }
    // Release cuts the link: afterwards the filter forwards nothing and the destructor touches no
    // core.
    void Release() { m_core.reset(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_widget)
            return false;
        auto core = m_core.lock();
        // A core that has moved on to another widget hears nothing more from this one.
        if (!core || core->widget.data() != m_widget)
            return false;
        // When the core returns true, the event is swallowed before the widget sees it, as the
        // scroll bar does with the wheel.
        if (core->FilterEvent(m_widget, event))
            return true;
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
            // Qt applies the new geometry before sending these events, so the sync reads the new
            // values.
            core->SyncGeometryFromWidget();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget* m_widget;
    std::weak_ptr<CControlCore> m_core;
};

// Lives as a child of a scrolling view and watches its viewport.
class CViewportDoubleClickFilter : public QObject {
public:
    CViewportDoubleClickFilter(QObject* parent, std::weak_ptr<CControlCore> core)
        : QObject(parent), m_core(std::move(core)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Mouse events of a scrolling view arrive at its viewport, so double clicks are caught
        // there; returning false lets the view still handle them.
        if (event->type() == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (auto core = m_core.lock())
                core->Raise(EVT_LBUTTON_DBLCLK);
        }
        return false;
    }

private:
    std::weak_ptr<CControlCore> m_core;
};

CWidgetBridge* FindBridge(QWidget* widget) {
    if (!widget)
        return nullptr;
    // Only direct children are searched, so the widget's own bridge is found and never a child
    // widget's bridge.
    for (QObject* child : widget->children())
        if (auto* bridge = dynamic_cast<CWidgetBridge*>(child))
            return bridge;
    return nullptr;
}

// Cores of every platform-made widget below `widget`, parents before children.
void CollectDescendantCores(QWidget* widget, std::vector<std::shared_ptr<CControlCore>>& out) {
    for (QObject* child : widget->children()) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        if (!childWidget)
            continue;
        // A core is listed before the recursion, so parents come before children; widgets without
        // a platform core are passed through, but their children are still searched.
        if (CWidgetBridge* bridge = FindBridge(childWidget)) {
            if (auto core = bridge->GetCore(); core && core->widget.data() == childWidget)
                out.push_back(core);
        }
        CollectDescendantCores(childWidget, out);
    }
}

bool IsOffscreenPlatform() {
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

} // namespace

// --- CControlCore --------------------------------------------------------------------------

CControlCore::~CControlCore() {
    // A core dies with its last handle; its window (if any) goes with it. Program-wide handles
    // may die after the application, when no widget is left to touch.
    if (!QCoreApplication::instance())
        return;
    if (QWidget* w = widget.data()) {
        // The bridge is released first, so nothing reaches the dying core from a widget that lives
        // on until deleteLater; hide takes the widget off screen at once.
        if (CWidgetBridge* bridge = FindBridge(w))
            bridge->Release();
        w->hide();
        w->deleteLater();
    }
}

std::shared_ptr<CControlCore> CControlCore::NewCore() const {
    return std::make_shared<CControlCore>();
}

QWidget* CControlCore::CreateWidget(QWidget* parent) {
    return new QWidget(parent);
}

void CControlCore::OnWidgetCreated(QWidget*) {}

void CControlCore::WriteText(QWidget*, const std::string&) {}

std::string CControlCore::ReadText(QWidget*) const {
    std::lock_guard guard(lock);
    return text;
}

bool CControlCore::FilterEvent(QWidget*, QEvent*) {
    return false;
}

void CControlCore::OnWidgetDestroying(QWidget*) {}

void CControlCore::DisposeWidget(QWidget* detached) {
    detached->hide();
    detached->deleteLater();
}

CObjectBase& CControlCore::GetSender() {
    static CEmptyHelper none;
    std::lock_guard guard(lock);
    // Returns the handle registered as sender, or a shared empty helper when none is registered,
    // so callers always get an object.
    return sender ? static_cast<CObjectBase&>(*sender) : none;
}

void CControlCore::AttachWidget(QWidget* made) {
    widget = made;
    auto* bridge = new CWidgetBridge(made, weak_from_this());
    made->installEventFilter(bridge);
    std::string t, f, tip;
    bool off = false;
    {
        std::lock_guard guard(lock);
        t = text;
        f = fontText;
        tip = toolTip;
        off = disabled;
        hasWindow = true;
        handle = g_nextHandle++;
    }
    attaching = true;
    // The empty font text is the system GUI font, the same font MeasureText uses for it, so
    // texts measured for layout fit the controls that show them.
    made->setFont(ToQFont(f));
    if (!tip.empty())
        made->setToolTip(QString::fromStdString(tip));
    WriteText(made, t);
    made->setEnabled(!off);
    attaching = false;
}

void CControlCore::DetachWidget() {
    QWidget* w = widget.data();
    {
        std::lock_guard guard(lock);
        // Clears the window state and unlinks the bridge without deleting the widget; deleting it
        // is left to the caller.
        hasWindow = false;
        handle = 0;
        left = top = width = height = 0;
        clientWidth = clientHeight = 0;
    }
    widget = nullptr;
    if (w) {
        if (CWidgetBridge* bridge = FindBridge(w))
            bridge->Release();
    }
}

void CControlCore::NoteGeometry(int l, int t, int w, int h, int cw, int ch) {
    bool moved = false;
    bool resized = false;
    {
        // Values are compared and stored under the lock, and the events are raised after it is
        // released. A core without a window records and raises nothing.
        std::lock_guard guard(lock);
        if (!hasWindow)
            return;
        moved = l != left || t != top;
        // A change of client size alone counts as a resize, for example a new frame around the
        // same outer size.
        resized = w != width || h != height || cw != clientWidth || ch != clientHeight;
        left = l;
        top = t;
        width = w;
        height = h;
        clientWidth = cw;
        clientHeight = ch;
    }
    if (moved)
        Raise(EVT_MOVED);
    // hasWindow is checked again because an EVT_MOVED handler may have destroyed the window.
    if (resized && hasWindow)
        Raise(EVT_RESIZED);
}

void CControlCore::SyncGeometryFromWidget() {
    QWidget* w = widget.data();
    // Skipped while ApplyGeometry writes, since it notes its own values once at the end, and
    // skipped during destruction.
    if (!w || destroying || applyingGeometry)
        return;
    if (IsTopLevel()) {
        // A form counts its outer frame as its geometry and its widget size as its client size;
        // for a child, the outer and client sizes are the same.
        const QRect frame = w->geometry().marginsAdded(FrameMarginsOf(w));
        NoteGeometry(frame.x(), frame.y(), frame.width(), frame.height(), w->width(), w->height());
    } else {
        const QRect g = w->geometry();
        NoteGeometry(g.x(), g.y(), g.width(), g.height(), g.width(), g.height());
    }
}

void CControlCore::ApplyGeometry(int l, int t, int w, int h) {
    QWidget* made = widget.data();
    if (!made)
        return;
    // For a form these are outer sizes: 800 x 600 with frame margins 4, 30, 4, 4 (left, top,
    // right, bottom) gives a client of 792 x 566.
    w = std::max(w, 0);
    h = std::max(h, 0);
    int cw = w;
    int ch = h;
    applyingGeometry = true;
    if (IsTopLevel()) {
        // A form laid out as it is first shown may be sized before Qt learnt its frame: the
        // window manager's own word on it, else the frame seen on the program's other windows.
        bool announced = false;
        QMargins m = FrameMarginsOf(made, &announced);
        const bool framed = !(made->windowFlags() & Qt::FramelessWindowHint);
        if (m.isNull() && framed)
            m = SeenFrameMargins();
        frameGuessed = framed && !announced;
        countedFrame = m;
        guessedOuterSize = QSize(w, h);
        cw = std::max(w - m.left() - m.right(), 0);
        ch = std::max(h - m.top() - m.bottom(), 0);
        // A window the user may not resize (equal bounds) is still sized by the program.
        const bool fixed = made->minimumSize() == made->maximumSize();
        // Equal size bounds are lifted for the resize and then set again at the new size, so the
        // window stays fixed.
        if (fixed) {
            made->setMinimumSize(0, 0);
            made->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        made->resize(cw, ch);
        requestedClientSize = QSize(cw, ch);
        if (fixed)
            made->setFixedSize(made->size());
        // A change of size alone leaves the window where it is: the corner noted for it may
        // predate the frame the window manager has put around it since.
        if (l == left && t == top) {
            l = made->geometry().x() - m.left();
            t = made->geometry().y() - m.top();
        } else {
            // The form is placed by its client corner, which is the requested outer corner plus
            // the left and top margins.
            MoveClientTo(made, QPoint(l + m.left(), t + m.top()));
        }
    } else {
        made->setGeometry(l, t, w, h);
    }
    applyingGeometry = false;
    // The requested geometry is noted once here, raising EVT_MOVED and EVT_RESIZED only for what
    // changed.
    NoteGeometry(l, t, w, h, cw, ch);
}

std::shared_ptr<CControlCore> FindCoreOfWidget(QWidget* widget) {
    // Returns null for a widget without a bridge. The core returned may already own another
    // widget, so callers compare its widget.
    CWidgetBridge* bridge = FindBridge(widget);
    return bridge ? bridge->GetCore() : nullptr;
}

QMargins QtFrameMargins(const QWidget* widget) {
    // These are the margins between the frame and client rectangles; both use inclusive right and
    // bottom edges, so the differences are exact.
    const QRect frame = widget->frameGeometry();
    const QRect client = widget->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

void RaiseViewportDoubleClicks(QAbstractScrollArea* view, std::weak_ptr<CControlCore> core) {
    view->viewport()->installEventFilter(new CViewportDoubleClickFilter(view, std::move(core)));
}

void DestroyCoreWindow(const std::shared_ptr<CControlCore>& core) {
    QPointer<QWidget> guard = core->widget;
    // Nothing happens without a widget, or while this core is already being destroyed, so a
    // destroy from an EVT_DESTROYING handler does not recurse.
    if (guard.isNull() || core->destroying)
        return;
    core->destroying = true;
    core->Raise(EVT_DESTROYING);
    std::vector<std::shared_ptr<CControlCore>> children;
    // A handler of EVT_DESTROYING may have deleted the widget, hence this second check.
    if (core->widget)
        CollectDescendantCores(core->widget.data(), children);
    // Each descendant core hears EVT_DESTROYING and OnWidgetDestroying and is then detached; its
    // widget is not disposed here, but goes with the top widget as its Qt child.
    for (auto& child : children) {
        if (child->widget.isNull())
            continue;
        child->destroying = true;
        child->Raise(EVT_DESTROYING);
        child->OnWidgetDestroying(child->widget.data());
        child->DetachWidget();
        child->destroying = false;
    }
    // The handle is read before DetachWidget zeroes it, so destroying the main window still
    // requests the quit.
    const CWinHandle handle = core->handle;
    core->OnWidgetDestroying(guard.data());
    core->DetachWidget();
    core->destroying = false;
    // Never deleted synchronously: the destroy may come from one of the window's own handlers.
    if (QWidget* alive = guard.data())
        core->DisposeWidget(alive);
    if (handle != 0 && handle == g_mainWindow)
        RequestQuit(0);
}

// 0 means no main window, since handles start at 1.
CWinHandle g_mainWindow = 0;

// --- CWinControl ---------------------------------------------------------------------------

CWinControl::CWinControl() : CWinControl(std::make_shared<CControlCore>()) {}

CWinControl::CWinControl(std::shared_ptr<CControlCore> core) : m_core(std::move(core)) {
    std::lock_guard guard(m_core->lock);
    // Only the first handle of a core becomes its sender; copies share the core without taking
    // over.
    if (!m_core->sender)
        m_core->sender = this;
}

CWinControl::CWinControl(const CWinControl& other) : CEventSender(other), m_core(other.m_core) {}

CWinControl& CWinControl::operator=(const CWinControl& other) {
    CopyFrom(other);
    return *this;
}

CWinControl::~CWinControl() {
    std::lock_guard guard(m_core->lock);
    if (m_core->sender == this)
        m_core->sender = nullptr;
}

void CWinControl::CopyFrom(const CWinControl& other) {
    // A handle of the same core changes nothing. Otherwise this handle gives up being the old
    // core's sender and does not become the new one's.
    if (m_core == other.m_core)
        return;
    {
        std::lock_guard guard(m_core->lock);
        if (m_core->sender == this)
            m_core->sender = nullptr;
    }
    m_core = other.m_core;
}

void CWinControl::Reset() {
    // The old core's NewCore makes the fresh core. The old widget stays with the old core and goes
    // when that core's last handle does.
    auto fresh = m_core->NewCore();
    {
        std::lock_guard guard(m_core->lock);
        if (m_core->sender == this)
            m_core->sender = nullptr;
    }
    m_core = std::move(fresh);
    std::lock_guard guard(m_core->lock);
    m_core->sender = this;
}

bool CWinControl::IsSameControl(const CWinControl& other) const {
    return m_core == other.m_core;
}

CEventSource& CWinControl::GetEventSource() const {
    return m_core->events;
}

bool CWinControl::Create(const CWinControl& parent, int left, int top, int width, int height,
                         int id) {
    // From another thread, Create runs on the UI thread and its result is returned.
    if (!IsUiThread()) {
        bool made = false;
        RunOnUiThread([&] { made = Create(parent, left, top, width, height, id); });
        return made;
    }
    auto core = m_core;
    // Fails when the core already has a widget, when the parent is this control, or when the
    // parent has no widget or no client widget.
    if (core->widget || parent.m_core == core)
        return false;
    QWidget* host = parent.m_core->widget ? parent.m_core->GetClientWidget() : nullptr;
    if (!host)
        return false;
    QWidget* made = core->CreateWidget(host);
    if (!made)
        return false;
    core->id = id;
    core->AttachWidget(made);
    // Negative sizes become 0, and the same geometry is written into the core here.
    made->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
    {
        std::lock_guard guard(core->lock);
        core->left = left;
        core->top = top;
        core->width = core->clientWidth = std::max(width, 0);
        core->height = core->clientHeight = std::max(height, 0);
    }
    // Visibility set before Create is honoured; the timer core starts hidden this way.
    made->setVisible(core->visible);
    core->OnWidgetCreated(made);
    core->Raise(EVT_CREATED);
    // Each raise checks hasWindow, since a handler may destroy the window just made.
    if (core->hasWindow)
        core->Raise(EVT_RESIZED);
    if (core->hasWindow)
        core->Raise(EVT_MOVED);
    return true;
}

void CWinControl::Destroy() {
    auto core = m_core;
    if (!IsUiThread()) {
        // The lambda holds the core by value, so the core lives until the destroy has run.
        RunOnUiThread([core] { DestroyCoreWindow(core); });
        return;
    }
    DestroyCoreWindow(core);
}

bool CWinControl::HasWindow() const {
    std::lock_guard guard(m_core->lock);
    return m_core->hasWindow;
}

CWinHandle CWinControl::GetHandle() const {
    std::lock_guard guard(m_core->lock);
    return m_core->handle;
}

int CWinControl::GetId() const {
    return m_core->id;
}

void CWinControl::Move(int left, int top, int width, int height) {
    auto core = m_core;
    if (!IsUiThread()) {
        RunOnUiThread(
            [core, left, top, width, height] { core->ApplyGeometry(left, top, width, height); });
        return;
    }
    core->ApplyGeometry(left, top, width, height);
}

void CWinControl::SetPosition(int left, int top) {
    Move(left, top, GetWidth(), GetHeight());
}

void CWinControl::SetSize(int width, int height) {
    Move(GetLeft(), GetTop(), width, height);
}

void CWinControl::SetWidth(int width) {
    SetSize(width, GetHeight());
}

void CWinControl::SetHeight(int height) {
    SetSize(GetWidth(), height);
}

int CWinControl::GetLeft() const {
    std::lock_guard guard(m_core->lock);
    return m_core->left;
}

int CWinControl::GetTop() const {
    std::lock_guard guard(m_core->lock);
    return m_core->top;
}

int CWinControl::GetWidth() const {
    std::lock_guard guard(m_core->lock);
    return m_core->width;
}

int CWinControl::GetHeight() const {
    std::lock_guard guard(m_core->lock);
    return m_core->height;
}

int CWinControl::GetClientWidth() const {
    std::lock_guard guard(m_core->lock);
    return m_core->clientWidth;
}

int CWinControl::GetClientHeight() const {
    std::lock_guard guard(m_core->lock);
    return m_core->clientHeight;
}

void CWinControl::SetText(const std::string& text) {
    auto core = m_core;
    {
        std::lock_guard guard(core->lock);
        // The text is stored first, so it survives without a window and AttachWidget writes it
        // later; off the UI thread, the widget is only updated when a window exists.
        core->text = text;
    }
    auto apply = [core, text] {
        if (QWidget* w = core->widget.data())
            core->WriteText(w, text);
    };
    if (IsUiThread())
        apply();
    else if (HasWindow())
        RunOnUiThread(apply);
}

std::string CWinControl::GetText() const {
    if (IsUiThread()) {
        // On the UI thread the text is read from the widget through ReadText; other threads get
        // the stored text.
        if (QWidget* w = m_core->widget.data())
            return m_core->ReadText(w);
    }
    std::lock_guard guard(m_core->lock);
    return m_core->text;
}

void CWinControl::SetFont(const std::string& fontText) {
    auto core = m_core;
    {
        std::lock_guard guard(core->lock);
        core->fontText = fontText;
    }
    auto apply = [core, fontText] {
        if (QWidget* w = core->widget.data())
            w->setFont(ToQFont(fontText));
    };
    if (IsUiThread())
        apply();
    else if (HasWindow())
        RunOnUiThread(apply);
}

std::string CWinControl::GetFont() const {
    std::lock_guard guard(m_core->lock);
    return m_core->fontText;
}

void CWinControl::SetToolTip(const std::string& text) {
    auto core = m_core;
    {
        std::lock_guard guard(core->lock);
        core->toolTip = text;
    }
    auto apply = [core, text] {
        if (QWidget* w = core->widget.data())
            w->setToolTip(QString::fromStdString(text));
    };
    if (IsUiThread())
        apply();
    else if (HasWindow())
        RunOnUiThread(apply);
}

std::string CWinControl::GetToolTip() const {
    std::lock_guard guard(m_core->lock);
    return m_core->toolTip;
}

void CWinControl::Show() {
    SetVisible(true);
}

void CWinControl::Hide() {
    SetVisible(false);
}

void CWinControl::SetVisible(bool visible) {
    auto core = m_core;
    {
        std::lock_guard guard(core->lock);
        core->visible = visible;
    }
    auto apply = [core, visible] {
        if (QWidget* w = core->widget.data())
            w->setVisible(visible);
    };
    if (IsUiThread())
        apply();
    else if (HasWindow())
        RunOnUiThread(apply);
}

bool CWinControl::IsVisible() const {
    std::lock_guard guard(m_core->lock);
    return m_core->visible;
}

void CWinControl::SetDisabled(bool disabled) {
    auto core = m_core;
    {
        std::lock_guard guard(core->lock);
        core->disabled = disabled;
    }
    auto apply = [core, disabled] {
        if (QWidget* w = core->widget.data())
            w->setEnabled(!disabled);
    };
    if (IsUiThread())
        apply();
    else if (HasWindow())
        RunOnUiThread(apply);
}

bool CWinControl::IsDisabled() const {
    std::lock_guard guard(m_core->lock);
    return m_core->disabled;
}

void CWinControl::BringToTop() {
    auto core = m_core;
    RunOnUiThread([core] {
        QWidget* w = core->widget.data();
        if (!w)
            return;
        // A window minimised through its frame (window managers offer the button on every
        // frame) is restored first: raising or activating an unmapped window shows nothing.
        if (core->IsTopLevel() && w->isMinimized())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        if (core->IsTopLevel() && IsOffscreenPlatform()) {
            w->activateWindow(); // the offscreen platform cannot raise windows
            return;
        }
        // For a child, this reorders it among its siblings; a form is also activated.
        w->raise();
        if (core->IsTopLevel())
            w->activateWindow();
    });
}

void CWinControl::SendToBottom() {
    auto core = m_core;
    RunOnUiThread([core] {
        if (QWidget* w = core->widget.data())
            w->lower();
    });
}

void CWinControl::SetFocus() {
    auto core = m_core;
    RunOnUiThread([core] {
        if (QWidget* w = core->widget.data())
            w->setFocus(Qt::OtherFocusReason);
    });
}

bool CWinControl::HasFocus() const {
    QWidget* w = m_core->widget.data();
    // Reports false off the UI thread, where the widget is not asked.
    return w && IsUiThread() && w->hasFocus();
}

void CWinControl::Repaint() {
    auto core = m_core;
    RunOnUiThread([core] {
        if (QWidget* w = core->widget.data())
            w->update();
    });
}

int CWinControl::MessageBox(const std::string& text, const std::string& caption, int type) const {
    return ShowMessageBox(this, text, caption, type);
}

QString MakeShownRowText(const std::string& text) {
    // No character takes more than four bytes.
    constexpr std::size_t BYTES_ENOUGH = 4 * static_cast<std::size_t>(LIMIT_ROW_SHOWN_UNITS);
    // A text of at most the limit in bytes cannot exceed it in UTF-16 units, since each unit takes
    // at least one byte.
    if (text.size() <= static_cast<std::size_t>(LIMIT_ROW_SHOWN_UNITS))
        return QString::fromStdString(text);
    // No character takes more than four bytes, so this many bytes still decode to at least the
    // limit in units; with N the limit, 3N ASCII bytes are all kept and decoded to 3N units.
    std::size_t bytes = std::min(text.size(), BYTES_ENOUGH);
    // Back to the start of a UTF-8 sequence.
    while (bytes < text.size() && bytes > 0 &&
           (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(bytes));
    // The truncation keeps one unit fewer when the last kept unit would be a high surrogate, so a
    // surrogate pair is never split.
    if (shown.size() > LIMIT_ROW_SHOWN_UNITS)
        shown.truncate(shown.at(LIMIT_ROW_SHOWN_UNITS - 1).isHighSurrogate()
                           ? LIMIT_ROW_SHOWN_UNITS - 1
                           : LIMIT_ROW_SHOWN_UNITS);
    return shown;
}
