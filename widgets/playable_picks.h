#pragma once

#include "platform/media/module_api/media_check.h"
#include "platform/media/playable_check.h"

#include <functional>
#include <memory>
#include <string>

class CWinControl;

// One picker's check of the video or sound the streamer has just picked: a file that cannot play
// is refused there, with the reason in a box, so nothing that would show black or stay silent
// reaches the room or the database. The check runs in a process of its own, bounded in time; a
// newer pick calls off an older one still being checked, and so does the checker's end.
class CPlayablePick {
public:
    // Where the video plays, `accepted` runs later on the UI thread; otherwise a box owned by the
    // owner names the file and says why it cannot play, and nothing runs.
    void CheckVideo(const CWinControl& owner, const std::string& path,
                    std::function<void()> accepted);
    // The same for a sound played as an emoticon's voice.
    void CheckSound(const CWinControl& owner, const std::string& path,
                    std::function<void()> accepted);

    // The check still running (if any) is called off: the pick is dropped.
    void Cancel() {
        m_pending.reset();
        m_check.reset();
    }

private:
    void Check(const CWinControl& owner, const std::string& path, bool video,
               std::function<void()> accepted);
    std::shared_ptr<int> m_pending;
    // Shared by copies of the picker (as its controls are); the last one gone calls it off.
    std::shared_ptr<CPlayableCheck> m_check;
};

// The boxes' texts: the file, why it cannot play in the streamer's words, and what to do.
std::string DescribeUnplayableVideo(const std::string& path, const CMediaCheck& check);
std::string DescribeUnplayableSound(const std::string& path, const CMediaCheck& check);
