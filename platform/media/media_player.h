#pragma once

#include "platform/controls/win_control.h"
#include "platform/media/module_api/media_module_api.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Play states in the embedded player's numbering.
inline constexpr int PLAYSTATE_UNDEFINED = 0;
inline constexpr int PLAYSTATE_STOPPED = 1;
inline constexpr int PLAYSTATE_PAUSED = 2;
inline constexpr int PLAYSTATE_PLAYING = 3;
inline constexpr int PLAYSTATE_MEDIA_ENDED = 8;
inline constexpr int PLAYSTATE_TRANSITIONING = 9;
inline constexpr int PLAYSTATE_READY = 10;

// Player mouse events: button (1 left, 2 right, 4 middle), shift state (1 shift, 2 control,
// 4 alt), x, y in the player's own coordinates. A disabled player raises none.
inline constexpr CEventKey<int, int, int, int> EVT_PLAYER_MOUSE_DOWN{70};
inline constexpr CEventKey<int, int, int, int> EVT_PLAYER_MOUSE_MOVE{71};
inline constexpr CEventKey<int, int, int, int> EVT_PLAYER_MOUSE_UP{72};
inline constexpr CEventKey<> EVT_PLAYER_DBLCLK{73};

class CMediaPlayer;

// The player's "controls" object.
class CMediaPlayerControls {
public:
    explicit CMediaPlayerControls(const CMediaPlayer& player);
    void Play();
    void Pause();
    void Stop();

private:
    std::shared_ptr<CControlCore> m_core;
};

// An embedded video player window. Its life is reported as EVT_PLAY_STATE_CHANGED with the
// numbers above: setting a URL reports 9 once the media is open, then 3 (auto start) or 10;
// pause 2, stop 1, the end of the media 8 then 1. Media plays in a loop: the engine goes on
// from the end by itself, in the file's own time, and the player reports 3 again as the next
// pass begins (a play asked for meanwhile changes nothing). A missing or undecodable file reports
// nothing at all (never 9, 10 or 3), and closing reports nothing, so a program that plays again
// on 1 never restarts a closed player. Frames are painted by the player's own window, so mouse
// input reaches the program; a closed player, or one given a file it cannot play, shows nothing,
// also when a frame of the earlier media arrives late. Properties may be set before the window
// exists, and the decoding engine is only made when the player first opens media: a parked
// player costs nothing at start-up, and the settings given before are applied then. Media whose
// frames exceed the bound of decoded pictures fails as undecodable. A player whose top-level
// window is hidden (not minimised) closes its media, and opens it again when the window shows;
// one whose window is minimised pauses, and plays on when the window is restored, reporting
// neither. One hidden within its window (itself, or a panel it sits on) decodes nothing while its
// clock goes on, and shown again shows the picture that clock has reached (a loop counted as if it
// had played on), reporting nothing either.
class CMediaPlayer : public CWinControl {
public:
    CMediaPlayer();
    CMediaPlayer(const CMediaPlayer& other) = default;
    CMediaPlayer& operator=(const CMediaPlayer& other) = default;

    // A local file path (or URL); playback starts when auto start is on. Empty closes.
    void SetUrl(const std::string& url);
    std::string GetUrl() const;
    // "none" shows no controls (the only mode the program uses; others show none either).
    void SetUiMode(const std::string& mode);
    std::string GetUiMode() const;
    void SetEnableContextMenu(bool on);
    // On: the video fills the window, aspect ignored; off: letterboxed.
    void SetStretchToFit(bool on);
    bool IsStretchToFit() const;
    void SetFullScreen(bool on);
    bool IsFullScreen() const;
    void SetAutoStart(bool on);
    bool IsAutoStart() const;
    void SetMute(bool on);
    bool IsMute() const;
    // 0..100.
    void SetVolume(int volume);
    int GetVolume() const;

    // Stops and releases the media; reports no state.
    void Close();
    CMediaPlayerControls GetControls() const;
    // The last state reported (PLAYSTATE_UNDEFINED before any and after Close).
    int GetPlayState() const;
};

// --- Media backend -----------------------------------------------------------------------------

// Where a player's engine sends its pictures; called on the engine's own thread. The player's
// own takes them for its window (the module's engine reports to a listener of the module's
// interface, which the player's engine passes on here).
class CVideoOutput {
public:
    virtual ~CVideoOutput() = default;
    // The size pictures of a frame of frameWidth x frameHeight (turned upright) are converted
    // to. False refuses the frame (too big to hold): the engine then stops and fails the media.
    virtual bool ChooseSize(int frameWidth, int frameHeight, int& width, int& height) = 0;
    // Where the next picture of width x height may be written (stride in pixels): a buffer of
    // the output's own that Present then takes as it is, without a copy. Null: the engine
    // writes one of its own, which Present copies.
    virtual std::uint32_t* ProvidePixels(int width, int height, int& stride) {
        (void)width;
        (void)height;
        (void)stride;
        return nullptr;
    }
    virtual void Present(const CVideoPicture& picture) = 0;
};

// The engine behind one player. The platform's own is the media module's (FFmpeg's libraries,
// opened the first time a player opens media); the hooks may make another (mediaBackend). Pictures
// go to the output the player gives the engine before it opens anything, from any thread; events
// (CMediaEvent) come on the UI thread.
class CMediaBackend {
public:
    virtual ~CMediaBackend() = default;
    virtual void SetVideoOutput(CVideoOutput* output) = 0;
    // Opens the media (empty: closes what is open).
    virtual void Open(const std::string& url) = 0;
    // The number the pictures of the media last opened carry (the player drops those of
    // earlier media by it); 0 where pictures carry none.
    virtual std::uint64_t GetMediaTicket() const { return 0; }
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // The player's window hidden or shown within its form: hidden, the media decodes nothing
    // and its clock goes on; shown, it shows the picture its clock has reached.
    virtual void SetShown(bool shown) { (void)shown; }
    virtual void SetMuted(bool muted) = 0;
    virtual void SetVolume(int volume) = 0;

    // Set by the player.
    std::function<void(CMediaEvent)> onEvent;
};
