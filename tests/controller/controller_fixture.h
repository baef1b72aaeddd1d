#pragma once

#include "config/app_config.h"
#include "config/settings.h"
#include "controller/live_controller_form.h"
#include "liveroom/live_room_form.h"
#include "platform/core/clock.h"
#include "platform/media/media_player.h"
#include "platform/testing/platform_test.h"
#include "support/live_room_form_probe.h"
#include "support/live_room_test_env.h"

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

namespace controllertest {

// A solid-colour 24-bit BMP, under the name these tests know it by.
inline std::vector<std::uint8_t> SolidBmp(int width, int height) {
    return testenv::MakeSolidBmp(width, height);
}

// The live room opened in a program folder of its own (config.ini and a real live.db there),
// with fake video engines, on virtual time. The controller is opened by each test, after it has
// written the settings it needs.
class CControllerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(m_env.StartRoomSurroundings("controller", m_app));
        m_root = m_env.GetRoot();
        ASSERT_NO_FATAL_FAILURE(testenv::CLiveRoomTestEnv::OpenRoom(m_room));
    }

    void TearDown() override {
        Controller().Destroy();
        if (m_room.HasWindow())
            m_room.Destroy();
        ptest::RunUntilIdle();
        m_env.Finish();
    }

    CLiveControllerForm& Controller() { return CLiveRoomFormProbe(m_room).GetLiveController(); }

    // Opens the controller from the tray's path and lets its first activation and the notices
    // it posts run.
    void OpenController() {
        m_room.OpenLiveController();
        ptest::UserActivate(Controller());
        ptest::RunUntilIdle();
    }

    std::string ConfigPath() const { return m_env.ConfigPath(); }

    std::string ReadConfigFile() const { return testenv::ReadWholeFile(ConfigPath()); }

    // A solid picture file in the test's folder.
    std::string MakePicture(const std::string& name, int width = 60, int height = 40) const {
        return testenv::WriteBytes(m_root / name, SolidBmp(width, height));
    }

    std::string MakeFile(const std::string& name) const {
        return testenv::WriteDummyFile(m_root / name);
    }

    int CountSprites(const std::string& name) const {
        int count = 0;
        for (const CSpriteRecord& sprite : m_room.GetCanvas().ListSprites())
            count += sprite.name == name ? 1 : 0;
        return count;
    }

    int CountSpritesWithPrefix(const std::string& prefix) const {
        int count = 0;
        for (const CSpriteRecord& sprite : m_room.GetCanvas().ListSprites())
            count += sprite.name.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    // Where the named sprite sits; (-1, -1) when there is none.
    std::pair<int, int> SpritePositionOf(const std::string& name) const {
        const int id = m_room.GetCanvas().FindSpriteByName(name);
        if (id < 0)
            return {-1, -1};
        const auto sprite = m_room.GetCanvas().FindSprite(id);
        return {sprite->x, sprite->y};
    }

    std::vector<std::string> SpriteNames() const {
        return testenv::SortedSpriteNames(m_room.GetCanvas());
    }

    // The texts of every modal shown so far.
    std::vector<std::string> ModalTexts() const {
        std::vector<std::string> texts;
        for (const ptest::CModalCall& call : ptest::GetModalCalls())
            texts.push_back(call.text);
        return texts;
    }

    testenv::CLiveRoomTestEnv m_env;
    std::filesystem::path m_root;
    CAssistantAppBase m_app;
    CLiveRoomForm m_room;
};

} // namespace controllertest
