/*
 * A reusable gtest fixture for mode panels that works in a fresh temporary program folder. It
 * points the home and config environment variables there, uses fake media and virtual time, opens
 * a live room and a host form, and makes the panel inside that form. Helpers write picture files,
 * add sprites to the room canvas and look them up, run SQL on the shared live database, and read
 * combo boxes and button states back as plain values. SetUp must run before any helper, and
 * TearDown takes things down in reverse order before it deletes the folder.
 */
#pragma once

#include "app/app_config.h"
#include "app/settings.h"
#include "data/live_database.h"
#include "liveroom/live_room_form.h"
#include "platform/clock.h"
#include "platform/media_player.h"
#include "platform/testing/platform_test.h"
#include "platform/win_form.h"
#include "util/auto_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A solid-colour 24-bit BMP, built by hand so the tests need no picture library.
inline std::vector<std::uint8_t> P1MakeSolidBmp(int width, int height) {
    // Each BMP row is padded to a multiple of 4 bytes: width 20 gives 60 bytes, already aligned,
    // while width 45 gives 135, rounded up to 136.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const auto pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
    // 54 header bytes: a 14-byte file header followed by a 40-byte info header.
    const std::uint32_t fileBytes = 54 + pixelBytes;
    // Every byte starts as 0x40, so the pixel data is a uniform grey; the header is zeroed
    // afterwards.
    std::vector<std::uint8_t> bmp(fileBytes, 0x40);
    // Writes a 32-bit value in little-endian order, as BMP headers require.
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
    // A positive height marks the rows as stored bottom-up.
    put32(22, static_cast<std::uint32_t>(height));
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, pixelBytes);
    return bmp;
}

// A live room (which opens live.db in a program folder of its own) with fake video engines on
// virtual time pinned to 9 December 2026, 10:30:00, and one mode panel made in a host form once
// the test has stored its content.
template <class Panel> class CP1PanelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp swaps the trailing XXXXXX for a unique suffix and creates the folder, so tests
        // that run side by side never share a database or config.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "plumvane-panP1-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        std::filesystem::create_directories(m_root / "home");
        std::filesystem::create_directories(m_root / "config");
        // The environment is redirected before the room opens, so live.db and the config are
        // created inside the temporary folder.
        setenv("PLUMVANE_HOME", (m_root / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        m_app.SetConfigPath((m_root / "home" / "config.ini").string());
        ptest::UseFakeMediaBackend();
        ptest::EnableVirtualTime(CLocalDateTime{2026, 12, 9, 10, 30, 0, 0, 3});
        WriteConfigText("update_day", "2026年12月9日");
        // The room opens only after virtual time and the update_day setting are in place, because
        // it may read both while it opens.
        ASSERT_NE(m_room.Open(), 0);
        ptest::RunUntilIdle();
        ASSERT_NE(m_host.Open(), 0);
        m_host.Move(0, 0, 1200, 600);
        // Sets up the layout units that panel widths are measured in.
        InitAutoLayout(15);
    }

    void TearDown() override {
        // The panel goes before the host form, since its window lives inside that form.
        m_panel.reset();
        if (m_host.HasWindow())
            m_host.Destroy();
        if (m_room.HasWindow())
            m_room.Destroy();
        ptest::RunUntilIdle();
        // Takes back the fake media backend so later tests start without it.
        SetMediaBackendFactory(nullptr);
        ptest::DisableVirtualTime();
        unsetenv("PLUMVANE_HOME");
        unsetenv("XDG_CONFIG_HOME");
        // remove_all is given an error_code, so a folder that cannot be fully deleted does not
        // throw out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    // Makes the panel's window, as the controller does when it opens.
    Panel& CreatePanel() {
        // The panel object is created once and reused, so CreatePanel after Destroy reopens the
        // same object, as the reopen tests rely on.
        if (!m_panel)
            m_panel = std::make_unique<Panel>();
        // The 1x1 size is only a placeholder: the panel lays itself out and sets its own size.
        EXPECT_TRUE(m_panel->Create(m_host, 15, 10, 1, 1));
        return *m_panel;
    }

    // Closes and opens the panel's window again, as a controller opened a second time does.
    void RecreatePanel() {
        // Requires CreatePanel to have run first, since m_panel is not checked for null here.
        m_panel->Destroy();
        EXPECT_TRUE(m_panel->Create(m_host, 15, 10, 1, 1));
    }

    std::string WriteBmp(const std::string& name, int width, int height) const {
        const std::vector<std::uint8_t> bytes = P1MakeSolidBmp(width, height);
        const std::filesystem::path path = m_root / name;
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    // A file whose content does not matter (the fake video engine only needs it to exist).
    std::string MakeFile(const std::string& name) const {
        const std::filesystem::path path = m_root / name;
        std::ofstream(path) << "x";
        return path.string();
    }

    std::string MissingPath(const std::string& name) const { return (m_root / name).string(); }

    // Adds a 20x20 grey picture sprite on the given layer and returns the canvas's id for it.
    int AddPicture(const std::string& name, int layer, int x = 0, int y = 0) {
        CSpriteSpec spec;
        spec.SetPicture(P1MakeSolidBmp(20, 20));
        spec.SetLayer(layer);
        return m_room.GetCanvas().AddSprite(spec, x, y, 0, name);
    }

    std::vector<std::string> SortedNames() const {
        std::vector<std::string> names;
        for (const CSpriteRecord& sprite : m_room.GetCanvas().ListSprites())
            names.push_back(sprite.name);
        // Sorted so that comparisons do not depend on the canvas's order.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::optional<CSpriteRecord> FindSprite(const std::string& name) const {
        const int id = m_room.GetCanvas().FindSpriteByName(name);
        // A negative id from the name lookup means no sprite with that name.
        if (id < 0)
            return std::nullopt;
        return m_room.GetCanvas().FindSprite(id);
    }

    bool HasSprite(const std::string& name) const { return FindSprite(name).has_value(); }

    static bool RunSql(const std::string& sql) { return g_liveDatabase.Execute(sql) == 0; }

    static std::int64_t QueryInt(const std::string& sql) {
        CSqlStatement statement = g_liveDatabase.RunQuery(sql);
        // Returns -1 when the query yields no row, which cannot be told apart from a stored -1.
        return statement.Step() == SQL_STEP_ROW ? statement.ColumnInt64(0) : -1;
    }

    static std::vector<std::string> ComboTexts(const CComboBox& box) {
        std::vector<std::string> texts;
        for (int i = 0; i < box.GetCount(); ++i)
            texts.push_back(box.GetItemText(i));
        return texts;
    }

    static std::vector<int> ComboData(const CComboBox& box) {
        std::vector<int> data;
        for (int i = 0; i < box.GetCount(); ++i)
            data.push_back(box.GetItemData(i));
        return data;
    }

    // The enabled state of the panel's buttons by tag, as "1" and "0".
    std::string ButtonStates() {
        std::string states;
        // Tags run from 1 to BUTTON_COUNT, so character i of the result belongs to tag i + 1.
        for (int tag = 1; tag <= Panel::BUTTON_COUNT; ++tag)
            states += m_panel->GetButton(tag).IsEnabled() ? '1' : '0';
        return states;
    }

    std::filesystem::path m_root;
    CAssistantAppBase m_app;
    CLiveRoomForm m_room;
    CWinForm m_host;
    std::unique_ptr<Panel> m_panel;
};
