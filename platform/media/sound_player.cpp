#include "platform/media/sound_player.h"

#include "platform/hooks/platform_hooks.h"
#include "platform/media/media_module.h"

void CSoundPlayer::Play(const std::vector<std::uint8_t>& wavBytes) {
    Stop();
    const CWavFormat wav = ParseWavFormat(wavBytes.data(), wavBytes.size());
    if (!wav.valid)
        return;
    // Told only of what the player takes, and before the output is looked for: a machine
    // without sound still hears in its tests what a streamer's machine would play.
    if (const auto& heard = GetPlatformHooks().soundPlayed)
        heard(wavBytes);
    // The module that plays it is opened with the first sound; without it, silence.
    if (CMediaModule* module = LoadMediaModule())
        module->PlaySound(wavBytes.data(), wavBytes.size());
}

// Nothing plays before the module is open.
void CSoundPlayer::Stop() {
    if (CMediaModule* module = FindLoadedMediaModule())
        module->StopSound();
}
