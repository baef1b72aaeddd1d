#include "platform/media/sound_player.h"

#include "platform/hooks/platform_hooks.h"
#include "platform/media/media_module.h"

void CSoundPlayer::Play(const std::vector<std::uint8_t>& wavBytes) {
    // The module that plays it is opened with the first sound; without it, silence. Told only of
    // what the module takes, output or not: a machine without sound still hears in its tests what
    // a streamer's machine would play.
    CMediaModule* module = LoadMediaModule();
    if (module == nullptr || !module->PlaySound(wavBytes.data(), wavBytes.size()))
        return;
    if (const auto& heard = GetPlatformHooks().soundPlayed)
        heard(wavBytes);
}

// Nothing plays before the module is open.
void CSoundPlayer::Stop() {
    if (CMediaModule* module = FindLoadedMediaModule())
        module->StopSound();
}
