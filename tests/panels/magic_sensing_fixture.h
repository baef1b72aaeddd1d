#pragma once

#include "config/app_config.h"
#include "config/settings.h"
#include "liveroom/live_room_form.h"
#include "platform/core/clock.h"
#include "platform/drawing/sprite_spec.h"
#include "platform/forms/win_form.h"
#include "platform/testing/platform_test.h"
#include "support/live_room_test_env.h"
#include "widgets/auto_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A config.ini of its own in a temp folder, virtual time pinned to 9 December 2026 10:30:00
// (Asia/Shanghai), and a host form for a panel. The live room is opened only by the tests that
// need its canvas.
class CMagicSensingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(m_env.StartRoomSurroundings("magic", m_app));
        m_root = m_env.GetRoot();
        ASSERT_NE(m_host.Open(), 0);
        m_host.Move(0, 0, 1200, 600);
        InitAutoLayout(15);
    }

    void TearDown() override {
        if (m_host.HasWindow())
            m_host.Destroy();
        if (m_room.HasWindow())
            m_room.Destroy();
        ptest::RunUntilIdle();
        m_env.Finish();
    }

    std::string ConfigPath() const { return m_env.ConfigPath(); }

    void OpenRoom() { testenv::CLiveRoomTestEnv::OpenRoom(m_room); }

    std::string WriteBmp(const std::string& name, int width, int height) const {
        return testenv::WriteBytes(m_root / name, testenv::MakeSolidBmp(width, height));
    }

    std::string MissingPath(const std::string& name) const { return (m_root / name).string(); }

    // The raw value of a key as stored in config.ini, read with a reader of the test's own;
    // "(missing)" when the key is not there.
    std::string RawValue(const std::string& key) const {
        std::ifstream file(ConfigPath());
        std::string line;
        std::string found = "(missing)";
        while (std::getline(file, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.rfind(key + "=", 0) == 0)
                found = line.substr(key.size() + 1);
        }
        return found;
    }

    testenv::CLiveRoomTestEnv m_env;
    std::filesystem::path m_root;
    CAssistantAppBase m_app;
    CWinForm m_host;
    CLiveRoomForm m_room;
};
