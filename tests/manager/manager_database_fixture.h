#pragma once

#include "data/live_database.h"
#include "platform/core/clock.h"
#include "platform/forms/win_form.h"
#include "platform/media/media_player.h"
#include "platform/testing/fake_media.h"
#include "platform/testing/platform_test.h"
#include "support/live_room_test_env.h"
#include "widgets/auto_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

// The live room's stand-in: a framed form of the room's size that others keep clear of.
class CRoomStandIn : public CWinForm {
public:
    int GetDesignWidth() const override { return 450; }
    int GetDesignHeight() const override { return 800; }
};

// A temp program folder with a fresh live.db and the clock frozen at 2024-03-01 15:30:00, so
// "today" is 20240301 and every stamp written now is known.
class CManagerDatabaseTest : public ::testing::Test {
protected:
    static constexpr std::int64_t STAMP_NOW = 20240301153000;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(m_env.CreateTestNamedFolder("manager"));
        m_folder = m_env.GetRoot();
        m_env.UseProgramFolder(m_folder);
        m_env.StartVirtualTime(CLocalDateTime{2024, 3, 1, 15, 30, 0, 0, 5});
        ptest::UseFakeMediaBackend();
        InitAutoLayout(0);
        if (OpenOnSetUp()) {
            // Braced: the assertion macro ends in an else of its own.
            ASSERT_EQ(StartLiveDatabase(), DB_OPEN_CREATED);
        }
    }

    void TearDown() override {
        ptest::UseModuleMediaBackend();
        CloseLiveDatabase();
        m_env.Finish();
    }

    virtual bool OpenOnSetUp() const { return true; }

    static bool RunSql(const std::string& sql) { return g_liveDatabase.Execute(sql) == 0; }

    // Column 0 of every row, as texts.
    static std::vector<std::string> QueryTexts(const std::string& sql) {
        std::vector<std::string> texts;
        CSqlStatement statement = g_liveDatabase.RunQuery(sql);
        while (statement.Step() == SQL_STEP_ROW)
            texts.push_back(statement.ColumnText(0));
        return texts;
    }

    // A stored row of the table with the name, time stamp and state (other columns filled).
    static void AddRow(const std::string& table, const std::string& name, std::int64_t stamp,
                       int state) {
        const std::string n = "'" + Quote(name) + "'";
        const std::string t = std::to_string(stamp);
        const std::string s = std::to_string(state);
        std::string sql;
        if (table == "live_subject")
            sql = "INSERT INTO live_subject(title,file,answer,word,subtime,substate) VALUES (" + n +
                  ",'/q.png','答','词'," + t + "," + s + ");";
        else if (table == "live_ju")
            sql = "INSERT INTO live_ju(juname,jujson,juday,justate) VALUES (" + n + ",'{}'," + t +
                  "," + s + ");";
        else if (table == "live_edu")
            sql = "INSERT INTO live_edu(eduname,edujson,edutime,edustate) VALUES (" + n + ",'{}'," +
                  t + "," + s + ");";
        else
            sql = "INSERT INTO live_sps(spname,bgpimg,spimgs,way,sptime,spstate) VALUES (" + n +
                  ",'','{}',0," + t + "," + s + ");";
        ASSERT_TRUE(RunSql(sql)) << sql;
    }

    static std::string Quote(const std::string& text) {
        std::string quoted;
        for (char c : text) {
            quoted += c;
            if (c == '\'')
                quoted += '\'';
        }
        return quoted;
    }

    // A small solid-grey BMP in the temp folder; returns its path.
    std::string WritePicture(const std::string& name) const {
        return testenv::WriteBytes(m_folder / name, testenv::MakeSolidBmp(4, 2, 0x80));
    }

    testenv::CLiveRoomTestEnv m_env;
    std::filesystem::path m_folder;
};
