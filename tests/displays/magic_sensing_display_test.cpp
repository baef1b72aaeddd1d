/*
 * Checks CMagicSensingDisplay. One rule sprite at (15, 100) on LAYER_MAGIC_RULE holds either
 * wrapped text or a stretched picture with a brightness, and a later rule of either kind reuses it
 * in place. ShowResult adds a new centred sprite for each answer, each removed after its seconds,
 * and adds nothing before a rule has been shown. Clear takes away the rule alone.
 */
#include "element_fixture.h"

#include "displays/layers.h"
#include "displays/magic_sensing_display.h"
#include "platform/testing/virtual_time.h"
#include "util/font_text.h"
#include "util/utf16.h"

#include <sstream>

namespace {

using elemtest::CBytes;
using elemtest::SolidBmp;

constexpr const char* FONT_RULE = "宋体, 24, 0, 0, 0, 0, 0";
constexpr std::uint32_t RED = 0x0000FF;

// This counts the same way as the custom module tests: UTF-16 units per line, with no empty piece
// after a final line feed.
std::vector<std::size_t> LineLengths(const std::string& text) {
    std::vector<std::size_t> lengths;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        lengths.push_back(CountUtf16Units(line));
    return lengths;
}

std::string Repeat(const std::string& piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

class MagicSensingDisplayTest : public elemtest::CElementTest {
protected:
    void SetUp() override {
        // The base creates the canvas, so it runs before the display is attached.
        elemtest::CElementTest::SetUp();
        m_magic.SetCanvas(m_canvas);
    }

    CMagicSensingDisplay m_magic;
};

// The rule is cut every n characters, n = floor(420 / width of "我").
TEST_F(MagicSensingDisplayTest, RuleTextWrapsAt420Pixels) {
    const int wide = MeasureTextWidth("我", FONT_RULE);
    ASSERT_GT(wide, 0);
    // With "我" 24 pixels wide, 420 / 24 leaves 17, and 2 * 17 + 3 = 37 characters come out as
    // lines of 17, 17 and 3.
    const std::size_t perLine = static_cast<std::size_t>(420 / wide);
    m_magic.ShowRuleText(Repeat("规", perLine * 2 + 3), FONT_RULE, RED);
    const std::vector<CSpriteRecord> rules = Named(SPRITE_MAGIC_RULE);
    ASSERT_EQ(rules.size(), 1U);
    EXPECT_EQ(rules[0].layer, LAYER_MAGIC_RULE);
    EXPECT_EQ(rules[0].x, 15);
    EXPECT_EQ(rules[0].y, 100);
    EXPECT_EQ(rules[0].textColor, RED);
    EXPECT_EQ(LineLengths(rules[0].text), (std::vector<std::size_t>{perLine, perLine, 3}));
    // The rule is given no lifetime: it stays until Clear or a new rule takes it.
    EXPECT_EQ(rules[0].lifetimeLeftMs, 0);
}

TEST_F(MagicSensingDisplayTest, RulePictureFillsItsBoxWithBrightness) {
    m_magic.ShowRuleImage(SolidBmp(840, 140), 30, 0);
    const std::vector<CSpriteRecord> rules = Named(SPRITE_MAGIC_RULE);
    ASSERT_EQ(rules.size(), 1U);
    EXPECT_EQ(rules[0].layer, LAYER_MAGIC_RULE);
    EXPECT_EQ(rules[0].x, 15);
    EXPECT_EQ(rules[0].y, 100);
    EXPECT_EQ(rules[0].scaleX, 500);
    // Stretching 840 x 140 by 500 and 2000 per mille gives 420 x 280, the rule box.
    EXPECT_EQ(rules[0].scaleY, 2000);
    EXPECT_EQ(rules[0].brightness, 30);
    EXPECT_TRUE(rules[0].hasPicture);
    EXPECT_FALSE(rules[0].animate);
}

// Switching between text and picture keeps one rule sprite where it is.
TEST_F(MagicSensingDisplayTest, TextAndPictureRulesShareOneSprite) {
    // 420 x 280 fits the box at 1000 per mille on both axes.
    m_magic.ShowRuleImage(SolidBmp(420, 280), 10, 0);
    const int id = m_canvas.FindSpriteByName(SPRITE_MAGIC_RULE);
    m_canvas.MoveSprite(id, 30, 40);

    m_magic.ShowRuleText("猜猜看", FONT_RULE, RED);
    std::vector<CSpriteRecord> rules = Named(SPRITE_MAGIC_RULE);
    ASSERT_EQ(rules.size(), 1U);
    // The text takes the place of the picture in the same sprite.
    EXPECT_EQ(rules[0].text, "猜猜看");

    m_magic.ShowRuleImage(SolidBmp(210, 140), 60, 1);
    rules = Named(SPRITE_MAGIC_RULE);
    ASSERT_EQ(rules.size(), 1U);
    EXPECT_EQ(rules[0].id, id);
    EXPECT_EQ(rules[0].x, 30);
    EXPECT_EQ(rules[0].y, 40);
    // The picture in turn clears the text, and the 210-pixel width needs 2000 per mille to fill
    // 420.
    EXPECT_EQ(rules[0].text, "");
    EXPECT_TRUE(rules[0].hasPicture);
    EXPECT_EQ(rules[0].naturalWidth, 210);
    EXPECT_EQ(rules[0].scaleX, 2000);
    EXPECT_EQ(rules[0].brightness, 60);
    EXPECT_TRUE(rules[0].animate);
}

TEST_F(MagicSensingDisplayTest, ResultNeedsARule) {
    // No rule has been shown yet, so not even the result is added.
    m_magic.ShowResult("是", FONT_RULE, RED, 3);
    EXPECT_TRUE(m_canvas.ListSprites().empty());
}

// Centred on the canvas (truncating toward zero, so a text wider than the canvas starts left
// of it), at y 450, for its seconds; more answers add more sprites.
TEST_F(MagicSensingDisplayTest, ResultIsCentredBelowTheRule) {
    m_magic.ShowRuleText("规则", FONT_RULE, RED);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"short answer", "大吉"},
        {"wider than the canvas", Repeat("宽", 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_magic.ShowResult(c.text, FONT_RULE, RED, 5);
        const std::optional<CSpriteRecord> result = Topmost(SPRITE_MAGIC_RESULT);
        ASSERT_TRUE(result);
        const int width = MeasureTextWidth(c.text, FONT_RULE);
        EXPECT_EQ(result->text, c.text);
        EXPECT_EQ(result->layer, LAYER_MAGIC_RESULT);
        // Integer division truncates toward zero: a text 601 pixels wide gives (450 - 601) / 2 =
        // -75, not -76.
        EXPECT_EQ(result->x, (450 - width) / 2);
        EXPECT_EQ(result->y, 450);
    }
    // The first answer is not replaced by the second; both sprites remain.
    EXPECT_EQ(Named(SPRITE_MAGIC_RESULT).size(), 2U);
    EXPECT_LT(Topmost(SPRITE_MAGIC_RESULT)->x, 0);
}

TEST_F(MagicSensingDisplayTest, ResultLastsItsSeconds) {
    m_magic.ShowRuleText("规则", FONT_RULE, RED);
    m_magic.ShowResult("三秒", FONT_RULE, RED, 3);
    m_magic.ShowResult("一直", FONT_RULE, RED, 0);
    // At 2999 ms the three-second answer is still there; one more millisecond removes it.
    ptest::AdvanceVirtualTime(2999);
    EXPECT_EQ(Named(SPRITE_MAGIC_RESULT).size(), 2U);
    ptest::AdvanceVirtualTime(1);
    const std::vector<CSpriteRecord> results = Named(SPRITE_MAGIC_RESULT);
    ASSERT_EQ(results.size(), 1U);
    EXPECT_EQ(results[0].text, "一直");
    // Ten minutes later, the answer given 0 seconds is still shown.
    ptest::AdvanceVirtualTime(600000);
    EXPECT_EQ(Named(SPRITE_MAGIC_RESULT).size(), 1U);
}

// Clear takes the rule and leaves the answers to expire; a new rule starts clean.
TEST_F(MagicSensingDisplayTest, ClearRemovesOnlyTheRule) {
    m_magic.ShowRuleText("旧规则", FONT_RULE, RED);
    m_magic.ShowResult("答案", FONT_RULE, RED, 3);
    m_magic.Clear();
    EXPECT_TRUE(Named(SPRITE_MAGIC_RULE).empty());
    EXPECT_EQ(Named(SPRITE_MAGIC_RESULT).size(), 1U);
    // A second Clear, with no rule left, does nothing.
    m_magic.Clear();

    m_magic.ShowRuleText("新规则", FONT_RULE, RED);
    const std::optional<CSpriteRecord> rule = Topmost(SPRITE_MAGIC_RULE);
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->text, "新规则");
    // The new rule after Clear carries its own text and, again, no lifetime.
    EXPECT_EQ(rule->lifetimeLeftMs, 0);
}

} // namespace
