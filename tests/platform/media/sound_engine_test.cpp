#include "platform/media/engine/sound_engine.h"
#include "platform/testing/platform_test.h"
#include "tone_wav.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace tonewav;

// The real voice, on a machine without an audio output: each sound is taken or refused as on a
// streamer's machine, a new one replaces the one playing, and nothing is heard or crashes.
TEST(SoundEngine, PlaysWithoutAnOutputInSilence) {
    const std::vector<std::uint8_t> first = MakeToneWav({.bits = 24, .channels = 2});
    const std::vector<std::uint8_t> second = MakeToneWav({.formatTag = TAG_FLOAT, .bits = 32});
    EXPECT_TRUE(CSoundEngine::Play(first.data(), first.size()));
    EXPECT_TRUE(CSoundEngine::Play(second.data(), second.size()));
    ptest::RunUntilIdle();
    const std::uint8_t noise[] = {1, 2, 3};
    EXPECT_FALSE(CSoundEngine::Play(noise, sizeof noise));
    EXPECT_FALSE(CSoundEngine::Play(nullptr, 0));
    EXPECT_TRUE(CSoundEngine::Play(first.data(), first.size()));
    CSoundEngine::Stop();
    CSoundEngine::Stop();
    ptest::RunUntilIdle();
}

} // namespace
