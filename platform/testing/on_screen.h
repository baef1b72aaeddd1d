#pragma once

// On-screen runs. The offscreen platform cannot stack windows and has no window manager, so the
// rest of the suite never sees a raise, a frame or a minimised window. A test executable re-runs
// itself on a private X server: bare (the broadcasting setup the program must also serve) and
// with a window manager (openbox, as on a streamer's desktop). Its on-screen tests exist only in
// those runs: they are registered only where IsOnScreenRun names the run. They wait in real time.

#include <functional>
#include <memory>

class CWinForm;

namespace ptest {

inline constexpr const char* ON_SCREEN_BARE = "bare";
inline constexpr const char* ON_SCREEN_WINDOW_MANAGER = "wm";
// With icewm and its taskbar, a second window manager that reads hints its own way.
inline constexpr const char* ON_SCREEN_ICEWM = "icewm";

// True in the process of that run; InOnScreenRun: in any run.
bool IsOnScreenRun(const char* run);
bool InOnScreenRun();
// Starts a private X server of `screen` size ("1024x768x24"), with a window manager when asked
// (icewm for the icewm run, else openbox), runs this executable's tests of `suite` there for
// `run`, and fails the calling test unless they ran and passed. Skips where Xvfb (or the window
// manager) is not installed; does nothing inside a run.
void RunOnPrivateDisplay(const char* run, const char* screen, bool withWindowManager,
                         const char* suite);

// Waits until the form's window is shown and framed, and the window manager has done what it
// was asked; false after 5 s.
bool WaitUntilFramed(const CWinForm& form);
// Lets the X server and the window manager carry out what was asked and the program see it.
void SettleOnScreen();
// The form's outer size as the X server has it (its window with the window manager's frame).
bool ReadOuterSizeOnScreen(const CWinForm& form, int& width, int& height);
// Where the form's window stands as the X server has it: its client area, its whole frame (the
// window manager's included), and the screen's work area the window manager leaves free of its
// panels. False without a window.
struct COnScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
struct COnScreenPlace {
    COnScreenRect client;
    COnScreenRect frame;
    COnScreenRect workArea;
};
bool ReadPlaceOnScreen(const CWinForm& form, COnScreenPlace& place);
// Looks at a region of the screen again and again, from a connection of its own, from its
// making until Stop, as a broadcasting tool capturing that region does, and counts the looks at
// which the whole region was black.
class CBlackRegionWatch {
public:
    CBlackRegionWatch(const COnScreenRect& region);
    ~CBlackRegionWatch();
    CBlackRegionWatch(const CBlackRegionWatch&) = delete;
    CBlackRegionWatch& operator=(const CBlackRegionWatch&) = delete;
    // Ends the looking; true when it could look at all.
    bool Stop();
    int GetLookCount() const;
    int GetBlackLookCount() const;

private:
    struct CState;
    std::unique_ptr<CState> m_state;
};
// Asks the window manager to close the form's window, as its close button does.
void CloseByWindowManager(const CWinForm& form);
// Asks the window manager to maximise (or restore) the form's window, as its maximise button, a
// double click on its title and a pager's command do.
void MaximiseByWindowManager(const CWinForm& form, bool on);
// Runs the loop (and with it the X server's answers) until `done` holds; false after `limitMs`.
bool WaitOnScreen(const std::function<bool()>& done, int limitMs = 5000);

} // namespace ptest
