#pragma once

#include "config/app_config.h"
#include "config/settings.h"
#include "liveroom/live_room_form.h"
#include "platform/core/clock.h"
#include "platform/drawing/sprite_spec.h"
#include "platform/media/media_player.h"
#include "platform/testing/platform_test.h"
#include "support/live_room_test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A solid-colour 24-bit BMP, under the name these tests know it by.
inline std::vector<std::uint8_t> MakeSolidBmp(int width, int height) {
    return testenv::MakeSolidBmp(width, height);
}

// A live room opened in a program folder and a config folder of its own, with fake video
// engines, on virtual time pinned to 9 December 2026, 10:30:00.
class CRoomFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(m_env.StartRoomSurroundings("room", m_app));
        m_root = m_env.GetRoot();
        ASSERT_NO_FATAL_FAILURE(testenv::CLiveRoomTestEnv::OpenRoom(m_room));
    }

    void TearDown() override {
        if (m_room.HasWindow())
            m_room.Destroy();
        ptest::RunUntilIdle();
        m_env.Finish();
    }

    std::string ConfigPath() const { return m_env.ConfigPath(); }

    // A file of the given name in the test's folder (its content does not matter to the fake
    // video engine, only that it exists).
    std::string MakeFile(const std::string& name) const {
        return testenv::WriteDummyFile(m_root / name);
    }

    // A solid picture sprite of w x h at (x, y).
    int AddPicture(const std::string& name, int layer, int x, int y, int w = 50, int h = 50) {
        CSpriteSpec spec;
        spec.SetPicture(MakeSolidBmp(w, h));
        spec.SetLayer(layer);
        return m_room.GetCanvas().AddSprite(spec, x, y, 0, name);
    }

    // The names on the canvas from the bottom up, sorted, so a test compares multisets.
    std::vector<std::string> SortedNames() {
        return testenv::SortedSpriteNames(m_room.GetCanvas());
    }

    testenv::CLiveRoomTestEnv m_env;
    std::filesystem::path m_root;
    CAssistantAppBase m_app;
    CLiveRoomForm m_room;
};
