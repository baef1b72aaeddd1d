/*
 * The media module's single exported entry hands out one module object that passes video engines,
 * sound playback, heap trimming, library messages and file checks straight to the engine's own
 * functions, and only to a caller built against the same module version.
 */
#include "platform/media/engine/media_check.h"
#include "platform/media/engine/sound_engine.h"
#include "platform/media/engine/video_engine.h"
#include "platform/media/module_api/media_module_api.h"

extern "C" {
#include <libavutil/log.h>
}

#include <utility>

namespace {

class CFfmpegMediaModule final : public CMediaModule {
public:
    std::unique_ptr<CVideoEngine> MakeVideoEngine(CVideoEngineListener& listener) override {
        return MakeFfmpegVideoEngine(listener);
    }
    void PlaySound(const CSoundSource& sound,
                   std::function<void(bool taken, const std::string& reason)> answered) override {
        CSoundEngine::Play(sound, std::move(answered));
    }
    void StopSound() override { CSoundEngine::Stop(); }
    void LendHeapTrim(void (*trim)()) override { ::LendHeapTrim(trim); }
    void SetLibraryMessages(bool on) override {
        // On gives FFmpeg's log at INFO level; off silences it entirely, and the sound engine's
        // messages follow the same switch.
        av_log_set_level(on ? AV_LOG_INFO : AV_LOG_QUIET);
        CSoundEngine::SetMessages(on);
    }
    CMediaCheck CheckVideo(const std::string& path) override { return CheckVideoFile(path); }
    CMediaCheck CheckSound(const std::string& path) override { return CheckSoundFile(path); }
};

} // namespace

extern "C" PLUMVANE_MEDIA_EXPORT CMediaModule* PlumvaneMediaModule(int version) {
    // Built on the first call; every later call with the right version gets the same object, and
    // any other version gets null.
    static CFfmpegMediaModule module;
    return version == MEDIA_MODULE_VERSION ? &module : nullptr;
}
