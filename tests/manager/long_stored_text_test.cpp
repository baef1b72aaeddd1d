#include "editor_page_fixture.h"

#include "data/course_document.h"
#include "data/course_record.h"
#include "data/nine_grid_round_record.h"
#include "data/product_image_set.h"
#include "data/product_record.h"
#include "data/quiz_question_record.h"
#include "data/round_document.h"
#include "manager/course_editor.h"
#include "manager/product_editor.h"
#include "manager/quiz_editor.h"
#include "manager/round_editor.h"
#include "manager/stored_text_field.h"
#include "support/course_editor_probe.h"
#include "support/editor_page_probe.h"
#include "support/product_editor_probe.h"
#include "support/query_list_panel_probe.h"
#include "support/quiz_editor_probe.h"
#include "support/round_editor_probe.h"
#include "util/text_helpers.h"

#include <string>
#include <vector>

// Texts another program stored in live.db, far longer than a box lays out: a million characters
// without a line break, Chinese and Latin mixed, with blanks at both ends that a trim would drop.
// Opened, such a text froze the data manager for seconds (a minute and more at 10 MB) and every
// paint of the list laid a long name out again; saved, the boxes gave back a shortened text.
// Each page shows it cut in a read-only box, says so in the status bar and writes it back whole.

namespace {

constexpr std::size_t LONG_CHARACTERS = 1000000;

std::string MakeLongText(const std::string& lead) {
    std::string text = " " + lead;
    for (std::size_t made = 1 + 1; made + 7 <= LONG_CHARACTERS; made += 7)
        text += "长文本abcd";
    return text + " ";
}

// Compared without printing a million characters on failure.
#define EXPECT_SAME_TEXT(actual, expected)                                                         \
    EXPECT_TRUE((actual) == (expected))                                                            \
        << "sizes " << (actual).size() << " and " << (expected).size()

// The box shows the text cut as a box of its kind shows it, and cannot be typed in.
void ExpectHeld(CEditBox& box, const std::string& stored) {
    EXPECT_TRUE(box.IsReadOnly());
    const std::string cut = box.IsMultiLine() ? CutTextForBox(stored) : CutTextForLine(stored);
    EXPECT_LT(cut.size(), stored.size());
    EXPECT_SAME_TEXT(box.GetText(), cut);
}

std::string Notice(const std::string& captions) {
    return captions + TEXT_STORED_TEXT_CUT;
}

template <class Editor> class CLongTextPageTest : public CEditorPageTest<Editor> {
protected:
    // Every row of the page's table, whatever its day.
    void ListAll() {
        ptest::UserClick(CQueryListPanelProbe(CEditorPageProbe(*this->m_editor).GetListPanel())
                             .GetFilterButton(CQueryListPanel::FILTER_ALL));
    }
    void OpenRow(int row) {
        ptest::UserDoubleClickRow(
            CQueryListPanelProbe(CEditorPageProbe(*this->m_editor).GetListPanel()).GetList(), row);
    }
    static std::string Stored(const std::string& sql) {
        const std::vector<std::string> rows = CEditorPageTest<Editor>::QueryRows(sql);
        return rows.size() == 1 ? rows[0] : std::string("rows: ") + std::to_string(rows.size());
    }
};

using CQuizLongTextTest = CLongTextPageTest<CQuizEditor>;

TEST_F(CQuizLongTextTest, ListShowsTheCutTitleAndTheRowOpensReadOnlyAndSavesWhole) {
    const std::string title = MakeLongText("题");
    const std::string answer = MakeLongText("答");
    ASSERT_TRUE(InsertQuizQuestion(title, WritePicture("q.bmp"), answer, "旧方案", STAMP_NOW));
    ListAll();
    ASSERT_EQ(ListedRows().size(), 1u);
    EXPECT_SAME_TEXT(ListedRows()[0], CutTextForLine(title) + "[启用]");

    OpenRow(0);
    ExpectHeld(CQuizEditorProbe(*m_editor).GetTitleBox(), title);
    ExpectHeld(CQuizEditorProbe(*m_editor).GetAnswerBox(), answer);
    EXPECT_FALSE(CQuizEditorProbe(*m_editor).GetScriptBox().IsReadOnly());
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetScriptBox().GetText(), "旧方案");
    EXPECT_EQ(LastStatus(), Notice("“名称”“答案”"));

    ptest::UserType(CQuizEditorProbe(*m_editor).GetScriptBox(), "新方案");
    ptest::UserClick(CQuizEditorProbe(*m_editor).GetSaveButton());
    EXPECT_EQ(LastStatus(), TEXT_QUIZ_UPDATED);
    EXPECT_SAME_TEXT(Stored("SELECT title FROM live_subject"), title);
    EXPECT_SAME_TEXT(Stored("SELECT answer FROM live_subject"), answer);
    EXPECT_EQ(Stored("SELECT word FROM live_subject"), "新方案");

    // A short question opened after the long one is edited as usual.
    OpenRow(0);
    ASSERT_TRUE(InsertQuizQuestion("短题", WritePicture("s.bmp"), "短答", "", STAMP_NOW));
    ListAll();
    OpenRow(0);
    EXPECT_FALSE(CQuizEditorProbe(*m_editor).GetTitleBox().IsReadOnly());
    EXPECT_FALSE(CQuizEditorProbe(*m_editor).GetAnswerBox().IsReadOnly());
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetAnswerBox().GetText(), "短答");
    EXPECT_EQ(LastStatus(), "需要对“短题”题目进行重新编辑");
}

// A double click on the cut box offers to empty it; declined, the text stays held; accepted,
// the streamer's new text replaces the stored one and the other held text stays whole.
TEST_F(CQuizLongTextTest, DoubleClickReplacesAHeldTextOnlyWhenConfirmed) {
    const std::string title = MakeLongText("题");
    const std::string answer = MakeLongText("答");
    ASSERT_TRUE(InsertQuizQuestion(title, WritePicture("q.bmp"), answer, "方案", STAMP_NOW));
    ListAll();
    OpenRow(0);

    ptest::AnswerMessageBox(IDNO);
    ptest::UserDoubleClick(CQuizEditorProbe(*m_editor).GetAnswerBox());
    ExpectHeld(CQuizEditorProbe(*m_editor).GetAnswerBox(), answer);

    ptest::AnswerMessageBox(IDYES);
    ptest::UserDoubleClick(CQuizEditorProbe(*m_editor).GetAnswerBox());
    EXPECT_FALSE(CQuizEditorProbe(*m_editor).GetAnswerBox().IsReadOnly());
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetAnswerBox().GetText(), "");
    ptest::UserType(CQuizEditorProbe(*m_editor).GetAnswerBox(), " 新答案 ");
    ptest::UserClick(CQuizEditorProbe(*m_editor).GetSaveButton());
    EXPECT_EQ(LastStatus(), TEXT_QUIZ_UPDATED);
    EXPECT_EQ(Stored("SELECT answer FROM live_subject"), "新答案");
    EXPECT_SAME_TEXT(Stored("SELECT title FROM live_subject"), title);

    // The page is empty again and takes typing as before.
    EXPECT_FALSE(CQuizEditorProbe(*m_editor).GetTitleBox().IsReadOnly());
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetTitleBox().GetText(), "");
}

using CProductLongTextTest = CLongTextPageTest<CProductEditor>;

TEST_F(CProductLongTextTest, NameAndScriptOpenReadOnlyAndSaveWhole) {
    const std::string name = MakeLongText("商品");
    const std::string script = MakeLongText("文案");
    const std::string picture = WritePicture("p.bmp");
    const CJsonDocument set = BuildProductImageSet({picture, "", "", "", ""});
    ASSERT_TRUE(InsertProduct(name, picture, "39.9", 0, set.ToText(), script, STAMP_NOW));
    ListAll();
    ASSERT_EQ(ListedRows().size(), 1u);
    EXPECT_SAME_TEXT(ListedRows()[0], CutTextForLine(name) + "[可播]");

    OpenRow(0);
    ExpectHeld(CProductEditorProbe(*m_editor).GetNameBox(), name);
    ExpectHeld(CProductEditorProbe(*m_editor).GetScriptBox(), script);
    EXPECT_FALSE(CProductEditorProbe(*m_editor).GetPriceBox().IsReadOnly());
    EXPECT_EQ(LastStatus(), Notice("“名称”“文案”"));

    ptest::UserType(CProductEditorProbe(*m_editor).GetPriceBox(), "49.9");
    ptest::UserClick(CProductEditorProbe(*m_editor).GetSaveButton());
    EXPECT_EQ(LastStatus(), "恭喜您！修改商品成功!");
    EXPECT_SAME_TEXT(Stored("SELECT spname FROM live_sps"), name);
    EXPECT_SAME_TEXT(Stored("SELECT spword FROM live_sps"), script);
    EXPECT_EQ(Stored("SELECT price FROM live_sps"), "49.9");
}

using CCourseLongTextTest = CLongTextPageTest<CCourseEditor>;

// The title is held by its box; a section's name and script stay whole in the section list
// (which shows them cut) and are held by their boxes when the section is opened.
TEST_F(CCourseLongTextTest, TitleAndSectionTextsOpenReadOnlyAndSaveWhole) {
    const std::string title = MakeLongText("课");
    const std::string sectionName = MakeLongText("节");
    const std::string script = MakeLongText("教案");
    const std::string picture = WritePicture("c.bmp");
    const std::string document =
        BuildCourseDocument({{sectionName, picture, script}, {"第二节", picture, "短教案"}})
            .ToText();
    ASSERT_TRUE(InsertCourse(title, document, STAMP_NOW));
    ListAll();
    ASSERT_EQ(ListedRows().size(), 1u);
    EXPECT_SAME_TEXT(ListedRows()[0], CutTextForLine(title) + "[启用]");

    OpenRow(0);
    ExpectHeld(CCourseEditorProbe(*m_editor).GetTitleBox(), title);
    EXPECT_EQ(LastStatus(), Notice("“课标题”"));
    CListView& sections = CCourseEditorProbe(*m_editor).GetSectionList();
    ASSERT_EQ(sections.GetRowCount(), 2);
    EXPECT_SAME_TEXT(sections.GetItemText(0, 3), script);

    ptest::UserDoubleClickRow(sections, 0);
    ExpectHeld(CCourseEditorProbe(*m_editor).GetSectionNameBox(), sectionName);
    ExpectHeld(CCourseEditorProbe(*m_editor).GetScriptBox(), script);
    EXPECT_EQ(LastStatus(), Notice("“节名”“教案”"));
    ptest::UserClick(CCourseEditorProbe(*m_editor).GetAddButton());
    EXPECT_EQ(LastStatus(), "修改节点成功");
    EXPECT_FALSE(CCourseEditorProbe(*m_editor).GetScriptBox().IsReadOnly());

    ptest::UserClick(CCourseEditorProbe(*m_editor).GetSaveButton());
    EXPECT_EQ(LastStatus(), "修改课程成功");
    EXPECT_SAME_TEXT(Stored("SELECT eduname FROM live_edu"), title);
    EXPECT_SAME_TEXT(Stored("SELECT edujson FROM live_edu"), document);
}

using CRoundLongTextTest = CLongTextPageTest<CNineGridRoundEditor>;

TEST_F(CRoundLongTextTest, NameNotesAndPrizeNameOpenReadOnlyAndSaveWhole) {
    const std::string name = MakeLongText("局");
    const std::string notes = MakeLongText("说明");
    const std::string prizeName = MakeLongText("奖品");
    const std::string picture = WritePicture("r.bmp");
    std::vector<CRoundItem> items;
    for (int i = 0; i < 8; ++i)
        items.push_back({i == 0 ? prizeName : "奖品" + std::to_string(i), picture, 10 + i});
    const CJsonDocument document = BuildRoundDocument(STAMP_NOW, 1, name, notes, items);
    ASSERT_TRUE(InsertRound(STAMP_NOW, 1, name, document.ToText()));
    ListAll();
    ASSERT_EQ(ListedRows().size(), 1u);
    EXPECT_SAME_TEXT(ListedRows()[0], CutTextForLine(name) + "[启用]");

    OpenRow(0);
    ExpectHeld(CNineGridRoundEditorProbe(*m_editor).GetRoundNameBox(), name);
    ExpectHeld(CNineGridRoundEditorProbe(*m_editor).GetNotesBox(), notes);
    EXPECT_EQ(LastStatus(), Notice("“局名称”“说明”"));

    ptest::UserDoubleClickRow(CNineGridRoundEditorProbe(*m_editor).GetItemList(), 0);
    ExpectHeld(CNineGridRoundEditorProbe(*m_editor).GetItemNameBox(), prizeName);
    EXPECT_EQ(LastStatus(), Notice("“名称”"));
    ptest::UserClick(CNineGridRoundEditorProbe(*m_editor).GetAddButton());
    EXPECT_SAME_TEXT(CNineGridRoundEditorProbe(*m_editor).GetItemList().GetItemText(0, 1),
                     prizeName);

    ptest::UserClick(CNineGridRoundEditorProbe(*m_editor).GetSaveButton());
    EXPECT_EQ(LastStatus(), "恭喜您！修改游戏局成功！");
    CNineGridRoundRecord stored;
    stored._id = 1;
    ASSERT_TRUE(stored.Load());
    EXPECT_SAME_TEXT(stored.juname, name);
    EXPECT_SAME_TEXT(stored.notes, notes);
    ASSERT_EQ(stored.itemTexts.size(), 8u);
    const auto item = ReadRoundItem(stored.itemTexts[0]);
    ASSERT_TRUE(item.has_value());
    EXPECT_SAME_TEXT(item->name, prizeName);
}

} // namespace
