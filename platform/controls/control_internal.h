#pragma once

// Platform-internal: the shared core behind every CWinControl handle, and the hooks through
// which a control kind makes and drives its QWidget. Program code never includes this header.

#include "platform/controls/win_control.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <mutex>
#include <string>

class QAbstractScrollArea;
class QEvent;

// What a list row or a table cell shows of its text: its start, up to LIMIT_ROW_SHOWN_UNITS
// UTF-16 units, cut between characters. A row is one line: a few hundred characters fill the
// widest list, while the view lays out the whole text of a row in sight at every paint (an outside
// text of a million characters stalled each paint for most of a second). Only the start of the
// UTF-8 text is converted, so a huge text costs no more than a short one.
inline constexpr qsizetype LIMIT_ROW_SHOWN_UNITS = 1024;
QString MakeShownRowText(const std::string& text);

// Everything a control keeps, with or without a window. Fields marked (lock) are guarded by
// `lock` because the geometry may be read from other threads; the rest is UI-thread only.
class CControlCore : public std::enable_shared_from_this<CControlCore> {
public:
    CControlCore() = default;
    CControlCore(const CControlCore&) = delete;
    CControlCore& operator=(const CControlCore&) = delete;
    virtual ~CControlCore();

    // --- Hooks for control kinds -------------------------------------------------------------
    // A fresh core of the same kind (Reset). Use CCoreOf<> to get it for free.
    virtual std::shared_ptr<CControlCore> NewCore() const;
    // Makes the window. The default is a plain child QWidget.
    virtual QWidget* CreateWidget(QWidget* parent);
    // Called after the common properties were applied to the new window, before EVT_CREATED.
    virtual void OnWidgetCreated(QWidget* widget);
    // Text shown by the window; the default keeps it in the bag only.
    virtual void WriteText(QWidget* widget, const std::string& text);
    // Text read back from the window (user edits); the default returns the bag text.
    virtual std::string ReadText(QWidget* widget) const;
    // The widget that children are made in (a group box or scroll frame may differ).
    virtual QWidget* GetClientWidget() const { return widget; }
    // Events of the window, before the common handling; return true to swallow one.
    virtual bool FilterEvent(QWidget* widget, QEvent* event);
    // True for forms (outer geometry in screen coordinates, frame included).
    virtual bool IsTopLevel() const { return false; }
    // Called before the window goes away (after EVT_DESTROYING).
    virtual void OnWidgetDestroying(QWidget* widget);
    // Takes the window, already detached from this core, off the screen and deletes it later.
    virtual void DisposeWidget(QWidget* detached);

    // --- Raising -----------------------------------------------------------------------------
    // Raises with the control object that made this core as the sender.
    template <class... A> int Raise(CEventKey<A...> key, std::type_identity_t<A>... args) {
        auto slot = events.FindSlot(key);
        if (!slot)
            return 0;
        return slot->Raise(GetSender(), args...);
    }
    CObjectBase& GetSender();

    // --- Window bookkeeping (used by CWinControl and control kinds) ---------------------------
    // Adopts a freshly made widget: installs the bridge, applies the bag, marks the window.
    void AttachWidget(QWidget* made);
    // Forgets the window at once (it is deleted later); children cores forget theirs too.
    void DetachWidget();
    // Records geometry and raises EVT_MOVED / EVT_RESIZED for what changed.
    void NoteGeometry(int left, int top, int width, int height, int clientWidth, int clientHeight);
    // Reads the window's geometry into the cache and raises for changes (real Qt events).
    void SyncGeometryFromWidget();
    // Puts the window at the outer rectangle and raises for what changed.
    void ApplyGeometry(int left, int top, int width, int height);

    // Bag (UI thread; text fields also under lock for reads from other threads).
    std::string text;
    std::string fontText;
    std::string toolTip;
    bool visible = true;
    bool disabled = false;
    int id = CONTROL_ID_AUTO;

    // Geometry cache (lock).
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    bool hasWindow = false;
    CWinHandle handle = 0;

    mutable std::mutex lock;
    QPointer<QWidget> widget;
    CEventSource events;
    CEventSender* sender = nullptr; // the control object that made this core (lock)
    bool destroying = false;
    bool applyingGeometry = false;
    // A form's client size as the program last set it, until a resize of the window shows it:
    // the window system may still report the size before (a window manager answers the map of a
    // window with its size then), and a move must not send that size back.
    QSize requestedClientSize;
    // A form sized by its outer size before the window manager announced its frame counted a
    // frame it could only guess (the one seen on other windows, or none); the same outer size is
    // applied again once the real frame is known. That outer size is kept apart from the
    // geometry cache, which the window system's late reports of an older size overwrite.
    bool frameGuessed = false;
    QMargins countedFrame;
    QSize guessedOuterSize;
    bool attaching = false; // the bag is being applied to a new window: no change events
};

// Gives a core kind its NewCore.
template <class Self, class Base = CControlCore> class CCoreOf : public Base {
public:
    std::shared_ptr<CControlCore> NewCore() const override { return std::make_shared<Self>(); }
};

// Finds the core of a widget made by the platform; null for other widgets.
std::shared_ptr<CControlCore> FindCoreOfWidget(QWidget* widget);
// The Destroy path: EVT_DESTROYING on the window and then on each platform child, the cores
// forget their windows, the widget is deleted later; quits when it was the main window.
void DestroyCoreWindow(const std::shared_ptr<CControlCore>& core);
// Frame around a top-level window's client area as Qt knows it (0 until the window was shown).
QMargins QtFrameMargins(const QWidget* widget);
// A scrolling view's mouse events land on its viewport, not on the view the core made: a left
// double click there raises EVT_LBUTTON_DBLCLK on the core, also where the view shows nothing.
void RaiseViewportDoubleClicks(QAbstractScrollArea* view, std::weak_ptr<CControlCore> core);
// Mouse events on a form's body or a label: with the form's drag-by-body option a left press
// moves the form as its caption would. True when the event was taken for the move.
bool HandleBodyDrag(QWidget* widget, QEvent* event);
