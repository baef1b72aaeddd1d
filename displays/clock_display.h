#pragma once

#include "platform/controls/timer.h"
#include "platform/core/clock.h"
#include "platform/core/object_base.h"
#include "platform/drawing/sprite_spec.h"
#include "platform/media/animation_canvas.h"

#include <cstdint>
#include <string>

// The clock layer: a text sprite "time" with the local time, rewritten on every tick of the live
// room's clock timer. The live room hands over handle copies of its canvas and of that timer
// when its window is created; before that every call is a silent no-op. UI thread only.
//
// Copying shares the canvas and the timer and copies the position and sprite id, but keeps the
// target's own description.
class CClockDisplay : public CObjectBase {
public:
    static constexpr int POS_START_X = 5;
    static constexpr int POS_START_Y = 90;
    // A saved coordinate of this value asks for automatic placement.
    static constexpr int POS_AUTOMATIC = -100;
    static constexpr int INTERVAL_TICK_MS = 1000;

    CClockDisplay() = default;
    CClockDisplay(const CClockDisplay& other);
    CClockDisplay& operator=(const CClockDisplay& other);

    void SetCanvas(const CAnimationCanvas& canvas);
    void SetClockTimer(const CTimer& timer);

    // Works out x and y from time_x / time_y, or places the clock automatically near the top
    // right and saves that position.
    void Place(const std::string& fontText);
    // Shows the clock in that font and text colour (COLORREF, passed through), starting the
    // clock timer; a clock already shown is restyled and moved instead.
    void Show(const std::string& fontText, std::uint32_t colorref);
    // Rewrites the time, keeping font and colour; stops the timer when there is no clock sprite.
    void Tick();

    // Id of "time" as last looked up or added; -1 = none. The live room's HideClock reads it,
    // looks "time" up when it is negative and resets the description after removing the sprite.
    int GetSpriteId() const { return m_spriteId; }
    void SetSpriteId(int id) { m_spriteId = id; }
    void ResetSpec() { m_spec.Reset(); }

    // Back to the constructed state: no canvas or timer window, a default description.
    void Reset();

private:
    CAnimationCanvas m_canvas;
    CTimer m_clockTimer;
    CSpriteSpec m_spec;
    int m_x = POS_START_X;
    int m_y = POS_START_Y;
    int m_spriteId = 0;

    friend class CClockDisplayProbe;
};

// The clock's text: "%d:%d:%d" without leading zeros; zero seconds are left out, and zero
// minutes with them, so 14:30:00 reads "14:30", 14:00:00 reads "14" and 0:00:00 reads "".
std::string FormatClockText(const CLocalDateTime& time);
