#include "element_fixture.h"

#include "displays/course_display.h"
#include "displays/layers.h"
#include "displays/quiz_title_display.h"
#include "platform/drawing/resources.h"

#include <memory>

namespace {

using elemtest::CBytes;
using elemtest::SolidBmp;

// The course material and the quiz question differ only in name, box and position keys, so
// every case runs for both.
struct CTwin {
    const char* name;
    std::function<std::unique_ptr<CContentPictureDisplay>()> make;
    const char* sprite;
    const char* xKey;
    const char* yKey;
    int defaultX;
    int defaultY;
    int boxWidth;
    int boxHeight;
};

const CTwin TWINS[] = {
    {"course", [] { return std::make_unique<CCourseDisplay>(); }, SPRITE_COURSE, "edu_x", "edu_y",
     9, 30, 416, 312},
    {"quiz", [] { return std::make_unique<CQuizTitleDisplay>(); }, SPRITE_QUIZ_TITLE, "subs_x",
     "subs_y", 9, 130, 416, 234},
};

class ContentPictureDisplayTest : public elemtest::CElementTest {};

TEST_F(ContentPictureDisplayTest, NewPictureFillsTheBoxAtTheSavedPlace) {
    for (const CTwin& twin : TWINS) {
        SCOPED_TRACE(twin.name);
        std::unique_ptr<CContentPictureDisplay> display = twin.make();
        display->SetCanvas(m_canvas);
        // Twice the box: half size on both axes, at the default place.
        display->Show(WriteFile("double.bmp", SolidBmp(twin.boxWidth * 2, twin.boxHeight * 2)));
        std::vector<CSpriteRecord> sprites = Named(twin.sprite);
        ASSERT_EQ(sprites.size(), 1U);
        EXPECT_EQ(sprites[0].layer, LAYER_CONTENT);
        EXPECT_EQ(sprites[0].x, twin.defaultX);
        EXPECT_EQ(sprites[0].y, twin.defaultY);
        EXPECT_EQ(sprites[0].scaleX, 500);
        EXPECT_EQ(sprites[0].scaleY, 500);
        EXPECT_FALSE(sprites[0].animate);
        display->Hide();
        EXPECT_TRUE(Named(twin.sprite).empty());

        // A saved place is read at the next add; a square is stretched per axis.
        WriteConfigInt(twin.xKey, 40);
        WriteConfigInt(twin.yKey, 50);
        display->Show(WriteFile("square.bmp", SolidBmp(104, 104)));
        sprites = Named(twin.sprite);
        ASSERT_EQ(sprites.size(), 1U);
        EXPECT_EQ(sprites[0].x, 40);
        EXPECT_EQ(sprites[0].y, 50);
        EXPECT_EQ(sprites[0].scaleX, 4000);
        EXPECT_EQ(sprites[0].scaleY, twin.boxHeight * 1000 / 104);
        display->Hide();
        // Hiding what is not shown does nothing.
        display->Hide();
    }
}

// The next picture replaces the shown one where the streamer dragged it, rescaled, and every
// in-place update plays as an animation.
TEST_F(ContentPictureDisplayTest, NextPictureReplacesInPlace) {
    for (const CTwin& twin : TWINS) {
        SCOPED_TRACE(twin.name);
        std::unique_ptr<CContentPictureDisplay> display = twin.make();
        display->SetCanvas(m_canvas);
        display->Show(WriteFile("first.bmp", SolidBmp(twin.boxWidth, twin.boxHeight)));
        const int id = m_canvas.FindSpriteByName(twin.sprite);
        m_canvas.MoveSprite(id, 70, 80);

        display->Show(WriteFile("next.bmp", SolidBmp(twin.boxWidth * 2, twin.boxHeight * 4)));
        const std::vector<CSpriteRecord> sprites = Named(twin.sprite);
        ASSERT_EQ(sprites.size(), 1U);
        EXPECT_EQ(sprites[0].id, id);
        EXPECT_EQ(sprites[0].x, 70);
        EXPECT_EQ(sprites[0].y, 80);
        EXPECT_EQ(sprites[0].scaleX, 500);
        EXPECT_EQ(sprites[0].scaleY, 250);
        EXPECT_TRUE(sprites[0].animate);
        display->Hide();
    }
}

TEST_F(ContentPictureDisplayTest, GifAnimatesAndMissingFileShowsNothing) {
    for (const CTwin& twin : TWINS) {
        SCOPED_TRACE(twin.name);
        std::unique_ptr<CContentPictureDisplay> display = twin.make();
        display->SetCanvas(m_canvas);
        display->Show(WriteFile("fireworks.gif", LoadResourceBytes(RESOURCE_FIREWORKS)));
        std::optional<CSpriteRecord> sprite = Topmost(twin.sprite);
        ASSERT_TRUE(sprite);
        EXPECT_TRUE(sprite->animate);
        EXPECT_GT(sprite->frameCount, 1);
        display->Hide();

        display->Show((m_root / "missing.png").string());
        sprite = Topmost(twin.sprite);
        ASSERT_TRUE(sprite);
        EXPECT_FALSE(sprite->hasPicture);
        display->Hide();
    }
}

} // namespace
