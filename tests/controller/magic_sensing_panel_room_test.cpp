// The streamer's paths from the magic-sensing and custom-module panels through the controller
// onto the live room.
#include "controller/custom_module_panel.h"
#include "controller_fixture.h"
#include "displays/layers.h"
#include "panels/magic_sensing_panel.h"
#include "platform/testing/virtual_time.h"
#include "support/custom_module_panel_probe.h"
#include "support/live_controller_form_probe.h"
#include "support/live_room_test_env.h"
#include "support/magic_sensing_panel_probe.h"
#include "support/picture_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

class MagicSensingPanelRoomTest : public controllertest::CControllerFixture {
protected:
    std::optional<CSpriteRecord> Find(const std::string& name) const {
        const int id = m_room.GetCanvas().FindSpriteByName(name);
        if (id < 0)
            return std::nullopt;
        return m_room.GetCanvas().FindSprite(id);
    }
    CMagicSensingPanel& Magic() { return CLiveControllerFormProbe(Controller()).GetMagicPanel(); }
    CCustomModulePanel& Custom() {
        return CLiveControllerFormProbe(Controller()).GetCustomModulePanel();
    }
};

TEST_F(MagicSensingPanelRoomTest, AGameRunsFromRuleToAnswersToClear) {
    WriteConfigText("model", "1");
    OpenController();
    ASSERT_TRUE(Magic().IsVisible());

    ptest::UserType(CMagicSensingPanelProbe(Magic()).GetRuleEdit(), "心里默想一件事");
    ptest::UserClick(CMagicSensingPanelProbe(Magic()).GetStartButton());
    ptest::RunUntilIdle();
    std::optional<CSpriteRecord> rule = Find("sq_01");
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->layer, LAYER_MAGIC_RULE);
    EXPECT_EQ(rule->x, 15);
    EXPECT_EQ(rule->y, 100);
    EXPECT_EQ(rule->text, "心里默想一件事");

    ptest::UserSpin(CMagicSensingPanelProbe(Magic()).GetClearTimeEdit(), -2); // 3 seconds
    ptest::UserClick(CMagicSensingPanelProbe(Magic()).GetResultButton());
    std::optional<CSpriteRecord> answer = Find("sq_02");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->layer, LAYER_MAGIC_RESULT);
    EXPECT_EQ(answer->y, 450);
    EXPECT_EQ(answer->lifetimeLeftMs, 3000);
    EXPECT_FALSE(answer->text.empty());

    // The rule goes with 清除; the answer stays until its time is up.
    ptest::UserClick(CMagicSensingPanelProbe(Magic()).GetClearButton());
    EXPECT_FALSE(Find("sq_01").has_value());
    EXPECT_TRUE(Find("sq_02").has_value());
    ptest::AdvanceVirtualTime(3100);
    EXPECT_FALSE(Find("sq_02").has_value());
}

TEST_F(MagicSensingPanelRoomTest, APictureRuleReplacesTheTextRuleAndClearsTheContent) {
    WriteConfigText("model", "1");
    OpenController();
    ptest::UserClick(CMagicSensingPanelProbe(Magic()).GetStartButton());
    ASSERT_EQ(CountSprites("sq_01"), 1);

    CSpriteSpec spec;
    spec.SetPicture(controllertest::SolidBmp(20, 20));
    spec.SetLayer(LAYER_CONTENT);
    m_room.GetCanvas().AddSprite(spec, 0, 0, 0, "edu_cec");

    ptest::UserClick(CMagicSensingPanelProbe(Magic()).GetClearButton());
    ptest::UserClick(CMagicSensingPanelProbe(Magic()).GetPictureRadio());
    ptest::AnswerMessageBox(IDYES); // the built-in rule picture
    ptest::UserClick(CMagicSensingPanelProbe(Magic()).GetStartButton());
    EXPECT_EQ(CountSprites("edu_cec"), 0);
    std::optional<CSpriteRecord> rule = Find("sq_01");
    ASSERT_TRUE(rule.has_value());
    EXPECT_TRUE(rule->hasPicture);

    // A picture chosen while the game runs goes on air in place of the one shown.
    const std::string picture = MakePicture("rule.bmp", 84, 56);
    ptest::AnswerOpenFile(picture);
    ptest::UserClick(CMagicSensingPanelProbe(Magic()).GetPictureButton());
    EXPECT_EQ(CountSprites("sq_01"), 1);
    rule = Find("sq_01");
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->naturalWidth, 84);
    EXPECT_EQ(rule->scaleX, 5000);

    // One that cannot be decoded leaves the rule on air as it is, and a box names the file.
    for (const auto& [name, bytes] : {std::pair{"cut.png", testenv::MakeCutShortPng()},
                                      std::pair{"drawing.emf", testenv::MakeEmfHeader()}}) {
        SCOPED_TRACE(name);
        const std::string path = testenv::WriteBytes(m_root / name, bytes);
        ptest::AnswerOpenFile(path);
        ptest::AnswerMessageBox(IDOK);
        ptest::UserClick(CMagicSensingPanelProbe(Magic()).GetPictureButton());
        EXPECT_EQ(CountSprites("sq_01"), 1);
        rule = Find("sq_01");
        ASSERT_TRUE(rule.has_value());
        EXPECT_TRUE(rule->hasPicture);
        EXPECT_EQ(rule->naturalWidth, 84);
        EXPECT_EQ(rule->naturalHeight, 56);
        EXPECT_EQ(rule->scaleX, 5000);
        ASSERT_FALSE(ptest::GetModalCalls().empty());
        EXPECT_NE(ptest::GetModalCalls().back().text.find(path), std::string::npos);
        EXPECT_EQ(ptest::GetPendingAnswerCount(), 0);
    }
}

TEST_F(MagicSensingPanelRoomTest, CustomModulesGoOnTheRoomAndAreClearedTogether) {
    OpenController();
    ptest::UserType(CCustomModulePanelProbe(Custom()).GetTextEdit(), "关注主播");
    ptest::UserClick(CCustomModulePanelProbe(Custom()).GetAddButton());
    ptest::UserClick(CCustomModulePanelProbe(Custom()).GetPictureRadio());
    ptest::AnswerOpenFile(MakePicture("logo.bmp", 64, 36));
    ptest::UserClick(CCustomModulePanelProbe(Custom()).GetPictureButton());
    ptest::UserClick(CCustomModulePanelProbe(Custom()).GetAddButton());
    EXPECT_EQ(CountSpritesWithPrefix("cus_"), 2);

    ptest::AnswerMessageBox(IDNO);
    ptest::UserClick(CCustomModulePanelProbe(Custom()).GetClearButton());
    EXPECT_EQ(CountSpritesWithPrefix("cus_"), 2);
    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CCustomModulePanelProbe(Custom()).GetClearButton());
    EXPECT_EQ(CountSpritesWithPrefix("cus_"), 0);
}

} // namespace
