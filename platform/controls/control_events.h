#pragma once

#include "platform/core/event_slot.h"

// Events of the check list, the scroll bar and the mouse wheel, kept together so their ids
// stay in one place (30..39).

// Check list: the user toggled a row's check mark (mouse or space bar); that row is then the
// selected row.
inline constexpr CEventKey<> EVT_CHECK_CHANGED{30};
// Scroll bar: the user moved the position (new position).
inline constexpr CEventKey<int> EVT_SCROLL_POSITION{31};
// Mouse wheel over a scroll bar or a group box: signed notches, positive away from the user.
// The control itself does not scroll.
inline constexpr CEventKey<int> EVT_MOUSE_WHEEL{32};
