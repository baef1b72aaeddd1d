#pragma once

#include "displays/clock_display.h"

// What only tests read of the clock layer: where it placed the clock.
class CClockDisplayProbe {
public:
    explicit CClockDisplayProbe(const CClockDisplay& clock) : m_clock(clock) {}

    int GetX() const { return m_clock.m_x; }
    int GetY() const { return m_clock.m_y; }

private:
    const CClockDisplay& m_clock;
};
