#pragma once

#include "config/app_config.h"
#include "config/settings.h"
#include "data/live_database.h"
#include "liveroom/live_room_form.h"
#include "platform/core/clock.h"
#include "platform/forms/win_form.h"
#include "platform/media/media_player.h"
#include "platform/testing/fake_media.h"
#include "platform/testing/platform_test.h"
#include "support/live_room_test_env.h"
#include "widgets/auto_layout.h"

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

// A live room (which opens live.db in a program folder of its own) with fake video engines on
// virtual time pinned to 9 December 2026, 10:30:00, and one mode panel made in a host form once
// the test has stored its content.
template <class Panel> class CModePanelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(m_env.StartRoomSurroundings("panel", m_app));
        m_root = m_env.GetRoot();
        ASSERT_NO_FATAL_FAILURE(testenv::CLiveRoomTestEnv::OpenRoom(m_room));
        ASSERT_NE(m_host.Open(), 0);
        m_host.Move(0, 0, 1200, 600);
        InitAutoLayout(15);
    }

    void TearDown() override {
        m_panel.reset();
        if (m_host.HasWindow())
            m_host.Destroy();
        if (m_room.HasWindow())
            m_room.Destroy();
        ptest::RunUntilIdle();
        ptest::UseModuleMediaBackend();
        m_env.Finish();
    }

    // Makes the panel's window, as the controller does when it opens.
    Panel& CreatePanel() {
        if (!m_panel)
            m_panel = std::make_unique<Panel>();
        m_panel->SetLiveRoom(&m_room);
        EXPECT_TRUE(m_panel->Create(m_host, 15, 10, 1, 1));
        return *m_panel;
    }

    // Closes and opens the panel's window again, as a controller opened a second time does.
    void RecreatePanel() {
        m_panel->Destroy();
        EXPECT_TRUE(m_panel->Create(m_host, 15, 10, 1, 1));
    }

    std::string WriteBmp(const std::string& name, int width, int height) const {
        return testenv::WriteBytes(m_root / name, testenv::MakeSolidBmp(width, height));
    }

    // A file whose content does not matter (the fake video engine only needs it to exist).
    std::string MakeFile(const std::string& name) const {
        return testenv::WriteDummyFile(m_root / name);
    }

    std::string MissingPath(const std::string& name) const { return (m_root / name).string(); }

    int AddPicture(const std::string& name, int layer, int x = 0, int y = 0) {
        CSpriteSpec spec;
        spec.SetPicture(testenv::MakeSolidBmp(20, 20));
        spec.SetLayer(layer);
        return m_room.GetCanvas().AddSprite(spec, x, y, 0, name);
    }

    std::vector<std::string> SortedNames() const {
        return testenv::SortedSpriteNames(m_room.GetCanvas());
    }

    std::optional<CSpriteRecord> FindSprite(const std::string& name) const {
        const int id = m_room.GetCanvas().FindSpriteByName(name);
        if (id < 0)
            return std::nullopt;
        return m_room.GetCanvas().FindSprite(id);
    }

    bool HasSprite(const std::string& name) const { return FindSprite(name).has_value(); }

    static bool RunSql(const std::string& sql) { return g_liveDatabase.Execute(sql) == 0; }

    static std::int64_t QueryInt(const std::string& sql) {
        CSqlStatement statement = g_liveDatabase.RunQuery(sql);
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
        for (int tag = 1; tag <= Panel::BUTTON_COUNT; ++tag)
            states += m_panel->GetButton(tag).IsEnabled() ? '1' : '0';
        return states;
    }

    testenv::CLiveRoomTestEnv m_env;
    std::filesystem::path m_root;
    CAssistantAppBase m_app;
    CLiveRoomForm m_room;
    CWinForm m_host;
    std::unique_ptr<Panel> m_panel;
};
