#pragma once

// Platform-internal: the GIF view's animation, for the platform's test seams.

#include "platform/media/gif_view.h"

// Moves the view's animation on to its next frame, as its clock would at the end of the frame
// shown; returns the frame shown afterwards, -1 when the view has no window or nothing to
// animate.
int StepGifViewAnimation(const CGifView& view);
