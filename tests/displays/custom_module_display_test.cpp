/*
 * Checks CCustomModuleDisplay against the fixture's canvas: a text module is cut into lines by a
 * count taken from the measured width of "我", and a picture module is stretched on each axis into
 * the size it is given, both at (10, 10) on LAYER_CUSTOM. Each module's sprite is named "cus_"
 * plus the virtual clock's Unix seconds, so the tests step that clock to tell modules apart, and
 * ClearAll removes by the names it remembered.
 */
#include "element_fixture.h"

#include "displays/custom_module_display.h"
#include "displays/layers.h"
#include "platform/testing/virtual_time.h"
#include "util/font_text.h"
#include "util/utf16.h"

#include <sstream>

namespace {

using elemtest::CBytes;
using elemtest::SolidBmp;

constexpr const char* FONT_MODULE = "宋体, 20, 0, 0, 0, 0, 0";
constexpr std::uint32_t GREEN = 0x00FF00;

// Counts each line in UTF-16 units, so every Chinese character here counts as one; getline yields
// no empty piece after a final line feed.
std::vector<std::size_t> LineLengths(const std::string& text) {
    std::vector<std::size_t> lengths;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        lengths.push_back(CountUtf16Units(line));
    return lengths;
}

class CustomModuleDisplayTest : public elemtest::CElementTest {
protected:
    void SetUp() override {
        // The base must run first, because it creates the canvas the modules are then attached to.
        elemtest::CElementTest::SetUp();
        m_modules.SetCanvas(m_canvas);
    }

    // Virtual time stays pinned unless a test advances it, so this name holds for every module
    // added in between.
    std::string NameNow() const { return "cus_" + std::to_string(GetUnixTimeNow()); }

    CCustomModuleDisplay m_modules;
};

// A text is cut every n characters, n = floor(430 / width of "我"), keeping every character.
TEST_F(CustomModuleDisplayTest, TextWrapsAt430PixelsAtTheStartPlace) {
    const int wide = MeasureTextWidth("我", FONT_MODULE);
    ASSERT_GT(wide, 0);
    // With "我" 20 pixels wide, say, 430 / 20 leaves 21 per line, and the perLine + 9 characters
    // below come out as lines of 21 and 9.
    const std::size_t perLine = static_cast<std::size_t>(430 / wide);
    std::string text;
    for (std::size_t i = 0; i < perLine + 9; ++i)
        text += "字";
    m_modules.AddText(text, FONT_MODULE, GREEN);

    const std::vector<CSpriteRecord> sprites = Named(NameNow());
    ASSERT_EQ(sprites.size(), 1U);
    EXPECT_EQ(sprites[0].layer, LAYER_CUSTOM);
    EXPECT_EQ(sprites[0].x, 10);
    EXPECT_EQ(sprites[0].y, 10);
    EXPECT_EQ(sprites[0].textColor, GREEN);
    EXPECT_EQ(LineLengths(sprites[0].text), (std::vector<std::size_t>{perLine, 9}));
    EXPECT_EQ(m_modules.GetNames(), std::vector<std::string>{NameNow()});
}

TEST_F(CustomModuleDisplayTest, PictureIsStretchedIntoTheGivenSize) {
    const struct {
        const char* name;
        CBytes picture;
        double width;
        double height;
        int scaleX;
        int scaleY;
    } cases[] = {
        {"half size", SolidBmp(640, 360), 320, 180, 500, 500},
        // 402 / 100 * 1000 is a hair below 4020 in doubles.
        {"quotient snapped", SolidBmp(100, 50), 402, 201, 4020, 4020},
        {"stretched", SolidBmp(200, 200), 100, 400, 500, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_modules.AddPicture(c.picture, c.width, c.height, 0);
        const std::optional<CSpriteRecord> sprite = Topmost(NameNow());
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->layer, LAYER_CUSTOM);
        EXPECT_EQ(sprite->x, 10);
        EXPECT_EQ(sprite->y, 10);
        EXPECT_EQ(sprite->scaleX, c.scaleX);
        EXPECT_EQ(sprite->scaleY, c.scaleY);
        // All cases share one name within the same second, so clearing here keeps Topmost on this
        // case's sprite.
        m_modules.ClearAll();
    }
}

// Modules added within one second share a name; ClearAll still takes every one away, and one
// the streamer removed already is skipped.
TEST_F(CustomModuleDisplayTest, ClearAllRemovesEveryModuleItAdded) {
    m_modules.AddText("甲", FONT_MODULE, GREEN);
    m_modules.AddPicture(SolidBmp(20, 20), 20, 20, 0);
    const std::string firstSecond = NameNow();
    EXPECT_EQ(Named(firstSecond).size(), 2U);
    // One second later, the next module gets a name of its own.
    ptest::AdvanceVirtualTime(1000);
    m_modules.AddText("乙", FONT_MODULE, GREEN);
    const std::string removedByHand = NameNow();
    ptest::AdvanceVirtualTime(1000);
    m_modules.AddText("丙", FONT_MODULE, GREEN);
    // The sprite under this name is gone before ClearAll runs, which must then pass over it.
    m_canvas.RemoveSprite(m_canvas.FindSpriteByName(removedByHand));
    // A sprite of someone else stays.
    CSpriteSpec other;
    other.SetText("别的");
    m_canvas.AddSprite(other, 0, 0, 0, "title");

    m_modules.ClearAll();
    const std::vector<CSpriteRecord> left = m_canvas.ListSprites();
    ASSERT_EQ(left.size(), 1U);
    EXPECT_EQ(left[0].name, "title");
    EXPECT_TRUE(m_modules.GetNames().empty());
}

TEST_F(CustomModuleDisplayTest, WithoutCanvasNothingIsRemembered) {
    // This display is never given a canvas, so its adds place no sprite on the fixture's canvas
    // and record no name.
    CCustomModuleDisplay unplaced;
    unplaced.AddText("字", FONT_MODULE, GREEN);
    unplaced.AddPicture(SolidBmp(20, 20), 20, 20, 1);
    EXPECT_TRUE(unplaced.GetNames().empty());
    EXPECT_TRUE(m_canvas.ListSprites().empty());
}

} // namespace
