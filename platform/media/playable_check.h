#pragma once

// Tries a file the streamer has just picked as the room would play it, so that one that cannot
// play is refused where it is picked, with the reason, instead of showing nothing on air.

#include "platform/media/module_api/media_check.h"

#include <functional>
#include <memory>
#include <string>

struct CCheckRun;

// A check under way. Cancel, or the end of the check object, calls it off: nothing is answered
// and the check's process is ended.
class CPlayableCheck {
public:
    explicit CPlayableCheck(std::shared_ptr<CCheckRun> run) : m_run(std::move(run)) {}
    CPlayableCheck(const CPlayableCheck&) = delete;
    CPlayableCheck& operator=(const CPlayableCheck&) = delete;
    ~CPlayableCheck() { Cancel(); }
    void Cancel();

private:
    std::shared_ptr<CCheckRun> m_run;
};

// UI thread. The file is tried in a process of its own with the media module, as a player would
// open it: a video up to its first picture, a sound up to its first samples. `answered` runs
// later on the UI thread with what was found, once; a video whose frames are larger than a player
// holds is refused here as the player would refuse it, and a file not read within
// LIMIT_CHECK_MS as one that does not answer (its process is ended: a read the kernel cannot
// interrupt holds no thread of the program).
inline constexpr int LIMIT_CHECK_MS = 5000;
std::unique_ptr<CPlayableCheck>
CheckVideoPlayable(const std::string& path, std::function<void(const CMediaCheck&)> answered);
std::unique_ptr<CPlayableCheck>
CheckSoundPlayable(const std::string& path, std::function<void(const CMediaCheck&)> answered);
