#pragma once

#include "config/app_config.h"
#include "config/settings.h"
#include "platform/core/clock.h"
#include "platform/forms/win_form.h"
#include "platform/media/animation_canvas.h"
#include "platform/testing/platform_test.h"
#include "support/live_room_test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace elemtest {

using CBytes = std::vector<std::uint8_t>;

// A solid-colour 24-bit BMP, under the name these tests know it by.
inline CBytes SolidBmp(int width, int height) {
    return testenv::MakeSolidBmp(width, height);
}

// A plain window that hosts a canvas for the elements to draw on.
class CHostForm : public CWinForm {
public:
    int GetDesignWidth() const override { return 450; }
    int GetDesignHeight() const override { return 800; }
};

// A canvas of the live room's size in a window of its own, settings in a temporary folder, and
// virtual time pinned to 9 December 2026, 10:30:00.
class CElementTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(m_env.CreateFolder("elem"));
        m_root = m_env.GetRoot();
        m_app.SetConfigPath((m_root / "config.ini").string());
        m_env.StartVirtualTime(testenv::RoomTestTime());
        ASSERT_NE(m_host.Open(), 0);
        ASSERT_TRUE(m_canvas.Create(m_host, 0, 0, 450, 800));
    }

    void TearDown() override {
        m_host.Destroy();
        ptest::RunUntilIdle();
        m_env.Finish();
    }

    // Every sprite of that name, from the bottom up.
    std::vector<CSpriteRecord> Named(const std::string& name) const {
        std::vector<CSpriteRecord> found;
        for (const CSpriteRecord& sprite : m_canvas.ListSprites())
            if (sprite.name == name)
                found.push_back(sprite);
        return found;
    }

    // The topmost sprite of that name.
    std::optional<CSpriteRecord> Topmost(const std::string& name) const {
        return m_canvas.FindSprite(m_canvas.FindSpriteByName(name));
    }

    std::string WriteFile(const std::string& name, const CBytes& bytes) const {
        return testenv::WriteBytes(m_root / name, bytes);
    }

    std::string ReadConfigFile() const { return testenv::ReadWholeFile(m_root / "config.ini"); }

    testenv::CLiveRoomTestEnv m_env;
    std::filesystem::path m_root;
    CAssistantAppBase m_app;
    CHostForm m_host;
    CAnimationCanvas m_canvas;
};

} // namespace elemtest
