/*
 * Checks how CProductDisplay turns a product's five-entry image set into room content, given the
 * layout index passed to SetProduct: a "gds_<slot>" sprite for each picture or empty entry, and a
 * product media player for each video entry. FindSlotBox gives each slot's box in a layout, and
 * picture sprites are stretched to fill it. The display needs SetCanvas and SetLiveRoom before
 * Show does anything. SetProduct only stores the product, and Show then places it and replaces
 * whatever an earlier Show left. Clear removes only the product's sprites and players.
 */
#include "data/product_image_set.h"
#include "data/product_layout.h"
#include "displays/product_display.h"
#include "liveroom/live_room_form.h"
#include "platform/media/media_player.h"
#include "platform/testing/platform_test.h"

#include "support/live_room_form_probe.h"
#include "support/live_room_test_env.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Slot names in slot-index order. Sprite names are "gds_" plus these, and the canvas is expected
// to list the sprites in this same order.
const char* const SLOTS[5] = {"main", "one", "two", "three", "four"};

// A solid BMP of the given size. Only its size matters to these tests.
std::vector<std::uint8_t> MakeBmp(int width, int height) {
    return testenv::MakeSolidBmp(width, height, 0x40);
}

// A 1 x 1 GIF.
const std::vector<std::uint8_t> GIF_1X1 = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

// A live room of its own (450 x 800 canvas, fake players, virtual time) with a product display
// attached as the product panel attaches it.
class ProductDisplayTest : public ::testing::Test {
protected:
    // The media folder must exist before WriteFile puts pictures into it. The display is attached
    // to both the canvas and the room, because a detached display places nothing.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(m_env.StartRoomSurroundings("product", m_app));
        m_root = m_env.GetRoot();
        fs::create_directories(m_root / "media");
        ASSERT_NO_FATAL_FAILURE(testenv::CLiveRoomTestEnv::OpenRoom(m_room));
        m_display.SetCanvas(m_room.GetCanvas());
        m_display.SetLiveRoom(&m_room);
    }

    // The room is destroyed only if its window was opened. Queued work is run off before the
    // surroundings are finished.
    void TearDown() override {
        if (m_room.HasWindow())
            m_room.Destroy();
        ptest::RunUntilIdle();
        m_env.Finish();
    }

    // Returns the written file's path, which is what the image-set entries hold.
    std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        return testenv::WriteBytes(m_root / "media" / name, bytes);
    }

    std::string WritePicture(const std::string& name, int width, int height) {
        return WriteFile(name, MakeBmp(width, height));
    }

    // Looks the sprite up by name and then by id. When a slot got no sprite, as with a video slot,
    // the tests expect no value.
    std::optional<CSpriteRecord> FindSlot(const std::string& slot) const {
        return m_room.GetCanvas().FindSprite(m_room.GetCanvas().FindSpriteByName("gds_" + slot));
    }

    // A sprite belongs to the product when its name starts with "gds_", which is what rfind at
    // position 0 tests. The canvas order is kept.
    std::vector<CSpriteRecord> ListProductSprites() const {
        std::vector<CSpriteRecord> found;
        for (const CSpriteRecord& sprite : m_room.GetCanvas().ListSprites())
            if (sprite.name.rfind("gds_", 0) == 0)
                found.push_back(sprite);
        return found;
    }

    // Members are destroyed in reverse order, so m_display, which points at m_room, goes before
    // the room, the app and the surroundings.
    testenv::CLiveRoomTestEnv m_env;
    fs::path m_root;
    CAssistantAppBase m_app;
    CLiveRoomForm m_room;
    CProductDisplay m_display;
};

// The content area runs from x 9 to 425 and from y 30 to 368, which is 416 by 338. Every box must
// lie inside it and overlap no earlier box. The boxes' areas must then add up to exactly 416 *
// 338, which proves they leave no gap.
TEST(ProductSlotBoxes, EveryLayoutTilesTheContentArea) {
    for (int layout = 0; layout < PRODUCT_LAYOUT_COUNT; ++layout) {
        SCOPED_TRACE(layout);
        long area = 0;
        std::vector<CLayoutBox> boxes;
        for (int slot = 0; slot < PRODUCT_SLOT_COUNT; ++slot) {
            const std::optional<CLayoutBox> box = CProductDisplay::FindSlotBox(layout, slot);
            ASSERT_TRUE(box.has_value());
            EXPECT_GE(box->x, 9);
            EXPECT_GE(box->y, 30);
            EXPECT_LE(box->x + box->width, 425);
            EXPECT_LE(box->y + box->height, 368);
            area += static_cast<long>(box->width) * box->height;
            // Two boxes are apart when one lies wholly to the left of, right of, above or below
            // the other.
            for (const CLayoutBox& other : boxes) {
                const bool apart =
                    box->x + box->width <= other.x || other.x + other.width <= box->x ||
                    box->y + box->height <= other.y || other.y + other.height <= box->y;
                EXPECT_TRUE(apart);
            }
            boxes.push_back(*box);
        }
        EXPECT_EQ(area, 416L * 338L);
    }
    // Layout 8, a negative layout and slot 5 are all outside the table and give no box.
    EXPECT_FALSE(CProductDisplay::FindSlotBox(8, 0).has_value());
    EXPECT_FALSE(CProductDisplay::FindSlotBox(-1, 0).has_value());
    EXPECT_FALSE(CProductDisplay::FindSlotBox(0, 5).has_value());
}

// Scales are in thousandths and are taken per axis as box size * 1000 / picture size, so aspect is
// not kept. In layout 0, slot "two" is 208 x 52 in a 104 x 104 box: 104/208 gives 500 across and
// 104/52 gives 2000 down. Slot "four" is 100 x 100, so 104/100 gives 1040.
TEST_F(ProductDisplayTest, PictureSlotsAreFittedIntoTheirBoxes) {
    const struct {
        const char* name;
        int layout;
        int pictureWidth[5];
        int pictureHeight[5];
        CLayoutBox box[5];
        int scaleX[5];
        int scaleY[5];
    } cases[] = {
        {"layout 0, main at natural size",
         0,
         {416, 104, 208, 52, 100},
         {234, 104, 52, 208, 100},
         {{9, 30, 416, 234},
          {9, 264, 104, 104},
          {113, 264, 104, 104},
          {217, 264, 104, 104},
          {321, 264, 104, 104}},
         {1000, 1000, 500, 2000, 1040},
         {1000, 1000, 2000, 500, 1040}},
        {"layout 7, main at the bottom right",
         7,
         {624, 52, 104, 208, 104},
         {350, 676, 163, 326, 163},
         {{113, 193, 312, 175},
          {9, 30, 104, 338},
          {113, 30, 104, 163},
          {217, 30, 104, 163},
          {321, 30, 104, 163}},
         {500, 2000, 1000, 500, 1000},
         {500, 500, 1000, 500, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> paths;
        for (int slot = 0; slot < 5; ++slot) {
            // The first eight characters of the case name ("layout 0" or "layout 7") keep the two
            // cases' files apart.
            paths.push_back(WritePicture(std::string(c.name).substr(0, 8) + SLOTS[slot] + ".bmp",
                                         c.pictureWidth[slot], c.pictureHeight[slot]));
        }
        const CJsonDocument set =
            BuildProductImageSet({paths[0], paths[1], paths[2], paths[3], paths[4]});
        // Every entry is a BMP, so each sprite sits on layer 300000, does not animate, and no
        // product player is opened.
        ASSERT_TRUE(m_display.SetProduct(c.layout, "", set));
        m_display.Show();

        const std::vector<CSpriteRecord> sprites = ListProductSprites();
        ASSERT_EQ(sprites.size(), 5u);
        for (int slot = 0; slot < 5; ++slot) {
            SCOPED_TRACE(SLOTS[slot]);
            const CSpriteRecord& sprite = sprites[static_cast<size_t>(slot)];
            EXPECT_EQ(sprite.name, std::string("gds_") + SLOTS[slot]);
            EXPECT_EQ(sprite.layer, 300000);
            EXPECT_EQ(sprite.x, c.box[slot].x);
            EXPECT_EQ(sprite.y, c.box[slot].y);
            EXPECT_EQ(sprite.scaleX, c.scaleX[slot]);
            EXPECT_EQ(sprite.scaleY, c.scaleY[slot]);
            EXPECT_FALSE(sprite.animate);
        }
        EXPECT_TRUE(CLiveRoomFormProbe(m_room).GetProductPlayers().empty());
    }
}

// Layout 3 with a picture, a video, two empty entries and a GIF. The video in slot "one" becomes a
// player at that slot's box, 9,30 at 416 x 80, and gets no sprite. The empty slots still get
// sprites, and the GIF's sprite animates.
TEST_F(ProductDisplayTest, VideoSlotsOpenAProductPlayerAtTheirBox) {
    const std::string picture = WritePicture("main.bmp", 312, 175);
    const std::string clip = WriteFile("clip.mp4", {0, 0, 0, 0});
    const std::string gif = WriteFile("four.gif", GIF_1X1);
    ASSERT_TRUE(m_display.SetProduct(3, "", BuildProductImageSet({picture, clip, "", "", gif})));
    m_display.Show();

    ASSERT_EQ(CLiveRoomFormProbe(m_room).GetProductPlayers().size(), 1u);
    const CMediaPlayer& player = *CLiveRoomFormProbe(m_room).GetProductPlayers()[0];
    EXPECT_EQ(player.GetLeft(), 9);
    EXPECT_EQ(player.GetTop(), 30);
    EXPECT_EQ(player.GetWidth(), 416);
    EXPECT_EQ(player.GetHeight(), 80);
    EXPECT_EQ(player.GetUrl(), clip);
    EXPECT_TRUE(player.IsDisabled());

    EXPECT_FALSE(FindSlot("one").has_value());
    ASSERT_TRUE(FindSlot("main").has_value());
    EXPECT_EQ(FindSlot("main")->scaleX, 1000);
    // An empty slot still gets its sprite, with nothing to show.
    ASSERT_TRUE(FindSlot("two").has_value());
    EXPECT_FALSE(FindSlot("two")->hasPicture);
    ASSERT_TRUE(FindSlot("four").has_value());
    EXPECT_TRUE(FindSlot("four")->animate);
    EXPECT_EQ(FindSlot("four")->x, 321);
    EXPECT_EQ(FindSlot("four")->y, 110);
}

// Calling Show twice in a row leaves four sprites and one player, not twice that many, because
// each Show replaces what the last one placed.
TEST_F(ProductDisplayTest, ShowingAgainReplacesSpritesAndPlayers) {
    const std::string first = WritePicture("first.bmp", 104, 104);
    const std::string second = WritePicture("second.bmp", 208, 208);
    const std::string clip = WriteFile("clip.mkv", {0});
    ASSERT_TRUE(
        m_display.SetProduct(0, "", BuildProductImageSet({clip, first, first, first, first})));
    m_display.Show();
    m_display.Show();
    EXPECT_EQ(ListProductSprites().size(), 4u);
    EXPECT_EQ(CLiveRoomFormProbe(m_room).GetProductPlayers().size(), 1u);

    // Stepping to the next product: the old players go, each picture slot's sprite is replaced
    // by the new one (removed before the add), and a slot that turns into a video keeps the
    // picture below it until the room is cleared.
    ASSERT_TRUE(
        m_display.SetProduct(0, "", BuildProductImageSet({second, clip, second, second, second})));
    m_display.Show();
    EXPECT_EQ(ListProductSprites().size(), 5u);
    // The new main picture is 208 wide in the 416-wide box, giving 2000. Slot "one" still holds
    // the old 104-wide picture at 1000 beneath the new player, which is why five sprites are
    // counted.
    EXPECT_EQ(FindSlot("main")->scaleX, 2000);
    EXPECT_EQ(FindSlot("one")->scaleX, 1000);
    EXPECT_EQ(FindSlot("two")->scaleX, 500);
    ASSERT_EQ(CLiveRoomFormProbe(m_room).GetProductPlayers().size(), 1u);
    EXPECT_EQ(CLiveRoomFormProbe(m_room).GetProductPlayers()[0]->GetLeft(), 9);
    EXPECT_EQ(CLiveRoomFormProbe(m_room).GetProductPlayers()[0]->GetTop(), 264);
}

// Every case first shows a product whose main entry is a video, so one player is open. It then
// removes that product's sprites, so that the counts seen afterwards come only from the case under
// test.
TEST_F(ProductDisplayTest, SetProductAcceptsOnlyAShowableProduct) {
    const std::string picture = WritePicture("p.bmp", 104, 104);
    const std::string clip = WriteFile("clip.avi", {0});
    const CJsonDocument set = BuildProductImageSet({clip, picture, picture, picture, picture});
    const struct {
        const char* name;
        int layout;
        bool nullSet;
        bool accepted;
        size_t spritesAfterShow;
    } cases[] = {
        {"last layout", 7, false, true, 4},
        {"layout 8", 8, false, false, 0},
        {"negative layout places nothing", -1, false, true, 0},
        {"null image set", 0, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_display.Clear();
        // A player from an earlier product, which Show closes whatever the layout.
        ASSERT_TRUE(m_display.SetProduct(0, "", set));
        m_display.Show();
        for (const CSpriteRecord& sprite : ListProductSprites())
            m_room.GetCanvas().RemoveSprite(sprite.id);
        ASSERT_EQ(CLiveRoomFormProbe(m_room).GetProductPlayers().size(), 1u);

        // SetProduct stores the layout even when it rejects the product: GetLayout returns 8 for
        // layout 8. A negative layout is accepted, but Show then places no sprite and closes the
        // earlier player, leaving none.
        EXPECT_EQ(m_display.SetProduct(c.layout, "", c.nullSet ? CJsonDocument() : set),
                  c.accepted);
        EXPECT_EQ(m_display.GetLayout(), c.layout);
        if (c.accepted) {
            m_display.Show();
            EXPECT_EQ(ListProductSprites().size(), c.spritesAfterShow);
            EXPECT_EQ(CLiveRoomFormProbe(m_room).GetProductPlayers().size(),
                      c.spritesAfterShow > 0 ? 1u : 0u);
        }
    }
}

// Layout 1 with a background and entries picture, clip, picture, clip, empty. This gives three
// sprites (two pictures and one empty slot) and two players. The background is not counted among
// the "gds_" sprites.
TEST_F(ProductDisplayTest, ClearTakesTheProductOut) {
    const std::string picture = WritePicture("p.bmp", 104, 104);
    const std::string clip = WriteFile("clip.mp4", {0});
    const std::string background = WritePicture("bg.bmp", 45, 80);
    ASSERT_TRUE(m_display.SetProduct(1, background,
                                     BuildProductImageSet({picture, clip, picture, clip, ""})));
    m_display.Show();
    ASSERT_EQ(ListProductSprites().size(), 3u);
    ASSERT_EQ(CLiveRoomFormProbe(m_room).GetProductPlayers().size(), 2u);
    // Other layers of the room stay.
    CSpriteSpec other;
    other.SetText("标题");
    ASSERT_GE(m_room.GetCanvas().AddSprite(other, 0, 0, 0, "title"), 0);

    // Clear must remove only the product's sprites and players. The unrelated "title" sprite must
    // stay.
    m_display.Clear();
    EXPECT_TRUE(ListProductSprites().empty());
    EXPECT_TRUE(CLiveRoomFormProbe(m_room).GetProductPlayers().empty());
    EXPECT_GE(m_room.GetCanvas().FindSpriteByName("title"), 0);
}

// A set that parses as an array, a string or a number is still accepted. Every slot then gets an
// empty sprite and no player is opened.
TEST_F(ProductDisplayTest, AnImageSetThatIsNoObjectShowsEmptySlots) {
    for (const char* text : {R"(["/a.png", "/b.mp4"])", R"("main")", "42"}) {
        SCOPED_TRACE(text);
        CJsonDocument set;
        ASSERT_TRUE(set.Parse(text));
        ASSERT_TRUE(m_display.SetProduct(0, "", set));
        m_display.Show();
        const std::vector<CSpriteRecord> sprites = ListProductSprites();
        EXPECT_EQ(sprites.size(), 5u);
        for (const CSpriteRecord& sprite : sprites)
            EXPECT_FALSE(sprite.hasPicture) << sprite.name;
        EXPECT_TRUE(CLiveRoomFormProbe(m_room).GetProductPlayers().empty());
    }
}

// A display that was never attached still accepts the product. Its Show and Clear leave the room's
// canvas empty and open no player.
TEST_F(ProductDisplayTest, WithoutCanvasOrRoomNothingHappens) {
    CProductDisplay detached;
    const std::string picture = WritePicture("p.bmp", 104, 104);
    const std::string clip = WriteFile("clip.mp4", {0});
    EXPECT_TRUE(detached.SetProduct(0, "", BuildProductImageSet({clip, picture, "", "", ""})));
    detached.Show();
    detached.Clear();
    EXPECT_TRUE(m_room.GetCanvas().ListSprites().empty());
    EXPECT_TRUE(CLiveRoomFormProbe(m_room).GetProductPlayers().empty());
}

// A copy keeps the canvas, the room and the layout, yet does not compare equal to its source.
// Showing from the copy places layout 2's main slot at y 113.
TEST_F(ProductDisplayTest, CopiesShareTheRoomAndKeepTheirOwnState) {
    const std::string picture = WritePicture("p.bmp", 104, 104);
    ASSERT_TRUE(m_display.SetProduct(2, "", BuildProductImageSet({picture, "", "", "", ""})));
    CProductDisplay copy(m_display);
    EXPECT_TRUE(copy.GetCanvas().IsSameControl(m_room.GetCanvas()));
    EXPECT_EQ(copy.GetLiveRoom(), &m_room);
    EXPECT_EQ(copy.GetLayout(), 2);
    EXPECT_FALSE(copy == m_display);
    copy.Show();
    EXPECT_EQ(FindSlot("main")->y, 113);

    // Reset detaches the canvas and the room, sets the layout back to 0 and empties the image set.
    copy.Reset();
    EXPECT_FALSE(copy.GetCanvas().HasWindow());
    EXPECT_EQ(copy.GetLiveRoom(), nullptr);
    EXPECT_EQ(copy.GetLayout(), 0);
    EXPECT_TRUE(copy.GetImageSet().IsNull());
}

} // namespace
