/*
 * Shared set-up for controller tests: it makes a temporary program folder and config folder,
 * points the environment and the settings at them, switches to a fake media backend and to virtual
 * time fixed at a set date, then opens the live room and drains pending work. Tests open the
 * controller themselves through OpenController after writing the settings they need, and check
 * results through the canvas sprite list, the raw config file and the recorded modal calls.
 * TearDown destroys the controller, then the room, drains again, and restores time and environment
 * before deleting the folder.
 */
#pragma once

#include "app/app_config.h"
#include "app/settings.h"
#include "controller/live_controller_form.h"
#include "liveroom/live_room_form.h"
#include "platform/clock.h"
#include "platform/media_player.h"
#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace c1test {

// A solid-colour 24-bit BMP of w x h, built by hand.
inline std::vector<std::uint8_t> SolidBmp(int width, int height) {
    // Each pixel row is padded to a multiple of four bytes: width 60 gives 180 bytes, already
    // aligned, while width 5 gives 15, rounded up to 16.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const auto pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
    const std::uint32_t fileBytes = 54 + pixelBytes;
    // The whole buffer starts as 0x40, so every pixel byte has the same value and the picture is
    // one solid colour; the 54 header bytes are zeroed and filled next.
    std::vector<std::uint8_t> bmp(fileBytes, 0x40);
    // Writes a 32-bit value little-endian at a byte offset, lowest byte first, as the BMP format
    // stores it.
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) {
            bmp[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    };
    // A 14-byte file header and a 40-byte info header: signature, total size, pixel offset 54,
    // header size 40, width, positive height (rows stored bottom-up), one plane, 24 bits per
    // pixel, compression left 0, and the pixel data size.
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

// The live room opened in a program folder of its own (config.ini and a real live.db there),
// with fake video engines, on virtual time. The controller is opened by each test, after it has
// written the settings it needs.
class CControllerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "plumvane-ctlC1-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        std::filesystem::create_directories(m_root / "home");
        std::filesystem::create_directories(m_root / "config");
        setenv("PLUMVANE_HOME", (m_root / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        m_app.SetConfigPath(ConfigPath());
        ptest::UseFakeMediaBackend();
        // Virtual time is set before the room opens, and update_day is written with the same date,
        // so the room finds both already in place when it starts.
        ptest::EnableVirtualTime(CLocalDateTime{2026, 12, 9, 10, 30, 0, 0, 3});
        WriteConfigText("update_day", "2026年12月9日");
        // A zero from Open means the room did not open, and the assertion stops the test before it
        // uses it.
        ASSERT_NE(m_room.Open(), 0);
        ptest::RunUntilIdle();
    }

    void TearDown() override {
        // The controller is reached through the room, so it is destroyed before the room; the room
        // is destroyed only if its window still exists.
        Controller().Destroy();
        if (m_room.HasWindow()) {
            m_room.Destroy();
        }
        // Drains work the destroys posted while virtual time is still on, before time and
        // environment are restored.
        ptest::RunUntilIdle();
        ptest::DisableVirtualTime();
        unsetenv("PLUMVANE_HOME");
        unsetenv("XDG_CONFIG_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    CLiveControllerForm& Controller() { return m_room.GetLiveController(); }

    // Opens the controller from the tray's path and lets its first activation and the notices
    // it posts run.
    void OpenController() {
        m_room.OpenLiveController();
        // The first activation is done as a user's, then the queue is drained so the notices it
        // posts have run before the test checks anything.
        ptest::UserActivate(Controller());
        ptest::RunUntilIdle();
    }

    std::string ConfigPath() const { return (m_root / "home" / "config.ini").string(); }

    std::string ReadConfigFile() const {
        std::ifstream in(ConfigPath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // A solid picture file in the test's folder.
    std::string MakePicture(const std::string& name, int width = 60, int height = 40) const {
        const std::filesystem::path path = m_root / name;
        const std::vector<std::uint8_t> bytes = SolidBmp(width, height);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    std::string MakeFile(const std::string& name) const {
        const std::filesystem::path path = m_root / name;
        std::ofstream(path) << "x";
        return path.string();
    }

    int CountSprites(const std::string& name) const {
        int count = 0;
        for (const CSpriteRecord& sprite : m_room.GetCanvas().ListSprites()) {
            count += sprite.name == name ? 1 : 0;
        }
        return count;
    }

    int CountSpritesWithPrefix(const std::string& prefix) const {
        int count = 0;
        for (const CSpriteRecord& sprite : m_room.GetCanvas().ListSprites()) {
            // rfind with position 0 is a starts-with test on the sprite name.
            count += sprite.name.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return count;
    }

    // Where the named sprite sits; (-1, -1) when there is none.
    std::pair<int, int> SpritePositionOf(const std::string& name) const {
        // FindSpriteByName gives a negative id when no sprite has the name; otherwise the id just
        // found is looked up again for its position.
        const int id = m_room.GetCanvas().FindSpriteByName(name);
        if (id < 0) {
            return {-1, -1};
        }
        const auto sprite = m_room.GetCanvas().FindSprite(id);
        return {sprite->x, sprite->y};
    }

    std::vector<std::string> SpriteNames() const {
        std::vector<std::string> names;
        for (const CSpriteRecord& sprite : m_room.GetCanvas().ListSprites()) {
            names.push_back(sprite.name);
        }
        // Sorted so comparisons do not depend on the canvas's own sprite order.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The texts of every modal shown so far.
    std::vector<std::string> ModalTexts() const {
        std::vector<std::string> texts;
        // Every modal recorded so far is included, also those from earlier in the test or from the
        // set-up.
        for (const ptest::CModalCall& call : ptest::GetModalCalls()) {
            texts.push_back(call.text);
        }
        return texts;
    }

    std::filesystem::path m_root;
    CAssistantAppBase m_app;
    CLiveRoomForm m_room;
};

} // namespace c1test
