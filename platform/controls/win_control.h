#pragma once

#include "platform/core/event_slot.h"

#include <cstdint>
#include <memory>
#include <string>

class CControlCore;

// Identity of a window while it exists; 0 = none. A new window never reuses a handle.
using CWinHandle = std::uintptr_t;

// Handle of the main window; the entry runs the message loop only when it is set, and the loop
// ends with code 0 when the window with this handle is destroyed.
extern CWinHandle g_mainWindow;

inline constexpr int CONTROL_ID_AUTO = 0xFFFF;

// Message box types and answers (the values the program passes and compares).
inline constexpr int MB_OK = 0x00;
inline constexpr int MB_OKCANCEL = 0x01;
inline constexpr int MB_YESNO = 0x04;
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr int MB_ICONQUESTION = 0x20;
inline constexpr int MB_ICONWARNING = 0x30;
inline constexpr int MB_ICONINFORMATION = 0x40;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Base of every window: forms, panels, controls, the canvas, players and timers.
//
// A control is a small value object holding a shared core. The core keeps everything that can
// be set before the window exists (text, font text, tool tip, visibility, enabled state,
// geometry, the event slots) and a guarded pointer to the window. Create makes the window from
// those values; setters write the values and the window; getters read the window when there is
// one. Without a window, geometry reads 0 and window operations do nothing. Copies share the
// core (and so the window and the handlers); Reset gives a fresh core without a window.
//
// Create raises EVT_CREATED (children are usually made in its handler), then EVT_RESIZED.
// Move raises EVT_MOVED / EVT_RESIZED synchronously when the position / size changes, also for
// hidden windows; user moves and resizes raise them too, once per change.
//
// Geometry: left/top of a child are relative to its parent's client area; of a form, the outer
// edge on the screen. Width/height are outer sizes; client sizes are asked for separately.
// Geometry getters may be called from any thread. Setters called from another thread run on the
// UI thread while the caller waits.
//
// New control kinds: derive from CWinControl (or CPanelBase), pass a core of your own to the
// protected constructor, and in that core (platform/controls/control_internal.h) override
// CreateWidget to make the QWidget; override the text and other hooks there as needed. Keep state
// that copies must share in the core, not in the control object. Cores must not create Qt objects
// in their constructors (program-wide controls are built before the application exists).
class CWinControl : public CEventSender {
public:
    CWinControl();
    CWinControl(const CWinControl& other);
    CWinControl& operator=(const CWinControl& other);
    ~CWinControl() override;

    // Shares the other control's core (a handle copy).
    void CopyFrom(const CWinControl& other);
    // Drops this handle's core for a fresh one of the same kind, without a window.
    void Reset();
    // True when both handles share one core.
    bool IsSameControl(const CWinControl& other) const;

    // Makes the window inside parent (a form, panel or group box with a window). Returns false
    // when the parent has no window or this control already has one.
    bool Create(const CWinControl& parent, int left, int top, int width, int height,
                int id = CONTROL_ID_AUTO);
    // Destroys the window (raising EVT_DESTROYING first); the object stays usable and a later
    // Create/Open makes a new window. Safe inside the window's own handlers.
    void Destroy();
    bool HasWindow() const;
    CWinHandle GetHandle() const;
    int GetId() const;

    void Move(int left, int top, int width, int height);
    void SetBounds(int left, int top, int width, int height) { Move(left, top, width, height); }
    void SetPosition(int left, int top);
    void SetSize(int width, int height);
    void SetWidth(int width);
    void SetHeight(int height);
    int GetLeft() const;
    int GetTop() const;
    int GetWidth() const;
    int GetHeight() const;
    int GetClientWidth() const;
    int GetClientHeight() const;

    void SetText(const std::string& text);
    std::string GetText() const;
    // Font text ("face, size, bold, italic, underline, strikeout, angle"); empty = default font.
    void SetFont(const std::string& fontText);
    std::string GetFont() const;
    void SetToolTip(const std::string& text);
    std::string GetToolTip() const;

    void Show();
    void Hide();
    void SetVisible(bool visible);
    // The window's own visibility flag (set by Show/Hide), whatever its parents' state.
    bool IsVisible() const;
    void SetDisabled(bool disabled);
    bool IsDisabled() const;
    void SetEnabled(bool enabled) { SetDisabled(!enabled); }
    bool IsEnabled() const { return !IsDisabled(); }

    // Top of the z-order among its siblings; a form comes to the front: restored when it was
    // minimised, then raised and activated.
    void BringToTop();
    // Bottom of the z-order without activating.
    void SendToBottom();
    void SetFocus();
    bool HasFocus() const;
    void Repaint();

    // Modal message box owned by this control's top-level window; returns IDOK, IDYES, IDNO ...
    int MessageBox(const std::string& text, const std::string& caption, int type) const;

    // The core behind this handle (platform implementers only).
    CControlCore& GetCore() const { return *m_core; }
    const std::shared_ptr<CControlCore>& GetCorePtr() const { return m_core; }

protected:
    explicit CWinControl(std::shared_ptr<CControlCore> core);
    CEventSource& GetEventSource() const override;

private:
    std::shared_ptr<CControlCore> m_core;
};
