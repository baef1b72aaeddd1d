#pragma once

#include "app/app_config.h"
#include "app/settings.h"
#include "platform/animation_canvas.h"
#include "platform/clock.h"
#include "platform/testing/platform_test.h"
#include "platform/win_form.h"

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

// A solid-colour 24-bit BMP file, built by hand so the tests need no picture library.
inline CBytes SolidBmp(int width, int height) {
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const auto pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
    const std::uint32_t fileBytes = 54 + pixelBytes;
    CBytes bmp(fileBytes, 0x40);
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
        std::string pattern =
            (std::filesystem::temp_directory_path() / "plumvane-elem-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_app.SetConfigPath((m_root / "config.ini").string());
        ptest::EnableVirtualTime(CLocalDateTime{2026, 12, 9, 10, 30, 0, 0, 3});
        ASSERT_NE(m_host.Open(), 0);
        ASSERT_TRUE(m_canvas.Create(m_host, 0, 0, 450, 800));
    }

    void TearDown() override {
        m_host.Destroy();
        ptest::RunUntilIdle();
        ptest::DisableVirtualTime();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    // Every sprite of that name, from the bottom up.
    std::vector<CSpriteRecord> Named(const std::string& name) const {
        std::vector<CSpriteRecord> found;
        for (const CSpriteRecord& sprite : m_canvas.ListSprites()) {
            if (sprite.name == name) {
                found.push_back(sprite);
            }
        }
        return found;
    }

    // The topmost sprite of that name.
    std::optional<CSpriteRecord> Topmost(const std::string& name) const {
        return m_canvas.FindSprite(m_canvas.FindSpriteByName(name));
    }

    std::string WriteFile(const std::string& name, const CBytes& bytes) const {
        const std::filesystem::path path = m_root / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    std::string ReadConfigFile() const {
        std::ifstream in(m_root / "config.ini", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path m_root;
    CAssistantAppBase m_app;
    CHostForm m_host;
    CAnimationCanvas m_canvas;
};

} // namespace elemtest
