#pragma once

#include "platform/controls/panel_base.h"

#include <string>

// A top-level window. The form object lives as long as its owner; its window is made by Open and
// destroyed by Destroy, the close box or (when enabled) Esc, and a later Open makes a new window
// for the same object.
//
// Open, in order: BuildControls (whose default runs BindEvents), the window is made with the
// design client size, EVT_CREATED, EVT_RESIZED and EVT_MOVED, then the window is shown and
// activated. EVT_FIRST_ACTIVATED follows at the first activation of each new window.
//
// Placement of a new window, unless its creation handler placed it: where the user left the
// form's last window in this run; else at the top-left corner of the screen's free area, or,
// where that covers a form marked kept clear, right of that form, else left of it, else where it
// covers the least of it. The whole frame (the window manager's included, once known) lies on the
// free area; a window larger than the area keeps its top-left corner on it.
//
// Defaults: fixed dialog frame (border style 2), caption bar with system menu, minimise and close
// boxes, no maximise box, Esc closes, icon 100, normal show state. Options may be set before or
// after the window exists.
class CWinForm : public CPanelBase {
public:
    static constexpr int BORDER_NONE = 0;
    static constexpr int BORDER_SIZABLE = 1;
    static constexpr int BORDER_FIXED_DIALOG = 2;
    static constexpr int SHOW_NORMAL = 1;
    static constexpr int SHOW_MINIMIZED = 2;
    static constexpr int SHOW_MAXIMIZED = 3;
    static constexpr int ICON_FORM_DEFAULT = 100;

    CWinForm();
    CWinForm(const CWinForm& other) = default;
    CWinForm& operator=(const CWinForm& other) = default;

    // Makes the window and returns non-zero; 0 when the window exists already or cannot be made.
    // The owner is unused (every form is modeless without an owner).
    int Open(const CWinControl* owner = nullptr);

    // Build steps run by Open before the window is made.
    virtual void BuildControls();
    virtual void BindEvents() {}
    // Client size the window is made with; 0 takes the platform's default (400 x 300).
    int GetDesignWidth() const override { return 0; }
    int GetDesignHeight() const override { return 0; }

    void SetCaption(const std::string& caption) { SetText(caption); }
    std::string GetCaption() const { return GetText(); }
    void SetBorderStyle(int style);
    int GetBorderStyle() const;
    void SetSystemMenu(bool on);
    void SetMinimizeBox(bool on);
    void SetMaximizeBox(bool on);
    void SetCloseBox(bool on);
    bool HasMinimizeBox() const;
    bool HasMaximizeBox() const;
    bool HasCloseBox() const;
    // Applies the caption options to an existing window (they are applied on change anyway).
    void UpdateCaptionStyles();
    void SetEscCloses(bool on);
    bool IsEscCloses() const;
    // A left press on the form's background or on a label moves the window.
    void SetDragByBody(bool on);
    // SHOW_NORMAL / SHOW_MAXIMIZED / SHOW_MINIMIZED; applied at once when the window exists.
    void SetShowState(int state);
    int GetWindowState() const;
    // Icon from the program's icon resources; false (icon unchanged) when it cannot be loaded.
    bool SetIcon(int iconId);
    int GetIconId() const;
    // Sets the window's outer size (frame included). A shown window stays on the screen's free
    // area; one the platform placed and the user did not move is placed again for its new size.
    void SetOuterSize(int width, int height);
    // The window keeps the size the program gives it, whatever its frame: the window manager
    // offers neither a resize nor a maximise (a broadcasting tool captures the live room by a
    // fixed region of the screen).
    void SetSizeFixed(bool on);
    // Other forms of the program open beside this one rather than over it, where the screen has
    // room (the window a broadcasting tool captures marks itself).
    void SetKeptClear(bool on);
    bool IsKeptClear() const;
    // The outer size of the larger part of the screen's free area right or left of the shown
    // form others keep clear of (its whole height); false where no such form is shown.
    bool ReadSpaceBesideKeptClear(int& width, int& height) const;
    // Leaves the window out of the taskbar where the desktop allows it (recorded under test).
    void SetNoTaskbarButton(bool on);

    // Tray icon of this form: icon resource id and tip (at most 126 UTF-16 units); id 0 removes
    // it. Actions arrive as EVT_TRAY_NOTIFY. Where the desktop has no tray, a small stand-in
    // window of the platform offers the same actions, until a tray appears (and again when it
    // goes). False when the icon cannot be shown.
    bool SetTrayIcon(int iconId, const std::string& tip);
    bool HasTrayIcon() const;
    // Balloon message at the tray icon.
    void ShowTrayBalloon(const std::string& title, const std::string& text);

protected:
    explicit CWinForm(std::shared_ptr<CControlCore> core);
};
