#pragma once

// Decoders that can scale a picture down while they decode (JPEG by halves, in its inverse
// transform) are asked to, for pictures much larger than any player shows: an 8K MJPEG is then
// decoded at full HD, a sixteenth of the memory and a fraction of the work.

// How many halvings, at most maxHalvings, take a picture of width x height down to the smallest
// size still at least full HD in area.
int ChooseDecodeHalvings(int width, int height, int maxHalvings);

// The decoders opened from now on scale while they decode where they can. The player calls it
// before its first engine exists.
void EnableDecodeScaling();
