#pragma once

#include "data/live_database.h"
#include "manager/editor_page.h"
#include "platform/controls/checked_list_box.h"
#include "platform/core/clock.h"
#include "platform/forms/win_form.h"
#include "platform/media/media_player.h"
#include "platform/testing/fake_media.h"
#include "platform/testing/platform_test.h"
#include "support/editor_page_probe.h"
#include "support/live_room_test_env.h"
#include "support/query_list_panel_probe.h"
#include "widgets/auto_layout.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

// An editor page in a shown form over a fresh live.db in a temp program folder, with the clock
// frozen at 2024-03-01 15:30:00 and every status text the page raises recorded.
template <class Editor> class CEditorPageTest : public ::testing::Test {
protected:
    static constexpr std::int64_t STAMP_NOW = 20240301153000;
    static constexpr int PAGE_FRAME_HEIGHT = 54;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(m_env.CreateTestNamedFolder("editor"));
        m_folder = m_env.GetRoot();
        m_env.UseProgramFolder(m_folder);
        m_env.StartVirtualTime(CLocalDateTime{2024, 3, 1, 15, 30, 0, 0, 5});
        ptest::UseFakeMediaBackend();
        ASSERT_EQ(StartLiveDatabase(), DB_OPEN_CREATED);

        // The page gets what a maximised data manager gives it on a 1280 x 1024 screen: the
        // form's client area less its tab bar and status bar.
        m_form.SetShowState(CWinForm::SHOW_MAXIMIZED);
        ASSERT_NE(m_form.Open(), 0);
        InitAutoLayout(20);
        m_editor = std::make_unique<Editor>();
        m_editor->Bind(EVT_EDITOR_STATUS, [this](CObjectBase&, int, const std::string& text) {
            m_status.push_back(text);
            return 0;
        });
        ASSERT_TRUE(m_editor->Create(m_form, 0, 0, m_form.GetClientWidth(),
                                     m_form.GetClientHeight() - PAGE_FRAME_HEIGHT));
    }

    void TearDown() override {
        m_editor.reset();
        m_form.Destroy();
        ptest::UseModuleMediaBackend();
        CloseLiveDatabase();
        m_env.Finish();
    }

    // A small solid-grey BMP in the temp folder; returns its path.
    std::string WritePicture(const std::string& name) const {
        return testenv::WriteBytes(m_folder / name, testenv::MakeSolidBmp(4, 2, 0x80));
    }

    static bool RunSql(const std::string& sql) { return g_liveDatabase.Execute(sql) == 0; }

    // Every row of a query, its columns joined by "|".
    static std::vector<std::string> QueryRows(const std::string& sql) {
        std::vector<std::string> rows;
        CSqlStatement statement = g_liveDatabase.RunQuery(sql);
        while (statement.Step() == SQL_STEP_ROW) {
            std::string row;
            for (int column = 0; column < sqlite3_column_count(statement.GetHandle()); ++column)
                row += (column ? "|" : "") + statement.ColumnText(column);
            rows.push_back(row);
        }
        return rows;
    }

    // Title and text of each balloon shown since the first `from` ones.
    static std::vector<std::string> BalloonTexts(std::size_t from = 0) {
        std::vector<std::string> texts;
        const auto& balloons = ptest::GetBalloons();
        for (std::size_t i = from; i < balloons.size(); ++i)
            texts.push_back(balloons[i].title + balloons[i].text);
        return texts;
    }

    std::string LastStatus() const { return m_status.empty() ? std::string() : m_status.back(); }

    // The texts of the page's list panel, top to bottom.
    std::vector<std::string> ListedRows() {
        std::vector<std::string> rows;
        CCheckedListBox& list =
            CQueryListPanelProbe(CEditorPageProbe(*m_editor).GetListPanel()).GetList();
        for (int row = 0; row < list.GetCount(); ++row)
            rows.push_back(list.GetItemText(row));
        return rows;
    }

    testenv::CLiveRoomTestEnv m_env;
    std::filesystem::path m_folder;
    CWinForm m_form;
    std::unique_ptr<Editor> m_editor;
    std::vector<std::string> m_status;
};

// Every control lies right of the page's list panel and inside the page's client area.
inline void ExpectBesideListPanel(const CWinControl& page, const CWinControl& listPanel,
                                  const std::vector<const CWinControl*>& controls) {
    const int listRight = listPanel.GetLeft() + listPanel.GetWidth();
    for (const CWinControl* control : controls) {
        SCOPED_TRACE(control->GetText() + " " + control->GetToolTip());
        EXPECT_GT(control->GetWidth(), 0);
        EXPECT_GT(control->GetHeight(), 0);
        EXPECT_GE(control->GetLeft(), listRight);
        EXPECT_GE(control->GetTop(), 0);
        EXPECT_LE(control->GetLeft() + control->GetWidth(), page.GetClientWidth());
        EXPECT_LE(control->GetTop() + control->GetHeight(), page.GetClientHeight());
    }
}
