#pragma once

// What a streamer's picked video leaves behind in the process: the module checks the file (as
// the custom-module panel does when it is picked) and an engine plays it to its end (as the
// preview and the room do), then both are gone. A benchmark that measures animations "after a
// video" calls this first, so whatever the video changed for the rest of the run is in place.
// The module's own functions are called directly (the executable links the module).

#include "platform/media/engine/media_check.h"
#include "platform/media/engine/video_engine.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>
#include <string>

namespace aftervideo {

// Waits for the end of one pass, taking every picture.
class CEndListener final : public CVideoEngineListener {
public:
    bool ChooseSize(std::uint64_t, int, int, int& width, int& height) override {
        width = 450;
        height = 254;
        return true;
    }
    void Present(std::uint64_t, const CVideoPicture&) override {}
    void OnEvent(std::uint64_t, CMediaEvent event) override {
        std::lock_guard guard(m_lock);
        m_over = m_over || event == CMediaEvent::ENDED || event == CMediaEvent::FAILED;
        m_changed.notify_all();
    }
    void WaitForTheEnd() {
        std::unique_lock guard(m_lock);
        m_changed.wait(guard, [this] { return m_over; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_over = false;
};

// A 2 s 1280 x 720 H.264 clip made with ffmpeg in `dir`; empty where it could not be made.
inline QString MakePickedVideo(const QTemporaryDir& dir) {
    const QString clip = QDir(dir.path()).filePath("picked.mp4");
    return QProcess::execute("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                        "testsrc2=size=1280x720:rate=25:duration=2", "-pix_fmt",
                                        "yuv420p", clip}) == 0
               ? clip
               : QString();
}

// Checks and plays the clip; false where it does not play.
inline bool CheckAndPlay(const QString& clip) {
    if (clip.isEmpty() || CheckVideoFile(clip.toStdString()).fault != CMediaFault::NONE)
        return false;
    CEndListener listener;
    const std::unique_ptr<CVideoEngine> engine = MakeFfmpegVideoEngine(listener);
    engine->Open(clip.toUtf8().constData(), false);
    engine->Play();
    listener.WaitForTheEnd();
    return true;
}

// Makes, checks and plays a clip; false where it could not be made or does not play.
inline bool CheckAndPlayAVideo() {
    QTemporaryDir dir;
    return CheckAndPlay(MakePickedVideo(dir));
}

} // namespace aftervideo
