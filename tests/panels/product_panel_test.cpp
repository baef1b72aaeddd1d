/*
 * Tests for the product panel, which lists the on-air products from live_sps, previews a chosen
 * product's pictures and videos, and places it in the live room. Products are stored through
 * StoreProduct, then driven by combo picks and button presses, and each result is checked in the
 * button states, the preview controls and the room's sprites and product players. Some tests alter
 * or delete rows, or close the database, after the panel has listed them, to check that stale
 * entries show nothing and never show another product's data.
 */
#include "panels/product_panel.h"

#include "data/product_image_set.h"
#include "data/product_layout.h"
#include "mode_panel_fixture.h"
#include "platform/testing/fake_media.h"
#include "support/live_room_form_probe.h"
#include "support/media_preview_probe.h"
#include "support/product_panel_probe.h"
#include "util/text_helpers.h"

#include <functional>

namespace {

class ProductPanelTest : public CModePanelFixture<CProductPanel> {
protected:
    // Stores an on-air product; slot paths in slot order.
    int StoreProduct(const std::string& name, const CProductSlotPaths& slots, int way = 0,
                     const std::string& price = "9", const std::string& background = "",
                     const std::string& script = "") {
        // Every product is stored on air with the same stamp; slot paths are turned into the
        // stored image set's text form.
        EXPECT_TRUE(InsertProduct(name, background, price, way,
                                  BuildProductImageSet(slots).ToText(), script, 20261209100000));
        // The new row's id is taken as the largest _id in live_sps.
        return static_cast<int>(QueryInt("SELECT max(_id) FROM live_sps;"));
    }

    CProductSlotPaths PictureSlots(const std::string& prefix) const {
        // Only the main slot and slot 1 get pictures; the three remaining slots are left empty.
        return {WriteBmp(prefix + "_main.bmp", 416, 234), WriteBmp(prefix + "_1.bmp", 104, 104), "",
                "", ""};
    }

    void Select(int index) {
        ptest::UserSelect(CProductPanelProbe(*m_panel).GetProductBox(), index);
    }
    void Press(int tag) { ptest::UserClick(m_panel->GetButton(tag)); }
};

TEST_F(ProductPanelTest, ListsOnAirProductsAfterThePlaceholder) {
    const int first = StoreProduct("茶叶", PictureSlots("a"));
    const int off = StoreProduct("旧货", PictureSlots("b"));
    const int second = StoreProduct("杯子", PictureSlots("c"));
    // State 1 takes the middle product off air, so it is left out of the list and the two others
    // keep their order.
    ASSERT_TRUE(UpdateProductState(1, off));

    CreatePanel();
    const CComboBox& box = CProductPanelProbe(*m_panel).GetProductBox();
    EXPECT_EQ(ComboTexts(box), (std::vector<std::string>{"选择商品", "茶叶", "杯子"}));
    // The placeholder carries -1 and each product carries its row id.
    EXPECT_EQ(ComboData(box), (std::vector<int>{-1, first, second}));
    EXPECT_EQ(box.GetSelectedIndex(), 0);
    EXPECT_EQ(ButtonStates(), "00000");

    // A product stored later appears after a double click on the refresh picture only.
    StoreProduct("灯", PictureSlots("d"));
    EXPECT_EQ(box.GetCount(), 3);
    ptest::UserDoubleClick(CProductPanelProbe(*m_panel).GetRefreshPicture());
    EXPECT_EQ(box.GetCount(), 4);
    EXPECT_EQ(box.GetSelectedIndex(), 0);
}

// Buttons in tag order: 展示开始, 锁屏, 清除, 上一品, 下一品.
TEST_F(ProductPanelTest, ButtonsFollowTheStreamersSteps) {
    for (const char* name : {"甲", "乙", "丙"})
        StoreProduct(name, PictureSlots(name));
    CreatePanel();

    struct CStep {
        const char* what;
        std::function<void()> act;
        const char* states;
    };
    const std::vector<CStep> steps = {
        {"first product", [&] { Select(1); }, "10001"},
        {"last product", [&] { Select(3); }, "10010"},
        {"shown", [&] { Press(CProductPanel::BUTTON_SHOW); }, "01110"},
        {"stepped up", [&] { Press(CProductPanel::BUTTON_PREVIOUS); }, "11111"},
        {"stepped to the first", [&] { Press(CProductPanel::BUTTON_PREVIOUS); }, "11101"},
        {"cleared",
         [&] {
             // The clear asks first, so a yes is queued before the press.
             ptest::AnswerMessageBox(IDYES);
             Press(CProductPanel::BUTTON_CLEAR);
         },
         "10001"},
        {"placeholder", [&] { Select(0); }, "00000"},
    };
    for (const CStep& step : steps) {
        step.act();
        EXPECT_EQ(ButtonStates(), step.states) << step.what;
    }
}

// With a single product, previous and next stay off both before and after showing.
TEST_F(ProductPanelTest, OneProductNeverSteps) {
    StoreProduct("唯一", PictureSlots("u"));
    CreatePanel();
    Select(1);
    EXPECT_EQ(ButtonStates(), "10000");
    Press(CProductPanel::BUTTON_SHOW);
    EXPECT_EQ(ButtonStates(), "01100");
}

// A stored script of one endless word is shown up to the box's bound, cut between characters.
TEST_F(ProductPanelTest, LongScriptIsCutBetweenCharacters) {
    // The script fills the box bound less one unit, then puts an emoji across the bound; the kept
    // text ends before it, so the emoji is dropped whole.
    const std::string kept(LIMIT_BOX_LINE_UNITS - 1, 's');
    StoreProduct("长文案", PictureSlots("l"), 0, "1", "", kept + "😀" + std::string(50000, 's'));
    CreatePanel();
    Select(1);
    EXPECT_EQ(CProductPanelProbe(*m_panel).GetScriptBox().GetText(), kept);
}

TEST_F(ProductPanelTest, LoadingFillsPriceScriptAndPreviews) {
    const std::string background = WriteBmp("bg.bmp", 45, 80);
    const CProductSlotPaths slots = PictureSlots("p");
    StoreProduct("茶叶", slots, 0, "100", background, "今天特价");
    CreatePanel();

    Select(1);
    EXPECT_EQ(CProductPanelProbe(*m_panel).GetPriceLabel().GetText(), "参考价:100元");
    EXPECT_EQ(CProductPanelProbe(*m_panel).GetScriptBox().GetText(), "今天特价");
    EXPECT_EQ(CProductPanelProbe(*m_panel).GetBackgroundPreview().GetFile(), background);
    for (int slot = 0; slot < PRODUCT_SLOT_COUNT; ++slot)
        EXPECT_EQ(CProductPanelProbe(*m_panel).GetSlotPreview(slot).GetFile(), slots[slot]) << slot;

    // Back to the placeholder: previews and script go, price and miniature stay.
    const int mainLeft = CProductPanelProbe(*m_panel).GetSlotPreview(0).GetLeft();
    Select(0);
    EXPECT_EQ(CProductPanelProbe(*m_panel).GetPriceLabel().GetText(), "参考价:100元");
    EXPECT_EQ(CProductPanelProbe(*m_panel).GetScriptBox().GetText(), "");
    EXPECT_EQ(CProductPanelProbe(*m_panel).GetBackgroundPreview().GetFile(), "");
    EXPECT_EQ(CProductPanelProbe(*m_panel).GetSlotPreview(0).GetFile(), "");
    EXPECT_EQ(CProductPanelProbe(*m_panel).GetSlotPreview(0).GetLeft(), mainLeft);
}

// The host must never see another product's picture: a product with a main picture, one with a
// main video, then one without a main file leave the main preview empty grey.
TEST_F(ProductPanelTest, EmptySlotShowsNoPictureOfAnotherProduct) {
    StoreProduct("一", PictureSlots("a"));
    StoreProduct("二", {MakeFile("b_main.mp4"), "", "", "", ""});
    StoreProduct("三", {"", WriteBmp("c_1.bmp", 104, 104), "", "", ""});
    CreatePanel();
    const CComboBox& box = CProductPanelProbe(*m_panel).GetProductBox();
    auto selectNamed = [&](const std::string& name) {
        for (int i = 1; i < box.GetCount(); ++i)
            if (box.GetItemText(i) == name)
                Select(i);
    };
    const CMediaPreview& preview = CProductPanelProbe(*m_panel).GetSlotPreview(0);
    // The solid grey that the test BMPs are filled with, and a green frame colour fed through the
    // fake video engine.
    constexpr std::uint32_t PICTURE = 0x404040;
    constexpr std::uint32_t FRAME = 0x00FF00;

    selectNamed("一");
    EXPECT_TRUE(ptest::GrabControl(preview).Contains(PICTURE));
    selectNamed("二");
    ptest::CFakeMediaBackend* engine =
        ptest::FindFakeMediaBackend(CMediaPreviewProbe(preview).GetPlayer());
    ASSERT_NE(engine, nullptr);
    engine->DeliverFrame(FRAME);
    ptest::RunUntilIdle();
    EXPECT_TRUE(ptest::GrabControl(preview).Contains(FRAME));
    // A second frame is still queued when the product changes, so a late frame must not paint the
    // next product's preview.
    engine->DeliverFrame(FRAME); // still on its way when the product goes
    selectNamed("三");
    ptest::RunUntilIdle();
    EXPECT_EQ(preview.GetFile(), "");
    const ptest::CGrabbedPixels shown = ptest::GrabControl(preview);
    EXPECT_FALSE(shown.Contains(PICTURE));
    EXPECT_FALSE(shown.Contains(FRAME));
    // The empty preview is left plain grey in the middle, with neither the old picture nor the old
    // frame.
    EXPECT_EQ(shown.At(shown.width / 2, shown.height / 2), 0x808080u);
}

TEST_F(ProductPanelTest, MiniatureFollowsTheLayout) {
    for (int way = 0; way < PRODUCT_LAYOUT_COUNT; ++way)
        StoreProduct("版型" + std::to_string(way), PictureSlots("w"), way);
    // A product stored with a valid layout and then rewritten to layout 8, which is past the
    // table; it is listed last.
    const int broken = StoreProduct("坏版型", PictureSlots("x"), 0);
    ASSERT_TRUE(RunSql("UPDATE live_sps SET way=8 WHERE _id=" + std::to_string(broken) + ";"));
    CreatePanel();

    // Miniature boxes are offsets from a point 5 pixels to the right of the background preview and
    // 1 pixel below the layout caption.
    const int originX = CProductPanelProbe(*m_panel).GetBackgroundPreview().GetLeft() +
                        CProductPanelProbe(*m_panel).GetBackgroundPreview().GetWidth() + 5;
    const int originY = CProductPanelProbe(*m_panel).GetLayoutCaption().GetTop() +
                        CProductPanelProbe(*m_panel).GetLayoutCaption().GetHeight() + 1;
    for (int way = 0; way < PRODUCT_LAYOUT_COUNT; ++way) {
        Select(way + 1);
        // Each layout has a box per slot; every preview's position and width must match that box
        // moved by the origin.
        const CProductLayoutBoxes boxes = *GetProductMiniatureBoxes(way);
        for (int slot = 0; slot < PRODUCT_SLOT_COUNT; ++slot) {
            const CMediaPreview& preview = CProductPanelProbe(*m_panel).GetSlotPreview(slot);
            EXPECT_EQ(preview.GetLeft(), originX + boxes[slot].x) << way << "/" << slot;
            EXPECT_EQ(preview.GetTop(), originY + boxes[slot].y) << way << "/" << slot;
            EXPECT_EQ(preview.GetWidth(), boxes[slot].width) << way << "/" << slot;
        }
    }
    // A layout number outside the table leaves the previews where they were.
    const int left = CProductPanelProbe(*m_panel).GetSlotPreview(2).GetLeft();
    // The broken product is entry PRODUCT_LAYOUT_COUNT + 1, and picking it leaves slot 2 at the
    // previous layout's position.
    Select(PRODUCT_LAYOUT_COUNT + 1);
    EXPECT_EQ(CProductPanelProbe(*m_panel).GetSlotPreview(2).GetLeft(), left);
}

TEST_F(ProductPanelTest, ShowClearsContentAndPlacesTheProduct) {
    CProductSlotPaths slots = PictureSlots("s");
    // Slot 2 holds a video, so it must become a product player rather than a sprite.
    slots[2] = MakeFile("two.mp4");
    StoreProduct("茶叶", slots);
    CreatePanel();
    AddPicture("sub_title", 500000);
    AddPicture("nice_4", 200000);
    AddPicture("big", 10);
    m_room.AddCourseVideo(MakeFile("course.mp4"));

    Select(1);
    Press(CProductPanel::BUTTON_SHOW);
    // Show removes the content sprites and course videos but keeps "big", which sits on a low
    // layer.
    EXPECT_FALSE(HasSprite("sub_title"));
    EXPECT_FALSE(HasSprite("nice_4"));
    EXPECT_TRUE(HasSprite("big"));
    EXPECT_TRUE(m_room.GetCoursePlayers().empty());
    const std::optional<CSpriteRecord> main = FindSprite("gds_main");
    ASSERT_TRUE(main);
    // The main picture is placed by the layout at (9, 30) with both scales at 1000.
    EXPECT_EQ(main->x, 9);
    EXPECT_EQ(main->y, 30);
    EXPECT_EQ(main->scaleX, 1000);
    EXPECT_EQ(main->scaleY, 1000);
    EXPECT_FALSE(HasSprite("gds_two"));
    // The slot 2 video gets a single player, playing that slot's file and placed 113 pixels from
    // the left.
    ASSERT_EQ(CLiveRoomFormProbe(m_room).GetProductPlayers().size(), 1U);
    EXPECT_EQ(CLiveRoomFormProbe(m_room).GetProductPlayers()[0]->GetUrl(), slots[2]);
    EXPECT_EQ(CLiveRoomFormProbe(m_room).GetProductPlayers()[0]->GetLeft(), 113);
}

TEST_F(ProductPanelTest, SteppingShowsTheNeighbourWithoutClearing) {
    CProductSlotPaths videoSlots = PictureSlots("a");
    videoSlots[1] = MakeFile("one.mp4");
    // 甲 has pictures only; 乙 has a video in slot 1, so stepping from 乙 to 甲 must swap its player
    // for a picture.
    StoreProduct("甲", PictureSlots("a"));
    StoreProduct("乙", videoSlots);
    CreatePanel();

    Select(2);
    Press(CProductPanel::BUTTON_SHOW);
    ASSERT_EQ(CLiveRoomFormProbe(m_room).GetProductPlayers().size(), 1U);
    // Content added after the show shows that stepping does not clear the room.
    AddPicture("sub_title", 500000);

    // Previous moves to entry 1 and shows it directly: sub_title survives, 乙's video player is
    // gone and 甲's slot 1 picture is placed as gds_one.
    Press(CProductPanel::BUTTON_PREVIOUS);
    EXPECT_EQ(CProductPanelProbe(*m_panel).GetProductBox().GetSelectedIndex(), 1);
    EXPECT_TRUE(HasSprite("sub_title"));
    EXPECT_TRUE(CLiveRoomFormProbe(m_room).GetProductPlayers().empty());
    EXPECT_TRUE(HasSprite("gds_one"));
    EXPECT_EQ(CProductPanelProbe(*m_panel).GetScriptBox().GetText(), "");
}

TEST_F(ProductPanelTest, ClearAsksFirst) {
    StoreProduct("茶叶", PictureSlots("c"));
    CreatePanel();
    Select(1);
    Press(CProductPanel::BUTTON_SHOW);
    AddPicture("sub_title", 500000);

    // A no answer leaves the shown product and the button states untouched.
    ptest::AnswerMessageBox(IDNO);
    Press(CProductPanel::BUTTON_CLEAR);
    EXPECT_TRUE(HasSprite("gds_main"));
    EXPECT_EQ(ButtonStates(), "01100");

    ptest::AnswerMessageBox(IDYES);
    Press(CProductPanel::BUTTON_CLEAR);
    EXPECT_FALSE(HasSprite("gds_main"));
    EXPECT_FALSE(HasSprite("gds_one"));
    // A confirmed clear takes away the product's own sprites but leaves other room content, the
    // selection and the previews.
    EXPECT_TRUE(HasSprite("sub_title"));
    EXPECT_EQ(CProductPanelProbe(*m_panel).GetProductBox().GetSelectedIndex(), 1);
    EXPECT_NE(CProductPanelProbe(*m_panel).GetSlotPreview(0).GetFile(), "");
    EXPECT_EQ(ButtonStates(), "10000");

    // Both presses asked with the same question, caption and yes/no question style.
    const auto& calls = ptest::GetModalCalls();
    ASSERT_EQ(calls.size(), 2U);
    for (const ptest::CModalCall& call : calls) {
        EXPECT_EQ(call.text, "确定退出直播吗，即将清除掉当前直播间版型布局");
        EXPECT_EQ(call.caption, "询问:");
        EXPECT_EQ(call.type, MB_YESNO | MB_ICONQUESTION);
    }
}

TEST_F(ProductPanelTest, LayoutOutsideTheTableShowsNothing) {
    StoreProduct("甲", PictureSlots("a"));
    const int broken = StoreProduct("乙", PictureSlots("b"));
    ASSERT_TRUE(RunSql("UPDATE live_sps SET way=8 WHERE _id=" + std::to_string(broken) + ";"));
    CreatePanel();
    AddPicture("sub_title", 500000);

    // Showing a product whose layout is outside the table clears the room content but places none
    // of its pictures, and the buttons stay as before the press.
    Select(2);
    Press(CProductPanel::BUTTON_SHOW);
    EXPECT_FALSE(HasSprite("sub_title"));
    EXPECT_FALSE(HasSprite("gds_main"));
    EXPECT_EQ(ButtonStates(), "10010");
}

TEST_F(ProductPanelTest, VanishedProductIsNeverShownUnderItsName) {
    StoreProduct("甲", PictureSlots("a"), 0, "5");
    const int gone = StoreProduct("乙", PictureSlots("b"), 0, "7");
    CreatePanel();
    Select(1);
    // The second product is deleted after the list was filled, so its entry is stale.
    ASSERT_TRUE(DeleteProduct(gone));

    Select(2);
    // The stale entry loads an empty product: price 0, no preview and id 0, so show is disabled.
    EXPECT_EQ(CProductPanelProbe(*m_panel).GetPriceLabel().GetText(), "参考价:0元");
    EXPECT_EQ(CProductPanelProbe(*m_panel).GetSlotPreview(0).GetFile(), "");
    EXPECT_EQ(CProductPanelProbe(*m_panel).GetProduct()._id, 0);
    EXPECT_FALSE(m_panel->GetButton(CProductPanel::BUTTON_SHOW).IsEnabled());
    // Click is sent to the disabled button directly; it still places no picture.
    m_panel->GetButton(CProductPanel::BUTTON_SHOW).Click();
    EXPECT_FALSE(HasSprite("gds_main"));

    // Stepping onto it from the first product leaves the first product's pictures as they were.
    Select(1);
    Press(CProductPanel::BUTTON_SHOW);
    const int shownId = m_room.GetCanvas().FindSpriteByName("gds_main");
    // Stepping onto the stale entry moves the selection but leaves the first product's main sprite
    // with the same id, so nothing of the room is replaced.
    Press(CProductPanel::BUTTON_NEXT);
    EXPECT_EQ(CProductPanelProbe(*m_panel).GetProductBox().GetSelectedIndex(), 2);
    EXPECT_EQ(m_room.GetCanvas().FindSpriteByName("gds_main"), shownId);
    EXPECT_EQ(CProductPanelProbe(*m_panel).GetPriceLabel().GetText(), "参考价:0元");
}

TEST_F(ProductPanelTest, NoDatabaseListsThePlaceholderAlone) {
    StoreProduct("茶叶", PictureSlots("n"));
    CreatePanel();
    Select(1);
    // With the database closed a refresh lists only the placeholder and disables every button.
    CloseLiveDatabase();
    ptest::UserDoubleClick(CProductPanelProbe(*m_panel).GetRefreshPicture());
    EXPECT_EQ(ComboTexts(CProductPanelProbe(*m_panel).GetProductBox()),
              (std::vector<std::string>{"选择商品"}));
    EXPECT_EQ(ButtonStates(), "00000");
    // The previews are left to the next selection.
    EXPECT_NE(CProductPanelProbe(*m_panel).GetSlotPreview(0).GetFile(), "");
}

TEST_F(ProductPanelTest, SizesItselfAndCentresTheButtons) {
    CreatePanel();
    const int cw = g_layoutCharWidth;
    // The width is a 160-pixel part plus 6 and 38 layout characters plus 20, so it scales with the
    // font.
    EXPECT_EQ(m_panel->GetWidth(), 160 + 6 * cw + 38 * cw + 20);
    const CPushButton& first = m_panel->GetButton(CProductPanel::BUTTON_SHOW);
    EXPECT_EQ(m_panel->GetHeight(), first.GetTop() + first.GetHeight() + 10);
    EXPECT_EQ(first.GetWidth(), 5 * cw);
    int widths = 0;
    for (int tag = 1; tag <= CProductPanel::BUTTON_COUNT; ++tag)
        widths += m_panel->GetButton(tag).GetWidth();
    // The row of buttons is centred in the width left after a 30-pixel allowance and starts 5
    // pixels in from the left.
    EXPECT_EQ(first.GetLeft(), 5 + (m_panel->GetWidth() - 30 - widths) / 2);
    EXPECT_TRUE(CProductPanelProbe(*m_panel).GetRefreshPicture().HasBackgroundPicture());
}

TEST_F(ProductPanelTest, ReopenedPanelHandlesEachPressOnce) {
    StoreProduct("茶叶", PictureSlots("r"));
    CreatePanel();
    // Reopening the window refills the list rather than adding to it, so two entries (placeholder
    // and product) remain.
    RecreatePanel();
    EXPECT_EQ(CProductPanelProbe(*m_panel).GetProductBox().GetCount(), 2);
    Select(1);
    Press(CProductPanel::BUTTON_SHOW);
    ptest::AnswerMessageBox(IDYES);
    Press(CProductPanel::BUTTON_CLEAR);
    // One clear press asks once, which shows the handlers were not bound a second time when the
    // window was made again.
    EXPECT_EQ(ptest::GetModalCalls().size(), 1U);
}

} // namespace
