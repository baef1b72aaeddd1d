/*
 * Tests for the nine-grid round editor page, driven the way a user would drive it. Each test works
 * through a CNineGridRoundEditorProbe on the fixture's page. It queues answers to file dialogs and
 * message boxes before the click that opens them. It then checks the prize list, the status and
 * balloon texts, and the live_ju rows written to the database. Rows saved from the page get juday
 * 20240301153000, so the page's default date is 1 March 2024, 15:30:00.
 */
#include "manager/round_editor.h"

#include "editor_page_fixture.h"
#include "platform/controls/date_picker.h"
#include "platform/testing/platform_test.h"
#include "support/editor_page_probe.h"
#include "support/query_list_panel_probe.h"
#include "support/round_editor_probe.h"
#include "widgets/file_choosers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RoundEditorTest : public CEditorPageTest<CNineGridRoundEditor> {
protected:
    void SetUp() override {
        CEditorPageTest::SetUp();
        // Written once per test so that every AddPrize can answer the file dialog with a picture
        // that exists.
        m_picture = WritePicture("prize.bmp");
    }
    // A value typed key by key, or pasted (a paste is not filtered by the box).
    void AddPrize(const std::string& name, const std::string& value, bool pasted = false) {
        // The file answer is queued before the pick click because that click opens the dialog and
        // takes the queued answer. The name, picture and value are all set before 添加 is clicked.
        ptest::UserType(CNineGridRoundEditorProbe(*m_editor).GetItemNameBox(), name);
        ptest::AnswerOpenFile(m_picture);
        ptest::UserClick(CNineGridRoundEditorProbe(*m_editor).GetPickPictureButton());
        if (pasted)
            CNineGridRoundEditorProbe(*m_editor).GetValueBox().SetText(value);
        else
            ptest::UserType(CNineGridRoundEditorProbe(*m_editor).GetValueBox(), value);
        ptest::UserClick(CNineGridRoundEditorProbe(*m_editor).GetAddButton());
    }
    void AddPrizes(int count) {
        // Names run p1..pN with values 1..N, so row i reads "i pi i" in Prizes().
        for (int i = 1; i <= count; ++i)
            AddPrize("p" + std::to_string(i), std::to_string(i));
    }
    // "序号 名称 价值" of every row.
    std::vector<std::string> Prizes() {
        std::vector<std::string> rows;
        CListView& list = CNineGridRoundEditorProbe(*m_editor).GetItemList();
        // Column 2 is skipped and columns 0, 1 and 3 are joined with single spaces.
        for (int row = 0; row < list.GetRowCount(); ++row)
            rows.push_back(list.GetItemText(row, 0) + " " + list.GetItemText(row, 1) + " " +
                           list.GetItemText(row, 3));
        return rows;
    }
    void InsertRound(const std::string& day, int index, int state, const std::string& name) {
        // The day is spliced in unquoted as a 14-digit number, yyyymmddhhmmss. Every row gets the
        // same one-prize jujson (奖, price 12, msg 注), so name must not contain a quote. A state of
        // 0 is what the list shows as [启用].
        ASSERT_TRUE(RunSql("INSERT INTO live_ju(juday,juindex,jujson,juname,justate) VALUES(" +
                           day + "," + std::to_string(index) + ",'{\"day\":" + day +
                           ",\"imgs\":[{\"img\":\"a.png\",\"name\":\"奖\",\"price\":12}],"
                           "\"index\":" +
                           std::to_string(index) + ",\"msg\":\"注\",\"name\":\"" + name + "\"}','" +
                           name + "'," + std::to_string(state) + ")"));
    }
    void Save() { ptest::UserClick(CNineGridRoundEditorProbe(*m_editor).GetSaveButton()); }

    std::string m_picture;
};

// Six rows are spread over five days to trace the proposed round number. Day 1 has indexes 1, 2
// and 5, giving 6; the state-1 row still counts. Day 2 has 9, giving 10. Day 3 is empty, giving 1.
// Day 4's INT_MAX stays 2147483647. Day 5's -7 gives 1. 23:59:59 still belongs to day 1 and
// 00:00:00 to day 2.
TEST_F(RoundEditorTest, TheRoundNumberFollowsThePickedDay) {
    InsertRound("20240301090000", 1, 0, "a");
    InsertRound("20240301100000", 2, 1, "b");
    InsertRound("20240301235959", 5, 0, "c");
    InsertRound("20240302000000", 9, 0, "d");
    InsertRound("20240304120000", 2147483647, 0, "e");
    InsertRound("20240305120000", -7, 0, "f");
    // The page was made before these rows: a fresh page on the same day proposes 6.
    CNineGridRoundEditor fresh;
    ASSERT_TRUE(fresh.Create(m_form, 0, 0, 1200, 800));
    EXPECT_EQ(CNineGridRoundEditorProbe(fresh).GetRoundNumberBox().GetText(), "6");
    // m_editor was created before the inserts and still shows 1: the number is worked out on
    // creation and on a date change, not when rows appear.
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetRoundNumberBox().GetText(), "1");

    struct CCase {
        int day;
        const char* number;
    };
    for (const CCase c :
         {CCase{2, "10"}, CCase{3, "1"}, CCase{1, "6"}, CCase{4, "2147483647"}, CCase{5, "1"}}) {
        SCOPED_TRACE(c.day);
        // Each date change alone recomputes the box. Day 1 is visited after days 2 and 3, which
        // shows the value is not left over from an earlier pick.
        ptest::UserSetDate(CNineGridRoundEditorProbe(*m_editor).GetDatePicker(), 2024, 3, c.day);
        EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetRoundNumberBox().GetText(), c.number);
    }
}

TEST_F(RoundEditorTest, PrizeListEditing) {
    AddPrizes(5);
    EXPECT_EQ(Prizes(),
              (std::vector<std::string>{"1 p1 1", "2 p2 2", "3 p3 3", "4 p4 4", "5 p5 5"}));
    // 修改 on the third row loads it; 添加 replaces it and keeps its number.
    ptest::UserSelectRow(CNineGridRoundEditorProbe(*m_editor).GetItemList(), 2);
    ptest::UserClick(CNineGridRoundEditorProbe(*m_editor).GetEditButton());
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetItemNameBox().GetText(), "p3");
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetValueBox().GetText(), "3");
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetPicturePreview().GetFile(), m_picture);
    // rowIndex is the zero-based row under edit. While it is set, 添加 overwrites that row instead
    // of appending.
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetPrize().rowIndex, 2);
    ptest::UserType(CNineGridRoundEditorProbe(*m_editor).GetItemNameBox(), "新三");
    ptest::UserClick(CNineGridRoundEditorProbe(*m_editor).GetAddButton());
    EXPECT_EQ(Prizes()[2], "3 新三 3");
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetItemList().GetRowCount(), 5);
    // After the overwrite the edit ends (-1), so the next 添加 appends.
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetPrize().rowIndex, -1);

    // Removing the second row renumbers the rest.
    ptest::UserSelectRow(CNineGridRoundEditorProbe(*m_editor).GetItemList(), 1);
    // The yes answer is queued before the click that shows the confirmation box.
    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CNineGridRoundEditorProbe(*m_editor).GetDeleteButton());
    EXPECT_EQ(ptest::GetLastModalCall().text, "是否删除选中的图片吗?");
    EXPECT_EQ(ptest::GetLastModalCall().caption, "删除提示:");
    // p2 at row 1 goes and the numbers close up: 新三 keeps value 3 but is now number 2.
    EXPECT_EQ(Prizes(), (std::vector<std::string>{"1 p1 1", "2 新三 3", "3 p4 4", "4 p5 5"}));

    // A double click on no row empties the prize fields.
    CNineGridRoundEditorProbe(*m_editor).GetItemList().SelectRow(-1);
    ptest::UserDoubleClickRow(CNineGridRoundEditorProbe(*m_editor).GetItemList(), -1);
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetPrize().rowIndex, -1);
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetItemNameBox().GetText(), "");
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetPrize().imagePath, "");
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetPicturePreview().GetFile(), "");

    // 清空 asks first.
    ptest::AnswerMessageBox(IDNO);
    ptest::UserClick(CNineGridRoundEditorProbe(*m_editor).GetClearAllButton());
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetItemList().GetRowCount(), 4);
    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CNineGridRoundEditorProbe(*m_editor).GetClearAllButton());
    EXPECT_EQ(ptest::GetLastModalCall().text, "是否清空已添加的游戏物料信息");
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetItemList().GetRowCount(), 0);
    // With the list empty, 清空 is disabled.
    EXPECT_FALSE(CNineGridRoundEditorProbe(*m_editor).GetClearAllButton().IsEnabled());
}

// Trace: the edit starts on p3 at row 2. Deleting p1 moves p3 to row 1, and rowIndex follows it to
// 1. Deleting p3 itself resets the edit. The boxes still hold p3 and 3, so 添加 appends them after
// p2.
TEST_F(RoundEditorTest, RemovingThePrizeBeingEditedMakesTheFieldsANewPrize) {
    AddPrizes(3);
    // Editing p3; p1 goes: the edit follows p3 to its new row.
    ptest::UserSelectRow(CNineGridRoundEditorProbe(*m_editor).GetItemList(), 2);
    ptest::UserClick(CNineGridRoundEditorProbe(*m_editor).GetEditButton());
    ptest::UserSelectRow(CNineGridRoundEditorProbe(*m_editor).GetItemList(), 0);
    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CNineGridRoundEditorProbe(*m_editor).GetDeleteButton());
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetPrize().rowIndex, 1);
    // Now p3 itself goes: 添加 appends instead of overwriting p2.
    ptest::UserSelectRow(CNineGridRoundEditorProbe(*m_editor).GetItemList(), 1);
    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CNineGridRoundEditorProbe(*m_editor).GetDeleteButton());
    ptest::UserClick(CNineGridRoundEditorProbe(*m_editor).GetAddButton());
    EXPECT_EQ(Prizes(), (std::vector<std::string>{"1 p2 2", "2 p3 3"}));
}

// Checks run in order: name, then picture, then value. A whitespace-only name counts as empty.
// BalloonTexts() holds every balloon so far: the name balloon comes from the blank-name click and
// the value balloon from the final click. A missing picture gets a status line instead of a
// balloon.
TEST_F(RoundEditorTest, AddingAPrizeChecksItsFields) {
    ptest::UserType(CNineGridRoundEditorProbe(*m_editor).GetItemNameBox(), "  ");
    ptest::UserClick(CNineGridRoundEditorProbe(*m_editor).GetAddButton());
    ptest::UserType(CNineGridRoundEditorProbe(*m_editor).GetItemNameBox(), "奖");
    ptest::UserClick(CNineGridRoundEditorProbe(*m_editor).GetAddButton());
    EXPECT_EQ(LastStatus(), "请选择物料图片文件，图片像素要求390*390以上正方形为佳");
    ptest::AnswerOpenFile((m_folder / "gone.bmp").string());
    ptest::UserClick(CNineGridRoundEditorProbe(*m_editor).GetPickPictureButton());
    // Clearing the status log shows that the repeated message comes from this click, made after a
    // file that does not exist was picked.
    m_status.clear();
    ptest::UserClick(CNineGridRoundEditorProbe(*m_editor).GetAddButton());
    EXPECT_EQ(LastStatus(), "请选择物料图片文件，图片像素要求390*390以上正方形为佳");
    ptest::AnswerOpenFile(m_picture);
    ptest::UserClick(CNineGridRoundEditorProbe(*m_editor).GetPickPictureButton());
    ptest::UserClick(CNineGridRoundEditorProbe(*m_editor).GetAddButton());
    EXPECT_EQ(BalloonTexts(),
              (std::vector<std::string>{"提示:请输入物料名称!", "提示:请输入物料价值!"}));
    EXPECT_EQ(ptest::GetBalloons()[0].control,
              CNineGridRoundEditorProbe(*m_editor).GetItemNameBox().GetHandle());
    EXPECT_EQ(ptest::GetBalloons()[1].control,
              CNineGridRoundEditorProbe(*m_editor).GetValueBox().GetHandle());
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetItemList().GetRowCount(), 0);
    // The last modal call is the picture dialog, whose filter lists all picture types.
    EXPECT_EQ(ptest::GetLastModalCall().filter, FILTER_ALL_PICTURES);
}

TEST_F(RoundEditorTest, ValuesAreListedAndStoredAsTheRoundKeepsThem) {
    struct CCase {
        const char* typed;
        const char* listed;
        const char* price;
    };
    const std::vector<CCase> cases = {
        {"12.50", "12.5", "12"}, {"-3.7", "-3.7", "-3"},
        {"-", "0", "0"},         {"0.0000001", "0", "0"},
        {"  ", "0", "0"},        {"1e15", "1E+15", "1"},
        {"5.", "5", "5"},        {"3000000000", "3000000000", "2147483647"},
    };
    for (const auto& c : cases)
        AddPrize(std::string("p") + c.typed, c.typed, true);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(
            CNineGridRoundEditorProbe(*m_editor).GetItemList().GetItemText(static_cast<int>(i), 3),
            cases[i].listed)
            << cases[i].typed;
    ptest::UserType(CNineGridRoundEditorProbe(*m_editor).GetRoundNameBox(), "局");
    Save();
    std::vector<std::string> prices;
    for (const auto& c : cases)
        prices.push_back(c.price);
    // json_each yields one row per prize in stored order, so the prices line up with the cases.
    EXPECT_EQ(QueryRows("SELECT json_extract(value,'$.price') FROM live_ju, "
                        "json_each(live_ju.jujson,'$.imgs')"),
              prices);
}

// A blank name wins over any prize problem. With a name, zero prizes has its own message.
// Otherwise the shortfall is 8 minus the count: 7 prizes give 1 and 1 prize gives 7.
TEST_F(RoundEditorTest, SaveChecksTheNameBeforeThePrizes) {
    struct CCase {
        const char* name;
        int prizes;
        const char* balloon;
    };
    const std::vector<CCase> cases = {
        {" ", 0, "提示:请输入当前局的名称"},
        {" ", 7, "提示:请输入当前局的名称"},
        {"局", 0, "提示:请加入本局的物料信息!"},
        {"局", 7, "提示:最低需要八个物料信息,还需要:1个"},
        {"局", 1, "提示:最低需要八个物料信息,还需要:7个"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + std::to_string(c.prizes));
        // The list is emptied directly so that each case starts with exactly c.prizes rows.
        CNineGridRoundEditorProbe(*m_editor).GetItemList().DeleteAllRows();
        AddPrizes(c.prizes);
        ptest::UserType(CNineGridRoundEditorProbe(*m_editor).GetRoundNameBox(), c.name);
        // Only the balloons raised by this Save are compared.
        const std::size_t before = ptest::GetBalloons().size();
        Save();
        EXPECT_EQ(BalloonTexts(before), std::vector<std::string>{c.balloon});
    }
    // No case may have stored a row.
    EXPECT_TRUE(QueryRows("SELECT _id FROM live_ju").empty());
}

TEST_F(RoundEditorTest, SavingANewRoundStoresItAndEmptiesThePage) {
    ptest::UserType(CNineGridRoundEditorProbe(*m_editor).GetRoundNameBox(), " 第一局 ");
    ptest::UserType(CNineGridRoundEditorProbe(*m_editor).GetNotesBox(), " 注意 ");
    AddPrizes(8);
    Save();
    // The name and notes are stored trimmed. The day is the page default, the index is the
    // proposed 1, the state is 0 and all 8 prizes are kept.
    EXPECT_EQ(QueryRows("SELECT juday,juindex,juname,justate,json_extract(jujson,'$.msg'),"
                        "json_array_length(jujson,'$.imgs') FROM live_ju"),
              std::vector<std::string>{"20240301153000|1|第一局|0|注意|8"});
    ASSERT_GE(m_status.size(), 2u);
    // The list refresh (1 round) reports just before the success message.
    EXPECT_EQ(m_status[m_status.size() - 2], "共检索到:1个局设置");
    EXPECT_EQ(LastStatus(), "恭喜您！添加游戏局成功！");
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetRoundNameBox().GetText(), "");
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetNotesBox().GetText(), "");
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetItemList().GetRowCount(), 0);
    // Round 1 now exists on that day, so the page proposes 2 for the next one.
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetRoundNumberBox().GetText(), "2");
    // _id 0 marks the page as holding a new round.
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetRound()._id, 0);
    EXPECT_EQ(ListedRows(), std::vector<std::string>{"第一局[启用]"});
}

TEST_F(RoundEditorTest, OpeningShowsTheStoredRoundAndSavingMovesItToThePickedDay) {
    InsertRound("20240220100000", 1, 1, "旧局");
    InsertRound("20240220110000", 4, 0, "别的");
    // Opens _id 1. Its fields, its one prize and its date and time fill the page.
    m_editor->OnListOpen(CEditorPageProbe(*m_editor).GetListPanel(), 100, 1);
    EXPECT_EQ(LastStatus(), "需要对“旧局”的局进行重新编辑");
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetRoundNumberBox().GetText(), "1");
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetRoundNameBox().GetText(), "旧局");
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetNotesBox().GetText(), "注");
    EXPECT_EQ(Prizes(), std::vector<std::string>{"1 奖 12"});
    EXPECT_DOUBLE_EQ(CNineGridRoundEditorProbe(*m_editor).GetDatePicker().GetValue(),
                     ptest::MakeOleDate(2024, 2, 20, 10, 0, 0));

    ptest::UserSetDate(CNineGridRoundEditorProbe(*m_editor).GetDatePicker(), 2024, 2, 21);
    // 21 February has no rounds, so the number stays 1.
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetRoundNumberBox().GetText(), "1");
    // The seven added to the stored prize make the required eight.
    AddPrizes(7);
    Save();
    EXPECT_EQ(LastStatus(), "恭喜您！修改游戏局成功！");
    // The save keeps the row's _id and time of day but moves it to the picked day and sets state
    // 0.
    EXPECT_EQ(QueryRows("SELECT juday,juindex,justate FROM live_ju WHERE _id=1"),
              std::vector<std::string>{"20240221100000|1|0"});
}

TEST_F(RoundEditorTest, AFailedOpenKeepsTheRoundBeingEdited) {
    InsertRound("20240220100000", 1, 0, "旧局");
    m_editor->OnListOpen(CEditorPageProbe(*m_editor).GetListPanel(), 100, 1);
    // _id 99 does not exist. The failed load leaves the round opened before in place.
    m_editor->OnListOpen(CEditorPageProbe(*m_editor).GetListPanel(), 100, 99);
    EXPECT_EQ(LastStatus(), "获取数据失败");
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetRound()._id, 1);
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetRoundNameBox().GetText(), "旧局");
}

// Bulk enable asks nothing. It rewrites juday to the current date and time and sets state 0,
// keeping juindex 3. The today filter then lists the round.
TEST_F(RoundEditorTest, BulkEnableMovesARoundToTodayAndDeleteAsks) {
    InsertRound("20240220100000", 3, 1, "旧局");
    CQueryListPanel& panel = CEditorPageProbe(*m_editor).GetListPanel();
    ptest::UserClick(CQueryListPanelProbe(panel).GetFilterButton(CQueryListPanel::FILTER_ALL));
    ptest::UserToggleRow(CQueryListPanelProbe(panel).GetList(), 0);
    ptest::UserClick(CQueryListPanelProbe(panel).GetEnableButton());
    EXPECT_TRUE(ptest::GetModalCalls().empty());
    EXPECT_EQ(QueryRows("SELECT juday,juindex,justate FROM live_ju"),
              std::vector<std::string>{"20240301153000|3|0"});
    ptest::UserClick(CQueryListPanelProbe(panel).GetFilterButton(CQueryListPanel::FILTER_TODAY));
    EXPECT_EQ(ListedRows(), std::vector<std::string>{"旧局[启用]"});

    m_editor->OnListOpen(panel, 100, 1);
    ptest::UserToggleRow(CQueryListPanelProbe(panel).GetList(), 0);
    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CQueryListPanelProbe(panel).GetDeleteButton());
    EXPECT_EQ(ptest::GetLastModalCall().text, "是否删除已勾选的游戏局数据?");
    EXPECT_EQ(ptest::GetLastModalCall().caption, "询问:");
    // Deleting the round that is open also drops its _id. The boxes still hold its fields, so the
    // next Save inserts a new row (_id 2) under the old name.
    EXPECT_TRUE(QueryRows("SELECT _id FROM live_ju").empty());
    EXPECT_TRUE(ListedRows().empty());
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetRound()._id, 0);
    // The boxes keep the deleted round: saving stores it again as a new round.
    AddPrizes(7);
    Save();
    EXPECT_EQ(QueryRows("SELECT _id,juname FROM live_ju"), std::vector<std::string>{"2|旧局"});
}

TEST_F(RoundEditorTest, RoundCancelAsksAndResets) {
    ptest::UserType(CNineGridRoundEditorProbe(*m_editor).GetRoundNameBox(), "局");
    AddPrizes(2);
    ptest::AnswerMessageBox(IDNO);
    ptest::UserClick(CNineGridRoundEditorProbe(*m_editor).GetRoundCancelButton());
    // Answering no to 取消 keeps the page as it was.
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetItemList().GetRowCount(), 2);
    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CNineGridRoundEditorProbe(*m_editor).GetRoundCancelButton());
    EXPECT_EQ(ptest::GetLastModalCall().text, "是否取消当前的编辑?");
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetItemList().GetRowCount(), 0);
    EXPECT_EQ(CNineGridRoundEditorProbe(*m_editor).GetRoundNameBox().GetText(), "");
    // After the reset the list is refreshed, and the status reports the count.
    EXPECT_EQ(LastStatus(), "共检索到:0个局设置");
}

TEST_F(RoundEditorTest, ControlsSitRightOfTheListInsideThePage) {
    CNineGridRoundEditor& e = *m_editor;
    // The query panel spans the page's full client height. The editor's controls are laid out
    // beside it.
    EXPECT_EQ(CEditorPageProbe(e).GetListPanel().GetHeight(), e.GetClientHeight());
    EXPECT_EQ(CEditorPageProbe(e).GetListPanel().GetGroupBox().GetText(), "数据查询:");
    ExpectBesideListPanel(e, CEditorPageProbe(e).GetListPanel(),
                          {&CNineGridRoundEditorProbe(e).GetDatePicker(),
                           &CNineGridRoundEditorProbe(e).GetRoundNumberBox(),
                           &CNineGridRoundEditorProbe(e).GetRoundNameBox(),
                           &CNineGridRoundEditorProbe(e).GetNotesBox(),
                           &CNineGridRoundEditorProbe(e).GetSaveButton(),
                           &CNineGridRoundEditorProbe(e).GetRoundCancelButton()});
    // Column 2 takes whatever the list's width leaves after 370.
    EXPECT_EQ(CNineGridRoundEditorProbe(e).GetItemList().GetColumnWidth(2),
              CNineGridRoundEditorProbe(e).GetItemList().GetWidth() - 370);
}

} // namespace
