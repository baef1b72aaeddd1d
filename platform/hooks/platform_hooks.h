#pragma once

// Platform-internal: the points where a test seam may take over what would otherwise block or
// leave the process (modal boxes and dialogs, menus, balloons, browser, processes). Each is empty
// in the program, a plain check on the production path; platform/testing/ sets them. The bottom
// of platform/: it includes nothing of platform/, so every sub-folder may reach its hooks.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCameraSource;
class CControlCore;
class CMediaBackend;
class CTimeSource;
class CWinControl;
struct CMenuItem;

// A font as the font dialog offers and returns it.
struct CFontChoice {
    std::string face;
    int sizePt = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
};

enum class CModalKind { MESSAGE_BOX, OPEN_FILE, FONT, COLOR };

struct CModalAnswer;

struct CModalRequest {
    CModalKind kind = CModalKind::MESSAGE_BOX;
    std::string text;    // message box text
    std::string caption; // message box caption or dialog title
    int type = 0;        // message box type
    std::string filter;
    std::string initialFolder;
    CFontChoice presetFont;
    std::uint32_t presetColor = 0;
    // Set where the box or dialog is on screen with its loop about to run: answers it as its
    // user would (a button, a typed file name) and does nothing once it is closed. isOpen tells
    // whether it is still open after an answer (a refused file name keeps it open).
    std::function<void(const CModalAnswer&)> respond;
    std::function<bool()> isOpen;
};

struct CModalAnswer {
    bool confirmed = false;
    int button = 0; // message box answer
    std::string path;
    CFontChoice font;
    std::uint32_t color = 0;
};

struct CPlatformHooks {
    // Sees every modal before it runs. Where the request can be answered on screen (respond),
    // the box or dialog then runs its own loop and the hook answers from inside it, returning
    // false; otherwise it returns true with the answer in place of the dialog.
    std::function<bool(const CModalRequest&, CModalAnswer&)> modal;
    // Returns true when it took the menu instead of showing it.
    std::function<bool(const CWinControl& owner, const std::vector<CMenuItem>& items)> menu;
    std::function<void(const CWinControl& control, const std::string& title,
                       const std::string& text)>
        balloon;
    // Return true when taken; *result is the operation's result (for a page: whether it opened,
    // told to the caller on a later turn of the loop as the opener's verdict is).
    std::function<bool(const std::string& address, bool* result)> openDocument;
    std::function<bool(const std::string& path, bool* result)> runProgram;
    // Where HTTP connections go instead of where their address says (libcurl's connect-to form
    // "host:port:host2:port2", an empty host or port matching any) and the CA file trusted in
    // place of the system's store; left empty, each keeps to its address and the store. Asked
    // on the thread of each transfer.
    std::function<void(std::string& connectTo, std::string& caFile)> httpRoute;
    // Told of every sound the player takes (a WAV whose first samples decode), once the module
    // has answered: the path of a file sound, or the bytes of one from memory (the other empty).
    // The player itself keeps nothing.
    std::function<void(const std::string& wavPath, const std::vector<std::uint8_t>& wavBytes)>
        soundPlayed;
    // Told when a check of a picked video or sound starts (true) and when it is answered (false),
    // on the UI thread.
    std::function<void(bool started)> playableCheck;
    // Told of the process that checks a picked file once it runs, before it is given the file
    // (UI thread): its process id.
    std::function<void(std::int64_t process)> playableCheckProcess;
    // Told of every beep (a key the box refused); the beep sounds all the same.
    std::function<void()> beeped;
    // Told of every read of an INI file's bytes from disk; a read served from the content kept
    // of an unchanged file is not.
    std::function<void(const std::string& path)> iniFileRead;
    // Answers whether the debug output is on in place of PLUMVANE_DEBUG.
    std::function<bool()> debugOutput;
    // While set, every reading of the clock comes from it, the timer queue fires only when the
    // source moves it on, and PumpMessagesFor hands its waits to it (see time_source.h). Whoever
    // switches moves the timers (ShiftTimers) so that each keeps the time it had left.
    std::atomic<CTimeSource*> timeSource{nullptr};
    // Names the folder GetExecutableFolder answers in place of the executable's own (a sandbox the
    // program runs in); an empty answer: the executable's. Asked from any thread.
    std::function<std::string()> programFolder;
    // Names the media module's file in place of the one beside the program.
    std::function<std::string()> mediaModuleFile;
    // Opens the capture device in place of the system's first one; returns true when it took
    // the opening (the source null for "no device").
    std::function<bool(std::unique_ptr<CCameraSource>& source)> cameraSource;
    // Makes the engine of the player whose core is given in place of the media module's: true
    // when it took `ready`, which it calls on the UI thread with the engine, at once or later.
    std::function<bool(const CControlCore& player,
                       std::function<void(std::unique_ptr<CMediaBackend>)>& ready)>
        mediaBackend;
    // True: forms never get a system tray icon and use the stand-in window state only.
    bool noSystemTray = false;
};

CPlatformHooks& GetPlatformHooks();
