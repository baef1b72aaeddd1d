#pragma once

// Platform-internal: the clock drives the timer queue under virtual time.

#include <cstdint>

// Fires, in order of due time (then of creation), every callback due at or before `now`.
void RunDueTimers(std::int64_t now);
// The clock switched between real and virtual time: due times move by `shift` ms so that the
// time left on each timer is kept.
void ShiftTimers(std::int64_t shift);
