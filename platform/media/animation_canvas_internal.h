#pragma once

// Platform-internal: what the canvas keeps and hits, for the platform's tests.

#include "platform/media/animation_canvas.h"

#include <cstdint>

// Bytes of the scaled and brightened frames the canvas keeps now (at most
// CAnimationCanvas::LIMIT_KEPT_FRAME_BYTES).
std::int64_t GetCanvasKeptBytes(const CAnimationCanvas& canvas);
// Bytes of the frames the canvas's animations hold decoded now (loops kept whole, windows ahead).
std::int64_t GetCanvasStreamedBytes(const CAnimationCanvas& canvas);
// The tick at which the canvas means to wake next to repaint what changed by then; -1 for none.
std::int64_t ReadCanvasPlannedWakeMs(const CAnimationCanvas& canvas);
// The tick the sprite's animation counts from (when its picture was ready); -1 for no sprite.
std::int64_t ReadSpriteAnimationStartMs(const CAnimationCanvas& canvas, int id);
// The id the hit test gives at (x, y): topmost sprite with a visible pixel, 0 for none.
int HitTestCanvas(const CAnimationCanvas& canvas, int x, int y);
