/*
 * Tests of the product editor page on the CEditorPageTest fixture, which gives a shown form over a
 * fresh live.db, a frozen clock and a record of every status text. Each test acts as the user
 * through probes and ptest calls (typing, clicks, and queued answers to file and message dialogs).
 * It then checks the live_sps rows, the balloons shown and the last status text. A dialog answer
 * must be queued before the click that opens the dialog, because the click consumes it.
 */
#include "manager/product_editor.h"

#include "data/product_layout.h"
#include "editor_page_fixture.h"
#include "support/editor_page_probe.h"
#include "support/product_editor_probe.h"
#include "support/query_list_panel_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// BalloonTexts joins each balloon's title and text with nothing between them, so each of these
// constants is the two run together.
const char TEXT_NAME_BALLOON[] = "提示:请输入商品名称";
const char TEXT_PRICE_BALLOON[] =
    "提示:请输入商品的价格，此价格仅供参考不展示在直播间，需要展示可在图片上展示";
const char TEXT_SCRIPT_BALLOON[] = "提示:请输入商品的直播方案";
// Unlike the other three, this is expected as a status text: the "no background" case raises no
// balloon.
const char TEXT_NO_BACKGROUND[] = "请提供背景图，双击背景图片框进行选择图片文件加载";

class ProductEditorTest : public CEditorPageTest<CProductEditor> {
protected:
    // The path is queued first because the button's click opens the file dialog that takes it.
    void PickBackground(const std::string& path) {
        ptest::AnswerOpenFile(path);
        ptest::UserClick(CProductEditorProbe(*m_editor).GetBackgroundButton());
    }
    void PickSlot(int slot, const std::string& path) {
        ptest::AnswerOpenFile(path);
        ptest::UserClick(CProductEditorProbe(*m_editor).GetPickButton(slot));
    }
    // A complete product in the boxes, main slot and slot two picked.
    void FillProduct(const std::string& name) {
        // The blanks around the name show the trim on save: " 保温杯 " is stored as 保温杯, yet after a
        // failed save the box still holds "  杯 ".
        ptest::UserType(CProductEditorProbe(*m_editor).GetNameBox(), "  " + name + " ");
        ptest::UserType(CProductEditorProbe(*m_editor).GetPriceBox(), "12.5");
        PickBackground(WritePicture("bg.bmp"));
        PickSlot(0, WritePicture("main.bmp"));
        // Only slots 0 and 2 are filled. Slot 0 is saved under the key "main" and slot 2 under
        // "two", so "one", "three" and "four" are stored empty.
        PickSlot(2, WritePicture("two.bmp"));
        // The trailing line break is dropped on save; the stored script is 今天的好货.
        ptest::UserType(CProductEditorProbe(*m_editor).GetScriptBox(), "今天的好货\n");
    }
    void Save() { ptest::UserClick(CProductEditorProbe(*m_editor).GetSaveButton()); }
    // Ordered by _id and joined by "|", so a row reads name|price|way|script|stamp|state.
    std::vector<std::string> StoredProducts() {
        return QueryRows(
            "SELECT spname,price,way,spword,sptime,spstate FROM live_sps ORDER BY _id");
    }
};

// The layout box holds every layout, each item's data equal to its index. The slot previews sit at
// an origin 5 px right of the list panel and 10 px below the layout box, each moved by its
// layout-0 demo box.
TEST_F(ProductEditorTest, NewPageShowsLayoutZeroAndAllEightLayouts) {
    CComboBox& layouts = CProductEditorProbe(*m_editor).GetLayoutBox();
    ASSERT_EQ(layouts.GetCount(), PRODUCT_LAYOUT_COUNT);
    for (int way = 0; way < PRODUCT_LAYOUT_COUNT; ++way) {
        EXPECT_EQ(layouts.GetItemText(way), GetProductLayoutName(way));
        EXPECT_EQ(layouts.GetItemData(way), way);
    }
    EXPECT_EQ(layouts.GetSelectedIndex(), 0);
    // The demo starts as layout 0, below the layout box.
    const auto boxes = *GetProductDemoBoxes(0);
    const int originX = CEditorPageProbe(*m_editor).GetListPanel().GetLeft() +
                        CEditorPageProbe(*m_editor).GetListPanel().GetWidth() + 5;
    const int originY = layouts.GetTop() + layouts.GetHeight() + 10;
    for (int slot = 0; slot < PRODUCT_SLOT_COUNT; ++slot) {
        EXPECT_EQ(CProductEditorProbe(*m_editor).GetSlotPreview(slot).GetLeft(),
                  originX + boxes[slot].x)
            << slot;
        EXPECT_EQ(CProductEditorProbe(*m_editor).GetSlotPreview(slot).GetTop(),
                  originY + boxes[slot].y)
            << slot;
        EXPECT_EQ(CProductEditorProbe(*m_editor).GetSlotPreview(slot).GetWidth(), boxes[slot].width)
            << slot;
    }
}

// Selecting item 5 sets the product's way to 5 and moves the previews at once. The way is then
// saved with the rest of the product.
TEST_F(ProductEditorTest, ChoosingALayoutMovesTheDemoAndIsSaved) {
    const auto boxes = *GetProductDemoBoxes(5);
    ptest::UserSelect(CProductEditorProbe(*m_editor).GetLayoutBox(), 5);
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetProduct().way, 5);
    const int originX = CEditorPageProbe(*m_editor).GetListPanel().GetLeft() +
                        CEditorPageProbe(*m_editor).GetListPanel().GetWidth() + 5;
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetSlotPreview(0).GetLeft(), originX + boxes[0].x);
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetSlotPreview(4).GetWidth(), boxes[4].width);

    FillProduct("手机");
    Save();
    EXPECT_EQ(QueryRows("SELECT way FROM live_sps"), std::vector<std::string>{"5"});
}

// One save attempt: which of the four fields are filled, the balloons expected from it and the
// last status it should leave.
struct CSaveCheckCase {
    const char* name;
    bool withName;
    bool withPrice;
    bool withBackground;
    bool withScript;
    std::vector<std::string> balloons;
    std::string status;
};

// Each case has an earlier field missing than the next, so a single balloon or status shows the
// save stops at the first failing check, in the order name, price, background, script. The
// "nothing" case gives only the name balloon.
TEST_F(ProductEditorTest, SaveChecksItsFieldsInOrder) {
    const std::vector<CSaveCheckCase> cases = {
        {"nothing", false, false, false, false, {TEXT_NAME_BALLOON}, ""},
        {"no name", false, true, true, true, {TEXT_NAME_BALLOON}, ""},
        {"no price", true, false, true, true, {TEXT_PRICE_BALLOON}, ""},
        {"no background", true, true, false, true, {}, TEXT_NO_BACKGROUND},
        {"no script", true, true, true, false, {TEXT_SCRIPT_BALLOON}, ""},
    };
    const std::string background = WritePicture("bg.bmp");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Balloons are counted before the case so that only the ones this save raised are
        // compared.
        const std::size_t before = ptest::GetBalloons().size();
        // Cleared so that LastStatus is empty when the save raises no status text.
        m_status.clear();
        // Resetting makes every case start from an empty page rather than from the previous case's
        // fields and picked background.
        m_editor->ResetFields();
        // A name of blanks only counts as missing, as does a script of blanks and a line break.
        ptest::UserType(CProductEditorProbe(*m_editor).GetNameBox(), c.withName ? "茶杯" : "  ");
        ptest::UserType(CProductEditorProbe(*m_editor).GetPriceBox(), c.withPrice ? "9" : "");
        if (c.withBackground)
            PickBackground(background);
        ptest::UserType(CProductEditorProbe(*m_editor).GetScriptBox(),
                        c.withScript ? "好喝" : " \n ");
        Save();
        EXPECT_EQ(BalloonTexts(before), c.balloons);
        EXPECT_EQ(LastStatus(), c.status);
        // No case stores a row.
        EXPECT_TRUE(StoredProducts().empty());
    }
}

// A new product gets way 0, the frozen stamp and state 0. Its slot paths are stored as JSON with
// keys in alphabetical order, each path being the temp folder plus the file name.
TEST_F(ProductEditorTest, SavingANewProductStoresItResetsThePageAndReportsLast) {
    FillProduct("保温杯");
    Save();
    const std::string folder = m_folder.string();
    EXPECT_EQ(StoredProducts(), std::vector<std::string>{"保温杯|12.5|0|今天的好货|" +
                                                         std::to_string(STAMP_NOW) + "|0"});
    EXPECT_EQ(QueryRows("SELECT bgpimg,spimgs FROM live_sps"),
              std::vector<std::string>{folder + "/bg.bmp|{\"four\":\"\",\"main\":\"" + folder +
                                       "/main.bmp\",\"one\":\"\",\"three\":\"\",\"two\":\"" +
                                       folder + "/two.bmp\"}"});
    // The list is queried first, so the outcome is the text that stays in the status bar.
    ASSERT_GE(m_status.size(), 2u);
    // The list count text comes just before the save outcome.
    EXPECT_EQ(m_status[m_status.size() - 2], "计检索到1个商品");
    EXPECT_EQ(LastStatus(), "恭喜您！添加商品成功!");
    EXPECT_EQ(ListedRows(), std::vector<std::string>{"保温杯[可播]"});

    EXPECT_EQ(CProductEditorProbe(*m_editor).GetNameBox().GetText(), "");
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetPriceBox().GetText(), "");
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetScriptBox().GetText(), "");
    EXPECT_FALSE(CProductEditorProbe(*m_editor).GetBackgroundBox().HasBackgroundPicture());
    for (int slot = 0; slot < PRODUCT_SLOT_COUNT; ++slot)
        EXPECT_EQ(CProductEditorProbe(*m_editor).GetSlotPreview(slot).GetFile(), "");
    // With _id back at 0, the next save is an insert again.
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetProduct()._id, 0);
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetProduct().bgpimg, "");
}

// Even with no slot picked, all five keys are written with empty paths.
TEST_F(ProductEditorTest, SavingWithEmptySlotsStoresFiveEmptyPaths) {
    ptest::UserType(CProductEditorProbe(*m_editor).GetNameBox(), "杯");
    ptest::UserType(CProductEditorProbe(*m_editor).GetPriceBox(), "1");
    PickBackground(WritePicture("bg.bmp"));
    ptest::UserType(CProductEditorProbe(*m_editor).GetScriptBox(), "词");
    Save();
    EXPECT_EQ(QueryRows("SELECT spimgs FROM live_sps"),
              std::vector<std::string>{
                  "{\"four\":\"\",\"main\":\"\",\"one\":\"\",\"three\":\"\",\"two\":\"\"}"});
}

// Both saves trim to the same name 杯, so the second insert fails. The boxes and picks stay as
// typed for another try.
TEST_F(ProductEditorTest, ADuplicateNameIsReportedAndTheFieldsStay) {
    FillProduct("杯");
    Save();
    FillProduct("杯");
    Save();
    EXPECT_EQ(LastStatus(), "对不起！添加商品失败!");
    EXPECT_EQ(StoredProducts().size(), 1u);
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetNameBox().GetText(), "  杯 ");
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetSlotPreview(0).GetFile(),
              (m_folder / "main.bmp").string());
}

// The raw row has state 1, way 2 and only the "main" and "one" keys in spimgs, "one" holding a
// video path. A key that is not in the JSON loads as an empty slot.
TEST_F(ProductEditorTest, OpeningAndSavingUpdatesTheRowAndPutsItBackOnAir) {
    const std::string main = WritePicture("m.bmp");
    ASSERT_TRUE(RunSql("INSERT INTO live_sps(spname,bgpimg,price,way,spimgs,spword,sptime,spstate) "
                       "VALUES('旧','" +
                       WritePicture("b.bmp") + "','3',2,'{\"main\":\"" + main +
                       "\",\"one\":\"x.mp4\"}','旧词',20200101000000,1)"));
    m_editor->OnListOpen(CEditorPageProbe(*m_editor).GetListPanel(), 1, 1);
    EXPECT_EQ(LastStatus(), "需要对“旧”商品进行重新编辑");
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetNameBox().GetText(), "旧");
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetPriceBox().GetText(), "3");
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetScriptBox().GetText(), "旧词");
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetLayoutBox().GetSelectedIndex(), 2);
    EXPECT_TRUE(CProductEditorProbe(*m_editor).GetBackgroundBox().HasBackgroundPicture());
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetSlotPreview(0).GetFile(), main);
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetSlotPreview(1).GetFile(), "x.mp4");
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetSlotPreview(2).GetFile(), "");

    ptest::UserType(CProductEditorProbe(*m_editor).GetPriceBox(), "4");
    // The update keeps the name, way and script, writes the new price and the frozen stamp, and
    // sets the state back to 0.
    Save();
    EXPECT_EQ(LastStatus(), "恭喜您！修改商品成功!");
    EXPECT_EQ(StoredProducts(),
              std::vector<std::string>{"旧|4|2|旧词|" + std::to_string(STAMP_NOW) + "|0"});
}

// Way 9 matches no layout, so the box shows no selection (-1), the product's way becomes -1 and
// the previews stay where layout 0 put them.
TEST_F(ProductEditorTest, OpeningAnUnknownLayoutLeavesTheDemoWhereItWas) {
    ASSERT_TRUE(RunSql("INSERT INTO live_sps(spname,bgpimg,price,way,spimgs,spword,sptime,spstate) "
                       "VALUES('怪','b','3',9,'{}','词',1,0)"));
    const int mainLeft = CProductEditorProbe(*m_editor).GetSlotPreview(0).GetLeft();
    m_editor->OnListOpen(CEditorPageProbe(*m_editor).GetListPanel(), 1, 1);
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetLayoutBox().GetSelectedIndex(), -1);
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetProduct().way, -1);
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetSlotPreview(0).GetLeft(), mainLeft);
}

// No row has _id 42, so opening it leaves the typed fields and _id 0 alone, and the save inserts a
// new product.
TEST_F(ProductEditorTest, AVanishedRowDoesNotBecomeTheTargetOfTheNextSave) {
    FillProduct("新品");
    m_editor->OnListOpen(CEditorPageProbe(*m_editor).GetListPanel(), 1, 42);
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetProduct()._id, 0);
    Save();
    EXPECT_EQ(LastStatus(), "恭喜您！添加商品成功!");
    EXPECT_EQ(StoredProducts().size(), 1u);
}

// Per case, the query button reloads the list and row 0 is checked before the bulk button is
// clicked. Each click must raise exactly one question with that text and caption. Only a yes
// changes spstate: 1 after disabling, 0 after enabling.
TEST_F(ProductEditorTest, BulkStateAsksWithTheActionsWordAndWritesOnYesOnly) {
    FillProduct("甲");
    Save();
    struct CCase {
        const char* button;
        int answer;
        const char* question;
        const char* stored;
    };
    const std::vector<CCase> cases = {
        {"停用", IDNO, "是否要停用已勾选商品吗?", "0"},
        {"停用", IDYES, "是否要停用已勾选商品吗?", "1"},
        {"启用", IDYES, "是否要启用已勾选商品吗?", "0"},
    };
    CQueryListPanel& panel = CEditorPageProbe(*m_editor).GetListPanel();
    // The all filter lists rows whatever their day.
    ptest::UserClick(CQueryListPanelProbe(panel).GetFilterButton(CQueryListPanel::FILTER_ALL));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.answer == IDYES ? " yes" : " no"));
        const std::size_t before = ptest::GetModalCalls().size();
        ptest::UserClick(CQueryListPanelProbe(panel).GetQueryButton());
        ptest::UserToggleRow(CQueryListPanelProbe(panel).GetList(), 0);
        ptest::AnswerMessageBox(c.answer);
        ptest::UserClick(std::string(c.button) == "停用"
                             ? CQueryListPanelProbe(panel).GetDisableButton()
                             : CQueryListPanelProbe(panel).GetEnableButton());
        ASSERT_EQ(ptest::GetModalCalls().size(), before + 1);
        EXPECT_EQ(ptest::GetLastModalCall().text, c.question);
        EXPECT_EQ(ptest::GetLastModalCall().caption, "询问:");
        EXPECT_EQ(QueryRows("SELECT spstate FROM live_sps"), std::vector<std::string>{c.stored});
    }
    // The last case re-enables the product, and state 0 is listed with this tag.
    EXPECT_EQ(ListedRows(), std::vector<std::string>{"甲[可播]"});
}

// Newer rows are listed first, so row 0 is 乙 (_id 2) while 甲 (_id 1) is opened. Only 乙 is checked.
TEST_F(ProductEditorTest, BulkDeleteRemovesTheCheckedRowsAndMakesTheNextSaveAnInsert) {
    FillProduct("甲");
    Save();
    FillProduct("乙");
    Save();
    CQueryListPanel& panel = CEditorPageProbe(*m_editor).GetListPanel();
    ASSERT_EQ(ListedRows(), (std::vector<std::string>{"乙[可播]", "甲[可播]"}));
    m_editor->OnListOpen(panel, 1, 1);
    ASSERT_EQ(CProductEditorProbe(*m_editor).GetProduct()._id, 1);

    ptest::UserToggleRow(CQueryListPanelProbe(panel).GetList(), 0);
    ptest::AnswerMessageBox(IDNO);
    ptest::UserClick(CQueryListPanelProbe(panel).GetDeleteButton());
    EXPECT_EQ(StoredProducts().size(), 2u);

    // Declining keeps the row checked.
    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CQueryListPanelProbe(panel).GetDeleteButton());
    EXPECT_EQ(ptest::GetLastModalCall().text, "是否删除已勾选的商品数据?");
    EXPECT_EQ(ListedRows(), std::vector<std::string>{"甲[可播]"});
    EXPECT_EQ(QueryRows("SELECT spname FROM live_sps"), std::vector<std::string>{"甲"});
    // The opened product was not the one deleted, yet its _id is still reset to 0 after the
    // delete.
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetProduct()._id, 0);
    // The opened product's name is unchanged, so the insert the save becomes fails.
    Save();
    EXPECT_EQ(LastStatus(), "对不起！添加商品失败!");
    EXPECT_EQ(QueryRows("SELECT spname FROM live_sps"), std::vector<std::string>{"甲"});
}

// A slot's clear button empties only that slot. Cancel empties the boxes, every slot and the
// product's name and background.
TEST_F(ProductEditorTest, CancelAndClearEmptyTheFields) {
    FillProduct("甲");
    ptest::UserClick(CProductEditorProbe(*m_editor).GetClearButton(2));
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetSlotPreview(2).GetFile(), "");
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetSlotPreview(0).GetFile(),
              (m_folder / "main.bmp").string());
    ptest::UserClick(CProductEditorProbe(*m_editor).GetCancelButton());
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetNameBox().GetText(), "");
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetSlotPreview(0).GetFile(), "");
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetProduct().bgpimg, "");
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetProduct().spname, "");
}

// Three dialogs open: a slot pick, a cancelled slot pick and a cancelled background pick. A
// cancelled pick keeps the slot's earlier file and leaves the background empty.
TEST_F(ProductEditorTest, ACancelledPickChangesNothing) {
    PickSlot(0, WritePicture("a.bmp"));
    ptest::CancelOpenFile();
    ptest::UserClick(CProductEditorProbe(*m_editor).GetPickButton(0));
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetSlotPreview(0).GetFile(),
              (m_folder / "a.bmp").string());
    ptest::CancelOpenFile();
    ptest::UserClick(CProductEditorProbe(*m_editor).GetBackgroundButton());
    EXPECT_EQ(CProductEditorProbe(*m_editor).GetProduct().bgpimg, "");
    const auto& calls = ptest::GetModalCalls();
    ASSERT_EQ(calls.size(), 3u);
    // Slot dialogs accept pictures and videos, while the background dialog accepts pictures only.
    EXPECT_EQ(calls[0].filter, "图片文件(*.jpg;*.png;*.bmp;*.gif)|*.jpg;*.png;*.bmp;*.gif|"
                               "视频文件(*.mp4;*.avi;*.mkv)|*.mp4;*.avi;*.mkv");
    EXPECT_EQ(calls[2].filter, "图片文件(*.jpg;*.png;*.bmp;*.gif)|*.jpg;*.png;*.bmp;*.gif");
}

// The list panel runs to the page's bottom edge, and each listed control must lie right of it and
// inside the page.
TEST_F(ProductEditorTest, ControlsSitRightOfTheListInsideThePage) {
    CProductEditor& e = *m_editor;
    EXPECT_EQ(GetBottom(CEditorPageProbe(e).GetListPanel()), e.GetClientHeight())
        << "the list ends on the page";
    ExpectBesideListPanel(
        e, CEditorPageProbe(e).GetListPanel(),
        {&CProductEditorProbe(e).GetNameBox(), &CProductEditorProbe(e).GetBackgroundBox(),
         &CProductEditorProbe(e).GetBackgroundButton(), &CProductEditorProbe(e).GetPriceBox(),
         &CProductEditorProbe(e).GetLayoutBox(), &CProductEditorProbe(e).GetSlotPreview(0),
         &CProductEditorProbe(e).GetSlotPreview(4), &CProductEditorProbe(e).GetPickButton(4),
         &CProductEditorProbe(e).GetClearButton(4), &CProductEditorProbe(e).GetScriptBox(),
         &CProductEditorProbe(e).GetSaveButton(), &CProductEditorProbe(e).GetCancelButton()});
}

} // namespace
