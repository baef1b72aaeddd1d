#include "platform/media/sound_player.h"

#include "platform/hooks/platform_hooks.h"
#include "platform/media/media_module.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace {

// UI thread only. Each sound asked for gets a ticket; an answer for any but the newest is late
// news of a sound stopped or replaced, and is dropped.
struct CPlayerState {
    std::uint64_t ticket = 0;
    bool starting = false;
};

CPlayerState& State() {
    static CPlayerState state;
    return state;
}

// Told of what the module takes, and of what it would play but for a sound output: a machine
// without sound still hears in its tests what a streamer's machine would play.
void NoteTaken(const CSoundSource& sound) {
    const auto& heard = GetPlatformHooks().soundPlayed;
    if (!heard)
        return;
    static const std::vector<std::uint8_t> none;
    heard(sound.path, sound.bytes ? *sound.bytes : none);
}

void Start(CSoundSource sound) {
    CPlayerState& state = State();
    const std::uint64_t ticket = ++state.ticket;
    state.starting = true;
    RequestMediaModule([ticket, sound = std::move(sound)](const CMediaModuleResult& opened) {
        if (ticket != State().ticket)
            return;
        CMediaModule* module = opened.module;
        if (module == nullptr) {
            State().starting = false;
            return;
        }
        module->PlaySound(sound, [ticket, sound](bool taken, const std::string& reason) {
            if (ticket != State().ticket)
                return;
            State().starting = false;
            if (taken || reason.starts_with(SOUND_NO_OUTPUT))
                NoteTaken(sound);
        });
    });
}

} // namespace

void CSoundPlayer::Play(const std::vector<std::uint8_t>& wavBytes) {
    Start({{}, std::make_shared<const std::vector<std::uint8_t>>(wavBytes)});
}

void CSoundPlayer::PlayFile(const std::string& wavPath) {
    Start({wavPath, nullptr});
}

// Nothing plays before the module is open; a sound still waiting for it is dropped by its ticket.
void CSoundPlayer::Stop() {
    CPlayerState& state = State();
    ++state.ticket;
    state.starting = false;
    if (CMediaModule* module = FindLoadedMediaModule())
        module->StopSound();
}

bool CSoundPlayer::IsStarting() {
    return State().starting;
}
