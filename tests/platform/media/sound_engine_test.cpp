#include "platform/media/engine/sound_engine.h"
#include "platform/testing/platform_test.h"
#include "tone_wav.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace tonewav;

// Turns the loop for a while of real time, so that the engine's decoding thread ends its work
// and the UI thread hears of it at different points.
void TurnLoopFor(int ms) {
    const QDeadlineTimer deadline(ms);
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (!deadline.hasExpired());
}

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

// Sounds are decoded on the engine's own thread from a copy of the bytes: the caller's buffer
// may go the moment Play returns, and a sound stopped or replaced while it decodes never starts,
// whatever the order in which the decoding ends and the UI thread hears of it.
TEST(SoundEngine, SoundsDecodingWhenReplacedOrStoppedLeaveNothingBehind) {
    for (int round = 0; round < 3; ++round) {
        auto longSound = std::make_unique<std::vector<std::uint8_t>>(
            MakeToneWav({.bits = 24, .channels = 2, .sampleRate = 96000, .seconds = 4}));
        EXPECT_TRUE(CSoundEngine::Play(longSound->data(), longSound->size()));
        longSound.reset(); // the caller's bytes are gone while they decode
        const std::vector<std::uint8_t> shortSound = MakeToneWav({.seconds = 0.05});
        EXPECT_TRUE(CSoundEngine::Play(shortSound.data(), shortSound.size()));
        if (round == 1)
            CSoundEngine::Stop();
        TurnLoopFor(round * 40);
    }
    CSoundEngine::Stop();
    TurnLoopFor(200);
}

} // namespace
