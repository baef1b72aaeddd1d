#pragma once

#include "app/app_config.h"
#include "app/settings.h"
#include "liveroom/live_room_form.h"
#include "platform/clock.h"
#include "platform/media_player.h"
#include "platform/sprite_spec.h"
#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A solid-colour 24-bit BMP file, built by hand so the tests need no picture library.
inline std::vector<std::uint8_t> MakeSolidBmp(int width, int height) {
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const auto pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
    const std::uint32_t fileBytes = 54 + pixelBytes;
    std::vector<std::uint8_t> bmp(fileBytes, 0x40);
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) {
            bmp[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    };
    std::fill(bmp.begin(), bmp.begin() + 54, std::uint8_t{0});
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, fileBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, pixelBytes);
    return bmp;
}

// A live room opened in a program folder and a config folder of its own, with fake video
// engines, on virtual time pinned to 9 December 2026, 10:30:00.
class CRoomFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "plumvane-roomS1-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        std::filesystem::create_directories(m_root / "home");
        std::filesystem::create_directories(m_root / "config");
        setenv("PLUMVANE_HOME", (m_root / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        m_app.SetConfigPath(ConfigPath());
        ptest::UseFakeMediaBackend();
        ptest::EnableVirtualTime(CLocalDateTime{2026, 12, 9, 10, 30, 0, 0, 3});
        // Keep the update check's timer out of the way.
        WriteConfigText("update_day", "2026年12月9日");
        ASSERT_NE(m_room.Open(), 0);
        ptest::RunUntilIdle();
    }

    void TearDown() override {
        if (m_room.HasWindow()) {
            m_room.Destroy();
        }
        ptest::RunUntilIdle();
        ptest::DisableVirtualTime();
        unsetenv("PLUMVANE_HOME");
        unsetenv("XDG_CONFIG_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    std::string ConfigPath() const { return (m_root / "home" / "config.ini").string(); }

    // A file of the given name in the test's folder (its content does not matter to the fake
    // video engine, only that it exists).
    std::string MakeFile(const std::string& name) const {
        const std::filesystem::path path = m_root / name;
        std::ofstream(path) << "x";
        return path.string();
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
        std::vector<std::string> names;
        for (const CSpriteRecord& sprite : m_room.GetCanvas().ListSprites()) {
            names.push_back(sprite.name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path m_root;
    CAssistantAppBase m_app;
    CLiveRoomForm m_room;
};
