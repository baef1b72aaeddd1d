// A media module left over from another build, for the media module's tests: its entry serves
// only the interface version MEDIA_MODULE_VERSION + PLUMVANE_STANDIN_VERSION_OFFSET, as a real
// module of that version would. Taken all the same, it does nothing, so the test that took it
// fails rather than ends.

#include "platform/media/module_api/media_module_api.h"

#include <functional>
#include <memory>

namespace {

class CStandInMediaModule final : public CMediaModule {
public:
    std::unique_ptr<CVideoEngine> MakeVideoEngine(CVideoEngineListener&) override { return {}; }
    void PlaySound(const CSoundSource&, std::function<void(bool, const std::string&)>) override {}
    void StopSound() override {}
    void LendHeapTrim(void (*)()) override {}
    void SetLibraryMessages(bool) override {}
    CMediaCheck CheckVideo(const std::string&) override { return {}; }
    CMediaCheck CheckSound(const std::string&) override { return {}; }
};

} // namespace

extern "C" PLUMVANE_MEDIA_EXPORT CMediaModule* PlumvaneMediaModule(int version) {
    static CStandInMediaModule module;
    return version == MEDIA_MODULE_VERSION + PLUMVANE_STANDIN_VERSION_OFFSET ? &module : nullptr;
}
