/*
 * Checks CElfDisplay. PlaceAtSite turns a site number into a place from the width of the canvas it
 * was given, keeps a place dragged to the stored site, and writes elf_x and elf_y to the config,
 * holding a negative x there at 0. Show needs SetCanvas and draws the picture stretched into the
 * elf's box on LAYER_ELF at the saved place. A later Show, even from another object, swaps the
 * picture in the sprite already there.
 */
#include "element_fixture.h"

#include "displays/elf_display.h"
#include "displays/layers.h"
#include "platform/core/message_loop.h"

namespace {

using elemtest::SolidBmp;

class ElfDisplayTest : public elemtest::CElementTest {};

// A site other than the stored one takes its rule, and the result becomes the saved place.
TEST_F(ElfDisplayTest, SitesOfTheRoomBecomeTheSavedPlace) {
    const struct {
        int site;
        int x;
        int y;
    } cases[] = {{1, 10, 20}, {2, 320, 20}, {3, 165, 20}, {4, 165, 220}, {7, 165, 220}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.site);
        CElfDisplay elf(m_canvas);
        elf.SetCanvas(m_canvas);
        elf.PlaceAtSite(c.site);
        EXPECT_EQ(elf.GetX(), c.x);
        EXPECT_EQ(elf.GetY(), c.y);
        EXPECT_EQ(ReadConfigInt("elf_x", ""), c.x);
        EXPECT_EQ(ReadConfigInt("elf_y", ""), c.y);
    }
}

// On a canvas narrower than the elf's box the elf goes off the left edge, but no negative
// place is saved.
TEST_F(ElfDisplayTest, NarrowCanvasSavesNoNegativePlace) {
    CAnimationCanvas narrow;
    // This canvas is only 100 wide, so site 2 gives 100 - 130 = -30 and site 3 gives (100 - 120) /
    // 2 = -10.
    ASSERT_TRUE(narrow.Create(m_host, 0, 0, 100, 800));
    const struct {
        int site;
        int x;
    } cases[] = {{2, -30}, {3, -10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.site);
        // The elf is built on the room canvas but placed on the narrow one, and the width used is
        // the one SetCanvas gave.
        CElfDisplay elf(m_canvas);
        elf.SetCanvas(narrow);
        elf.PlaceAtSite(c.site);
        EXPECT_EQ(elf.GetX(), c.x);
        EXPECT_EQ(ReadConfigInt("elf_x", ""), 0);
        EXPECT_EQ(ReadConfigInt("elf_y", ""), 20);
    }
}

TEST_F(ElfDisplayTest, RandomSiteIsOneOfTheFourAndIsSaved) {
    WriteConfigInt("elf_site", 3);
    // Eight seeds give several draws; the stored site 3 is set first, and whichever of the four
    // places comes up is written back.
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        SeedRandom(seed);
        CElfDisplay elf(m_canvas);
        elf.SetCanvas(m_canvas);
        elf.PlaceAtSite(CElfDisplay::SITE_RANDOM);
        const std::pair<int, int> place{elf.GetX(), elf.GetY()};
        EXPECT_TRUE(place == std::make_pair(10, 20) || place == std::make_pair(320, 20) ||
                    place == std::make_pair(165, 20) || place == std::make_pair(165, 220))
            << place.first << "," << place.second;
        EXPECT_EQ(ReadConfigInt("elf_x", ""), place.first);
        EXPECT_EQ(ReadConfigInt("elf_y", ""), place.second);
    }
}

// Choosing the stored site again keeps where the streamer dragged the elf.
TEST_F(ElfDisplayTest, StoredSiteKeepsTheDraggedPlace) {
    WriteConfigInt("elf_site", 2);
    WriteConfigInt("elf_x", 77);
    WriteConfigInt("elf_y", 88);
    CElfDisplay elf(m_canvas);
    elf.SetCanvas(m_canvas);
    elf.PlaceAtSite(2);
    EXPECT_EQ(elf.GetX(), 77);
    EXPECT_EQ(elf.GetY(), 88);
}

TEST_F(ElfDisplayTest, ShowsAtTheSavedPlaceAndSwapsThePictureInPlace) {
    const std::string wide = WriteFile("wide.bmp", SolidBmp(240, 60));
    {
        CElfDisplay elf(m_canvas);
        EXPECT_EQ(elf.SetPictureFile(wide), 1);
        EXPECT_FALSE(elf.IsGif());
        elf.SetCanvas(m_canvas);
        elf.Show();
    }
    // The first elf was destroyed at the closing brace, yet its sprite stays on the canvas.
    std::vector<CSpriteRecord> elves = Named(SPRITE_ELF);
    ASSERT_EQ(elves.size(), 1U);
    EXPECT_EQ(elves[0].layer, LAYER_ELF);
    EXPECT_EQ(elves[0].x, 10);
    EXPECT_EQ(elves[0].y, 10);
    // 500 and 2000 per mille stretch 240 x 60 to 120 x 120, the elf's box; the 60 x 60 square
    // later needs 2000 on both axes.
    EXPECT_EQ(elves[0].scaleX, 500);
    EXPECT_EQ(elves[0].scaleY, 2000);
    EXPECT_TRUE(elves[0].hasPicture);
    EXPECT_FALSE(elves[0].animate);
    // This stands for the streamer's drag: the next elf, a new object, must find this sprite by
    // name and keep its place.
    m_canvas.MoveSprite(elves[0].id, 200, 300);

    CElfDisplay next(m_canvas);
    next.SetPictureFile(WriteFile("square.bmp", SolidBmp(60, 60)));
    next.SetCanvas(m_canvas);
    next.Show();
    elves = Named(SPRITE_ELF);
    ASSERT_EQ(elves.size(), 1U);
    EXPECT_EQ(elves[0].x, 200);
    EXPECT_EQ(elves[0].y, 300);
    EXPECT_EQ(elves[0].scaleX, 2000);
    EXPECT_EQ(elves[0].scaleY, 2000);
    EXPECT_EQ(elves[0].naturalWidth, 60);
}

TEST_F(ElfDisplayTest, GifElfAnimatesAndMissingFileShowsNoPicture) {
    CElfDisplay elf(m_canvas);
    elf.SetPictureFile((m_root / "missing.GIF").string());
    // The file does not exist and its suffix is upper case, so IsGif goes by the name alone and
    // ignores case.
    EXPECT_TRUE(elf.IsGif());
    elf.SetCanvas(m_canvas);
    elf.Show();
    const std::optional<CSpriteRecord> sprite = Topmost(SPRITE_ELF);
    ASSERT_TRUE(sprite);
    EXPECT_TRUE(sprite->animate);
    EXPECT_FALSE(sprite->hasPicture);
}

// Showing needs a canvas given by the caller; moving and hiding take the live room's own.
TEST_F(ElfDisplayTest, MoveAndHideTakeTheRoomCanvasShowDoesNot) {
    CElfDisplay unplaced(m_canvas);
    unplaced.SetPictureFile(WriteFile("elf.bmp", SolidBmp(120, 120)));
    // There is no SetCanvas yet, so Show adds nothing even though a room canvas was passed in.
    unplaced.Show();
    EXPECT_TRUE(m_canvas.ListSprites().empty());

    unplaced.SetCanvas(m_canvas);
    unplaced.Show();
    ASSERT_EQ(Named(SPRITE_ELF).size(), 1U);

    CElfDisplay mover(m_canvas);
    mover.MoveToSite(CElfDisplay::SITE_RIGHT);
    ASSERT_TRUE(Topmost(SPRITE_ELF));
    EXPECT_EQ(Topmost(SPRITE_ELF)->x, 320);
    EXPECT_EQ(Topmost(SPRITE_ELF)->y, 20);
    EXPECT_EQ(ReadConfigInt("elf_x", ""), 320);

    const std::string before = ReadConfigFile();
    CElfDisplay hider(m_canvas);
    hider.Hide();
    EXPECT_TRUE(Named(SPRITE_ELF).empty());
    // Hiding leaves the config file as it was, and a second Hide with nothing shown has no effect.
    EXPECT_EQ(ReadConfigFile(), before);
    hider.Hide();
}

} // namespace
