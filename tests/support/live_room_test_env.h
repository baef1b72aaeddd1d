#pragma once

#include "config/app_config.h"
#include "config/settings.h"
#include "platform/core/clock.h"
#include "platform/forms/win_form.h"
#include "platform/media/animation_canvas.h"
#include "platform/media/media_player.h"
#include "platform/system/files.h"
#include "platform/testing/fake_media.h"
#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace testenv {

using CBytes = std::vector<std::uint8_t>;

// A solid-colour 24-bit BMP file, built by hand so the tests need no picture library. Every
// byte of the pixels is the shade.
inline CBytes MakeSolidBmp(int width, int height, std::uint8_t shade = 0x40) {
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const auto pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
    const std::uint32_t fileBytes = 54 + pixelBytes;
    CBytes bmp(fileBytes, shade);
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

// Writes the bytes to the path and returns the path as text.
inline std::string WriteBytes(const std::filesystem::path& path, const CBytes& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

// A file whose content does not matter (the fake video engine only needs it to exist).
inline std::string WriteDummyFile(const std::filesystem::path& path) {
    std::ofstream(path) << "x";
    return path.string();
}

inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names on the canvas, sorted, so a test compares multisets.
inline std::vector<std::string> SortedSpriteNames(const CAnimationCanvas& canvas) {
    std::vector<std::string> names;
    for (const CSpriteRecord& sprite : canvas.ListSprites())
        names.push_back(sprite.name);
    std::sort(names.begin(), names.end());
    return names;
}

// The moment live-room tests run at: 9 December 2026, 10:30:00, a Wednesday.
inline CLocalDateTime RoomTestTime() {
    return CLocalDateTime{2026, 12, 9, 10, 30, 0, 0, 3};
}

// The temp folder, environment variables and virtual time of one test. Each Start/Use call
// records what it changed so that Finish undoes exactly that and nothing a test did not touch.
// Callers wrap the calls that assert in ASSERT_NO_FATAL_FAILURE so a failed set-up stops there.
class CLiveRoomTestEnv {
public:
    // A fresh folder of a unique name under the temp directory.
    void CreateFolder(const std::string& tag) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("plumvane-" + tag + "-XXXXXX")).string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }

    // A folder named after the process and the running test, emptied first.
    void CreateTestNamedFolder(const std::string& tag) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_root = std::filesystem::temp_directory_path() /
                 ("plumvane_" + tag + "_" + std::to_string(::getpid()) + "_" +
                  info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
    }

    void UseProgramFolder(const std::filesystem::path& home) {
        ptest::SetProgramFolder(home.string());
        m_homeSet = true;
    }

    void UseConfigFolder(const std::filesystem::path& config) {
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        m_configSet = true;
    }

    void StartVirtualTime(const CLocalDateTime& now) {
        ptest::EnableVirtualTime(now);
        m_virtualTime = true;
    }

    // The live room's surroundings: home/ as the program folder with config.ini in it, config/
    // as the user's config folder, fake video engines, and virtual time.
    void StartRoomSurroundings(const std::string& tag, CAssistantAppBase& app) {
        ASSERT_NO_FATAL_FAILURE(CreateFolder(tag));
        std::filesystem::create_directories(m_root / "home");
        std::filesystem::create_directories(m_root / "config");
        UseProgramFolder(m_root / "home");
        UseConfigFolder(m_root / "config");
        app.SetConfigPath(ConfigPath());
        ptest::UseFakeMediaBackend();
        StartVirtualTime(RoomTestTime());
    }

    // Opens the live room with the update check's timer kept out of the way.
    static void OpenRoom(CWinForm& room) {
        ASSERT_TRUE(WriteConfigText("update_day", "2026年12月9日"));
        ASSERT_NE(room.Open(), 0);
        ptest::RunUntilIdle();
    }

    // Undoes what the Start/Use calls did and removes the folder; windows and the database are
    // the fixture's to close first.
    void Finish() {
        if (m_virtualTime) {
            ptest::DisableVirtualTime();
            m_virtualTime = false;
        }
        if (m_homeSet) {
            ptest::SetProgramFolder("");
            m_homeSet = false;
        }
        if (m_configSet) {
            ::unsetenv("XDG_CONFIG_HOME");
            m_configSet = false;
        }
        if (!m_root.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_root, ignored);
        }
    }

    const std::filesystem::path& GetRoot() const { return m_root; }

    // config.ini in the program folder StartRoomSurroundings made.
    std::string ConfigPath() const { return (m_root / "home" / "config.ini").string(); }

private:
    std::filesystem::path m_root;
    bool m_homeSet = false;
    bool m_configSet = false;
    bool m_virtualTime = false;
};

} // namespace testenv
