#include "platform/media/sound_player.h"

#include "platform/hooks/platform_hooks.h"
#include "platform/media/engine/sound_engine.h"

void CSoundPlayer::Play(const std::vector<std::uint8_t>& wavBytes) {
    // Told only of what the engine takes, output or not: a machine without sound still hears in
    // its tests what a streamer's machine would play.
    if (!CSoundEngine::Play(wavBytes.data(), wavBytes.size()))
        return;
    if (const auto& heard = GetPlatformHooks().soundPlayed)
        heard(wavBytes);
}

void CSoundPlayer::Stop() {
    CSoundEngine::Stop();
}
