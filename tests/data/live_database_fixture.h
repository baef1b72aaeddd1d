#pragma once

#include "data/live_database.h"
#include "platform/core/clock.h"
#include "platform/system/files.h"
#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

// A temp program folder with a fresh live.db made by the start-up sequence, and a frozen clock
// at 2024-03-01 15:30:00 so every stamp written "now" is known.
class CLiveDatabaseTest : public ::testing::Test {
protected:
    static constexpr std::int64_t STAMP_NOW = 20240301153000;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = std::filesystem::temp_directory_path() /
                   ("plumvane_data_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        ptest::SetProgramFolder(m_folder.string());
        ptest::EnableVirtualTime(CLocalDateTime{2024, 3, 1, 15, 30, 0, 0, 5});
        if (OpenOnSetUp()) {
            // Braced: the assertion macro ends in an else of its own.
            ASSERT_EQ(StartLiveDatabase(), DB_OPEN_CREATED);
        }
    }

    void TearDown() override {
        CloseLiveDatabase();
        ptest::DisableVirtualTime();
        ptest::SetProgramFolder("");
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

    virtual bool OpenOnSetUp() const { return true; }

    std::filesystem::path GetDatabasePath() const { return m_folder / "src/data/live.db"; }

    // Runs a statement the records do not offer; true when it completed.
    static bool RunSql(const std::string& sql) { return g_liveDatabase.Execute(sql) == 0; }

    // Column 0 of every row of a query, as texts.
    static std::vector<std::string> QueryTexts(const std::string& sql) {
        std::vector<std::string> texts;
        CSqlStatement statement = g_liveDatabase.RunQuery(sql);
        while (statement.Step() == SQL_STEP_ROW)
            texts.push_back(statement.ColumnText(0));
        return texts;
    }

    static std::int64_t QueryInt64(const std::string& sql) {
        CSqlStatement statement = g_liveDatabase.RunQuery(sql);
        return statement.Step() == SQL_STEP_ROW ? statement.ColumnInt64(0) : -1;
    }

    std::filesystem::path m_folder;
};
