#pragma once

// Tries a file the streamer has just picked as the room would play it, so that one that cannot
// play is refused where it is picked, with the reason, instead of showing nothing on air.

#include "platform/media/module_api/media_check.h"

#include <functional>
#include <string>

// UI thread. The media module is opened (the first time) and the file tried off the UI thread:
// a video opened and decoded up to its first picture, a sound up to its first samples. `answered`
// runs later on the UI thread with what was found, once; a video whose frames are larger than a
// player holds is refused here as the player would refuse it.
void CheckVideoPlayable(const std::string& path, std::function<void(const CMediaCheck&)> answered);
void CheckSoundPlayable(const std::string& path, std::function<void(const CMediaCheck&)> answered);
