#pragma once

// A decoding engine that tests drive, and input to the media controls.

#include "platform/media/gif_view.h"
#include "platform/media/media_player.h"

#include <cstdint>
#include <string>

namespace ptest {

// A backend that records what the player asked of it and delivers the frames a test gives it.
class CFakeMediaBackend : public CMediaBackend {
public:
    void SetVideoOutput(CVideoOutput* to) override { output = to; }
    void Open(const std::string& url) override {
        openedUrl = url;
        ++openCount;
    }
    void Play() override { ++playCount; }
    void Pause() override { ++pauseCount; }
    void Stop() override { ++stopCount; }
    void SetMuted(bool on) override { muted = on; }
    void SetVolume(int v) override { volume = v; }
    void SetShown(bool on) override { shown = on; }
    void Emit(CMediaEvent event) {
        if (onEvent)
            onEvent(event);
    }
    // Hands a frame of one colour (0xRRGGBB) to the player's output as the real engine does:
    // asks the size to convert it to (nothing more where the output refuses it), then presents
    // the picture of that size. The player takes it on a later turn of the loop, so a frame
    // delivered before a Close or a new URL arrives after it, as a late frame of the real engine
    // does.
    void DeliverFrame(std::uint32_t rgb, int width = 32, int height = 18);

    CVideoOutput* output = nullptr;
    std::string openedUrl;
    int openCount = 0;
    int playCount = 0;
    int pauseCount = 0;
    int stopCount = 0;
    bool muted = false;
    int volume = -1;
    bool shown = true;
};

// Players made afterwards get fake backends; each player's fake is found by
// FindFakeMediaBackend (null before it has one).
void UseFakeMediaBackend();
// Players made afterwards get the media module's engine again (each test starts so).
void UseModuleMediaBackend();
CFakeMediaBackend* FindFakeMediaBackend(const CMediaPlayer& player);
// While on, the fakes players ask for are held back until ReleaseHeldMediaBackends (then made
// and handed over in the order asked), as the media module opened off the UI thread comes a
// while after the first player needs it.
void HoldMediaBackends(bool hold);
void ReleaseHeldMediaBackends();
// Mouse input on the player window as the user gives it: a real mouse event of the button
// (1 left, 2 right, 4 middle) at (x, y) sent to the window (nothing when disabled or no window).
void PlayerMouse(const CMediaPlayer& player, int kind, int button, int x, int y);
inline constexpr int PLAYER_MOUSE_DOWN = 0;
inline constexpr int PLAYER_MOUSE_MOVE = 1;
inline constexpr int PLAYER_MOUSE_UP = 2;
inline constexpr int PLAYER_MOUSE_DBLCLK = 3;

// Moves the view's animation on by one frame as its clock would; returns the frame shown
// afterwards, -1 when the view is not animating.
int StepGifView(const CGifView& view);

} // namespace ptest
