/*
 * Tests the big screen and title displays on a test canvas. Each keeps one named sprite on its own
 * layer and scales in thousandths, where 1000 is natural size. The big screen uses a single scale
 * of 1000 × 450 / picture width on both axes and is placed from the big_x and big_y keys. A picked
 * file is read and decoded on pool threads, so its sprite appears at the right fit before the
 * picture arrives. The title is stretched on each axis into a 400 by 80 banner. A title that is
 * already shown keeps its dragged place, and hiding a shown title records show_title as 0.
 */
#include "element_fixture.h"

#include "displays/big_screen_display.h"
#include "displays/layers.h"
#include "displays/title_display.h"
#include "platform/drawing/resources.h"
#include "platform/testing/platform_test.h"
#include "support/solid_gif.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using elemtest::CBytes;
using elemtest::SolidBmp;

class BigScreenDisplayTest : public elemtest::CElementTest {};
class TitleDisplayTest : public elemtest::CElementTest {};

// One scale from the canvas width serves both axes, whatever the height.
TEST_F(BigScreenDisplayTest, SpansTheCanvasWidthAtTheSavedPosition) {
    // Scale examples: a 450-wide picture gives 1000, 900 gives 500, and 300 gives 1500, whatever
    // the height. Null saved coordinates fall back to the keys 0 and 100.
    const struct {
        const char* name;
        CBytes picture;
        const char* bigX;
        const char* bigY;
        int scale;
        int x;
        int y;
    } cases[] = {
        {"room-wide picture", SolidBmp(450, 120), nullptr, nullptr, 1000, 0, 100},
        {"twice as wide", SolidBmp(900, 77), nullptr, nullptr, 500, 0, 100},
        {"narrow picture, saved place", SolidBmp(300, 300), "7", "333", 1500, 7, 333},
        {"place beyond window coordinates", SolidBmp(450, 120), "2147483647", "-2147483648", 1000,
         32767, -32768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The keys are written before Show because a newly added big screen reads its place from
        // them.
        WriteConfigText("big_x", c.bigX ? c.bigX : "0");
        WriteConfigText("big_y", c.bigY ? c.bigY : "100");
        CBigScreenDisplay big;
        big.SetCanvas(m_canvas);
        big.Show(c.picture, 0);
        const std::vector<CSpriteRecord> sprites = Named(SPRITE_BIG_SCREEN);
        ASSERT_EQ(sprites.size(), 1U);
        EXPECT_EQ(sprites[0].layer, LAYER_BIG_SCREEN);
        EXPECT_EQ(sprites[0].scaleX, c.scale);
        EXPECT_EQ(sprites[0].scaleY, c.scale);
        EXPECT_EQ(sprites[0].x, c.x);
        EXPECT_EQ(sprites[0].y, c.y);
        EXPECT_TRUE(sprites[0].hasPicture);
        big.Hide();
        EXPECT_TRUE(Named(SPRITE_BIG_SCREEN).empty());
    }
}

// A picked file shows as its bytes would, at the same fit; a long 1080p GIF is read and decoded
// aside, as the first show or as the picture of the big screen on air.
TEST_F(BigScreenDisplayTest, APickedFileShowsAtItsFitWhateverItsSize) {
    // A 1920 by 1080 GIF on disk, with its fit computed as 1000 × 450 / 1920 = 234.375, truncated
    // to 234.
    std::vector<gifmake::CSolidFrame> frames(6, {1, 100});
    const std::string large = WriteFile("large.gif", gifmake::MakeSolidGif(1920, 1080, frames));
    const std::string small = WriteFile("small.bmp", SolidBmp(900, 77));
    // Polls for up to about ten seconds, draining posted work each round so that answers from the
    // pool threads are handled.
    auto waitForPicture = [&] {
        // Real time: the pool's threads read the file while this one handles their answers.
        for (int i = 0; i < 10000; ++i) {
            ptest::RunUntilIdle();
            if (Topmost(SPRITE_BIG_SCREEN)->hasPicture)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    CBigScreenDisplay big;
    big.SetCanvas(m_canvas);
    const struct {
        const char* name;
        std::string path;
        int width;
        int scale;
    } steps[] = {
        {"a large file first", large, 1920, 234},
        {"a small one on air", small, 900, 500},
        {"a large one on air", large, 1920, 234},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // The sprite and its scale exist as soon as ShowFile returns; only the picture arrives
        // later, checked through naturalWidth.
        big.ShowFile(step.path, 1);
        ASSERT_EQ(Named(SPRITE_BIG_SCREEN).size(), 1U);
        EXPECT_EQ(Topmost(SPRITE_BIG_SCREEN)->scaleX, step.scale);
        EXPECT_EQ(Topmost(SPRITE_BIG_SCREEN)->scaleY, step.scale);
        ASSERT_TRUE(waitForPicture());
        EXPECT_EQ(Topmost(SPRITE_BIG_SCREEN)->naturalWidth, step.width);
    }
}

TEST_F(BigScreenDisplayTest, UpdateKeepsThePlaceAndLoopsOnlyWhenAsked) {
    CBigScreenDisplay big;
    big.SetCanvas(m_canvas);
    big.Show(SolidBmp(450, 100), 0);
    const int id = m_canvas.FindSpriteByName(SPRITE_BIG_SCREEN);
    // Moves the sprite so the test can show that a second Show keeps this place instead of
    // rereading the keys.
    m_canvas.MoveSprite(id, 40, 50);

    const CBytes gif = LoadResourceBytes(RESOURCE_FIREWORKS);
    big.Show(gif, 0);
    std::vector<CSpriteRecord> sprites = Named(SPRITE_BIG_SCREEN);
    ASSERT_EQ(sprites.size(), 1U);
    // A second Show updates the same sprite rather than adding another.
    EXPECT_EQ(sprites[0].id, id);
    EXPECT_EQ(sprites[0].x, 40);
    EXPECT_EQ(sprites[0].y, 50);
    EXPECT_EQ(sprites[0].scaleX, 1000);
    // Show with 0 does not animate. With 1, as below, it animates with a loop count of 0.
    EXPECT_FALSE(sprites[0].animate);

    big.Show(gif, 1);
    sprites = Named(SPRITE_BIG_SCREEN);
    ASSERT_EQ(sprites.size(), 1U);
    EXPECT_TRUE(sprites[0].animate);
    EXPECT_EQ(sprites[0].loopCount, 0);
}

TEST_F(BigScreenDisplayTest, HideWithoutBigScreenAndWithoutCanvasDoNothing) {
    // Without SetCanvas, nothing reaches the fixture canvas. Hide with no sprite to remove also
    // does nothing.
    CBigScreenDisplay unplaced;
    unplaced.Show(SolidBmp(450, 100), 0);
    unplaced.Hide();
    EXPECT_TRUE(m_canvas.ListSprites().empty());

    CBigScreenDisplay big;
    big.SetCanvas(m_canvas);
    big.Hide();
    EXPECT_TRUE(m_canvas.ListSprites().empty());
}

// Scale examples: an 800 by 80 picture gives 500 by 1000, and a 40 by 40 picture gives 10000 by
// 2000. Bytes that are not a picture give no usable scale, so the sprite stays at 1000 and has no
// picture.
TEST_F(TitleDisplayTest, StretchesIntoTheBannerBox) {
    const struct {
        const char* name;
        CBytes picture;
        int scaleX;
        int scaleY;
        bool hasPicture;
    } cases[] = {
        {"banner size", SolidBmp(400, 80), 1000, 1000, true},
        {"twice as wide", SolidBmp(800, 80), 500, 1000, true},
        {"small square", SolidBmp(40, 40), 10000, 2000, true},
        // No usable scale: drawn at natural size.
        {"not a picture", CBytes{'x', 'y'}, 1000, 1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTitleDisplay title;
        title.SetCanvas(m_canvas);
        title.Show(c.picture, 0);
        const std::vector<CSpriteRecord> sprites = Named(SPRITE_TITLE);
        ASSERT_EQ(sprites.size(), 1U);
        EXPECT_EQ(sprites[0].layer, LAYER_TITLE);
        EXPECT_EQ(sprites[0].x, 25);
        EXPECT_EQ(sprites[0].y, 20);
        EXPECT_EQ(sprites[0].scaleX, c.scaleX);
        EXPECT_EQ(sprites[0].scaleY, c.scaleY);
        EXPECT_EQ(sprites[0].hasPicture, c.hasPicture);
        // Removes the sprite so the next case adds a fresh one.
        m_canvas.RemoveSprite(sprites[0].id);
    }
}

TEST_F(TitleDisplayTest, NewTitleStaysWhereTheStreamerDraggedIt) {
    CTitleDisplay title;
    title.SetCanvas(m_canvas);
    title.Show(SolidBmp(400, 80), 0);
    const int id = m_canvas.FindSpriteByName(SPRITE_TITLE);
    m_canvas.MoveSprite(id, 60, 70);
    // The keys change after the drag. The next Show keeps the dragged 60,70 because the sprite
    // already exists.
    WriteConfigInt("title_x", 5);
    WriteConfigInt("title_y", 6);

    title.Show(SolidBmp(800, 40), 1);
    const std::vector<CSpriteRecord> sprites = Named(SPRITE_TITLE);
    ASSERT_EQ(sprites.size(), 1U);
    EXPECT_EQ(sprites[0].x, 60);
    EXPECT_EQ(sprites[0].y, 70);
    EXPECT_EQ(sprites[0].scaleX, 500);
    EXPECT_EQ(sprites[0].scaleY, 2000);
    EXPECT_TRUE(sprites[0].animate);

    // A later add reads the changed keys.
    m_canvas.RemoveSprite(id);
    // With the sprite gone, Show adds a new one, which reads the changed keys and lands at 5,6.
    title.Show(SolidBmp(400, 80), 0);
    ASSERT_TRUE(Topmost(SPRITE_TITLE));
    EXPECT_EQ(Topmost(SPRITE_TITLE)->x, 5);
    EXPECT_EQ(Topmost(SPRITE_TITLE)->y, 6);
}

// Hiding records the title as off only when there was a title to hide.
TEST_F(TitleDisplayTest, HideSwitchesTheTitleOffOnlyWhenShown) {
    WriteConfigInt("show_title", 1);
    CTitleDisplay title;
    title.SetCanvas(m_canvas);
    // Hide with no title shown leaves show_title untouched at "1".
    title.Hide();
    EXPECT_EQ(ReadConfigText("show_title", ""), "1");

    title.Show(SolidBmp(400, 80), 0);
    title.Hide();
    EXPECT_TRUE(Named(SPRITE_TITLE).empty());
    EXPECT_EQ(ReadConfigText("show_title", ""), "0");
}

} // namespace
