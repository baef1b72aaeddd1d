// A media module of the program's own interface version whose engines decode nothing: the test
// says what each engine's listener hears and when, through the C functions below (found with
// dlsym), so news can reach a player in orders a real engine makes only by chance.

#include "platform/media/module_api/media_module_api.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

class CScriptedVideoEngine;

std::mutex g_lock;
CScriptedVideoEngine* g_last = nullptr; // the engine made last, while it lives

class CScriptedVideoEngine final : public CVideoEngine {
public:
    explicit CScriptedVideoEngine(CVideoEngineListener& listener) : m_listener(listener) {
        std::lock_guard guard(g_lock);
        g_last = this;
    }
    ~CScriptedVideoEngine() override {
        std::lock_guard guard(g_lock);
        if (g_last == this)
            g_last = nullptr;
    }
    std::uint64_t Open(const char*, bool) override { return ++m_ticket; }
    void Play() override {}
    void Pause() override {}
    void Stop() override {}
    void SetShown(bool) override {}

    CVideoEngineListener& m_listener;
    std::uint64_t m_ticket = 0;
};

class CScriptedMediaModule final : public CMediaModule {
public:
    std::unique_ptr<CVideoEngine> MakeVideoEngine(CVideoEngineListener& listener) override {
        return std::make_unique<CScriptedVideoEngine>(listener);
    }
    void PlaySound(const CSoundSource&, std::function<void(bool, const std::string&)>) override {}
    void StopSound() override {}
    void LendHeapTrim(void (*)()) override {}
    void SetLibraryMessages(bool) override {}
    CMediaCheck CheckVideo(const std::string&) override { return {}; }
    CMediaCheck CheckSound(const std::string&) override { return {}; }
};

} // namespace

extern "C" PLUMVANE_MEDIA_EXPORT CMediaModule* PlumvaneMediaModule(int version) {
    static CScriptedMediaModule module;
    return version == MEDIA_MODULE_VERSION ? &module : nullptr;
}

// The ticket the engine made last gave its latest media; 0 where there is no engine.
extern "C" PLUMVANE_MEDIA_EXPORT std::uint64_t PlumvaneScriptedTicket() {
    std::lock_guard guard(g_lock);
    return g_last != nullptr ? g_last->m_ticket : 0;
}

// The engine made last presents a 16 x 16 picture of one colour (0xRRGGBB) as media `ticket`'s;
// false where there is no engine.
extern "C" PLUMVANE_MEDIA_EXPORT bool PlumvaneScriptedPresent(std::uint64_t ticket,
                                                              std::uint32_t colour) {
    std::lock_guard guard(g_lock);
    if (g_last == nullptr)
        return false;
    const std::vector<std::uint32_t> pixels(16 * 16, colour);
    CVideoPicture picture;
    picture.pixels = pixels.data();
    picture.width = picture.height = picture.stride = 16;
    picture.frameWidth = picture.frameHeight = 16;
    g_last->m_listener.Present(ticket, picture);
    return true;
}
