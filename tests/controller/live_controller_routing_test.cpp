/*
 * Checks how the controller passes what its notice receiver and child panels raise on to the live
 * room's canvas, the emoticon gallery and the emoticon table in the database. SetUp opens the
 * controller; tests then store emoticon rows with JSON documents, raise events on the gallery,
 * editor or mode panels, or post notices. Afterwards they count canvas sprites by name or prefix,
 * read tile ids and the last modal call. Posted notices and several events take effect only on a
 * later turn of the loop, so tests check before and after RunUntilIdle, and every message box is
 * answered in advance with AnswerMessageBox.
 */
#include "controller_fixture.h"

#include "data/emoticon_table.h"
#include "data/live_database.h"
#include "platform/controls/common_dialogs.h"
#include "platform/media/camera_graph.h"
#include "platform/testing/virtual_time.h"
#include "support/emoticon_tile_probe.h"
#include "support/live_controller_form_probe.h"
#include "support/live_room_form_probe.h"
#include "support/nine_grid_panel_probe.h"
#include "util/sql_statement.h"

#include <limits>
#include <memory>

namespace {

using controllertest::CControllerFixture;

class CLiveControllerRoutingTest : public CControllerFixture {
protected:
    // The fixture's setup runs first, then every test starts with the controller open.
    void SetUp() override {
        CControllerFixture::SetUp();
        OpenController();
    }

    CLiveControllerForm& Form() { return Controller(); }

    // A stored emoticon showing the picture until its life of `seconds` ends; its _id.
    std::int32_t StoreEmoticon(const std::string& name, const std::string& gifPath) {
        const std::string document = R"({"audio":"","bscd":0,"gif":")" + gifPath + R"(","name":")" +
                                     name + R"(","sfbl":100,"type":3,"value":5,"ys":0})";
        EXPECT_TRUE(InsertEmoticon(name, document));
        return SelectLastEmoticonId();
    }

    // The prize texts of a round of `count` items.
    std::vector<std::string> RoundItems(int count) {
        // Every item shares one 130 by 130 picture; each name is a fixed text followed by the
        // item's index, and every price is 1.
        const std::string picture = MakePicture("prize.bmp", 130, 130);
        std::vector<std::string> items;
        for (int i = 0; i < count; ++i) {
            items.push_back(R"({"img":")" + picture + R"(","name":"奖)" + std::to_string(i) +
                            R"(","price":1})");
        }
        return items;
    }

    int CountUnnamedEmoticons() const {
        int count = 0;
        // Played emoticons are counted as sprites with an empty name on layer 1000000, so named
        // layers are left out.
        for (const CSpriteRecord& sprite : m_room.GetCanvas().ListSprites())
            count += sprite.name.empty() && sprite.layer == 1000000 ? 1 : 0;
        return count;
    }

    // Tile ids in gallery order, so tests can compare the order with the table.
    std::vector<std::int32_t> TileIds() {
        std::vector<std::int32_t> ids;
        for (int i = 0; i < CLiveControllerFormProbe(Form()).GetEmoticonGallery().GetTileCount();
             ++i)
            ids.push_back(
                CLiveControllerFormProbe(Form()).GetEmoticonGallery().GetTile(i)->GetEmoticonId());
        return ids;
    }
};

// Only well-formed notices act. An emoticon notice with exactly two texts adds one tile; three
// texts, another object type or no object add nothing. A nine-grid mount with 7 items mounts
// nothing, while 8 or 12 items both mount 9 cells. An unknown code does nothing.
TEST_F(CLiveControllerRoutingTest, NoticesAreCheckedBeforeTheyAreHandled) {
    struct CCase {
        const char* what;
        int code;
        std::shared_ptr<CObjectBase> object;
        int tiles;
        int cells;
    };
    const CCase cases[] = {
        {"emoticon saved", NOTICE_EMOTICON_SAVED,
         std::make_shared<CNoticeTexts>(std::vector<std::string>{"笑", "a.gif"}), 1, 0},
        {"three texts", NOTICE_EMOTICON_SAVED,
         std::make_shared<CNoticeTexts>(std::vector<std::string>{"a", "b", "c"}), 0, 0},
        {"not a text list", NOTICE_EMOTICON_SAVED, std::make_shared<CByteBuffer>(), 0, 0},
        {"no object", NOTICE_EMOTICON_SAVED, nullptr, 0, 0},
        {"round of 7", NOTICE_NINEGRID_MOUNT, std::make_shared<CNoticeTexts>(RoundItems(7)), 0, 0},
        {"round of 8", NOTICE_NINEGRID_MOUNT, std::make_shared<CNoticeTexts>(RoundItems(8)), 0, 9},
        {"round of 12", NOTICE_NINEGRID_MOUNT, std::make_shared<CNoticeTexts>(RoundItems(12)), 0,
         9},
        {"unknown code", 4242, std::make_shared<CNoticeTexts>(RoundItems(9)), 0, 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Reloading the gallery and clearing the grid reset both, so each case counts only its own
        // effect.
        CLiveControllerFormProbe(Form()).GetEmoticonGallery().Reload();
        CLiveControllerFormProbe(Form()).GetNineGridDisplay().Clear();
        CLiveControllerFormProbe(Form()).GetNoticeReceiver().Post(c.code, 5, 0, c.object);
        // The work waits for a later turn of the loop, however long that takes.
        EXPECT_EQ(CountSpritesWithPrefix("nice_"), 0);
        // The UI is stalled before the loop runs, so the notice is handled on a later turn even
        // after a long delay.
        ptest::StallUiFor(5000);
        ptest::RunUntilIdle();
        EXPECT_EQ(CLiveControllerFormProbe(Form()).GetEmoticonGallery().GetTileCount(), c.tiles);
        EXPECT_EQ(CountSpritesWithPrefix("nice_"), c.cells);
    }
}

// A notice arriving through a receiver other than the form's own is ignored. An emoticon change
// whose tile index is outside the gallery is dropped. With one tile, only index 0 applies, so -1,
// 1 and 7 leave its name unchanged.
TEST_F(CLiveControllerRoutingTest, NoticesOfAnotherReceiverAndStaleTileIndexesAreIgnored) {
    // A receiver that is not the one the form owns.
    CNoticeReceiver other;
    Form().OnNotice(other, 0, NOTICE_NINEGRID_MOUNT, 1, 0,
                    std::make_shared<CNoticeTexts>(RoundItems(9)));
    ptest::RunUntilIdle();
    EXPECT_EQ(CountSpritesWithPrefix("nice_"), 0);

    const std::int32_t id = StoreEmoticon("笑", MakePicture("smile.bmp"));
    CLiveControllerFormProbe(Form()).GetEmoticonGallery().Reload();
    ASSERT_EQ(CLiveControllerFormProbe(Form()).GetEmoticonGallery().GetTileCount(), 1);
    for (int index : {-1, 1, 7}) {
        CLiveControllerFormProbe(Form()).GetNoticeReceiver().Post(
            NOTICE_EMOTICON_CHANGED, id, index,
            std::make_shared<CNoticeTexts>(std::vector<std::string>{"新", "new.gif"}));
    }
    ptest::RunUntilIdle();
    EXPECT_EQ(CLiveControllerFormProbe(Form()).GetEmoticonGallery().GetTileCount(), 1);
    EXPECT_EQ(CEmoticonTileProbe(*CLiveControllerFormProbe(Form()).GetEmoticonGallery().GetTile(0))
                  .GetNameLabel()
                  .GetText(),
              "笑");

    CLiveControllerFormProbe(Form()).GetNoticeReceiver().Post(
        NOTICE_EMOTICON_CHANGED, id, 0,
        std::make_shared<CNoticeTexts>(std::vector<std::string>{"新", "new.gif"}));
    ptest::RunUntilIdle();
    EXPECT_EQ(CEmoticonTileProbe(*CLiveControllerFormProbe(Form()).GetEmoticonGallery().GetTile(0))
                  .GetNameLabel()
                  .GetText(),
              "新");
}

// Saves from the editor change the gallery according to their kind. Kind 3 leaves the gallery as
// it was, ADDED appends the new id after the existing tiles, and CHANGED renames the tile at the
// given index.
TEST_F(CLiveControllerRoutingTest, EditorSavesReachTheGalleryByKind) {
    const std::int32_t first = StoreEmoticon("一", MakePicture("one.bmp"));
    CLiveControllerFormProbe(Form()).GetEmoticonGallery().Reload();
    CEmoticonEditor& editor = CLiveControllerFormProbe(Form()).GetEmoticonEditor();
    editor.Raise(EVT_EMOTICON_SAVED, 3, first, 0, std::string("x"), std::string("x.gif"));
    ptest::RunUntilIdle();
    EXPECT_EQ(CLiveControllerFormProbe(Form()).GetEmoticonGallery().GetTileCount(), 1);

    const std::int32_t second = StoreEmoticon("二", MakePicture("two.bmp"));
    editor.Raise(EVT_EMOTICON_SAVED, EMOTICON_SAVED_ADDED, second, -1, std::string("二"),
                 std::string("two.bmp"));
    ptest::RunUntilIdle();
    EXPECT_EQ(TileIds(), (std::vector<std::int32_t>{first, second}));

    editor.Raise(EVT_EMOTICON_SAVED, EMOTICON_SAVED_CHANGED, first, 0, std::string("改"),
                 std::string("one.bmp"));
    ptest::RunUntilIdle();
    EXPECT_EQ(CEmoticonTileProbe(*CLiveControllerFormProbe(Form()).GetEmoticonGallery().GetTile(0))
                  .GetNameLabel()
                  .GetText(),
              "改");
}

// Playing shows nothing until the loop runs, then adds one unnamed sprite per play, so a second
// play makes two. A row with an unparsable document or an id with no row raises an information box
// and adds no sprite.
TEST_F(CLiveControllerRoutingTest, PlayingShowsTheEmoticonOnALaterTurnOrReportsABadRow) {
    const std::int32_t id = StoreEmoticon("笑", MakePicture("smile.bmp", 80, 80));
    ASSERT_TRUE(InsertEmoticon("坏", "{"));
    const std::int32_t broken = SelectLastEmoticonId();
    CEmoticonGallery& gallery = CLiveControllerFormProbe(Form()).GetEmoticonGallery();

    gallery.Raise(EVT_EMOTICON_PLAY, id);
    EXPECT_EQ(CountUnnamedEmoticons(), 0);
    ptest::RunUntilIdle();
    EXPECT_EQ(CountUnnamedEmoticons(), 1);
    gallery.Raise(EVT_EMOTICON_PLAY, id);
    ptest::RunUntilIdle();
    EXPECT_EQ(CountUnnamedEmoticons(), 2);
    EXPECT_TRUE(ptest::GetModalCalls().empty());

    for (std::int32_t bad : {broken, 9999}) {
        SCOPED_TRACE(bad);
        // Queued before the raise because the box is modal and waits for its answer.
        ptest::AnswerMessageBox(IDOK);
        gallery.Raise(EVT_EMOTICON_PLAY, bad);
        ptest::RunUntilIdle();
        EXPECT_EQ(ptest::GetLastModalCall().text, "数据不完整!");
        EXPECT_EQ(ptest::GetLastModalCall().caption, "信息:");
        EXPECT_EQ(CountUnnamedEmoticons(), 2);
    }
}

// Moving to the top sets the row's order one past the largest in the table, even when it is
// already on top. With first at 5 and second at 0, the first move gives second 6 and the second
// move gives 7. The success box comes at once, and the gallery is refreshed on a later turn.
TEST_F(CLiveControllerRoutingTest, MovingToTopReportsThenRefreshesInTableOrder) {
    const std::int32_t first = StoreEmoticon("一", MakePicture("one.bmp"));
    const std::int32_t second = StoreEmoticon("二", MakePicture("two.bmp"));
    ASSERT_TRUE(UpdateEmoticonOrder(first, 5));
    CLiveControllerFormProbe(Form()).GetEmoticonGallery().Reload();
    ASSERT_EQ(TileIds(), (std::vector<std::int32_t>{first, second}));

    for (std::int32_t id : {second, second}) {
        ptest::AnswerMessageBox(IDOK);
        CLiveControllerFormProbe(Form()).GetEmoticonGallery().Raise(EVT_EMOTICON_TO_TOP, id);
        EXPECT_EQ(ptest::GetLastModalCall().text, "更新置顶成功!");
        ptest::RunUntilIdle();
        EXPECT_EQ(TileIds(), (std::vector<std::int32_t>{second, first}));
    }
    EXPECT_EQ(SelectMaxEmoticonOrder(), 7);
}

// live.db may already hold the largest order there is: moving to the top must not step past it.
TEST_F(CLiveControllerRoutingTest, MovingToTopStaysWithinTheOrderNumbers) {
    // first holds the largest 32-bit order, so one past it does not exist.
    const std::int32_t first = StoreEmoticon("一", MakePicture("one.bmp"));
    const std::int32_t second = StoreEmoticon("二", MakePicture("two.bmp"));
    // With first at the maximum, second is moved up to the maximum value itself.
    ASSERT_TRUE(UpdateEmoticonOrder(first, std::numeric_limits<std::int32_t>::max()));
    ptest::AnswerMessageBox(IDOK);
    CLiveControllerFormProbe(Form()).GetEmoticonGallery().Raise(EVT_EMOTICON_TO_TOP, second);
    EXPECT_EQ(ptest::GetLastModalCall().text, "更新置顶成功!");
    // The order is read straight from the table, binding second's id to the query's only
    // parameter.
    CSqlStatement order = g_liveDatabase.RunQuery("SELECT px FROM live_tx WHERE _id=?");
    order.BindInt(second, 1);
    EXPECT_EQ(order.ReadScalarInt(), std::numeric_limits<std::int32_t>::max());
}

// Deleting asks first: IDNO keeps both tiles, and each IDYES removes exactly the chosen tile.
// After both deletions the gallery is empty and the table returns no row.
TEST_F(CLiveControllerRoutingTest, DeletingAsksAndDropsOneTile) {
    const std::int32_t first = StoreEmoticon("一", MakePicture("one.bmp"));
    const std::int32_t second = StoreEmoticon("二", MakePicture("two.bmp"));
    ASSERT_TRUE(UpdateEmoticonOrder(first, 5));
    CLiveControllerFormProbe(Form()).GetEmoticonGallery().Reload();

    ptest::AnswerMessageBox(IDNO);
    CLiveControllerFormProbe(Form()).GetEmoticonGallery().Raise(EVT_EMOTICON_DELETE, first);
    EXPECT_EQ(ptest::GetLastModalCall().text, "删除后不可恢复，是否删除?");
    EXPECT_EQ(ptest::GetLastModalCall().caption, "询问:");
    ptest::RunUntilIdle();
    EXPECT_EQ(TileIds(), (std::vector<std::int32_t>{first, second}));

    ptest::AnswerMessageBox(IDYES);
    CLiveControllerFormProbe(Form()).GetEmoticonGallery().Raise(EVT_EMOTICON_DELETE, first);
    ptest::RunUntilIdle();
    EXPECT_EQ(TileIds(), std::vector<std::int32_t>{second});

    ptest::AnswerMessageBox(IDYES);
    CLiveControllerFormProbe(Form()).GetEmoticonGallery().Raise(EVT_EMOTICON_DELETE, second);
    ptest::RunUntilIdle();
    EXPECT_TRUE(TileIds().empty());
    CSqlStatement rows = SelectEmoticons(0);
    EXPECT_NE(rows.Step(), SQL_STEP_ROW);
    // Finalizing releases the statement once it has been read.
    rows.Finalize();
}

// The document is read from column 2 of the stored row and raised with tile index 0; the editor
// must then hold the id and the index.
TEST_F(CLiveControllerRoutingTest, EditLoadsTheRowIntoTheEditor) {
    const std::int32_t id = StoreEmoticon("笑", MakePicture("smile.bmp"));
    CSqlStatement row = SelectEmoticons(id);
    ASSERT_EQ(row.Step(), SQL_STEP_ROW);
    const std::string document = row.ColumnText(2);
    row.Finalize();
    CLiveControllerFormProbe(Form()).GetEmoticonGallery().Raise(EVT_EMOTICON_EDIT, id, document, 0);
    EXPECT_EQ(CLiveControllerFormProbe(Form()).GetEmoticonEditor().GetEditedId(), id);
    EXPECT_EQ(CLiveControllerFormProbe(Form()).GetEmoticonEditor().GetTileIndex(), 0);
}

// Text and picture modules each add one "cus_" sprite, a video module adds one player to the room,
// and type 4 adds nothing. Fractional sizes are cut off: 320.7 by 180.2 gives a 320 by 180 player.
// A single clear removes every module sprite and player.
TEST_F(CLiveControllerRoutingTest, CustomModulesGoToTheRoomByTypeAndAreClearedTogether) {
    const std::string picture = MakePicture("logo.bmp", 640, 360);
    const std::string video = MakeFile("clip.mp4");
    struct CCase {
        int type;
        int sprites;
        int players;
    };
    const CCase cases[] = {{CCustomModule::TYPE_TEXT, 1, 0},
                           {CCustomModule::TYPE_PICTURE, 1, 0},
                           {CCustomModule::TYPE_VIDEO, 0, 1},
                           {4, 0, 0}};
    // Running totals, since every accepted module is kept alongside the earlier ones.
    int sprites = 0;
    int players = 0;
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.type);
        CCustomModule module;
        module.type = c.type;
        module.text = "欢迎光临";
        module.picturePath = picture;
        module.videoPath = video;
        module.width = 320.7;
        module.height = 180.2;
        CLiveControllerFormProbe(Form()).GetCustomModulePanel().Raise(EVT_CUSTOM_MODULE_ADD,
                                                                      module);
        // Each module gets a name of its own second.
        ptest::AdvanceVirtualTime(1000);
        sprites += c.sprites;
        players += c.players;
        EXPECT_EQ(CountSpritesWithPrefix("cus_"), sprites);
        EXPECT_EQ(static_cast<int>(CLiveRoomFormProbe(m_room).GetCustomPlayers().size()), players);
    }
    ASSERT_EQ(CLiveRoomFormProbe(m_room).GetCustomPlayers().size(), 1u);
    EXPECT_EQ(CLiveRoomFormProbe(m_room).GetCustomPlayers()[0]->GetWidth(), 320);
    EXPECT_EQ(CLiveRoomFormProbe(m_room).GetCustomPlayers()[0]->GetHeight(), 180);

    CLiveControllerFormProbe(Form()).GetCustomModulePanel().Raise(EVT_CUSTOM_MODULES_CLEAR);
    EXPECT_EQ(CountSpritesWithPrefix("cus_"), 0);
    EXPECT_TRUE(CLiveRoomFormProbe(m_room).GetCustomPlayers().empty());
}

// The rule image draws "sq_01" with a still picture, the rule text replaces "sq_01" with its text,
// the result adds "sq_02", and clearing removes "sq_01". The canvas is checked right after each
// raise, without running the loop.
TEST_F(CLiveControllerRoutingTest, MagicEventsDrawTheRuleAndTheAnswer) {
    CMagicSensingPanel& panel = CLiveControllerFormProbe(Form()).GetMagicPanel();
    panel.Raise(EVT_MAGIC_RULE_IMAGE, std::string(), 100);
    int id = m_room.GetCanvas().FindSpriteByName("sq_01");
    ASSERT_GE(id, 0);
    EXPECT_TRUE(m_room.GetCanvas().FindSprite(id)->hasPicture);
    EXPECT_FALSE(m_room.GetCanvas().FindSprite(id)->animate);

    panel.Raise(EVT_MAGIC_RULE_TEXT, std::string("猜猜我是谁"), std::string(), 255);
    id = m_room.GetCanvas().FindSpriteByName("sq_01");
    ASSERT_GE(id, 0);
    EXPECT_EQ(m_room.GetCanvas().FindSprite(id)->text, "猜猜我是谁");

    panel.Raise(EVT_MAGIC_RESULT, std::string("你是主播"), std::string(), 255, 3);
    EXPECT_EQ(CountSprites("sq_02"), 1);
    panel.Raise(EVT_MAGIC_CLEAR);
    EXPECT_EQ(CountSprites("sq_01"), 0);
}

// A draw with no mounted grid returns at once. Mounting eight items draws 9 cells on a later turn,
// the first at (20, 30). Drawing cell 4 leaves one "nice_" sprite and the button enabled. Clearing
// removes every cell after the loop runs.
TEST_F(CLiveControllerRoutingTest, NineGridEventsMountDrawAndClear) {
    CNineGridPanel& panel = CLiveControllerFormProbe(Form()).GetNineGridPanel();
    CPushButton& button = CNineGridPanelProbe(panel).GetDrawButton();

    // A draw with no grid mounted ends at once and leaves the button usable.
    button.SetEnabled(true);
    panel.Raise(EVT_NINEGRID_DRAW, 1, button, -1);
    EXPECT_TRUE(button.IsEnabled());
    EXPECT_EQ(CountSpritesWithPrefix("nice_"), 0);

    panel.Raise(EVT_NINEGRID_MOUNT, std::string("第1局"), 1, RoundItems(8));
    EXPECT_EQ(CountSpritesWithPrefix("nice_"), 0);
    ptest::RunUntilIdle();
    EXPECT_EQ(CountSpritesWithPrefix("nice_"), 9);
    EXPECT_EQ(SpritePositionOf("nice_0"), std::make_pair(20, 30));

    panel.Raise(EVT_NINEGRID_DRAW, 1, button, 4);
    EXPECT_TRUE(button.IsEnabled());
    EXPECT_EQ(CountSpritesWithPrefix("nice_"), 1);

    panel.Raise(EVT_NINEGRID_CLEAR);
    ptest::RunUntilIdle();
    EXPECT_EQ(CountSpritesWithPrefix("nice_"), 0);
}

// The fixture's controller is destroyed first, so the canvas holds no sprites of its own. The new
// form is linked to the room but never opened, and events from its panels must draw nothing.
TEST_F(CLiveControllerRoutingTest, PanelEventsDoNothingBeforeTheControllerHasAWindow) {
    Form().Destroy();
    ptest::RunUntilIdle();
    CLiveControllerForm fresh;
    fresh.SetLiveRoom(&m_room);
    CLiveControllerFormProbe(fresh).GetMagicPanel().Raise(EVT_MAGIC_RULE_TEXT, std::string("规则"),
                                                          std::string(), 0);
    CLiveControllerFormProbe(fresh).GetNineGridPanel().Raise(
        EVT_NINEGRID_MOUNT, std::string("第1局"), 1, RoundItems(9));
    ptest::RunUntilIdle();
    EXPECT_TRUE(SpriteNames().empty());
}

} // namespace
