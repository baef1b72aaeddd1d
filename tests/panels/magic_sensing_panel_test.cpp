/*
 * Tests CMagicSensingPanel against its config keys and the four events it raises, recorded in
 * m_raised by the handlers bound in CreatePanel. The fixture provides a private config.ini and
 * pinned virtual time. RawValue reads that file back, so tests can tell that showing settings
 * writes nothing while each change is stored at once. Button states follow the rule kind, the rule
 * text and the running flag. Start raises the rule as text or as an image, result raises the
 * answer the answer list picks at the clock, and clear ends the game.
 */
#include "panels/magic_sensing_panel.h"

#include "config/constants.h"
#include "displays/layers.h"
#include "magic_sensing_fixture.h"
#include "platform/testing/virtual_time.h"
#include "support/magic_sensing_panel_probe.h"
#include "util/font_text.h"
#include "widgets/file_choosers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One raised event. value holds the colour for text and result events and the brightness for image
// events. seconds is set only for result events.
struct CRaised {
    std::string kind; // "text", "image", "result", "clear"
    std::string text;
    std::string font;
    int value = 0; // colour or brightness
    int seconds = 0;
};

class MagicSensingPanelTest : public CMagicSensingFixture {
protected:
    // The panel goes first, before the fixture destroys the host form it was created on and the
    // room it was given.
    void TearDown() override {
        m_panel.reset();
        CMagicSensingFixture::TearDown();
    }

    // Handlers are bound before Create and stay bound when the same panel object is destroyed and
    // created again. Each records its arguments and returns 0. The size 1×1 is only a start, since
    // the panel sizes itself.
    CMagicSensingPanel& CreatePanel() {
        m_panel = std::make_unique<CMagicSensingPanel>();
        CMagicSensingPanel& panel = *m_panel;
        panel.SetLiveRoom(&m_room);
        panel.Bind(EVT_MAGIC_RULE_TEXT, [this](CObjectBase&, int, const std::string& text,
                                               const std::string& font, int color) {
            m_raised.push_back({"text", text, font, color, 0});
            return 0;
        });
        panel.Bind(EVT_MAGIC_RULE_IMAGE,
                   [this](CObjectBase&, int, const std::string& path, int brightness) {
                       m_raised.push_back({"image", path, "", brightness, 0});
                       return 0;
                   });
        panel.Bind(EVT_MAGIC_RESULT, [this](CObjectBase&, int, const std::string& text,
                                            const std::string& font, int color, int seconds) {
            m_raised.push_back({"result", text, font, color, seconds});
            return 0;
        });
        panel.Bind(EVT_MAGIC_CLEAR, [this](CObjectBase&, int) {
            m_raised.push_back({"clear", "", "", 0, 0});
            return 0;
        });
        EXPECT_TRUE(panel.Create(m_host, 15, 10, 1, 1));
        return panel;
    }

    // Enabled states of 开始, 显示结果, 清除 as "1" and "0".
    std::string States() const {
        std::string states;
        for (CPushButton* button : {&CMagicSensingPanelProbe(*m_panel).GetStartButton(),
                                    &CMagicSensingPanelProbe(*m_panel).GetResultButton(),
                                    &CMagicSensingPanelProbe(*m_panel).GetClearButton()})
            states += button->IsEnabled() ? '1' : '0';
        return states;
    }

    // A group counts as visible only when all of its controls are.
    bool TextGroupVisible() const {
        return CMagicSensingPanelProbe(*m_panel).GetRuleEdit().IsVisible() &&
               CMagicSensingPanelProbe(*m_panel).GetRuleFontButton().IsVisible() &&
               CMagicSensingPanelProbe(*m_panel).GetRuleColorButton().IsVisible();
    }
    bool PictureGroupVisible() const {
        return CMagicSensingPanelProbe(*m_panel).GetPictureButton().IsVisible() &&
               CMagicSensingPanelProbe(*m_panel).GetPreview().IsVisible() &&
               CMagicSensingPanelProbe(*m_panel).GetBrightnessLabel().IsVisible() &&
               CMagicSensingPanelProbe(*m_panel).GetBrightnessEdit().IsVisible();
    }

    // A 20×20 sprite on LAYER_CONTENT, named so a test can see whether starting a picture rule
    // removes it.
    int AddContentSprite(const std::string& name) {
        CSpriteSpec spec;
        spec.SetPicture(testenv::MakeSolidBmp(20, 20));
        spec.SetLayer(LAYER_CONTENT);
        return m_room.GetCanvas().AddSprite(spec, 0, 0, 0, name);
    }

    // Worked out with the panel's own answer list at the answer clock plus later, so the test
    // follows the same pick as the panel.
    std::string ExpectedAnswer(std::int64_t later = 0) const {
        return CMagicSensingPanelProbe(*m_panel).GetAnswers().PickAnswerAt(
            CMagicAnswerList::GetAnswerClockMs() + later);
    }

    std::unique_ptr<CMagicSensingPanel> m_panel;
    std::vector<CRaised> m_raised;
};

// Defaults: the text rule, g_magicDefaultRule, brightness 0, clear time 5, and only 开始 enabled.
// The hidden preview already carries a picture. Only sq_type is found stored.
TEST_F(MagicSensingPanelTest, FirstStartShowsTheDefaultRuleWithoutStoringIt) {
    CMagicSensingPanel& panel = CreatePanel();
    EXPECT_TRUE(CMagicSensingPanelProbe(panel).GetTextRadio().IsChecked());
    EXPECT_FALSE(CMagicSensingPanelProbe(panel).GetPictureRadio().IsChecked());
    EXPECT_EQ(CMagicSensingPanelProbe(panel).GetRuleEdit().GetText(), g_magicDefaultRule);
    EXPECT_EQ(CMagicSensingPanelProbe(panel).GetBrightnessEdit().GetText(), "0");
    EXPECT_EQ(CMagicSensingPanelProbe(panel).GetClearTimeEdit().GetText(), "5");
    EXPECT_EQ(CMagicSensingPanelProbe(panel).GetHintLabel().GetText(), TEXT_MAGIC_HINT_TEXT);
    EXPECT_EQ(States(), "100");
    EXPECT_TRUE(TextGroupVisible());
    EXPECT_FALSE(CMagicSensingPanelProbe(panel).GetPictureButton().IsVisible());
    EXPECT_FALSE(CMagicSensingPanelProbe(panel).GetPreview().IsVisible());
    EXPECT_TRUE(CMagicSensingPanelProbe(panel).GetPreview().HasBackgroundPicture())
        << "the built-in rule picture";
    EXPECT_EQ(CMagicSensingPanelProbe(panel).GetAnswers().phrases.size(), 370u);
    EXPECT_EQ(RawValue("sq_type"), "1");
    EXPECT_EQ(RawValue("sq_text"), "(missing)");
    EXPECT_EQ(RawValue("sq_time"), "(missing)") << "showing the settings writes nothing back";
    EXPECT_EQ(RawValue("sq_light"), "(missing)");
    // The panel's height is the 开始 button's bottom plus 10.
    EXPECT_GT(panel.GetWidth(), CMagicSensingPanelProbe(panel).GetRuleEdit().GetWidth());
    EXPECT_EQ(panel.GetHeight(), CMagicSensingPanelProbe(panel).GetStartButton().GetTop() +
                                     CMagicSensingPanelProbe(panel).GetStartButton().GetHeight() +
                                     10);
}

// The same stored settings are shown for each sq_type. Type 3 checks neither radio, hides both
// groups and shows an empty hint. A stored colour of -1 shows as COLOR_NONE.
TEST_F(MagicSensingPanelTest, CreationFollowsTheStoredRuleKind) {
    const std::string picture = WriteBmp("rule.bmp", 40, 20);
    WriteConfigText("sq_image", picture);
    WriteConfigText("sq_light", "30");
    WriteConfigText("sq_time", "9");
    WriteConfigText("sq_color", "-1");
    WriteMagicRuleText("存下的规则");
    struct Case {
        const char* type;
        bool text;
        bool picture;
        const char* hint;
    } cases[] = {
        {"1", true, false, TEXT_MAGIC_HINT_TEXT},
        {"2", false, true, TEXT_MAGIC_HINT_PICTURE},
        {"3", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        WriteConfigText("sq_type", c.type);
        m_panel.reset();
        CMagicSensingPanel& panel = CreatePanel();
        EXPECT_EQ(CMagicSensingPanelProbe(panel).GetTextRadio().IsChecked(), c.text);
        EXPECT_EQ(CMagicSensingPanelProbe(panel).GetPictureRadio().IsChecked(), c.picture);
        EXPECT_EQ(TextGroupVisible(), c.text);
        EXPECT_EQ(PictureGroupVisible(), c.picture);
        EXPECT_EQ(CMagicSensingPanelProbe(panel).GetHintLabel().GetText(), c.hint);
        EXPECT_EQ(CMagicSensingPanelProbe(panel).GetRuleEdit().GetText(), "存下的规则");
        EXPECT_EQ(CMagicSensingPanelProbe(panel).GetBrightnessEdit().GetText(), "30");
        EXPECT_EQ(CMagicSensingPanelProbe(panel).GetClearTimeEdit().GetText(), "9");
        EXPECT_EQ(CMagicSensingPanelProbe(panel).GetRuleColorButton().GetColor(),
                  CColorButton::COLOR_NONE);
        EXPECT_TRUE(CMagicSensingPanelProbe(panel).GetPreview().HasBackgroundPicture());
        EXPECT_EQ(States(), "100");
    }
    // With no kind checked, 开始 only starts the game.
    ptest::UserClick(CMagicSensingPanelProbe(*m_panel).GetStartButton());
    EXPECT_TRUE(m_raised.empty());
    EXPECT_TRUE(m_panel->IsRunning());
    EXPECT_EQ(States(), "111");
}

// running is set straight on the answer list, and UpdateButtons reads it. Idle always gives "100".
// While running, 开始 comes back on for a text rule whose text is blank (" \r\n " counts as blank)
// and for kind 3, but not for a text rule with text or for kind 2.
TEST_F(MagicSensingPanelTest, ButtonStatesFollowKindRuleTextAndRunning) {
    CMagicSensingPanel& panel = CreatePanel();
    struct Case {
        int kind;
        const char* text;
        int running;
        const char* states;
    } cases[] = {
        {1, "规则", 0, "100"}, {1, "规则", 1, "011"}, {1, " \r\n ", 1, "111"},
        {1, "", 0, "100"},     {2, "规则", 0, "100"}, {2, "", 1, "011"},
        {3, "规则", 1, "111"}, {3, "规则", 0, "100"},
    };
    for (const Case& c : cases) {
        panel.SetRuleType(c.kind);
        CMagicSensingPanelProbe(panel).GetRuleEdit().SetText(c.text);
        CMagicSensingPanelProbe(panel).GetAnswers().running = c.running;
        panel.UpdateButtons();
        EXPECT_EQ(States(), c.states) << c.kind << " '" << c.text << "' " << c.running;
    }
}

// Start raises and stores the rule with the stored font and colour 0. It marks the game running
// and shows no balloon.
TEST_F(MagicSensingPanelTest, StartingATextRuleStoresTrimmedTextAndRaisesIt) {
    CMagicSensingPanel& panel = CreatePanel();
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetStartButton());
    ASSERT_EQ(m_raised.size(), 1u);
    EXPECT_EQ(m_raised[0].kind, "text");
    EXPECT_EQ(m_raised[0].text, g_magicDefaultRule);
    EXPECT_EQ(m_raised[0].font, GetDefaultFontText());
    EXPECT_EQ(m_raised[0].value, 0);
    EXPECT_EQ(ReadMagicRuleText(), g_magicDefaultRule);
    EXPECT_EQ(ReadMagicRuleFont(), GetDefaultFontText());
    EXPECT_TRUE(panel.IsRunning());
    EXPECT_EQ(States(), "011");
    EXPECT_TRUE(ptest::GetBalloons().empty());

    // Blanking the rule while running enables 开始 again, which only shows the balloon.
    ptest::UserType(CMagicSensingPanelProbe(panel).GetRuleEdit(), "  \n ");
    EXPECT_EQ(States(), "111");
    // With the rule blank while running, 开始 only shows the balloon on the rule edit. Nothing is
    // raised and the game keeps running.
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetStartButton());
    ASSERT_EQ(ptest::GetBalloons().size(), 1u);
    EXPECT_EQ(ptest::GetBalloons()[0].control,
              CMagicSensingPanelProbe(panel).GetRuleEdit().GetHandle());
    EXPECT_EQ(ptest::GetBalloons()[0].title, "提示:");
    EXPECT_EQ(ptest::GetBalloons()[0].text, "请输入游戏规则");
    EXPECT_EQ(m_raised.size(), 1u);
    EXPECT_TRUE(panel.IsRunning());

    ptest::UserType(CMagicSensingPanelProbe(panel).GetRuleEdit(), "  新的规则\n第二行 ");
    EXPECT_EQ(ReadMagicRuleText(), "  新的规则\n第二行 ") << "stored as typed";
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetClearButton());
    // The colour and font are written to config after the clear, and the next start raises them,
    // so start reads them from config each time.
    WriteMagicRuleColor(0x0000FF);
    WriteMagicRuleFont("黑体,20,0,0,0,0,0");
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetStartButton());
    ASSERT_EQ(m_raised.size(), 3u);
    // Start trims surrounding spaces and newlines before raising and storing, but leaves the box
    // as typed.
    EXPECT_EQ(m_raised[2].text, "新的规则\n第二行");
    EXPECT_EQ(m_raised[2].font, "黑体,20,0,0,0,0,0");
    EXPECT_EQ(m_raised[2].value, 0x0000FF);
    EXPECT_EQ(ReadMagicRuleText(), "新的规则\n第二行");
    EXPECT_EQ(CMagicSensingPanelProbe(panel).GetRuleEdit().GetText(), "  新的规则\n第二行 ")
        << "the box keeps its text";
}

// A blank rule while idle shows the balloon without starting.
TEST_F(MagicSensingPanelTest, BlankRuleAtIdleShowsTheBalloonAndStaysIdle) {
    CMagicSensingPanel& panel = CreatePanel();
    ptest::UserType(CMagicSensingPanelProbe(panel).GetRuleEdit(), "   ");
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetStartButton());
    EXPECT_EQ(ptest::GetBalloons().size(), 1u);
    EXPECT_TRUE(m_raised.empty());
    EXPECT_FALSE(panel.IsRunning());
    EXPECT_EQ(States(), "100");
}

// A picture rule whose stored picture is missing asks a yes/no question. No leaves the content
// sprite and the idle state.
TEST_F(MagicSensingPanelTest, StartingAPictureRuleClearsTheRoomAndAsksForAMissingPicture) {
    OpenRoom();
    WriteConfigText("sq_type", "2");
    WriteConfigText("sq_light", "-40");
    WriteConfigText("sq_image", MissingPath("deleted.png"));
    CMagicSensingPanel& panel = CreatePanel();
    AddContentSprite("gds_main");

    ptest::AnswerMessageBox(IDNO);
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetStartButton());
    ASSERT_EQ(ptest::GetModalCalls().size(), 1u);
    EXPECT_EQ(ptest::GetModalCalls()[0].caption, "询问:");
    EXPECT_EQ(ptest::GetModalCalls()[0].text,
              "Hi,您还未选择图片,图片要求>=400*160像素,主要是介绍规则;\n"
              "未选择将以系统默认图片为规则图片;\n是否启用系统默认图片;");
    EXPECT_EQ(ptest::GetModalCalls()[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_TRUE(m_raised.empty());
    EXPECT_FALSE(panel.IsRunning());
    EXPECT_GE(m_room.GetCanvas().FindSpriteByName("gds_main"), 0) << "No clears nothing";

    // Yes raises the image event with an empty path and the stored brightness -40, and removes
    // gds_main from the canvas.
    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetStartButton());
    ASSERT_EQ(m_raised.size(), 1u);
    EXPECT_EQ(m_raised[0].kind, "image");
    EXPECT_EQ(m_raised[0].text, "") << "the built-in rule picture";
    EXPECT_EQ(m_raised[0].value, -40);
    EXPECT_LT(m_room.GetCanvas().FindSpriteByName("gds_main"), 0);
    EXPECT_TRUE(panel.IsRunning());
    EXPECT_EQ(States(), "011");

    // A picture that exists goes on air without a question.
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetClearButton());
    const std::string picture = WriteBmp("rule.bmp", 40, 20);
    WriteConfigText("sq_image", picture);
    AddContentSprite("edu_cec");
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetStartButton());
    // The count stays at the two questions already asked, because the picture exists. edu_cec is
    // removed all the same.
    EXPECT_EQ(ptest::GetModalCalls().size(), 2u);
    ASSERT_EQ(m_raised.size(), 3u);
    EXPECT_EQ(m_raised[2].kind, "image");
    EXPECT_EQ(m_raised[2].text, picture);
    EXPECT_LT(m_room.GetCanvas().FindSpriteByName("edu_cec"), 0);
}

// The result carries the answer of the moment, the default font, colour 0 and 5 seconds.
TEST_F(MagicSensingPanelTest, ResultRaisesTheAnswerOfTheMomentWithTheAnswerSettings) {
    CMagicSensingPanel& panel = CreatePanel();
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetStartButton());
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetResultButton());
    ASSERT_EQ(m_raised.size(), 2u);
    EXPECT_EQ(m_raised[1].kind, "result");
    EXPECT_EQ(m_raised[1].text, ExpectedAnswer());
    EXPECT_EQ(m_raised[1].font, GetDefaultFontText());
    EXPECT_EQ(m_raised[1].value, 0);
    EXPECT_EQ(m_raised[1].seconds, 5);

    const std::string first = m_raised[1].text;
    // One step of virtual time moves the pick to the next phrase, wrapping at 370. The result
    // font, colour and seconds are read from config at the click.
    ptest::AdvanceVirtualTime(1);
    WriteMagicResultFont("楷体,30,1,0,0,0,0");
    WriteMagicResultColor(0x00FF00);
    WriteMagicClearSeconds(12);
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetResultButton());
    ASSERT_EQ(m_raised.size(), 3u);
    EXPECT_EQ(m_raised[2].text, ExpectedAnswer());
    const auto& phrases = CMagicSensingPanelProbe(panel).GetAnswers().phrases;
    const auto at = [&](const std::string& text) {
        return std::find(phrases.begin(), phrases.end(), text) - phrases.begin();
    };
    EXPECT_EQ((at(first) + 1) % 370, at(m_raised[2].text) % 370);
    EXPECT_EQ(m_raised[2].font, "楷体,30,1,0,0,0,0");
    EXPECT_EQ(m_raised[2].value, 0x00FF00);
    EXPECT_EQ(m_raised[2].seconds, 12);
    EXPECT_TRUE(panel.IsRunning());
    EXPECT_EQ(States(), "011");
}

// An empty sq_time shows as 0. The next result uses 5 and writes it back to both the box and
// config.
TEST_F(MagicSensingPanelTest, AnEmptiedClearTimeBecomesFiveSecondsAtTheNextResult) {
    WriteConfigText("sq_time", "");
    CMagicSensingPanel& panel = CreatePanel();
    EXPECT_EQ(CMagicSensingPanelProbe(panel).GetClearTimeEdit().GetText(), "0");
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetStartButton());
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetResultButton());
    ASSERT_EQ(m_raised.size(), 2u);
    EXPECT_EQ(m_raised[1].seconds, 5);
    EXPECT_EQ(CMagicSensingPanelProbe(panel).GetClearTimeEdit().GetText(), "5");
    EXPECT_EQ(RawValue("sq_time"), "5");
}

// Clear raises the clear event and returns to idle.
TEST_F(MagicSensingPanelTest, ClearEndsTheGame) {
    CMagicSensingPanel& panel = CreatePanel();
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetStartButton());
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetClearButton());
    ASSERT_EQ(m_raised.size(), 2u);
    EXPECT_EQ(m_raised[1].kind, "clear");
    EXPECT_FALSE(panel.IsRunning());
    EXPECT_EQ(States(), "100");
}

TEST_F(MagicSensingPanelTest, EveryChangeIsStoredAtOnce) {
    CMagicSensingPanel& panel = CreatePanel();
    // Spinning by 2 from 5 stores 7. Spinning by -10 stops at 1.
    ptest::UserSpin(CMagicSensingPanelProbe(panel).GetClearTimeEdit(), 2);
    EXPECT_EQ(RawValue("sq_time"), "7");
    ptest::UserSpin(CMagicSensingPanelProbe(panel).GetClearTimeEdit(), -10);
    EXPECT_EQ(RawValue("sq_time"), "1") << "the spin stops at 1";
    // The brightness and the picture belong to a picture rule and show with it.
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetPictureRadio());
    ptest::UserSpin(CMagicSensingPanelProbe(panel).GetBrightnessEdit(), -3);
    EXPECT_EQ(RawValue("sq_light"), "-3");

    ptest::AnswerColor(0x0000FF);
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetResultColorButton());
    // 0x0000FF is stored as the decimal 255.
    EXPECT_EQ(RawValue("sqg_color"), "255");
    ptest::AnswerNoColor();
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetResultColorButton());
    EXPECT_EQ(RawValue("sqg_color"), "-1");

    // The picture radio has been checked since the brightness step. Clicking it again stores
    // sq_type 2.
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetPictureRadio());
    EXPECT_EQ(RawValue("sq_type"), "2");
    EXPECT_TRUE(PictureGroupVisible());
    EXPECT_FALSE(CMagicSensingPanelProbe(panel).GetRuleEdit().IsVisible());
    EXPECT_EQ(CMagicSensingPanelProbe(panel).GetHintLabel().GetText(), TEXT_MAGIC_HINT_PICTURE);
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetTextRadio());
    EXPECT_EQ(RawValue("sq_type"), "1");
    EXPECT_TRUE(TextGroupVisible());
}

// Changing the rule colour while running stores it and turns 开始 back on. The game keeps running,
// and a new start raises the new colour.
TEST_F(MagicSensingPanelTest, ARuleColourChangeOffersToPutTheRuleOnAirAgain) {
    CMagicSensingPanel& panel = CreatePanel();
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetStartButton());
    ASSERT_EQ(States(), "011");
    ptest::AnswerColor(0x00FF00);
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetRuleColorButton());
    EXPECT_EQ(RawValue("sq_color"), std::to_string(0x00FF00));
    EXPECT_EQ(States(), "101");
    EXPECT_TRUE(panel.IsRunning());
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetStartButton());
    ASSERT_EQ(m_raised.size(), 2u);
    EXPECT_EQ(m_raised[1].value, 0x00FF00);

    ptest::AnswerNoColor();
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetRuleColorButton());
    EXPECT_EQ(RawValue("sq_color"), "-1");
}

// sq_light is written after CreatePanel, yet 25 is raised, so brightness is read when the picture
// goes on air.
TEST_F(MagicSensingPanelTest, ChoosingAPictureStoresItAndPutsItOnAirWhileRunning) {
    CMagicSensingPanel& panel = CreatePanel();
    WriteConfigText("sq_light", "25");
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetPictureRadio());
    const std::string first = WriteBmp("first.bmp", 40, 20);
    ptest::AnswerOpenFile(first);
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetPictureButton());
    // A chosen picture is stored under both sq_image and rul_img. While idle it only reaches the
    // preview.
    EXPECT_EQ(RawValue("sq_image"), first);
    EXPECT_EQ(RawValue("rul_img"), first);
    EXPECT_TRUE(CMagicSensingPanelProbe(panel).GetPreview().HasBackgroundPicture());
    EXPECT_TRUE(m_raised.empty()) << "idle: nothing goes on air";
    ASSERT_EQ(ptest::GetModalCalls().size(), 1u);
    // The chooser opens with FILTER_ALL_PICTURES and no initial folder.
    EXPECT_EQ(ptest::GetModalCalls()[0].filter, FILTER_ALL_PICTURES);
    EXPECT_EQ(ptest::GetModalCalls()[0].initialFolder, "");

    // Running a text rule: a new picture goes on air at once, whatever the rule kind (the
    // streamer turns to the picture rule to reach the chooser).
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetTextRadio());
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetStartButton());
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetPictureRadio());
    const std::string second = WriteBmp("second.bmp", 30, 30);
    ptest::AnswerOpenFile(second);
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetPictureButton());
    ASSERT_EQ(m_raised.size(), 2u);
    EXPECT_EQ(m_raised[1].kind, "image");
    EXPECT_EQ(m_raised[1].text, second);
    // While running, the new picture is raised as an image event even though a text rule was
    // started.
    EXPECT_EQ(m_raised[1].value, 25);
}

// Cancelling the chooser is choosing nothing: the stored picture and the rule on air stay.
TEST_F(MagicSensingPanelTest, CancellingThePictureChooserChangesNothing) {
    const std::string picture = WriteBmp("kept.bmp", 40, 20);
    WriteConfigText("sq_image", picture);
    WriteConfigText("rul_img", picture);
    CMagicSensingPanel& panel = CreatePanel();
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetPictureRadio());
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetStartButton());
    ASSERT_EQ(m_raised.size(), 1u);
    // CancelOpenFile makes the next chooser return nothing.
    ptest::CancelOpenFile();
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetPictureButton());
    EXPECT_EQ(RawValue("sq_image"), picture);
    EXPECT_EQ(RawValue("rul_img"), picture);
    EXPECT_EQ(m_raised.size(), 1u) << "the picture rule on air is not replaced";
    EXPECT_TRUE(CMagicSensingPanelProbe(panel).GetPreview().HasBackgroundPicture());
    EXPECT_EQ(States(), "011");
}

// The chosen face, size and flags are stored as comma-separated text and shown in the rule edit.
// The first chooser opens on 宋体.
TEST_F(MagicSensingPanelTest, ChosenFontsAreStoredAndCancelKeepsThem) {
    CMagicSensingPanel& panel = CreatePanel();
    ptest::AnswerFont({"黑体", 20, true, false, false, false});
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetRuleFontButton());
    ASSERT_EQ(ptest::GetModalCalls().size(), 1u);
    EXPECT_EQ(ptest::GetModalCalls()[0].caption, "字体选择");
    EXPECT_EQ(ptest::GetModalCalls()[0].presetFont.face, "宋体");
    EXPECT_EQ(RawValue("sq_font"), "黑体,20,1,0,0,0,0");
    EXPECT_EQ(CMagicSensingPanelProbe(panel).GetRuleEdit().GetFont(), "黑体,20,1,0,0,0,0");
    // Choosing a rule font while idle turns on 清除 too, and clicking it goes back to "100".
    EXPECT_EQ(States(), "101") << "idle: 开始 and 清除 on, 显示结果 off";
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetClearButton());
    EXPECT_FALSE(panel.IsRunning());
    EXPECT_EQ(States(), "100");

    ptest::CancelFont();
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetRuleFontButton());
    // Cancelling keeps the stored font, and the chooser opens on the last chosen face.
    EXPECT_EQ(ptest::GetLastModalCall().presetFont.face, "黑体");
    EXPECT_EQ(RawValue("sq_font"), "黑体,20,1,0,0,0,0");
    EXPECT_EQ(States(), "100");

    ptest::AnswerFont({"楷体", 16, false, true, false, false});
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetResultFontButton());
    // The result font goes to sqg_font only, and no control shows it.
    EXPECT_EQ(RawValue("sqg_font"), "楷体,16,0,1,0,0,0");
    ptest::CancelFont();
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetResultFontButton());
    EXPECT_EQ(RawValue("sqg_font"), "楷体,16,0,1,0,0,0");
    EXPECT_EQ(CMagicSensingPanelProbe(panel).GetRuleEdit().GetFont(), "黑体,20,1,0,0,0,0")
        << "no control shows it";
}

// The same panel object is destroyed and created again. It shows the picture radio and the clear
// time 8, which is 5 plus 3. The emptied sq_light stays empty, and the running game is kept, so
// clear still raises clear.
TEST_F(MagicSensingPanelTest, AWindowMadeAgainShowsTheStoredSettingsAndKeepsTheGame) {
    CMagicSensingPanel& panel = CreatePanel();
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetStartButton());
    ptest::UserSpin(CMagicSensingPanelProbe(panel).GetClearTimeEdit(), 3);
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetPictureRadio());
    panel.Destroy();
    ptest::RunUntilIdle();
    WriteConfigText("sq_light", "");
    ASSERT_TRUE(panel.Create(m_host, 15, 10, 1, 1));
    EXPECT_TRUE(CMagicSensingPanelProbe(panel).GetPictureRadio().IsChecked());
    EXPECT_EQ(CMagicSensingPanelProbe(panel).GetClearTimeEdit().GetText(), "8");
    EXPECT_EQ(RawValue("sq_light"), "") << "showing it again writes nothing back";
    EXPECT_TRUE(panel.IsRunning());
    EXPECT_EQ(States(), "011");
    ptest::UserClick(CMagicSensingPanelProbe(panel).GetClearButton());
    EXPECT_EQ(m_raised.back().kind, "clear");
}

} // namespace
