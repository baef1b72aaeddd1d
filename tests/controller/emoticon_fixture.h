/*
 * Shared base for the emoticon controller tests. SetUp makes a temporary program folder, starts
 * virtual time, creates live.db fresh and opens a host form whose design size is 800 by 800.
 * TearDown destroys the host, closes the database and clears the process-wide current emoticon.
 * Static helpers build the JSON document the editor writes and read and insert emoticon rows
 * directly, so tests can prepare the table and then compare it with what the controllers did.
 */
#pragma once

#include "controller/emoticon_document.h"
#include "data/emoticon_table.h"
#include "data/live_database.h"
#include "platform/core/clock.h"
#include "platform/forms/win_form.h"
#include "platform/media/animation_canvas.h"
#include "platform/media/sound_player.h"
#include "platform/testing/platform_test.h"
#include "support/live_room_test_env.h"
#include "support/pcm_wav.h"
#include "support/solid_gif.h"
#include "util/json_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace emotest {

using CBytes = std::vector<std::uint8_t>;

// A GIF whose frames step through red, green and blue, each with the same delay.
inline CBytes SolidGif(int w, int h, int frames = 1, int delayMs = 100) {
    // The colour index cycles with frame % 3, so 4 frames get indexes 0, 1, 2, 0.
    std::vector<gifmake::CSolidFrame> list;
    for (int frame = 0; frame < frames; ++frame)
        list.push_back({frame % 3, delayMs});
    return gifmake::MakeSolidGif(w, h, list);
}

using wavmake::ToneWav;

class CHostForm : public CWinForm {
public:
    int GetDesignWidth() const override { return 800; }
    int GetDesignHeight() const override { return 800; }
};

// A temp program folder with a fresh live.db, virtual time, and a host window.
class CEmoticonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(m_env.CreateFolder("emo"));
        m_root = m_env.GetRoot();
        m_env.UseProgramFolder(m_root);
        m_env.StartVirtualTime(testenv::RoomTestTime());
        // The database must be created new, not reopened, so no rows are left over from another
        // test.
        ASSERT_EQ(StartLiveDatabase(), DB_OPEN_CREATED);
        ASSERT_NE(m_host.Open(), 0);
        ptest::ClearPlayedSounds();
    }

    void TearDown() override {
        // The host is destroyed and queued work is run until idle before the database is closed.
        m_host.Destroy();
        ptest::RunUntilIdle();
        CloseLiveDatabase();
        // The current emoticon lives for the whole program; give the next test a clean one.
        GetCurrentEmoticon().canvas.Reset();
        GetCurrentEmoticon().sprite.Reset();
        m_env.Finish();
    }

    std::string WriteFile(const std::string& name, const CBytes& bytes) {
        return testenv::WriteBytes(m_root / name, bytes);
    }

    // The document the editor writes, as text.
    static std::string Document(const std::string& name, const std::string& gif,
                                const std::string& audio, int sfbl, int ys, int bscd, int type,
                                int value) {
        CJsonDocument document;
        // The keys go in this order: name, gif, audio, sfbl, ys, bscd, type, value; callers pass
        // the values in the same order.
        document.SetText("name", name)
            .SetText("gif", gif)
            .SetText("audio", audio)
            .SetInt("sfbl", sfbl)
            .SetInt("ys", ys)
            .SetInt("bscd", bscd)
            .SetInt("type", type)
            .SetInt("value", value);
        return document.ToText();
    }

    // True only when Execute returns 0.
    static bool RunSql(const std::string& sql) { return g_liveDatabase.Execute(sql) == 0; }

    // Inserts a row and returns its _id.
    static std::int32_t AddRow(const std::string& name, const std::string& documentText) {
        EXPECT_TRUE(InsertEmoticon(name, documentText));
        return SelectLastEmoticonId();
    }

    // (_id, txName) of every row in gallery order.
    static std::vector<std::pair<std::int32_t, std::string>> ReadRows() {
        std::vector<std::pair<std::int32_t, std::string>> rows;
        // Called with id 0 to read every row; column 0 is _id and column 1 is the name.
        CSqlStatement statement = SelectEmoticons(0);
        while (statement.Step() == SQL_STEP_ROW)
            rows.emplace_back(statement.ColumnInt(0), statement.ColumnText(1));
        statement.Finalize();
        return rows;
    }

    static std::string ReadDocumentText(std::int32_t id) {
        CSqlStatement statement = SelectEmoticons(id);
        // Column 2 holds the document text; a missing row gives an empty string.
        std::string text = statement.Step() == SQL_STEP_ROW ? statement.ColumnText(2) : "";
        statement.Finalize();
        return text;
    }

    testenv::CLiveRoomTestEnv m_env;
    std::filesystem::path m_root;
    CHostForm m_host;
};

} // namespace emotest
