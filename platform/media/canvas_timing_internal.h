#pragma once

// Platform-internal: the canvas's rules of time, in one place: when a new animation's clock
// starts, and when the canvas wakes to draw the frame changes falling due.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

struct CSprite;

inline constexpr std::int64_t TIME_NEVER = std::numeric_limits<std::int64_t>::max();
// One frame of a 60 Hz display: the most a new animation's clock moves back to join the others.
inline constexpr std::int64_t INTERVAL_DISPLAY_FRAME_MS = 16;
// The most a new animation's first frame is held longer to join the others, however long that
// frame: every start up to it is tried, each counting a pass of wakes, so half of a long first
// frame (a title card's seconds) would cost the UI thread thousands of counts.
inline constexpr std::int64_t LIMIT_FIRST_FRAME_LENGTHENING_MS = 100;

// The rules keep what a capture of the window sees whole: every frame of every animation is on
// screen for at least three quarters of its own time and for at least DELAY_MIN_FRAME_MS (so a
// 60-fps capture sees it), at its own pace.

// When an animation going on air at `now` starts its clock: back by a display frame at most (and
// by no more than its first frame may lose to a shared paint), or on by up to half its first
// frame (its first picture shows from now all the same, held that much longer), where its changes
// share the most paints with those of the animations already on air over its first pass, the
// nearest to now of those; so emoticons fired one after another share every paint. From its
// start on, its tempo is its own. `self` is left as it came.
std::int64_t ChooseAnimationStart(std::int64_t now, CSprite& self,
                                  const std::vector<std::unique_ptr<CSprite>>& sprites);

// The moment to wake for the first change after `from` (the moment the sprites were last brought
// to), waiting for the changes falling due soon after it to draw them in the same paint, as long
// as no change waits longer than the frame it starts may lose (a quarter of its time, and never
// below DELAY_MIN_FRAME_MS); TIME_NEVER when nothing changes.
std::int64_t PlanWake(std::int64_t from, const std::vector<std::unique_ptr<CSprite>>& sprites);
