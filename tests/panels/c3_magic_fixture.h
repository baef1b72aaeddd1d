#pragma once

#include "app/app_config.h"
#include "app/settings.h"
#include "liveroom/live_room_form.h"
#include "platform/clock.h"
#include "platform/sprite_spec.h"
#include "platform/testing/platform_test.h"
#include "platform/win_form.h"
#include "util/auto_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A solid-colour 24-bit BMP, built by hand so the tests need no picture library.
inline std::vector<std::uint8_t> C3MakeSolidBmp(int width, int height) {
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const auto pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
    const std::uint32_t fileBytes = 54 + pixelBytes;
    std::vector<std::uint8_t> bmp(fileBytes, 0x40);
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i)
            bmp[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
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

// A config.ini of its own in a temp folder, virtual time pinned to 9 December 2026 10:30:00
// (Asia/Shanghai), and a host form for a panel. The live room is opened only by the tests that
// need its canvas.
class CC3MagicFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "plumvane-cusC3-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        std::filesystem::create_directories(m_root / "home");
        std::filesystem::create_directories(m_root / "config");
        setenv("PLUMVANE_HOME", (m_root / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        m_app.SetConfigPath(ConfigPath());
        ptest::UseFakeMediaBackend();
        ptest::EnableVirtualTime(CLocalDateTime{2026, 12, 9, 10, 30, 0, 0, 3});
        ASSERT_NE(m_host.Open(), 0);
        m_host.Move(0, 0, 1200, 600);
        InitAutoLayout(15);
    }

    void TearDown() override {
        if (m_host.HasWindow())
            m_host.Destroy();
        if (m_room.HasWindow())
            m_room.Destroy();
        ptest::RunUntilIdle();
        ptest::DisableVirtualTime();
        unsetenv("PLUMVANE_HOME");
        unsetenv("XDG_CONFIG_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    std::string ConfigPath() const { return (m_root / "home" / "config.ini").string(); }

    void OpenRoom() {
        // Keep the update check's timer out of the way.
        WriteConfigText("update_day", "2026年12月9日");
        ASSERT_NE(m_room.Open(), 0);
        ptest::RunUntilIdle();
    }

    std::string WriteBmp(const std::string& name, int width, int height) const {
        const std::vector<std::uint8_t> bytes = C3MakeSolidBmp(width, height);
        const std::filesystem::path path = m_root / name;
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    std::string MissingPath(const std::string& name) const { return (m_root / name).string(); }

    // The raw value of a key as stored in config.ini, read with a reader of the test's own;
    // "(missing)" when the key is not there.
    std::string RawValue(const std::string& key) const {
        std::ifstream file(ConfigPath());
        std::string line;
        std::string found = "(missing)";
        while (std::getline(file, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.rfind(key + "=", 0) == 0)
                found = line.substr(key.size() + 1);
        }
        return found;
    }

    std::filesystem::path m_root;
    CAssistantAppBase m_app;
    CWinForm m_host;
    CLiveRoomForm m_room;
};
