#pragma once

#include "config/app_config.h"
#include "config/settings.h"
#include "data/live_database.h"
#include "data/nine_grid_round_record.h"
#include "liveroom/live_room_form.h"
#include "panels/nine_grid_panel.h"
#include "platform/core/clock.h"
#include "platform/drawing/sprite_spec.h"
#include "platform/forms/win_form.h"
#include "platform/media/media_player.h"
#include "platform/testing/platform_test.h"
#include "support/live_room_test_env.h"
#include "support/nine_grid_panel_probe.h"
#include "support/nine_grid_prize_strip_probe.h"
#include "widgets/auto_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the panel raised, in order.
struct CNineGridPanelEvent {
    std::string kind; // "mount", "draw", "clear"
    std::string name;
    int number = 0;
    std::vector<std::string> items;
    int id = 0;
    bool sameButton = false;
    int mode = 0;
};

// The nine-grid panel in a host form beside a live room of its own (which opens live.db in a
// temp program folder), on virtual time pinned to 9 December 2026, 10:30:00. The panel's three
// events are recorded; a test may add work to the draw handler.
class CNineGridPanelTest : public ::testing::Test {
protected:
    static constexpr std::int64_t DAY = 20261209;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(m_env.StartRoomSurroundings("nine-grid-panel", m_app));
        m_root = m_env.GetRoot();
        ASSERT_NO_FATAL_FAILURE(testenv::CLiveRoomTestEnv::OpenRoom(m_room));
        m_picture = WritePicture("prize.bmp");
        ASSERT_NE(m_host.Open(), 0);
        m_host.Move(0, 0, 900, 400);
        InitAutoLayout(15);
        m_panel = std::make_unique<CNineGridPanel>();
        m_panel->SetLiveRoom(&m_room);
        BindRecorders();
    }

    void TearDown() override {
        m_panel.reset();
        m_host.Destroy();
        if (m_room.HasWindow())
            m_room.Destroy();
        ptest::RunUntilIdle();
        m_env.Finish();
    }

    void BindRecorders() {
        m_panel->Bind(
            EVT_NINEGRID_MOUNT,
            [this](CObjectBase&, int, const std::string& name, int number,
                   const CTextArray& items) {
                m_events.push_back({"mount", name, number, items, 0, false, 0});
                m_namesAtMount = SpriteNames();
                return 0;
            },
            1);
        m_panel->Bind(
            EVT_NINEGRID_DRAW,
            [this](CObjectBase&, int, int id, CPushButton& button, int mode) {
                m_events.push_back(
                    {"draw",
                     "",
                     0,
                     {},
                     id,
                     button.IsSameControl(CNineGridPanelProbe(*m_panel).GetDrawButton()),
                     mode});
                // As the live room's draw does: the button is off while the draw runs and on
                // again when it ends.
                button.SetDisabled(true);
                if (m_duringDraw)
                    m_duringDraw();
                button.SetEnabled(true);
                return 0;
            },
            1);
        m_panel->Bind(
            EVT_NINEGRID_CLEAR,
            [this](CObjectBase&, int) {
                m_events.push_back({"clear", "", 0, {}, 0, false, 0});
                return 0;
            },
            1);
    }

    void CreatePanel() { ASSERT_TRUE(m_panel->Create(m_host, 0, 0, 10, 10)); }

    std::string WritePicture(const std::string& name) const {
        return testenv::WriteBytes(m_root / name, testenv::MakeSolidBmp(20, 20));
    }

    // A prize item text as the round editor stores it.
    static std::string ItemText(int n, const std::string& picture) {
        return "{\"name\":\"奖品" + std::to_string(n) + "\",\"img\":\"" + picture +
               "\",\"price\":" + std::to_string(n) + "}";
    }

    // The round document of a round with itemCount prizes, all showing the picture.
    std::string RoundDocument(std::int64_t day, int number, const std::string& name, int itemCount,
                              const std::string& picture) const {
        std::string items;
        for (int i = 0; i < itemCount; ++i)
            items += (i ? "," : "") + ItemText(i + 1, picture);
        return "{\"day\":" + std::to_string(day) + ",\"index\":" + std::to_string(number) +
               ",\"name\":\"" + name + "\",\"msg\":\"\",\"imgs\":[" + items + "]}";
    }

    // Stores an enabled round stamped at the day's 12:00 unless a stamp is given.
    void AddRound(int number, int itemCount = 9, std::int64_t stamp = DAY * 1000000 + 120000) {
        const std::string name = "局" + std::to_string(number);
        ASSERT_TRUE(InsertRound(stamp, number, name,
                                RoundDocument(stamp, number, name, itemCount, m_picture)));
    }

    static void RunSql(const std::string& sql) { ASSERT_EQ(g_liveDatabase.Execute(sql), 0) << sql; }

    // Enabled state of 挂载开局, 开, 下一局, 清除 as four digits (of the test's own panel unless
    // another is given).
    std::string ButtonStates(CNineGridPanel* other = nullptr) {
        CNineGridPanel& panel = other ? *other : *m_panel;
        std::string states;
        for (CPushButton* button : {&CNineGridPanelProbe(panel).GetMountButton(),
                                    &CNineGridPanelProbe(panel).GetDrawButton(),
                                    &CNineGridPanelProbe(panel).GetNextButton(),
                                    &CNineGridPanelProbe(panel).GetClearButton()})
            states += button->IsEnabled() ? "1" : "0";
        return states;
    }

    std::vector<std::string> ComboTexts(CComboBox& combo) {
        std::vector<std::string> texts;
        for (int i = 0; i < combo.GetCount(); ++i)
            texts.push_back(combo.GetItemText(i));
        return texts;
    }

    std::vector<int> ComboData(CComboBox& combo) {
        std::vector<int> data;
        for (int i = 0; i < combo.GetCount(); ++i)
            data.push_back(combo.GetItemData(i));
        return data;
    }

    // Which strip cells show a picture, as nine digits.
    std::string StripPictures() {
        std::string shown;
        for (int i = 0; i < CNineGridPrizeStrip::CELL_COUNT; ++i)
            shown += CNineGridPrizeStripProbe(CNineGridPanelProbe(*m_panel).GetPrizeStrip())
                             .GetCell(i)
                             .HasBackgroundPicture()
                         ? "1"
                         : "0";
        return shown;
    }

    int AddSprite(const std::string& name, int layer) {
        CSpriteSpec spec;
        spec.SetPicture(testenv::MakeSolidBmp(10, 10));
        spec.SetLayer(layer);
        return m_room.GetCanvas().AddSprite(spec, 0, 0, 0, name);
    }

    std::vector<std::string> SpriteNames() {
        return testenv::SortedSpriteNames(m_room.GetCanvas());
    }

    int CountEvents(const std::string& kind) const {
        return static_cast<int>(std::count_if(
            m_events.begin(), m_events.end(), [&](const auto& e) { return e.kind == kind; }));
    }

    testenv::CLiveRoomTestEnv m_env;
    std::filesystem::path m_root;
    CAssistantAppBase m_app;
    CLiveRoomForm m_room;
    CWinForm m_host;
    std::unique_ptr<CNineGridPanel> m_panel;
    std::string m_picture;
    std::vector<CNineGridPanelEvent> m_events;
    std::vector<std::string> m_namesAtMount;
    std::function<void()> m_duringDraw;
};
