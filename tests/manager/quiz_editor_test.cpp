/*
 * Drives the quiz editor page over a fixture database, acting as a user and checking what the page
 * stores and shows. The page holds a query-list panel, reached through CEditorPageProbe, and its
 * own title, answer, script, preview and button controls, reached through CQuizEditorProbe.
 * Answers for message boxes and file dialogs are queued before the click that opens them. Tests
 * then compare what live_subject stores, what the list shows and the last EVT_EDITOR_STATUS text.
 * The page is created only when a test calls CreatePage, so rows added before that call are what
 * creation lists.
 */
#include "manager_database_fixture.h"

#include "manager/quiz_editor.h"
#include "platform/forms/win_form.h"
#include "platform/testing/platform_test.h"
#include "support/editor_page_probe.h"
#include "support/media_files.h"
#include "support/query_list_panel_probe.h"
#include "support/quiz_editor_probe.h"
#include "util/font_text.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The quiz page in a shown form over a fresh database, its status texts recorded.
class CQuizEditorTest : public CManagerDatabaseTest {
protected:
    // The editor is made and its status handler bound before Create, so the count text raised
    // while the page fills its list is recorded too.
    void SetUp() override {
        CManagerDatabaseTest::SetUp();
        ASSERT_NE(m_form.Open(), 0);
        m_form.Move(0, 0, 1600, 900);
        m_editor = std::make_unique<CQuizEditor>();
        m_editor->Bind(EVT_EDITOR_STATUS, [this](CObjectBase&, int, const std::string& text) {
            m_status.push_back(text);
            return 0;
        });
    }

    // The editor is released before the form is destroyed, so the page goes before the window it
    // was created in.
    void TearDown() override {
        m_editor.reset();
        m_form.Destroy();
        CManagerDatabaseTest::TearDown();
    }

    // An ASSERT inside a void helper returns only from the helper, so the calling test carries on
    // after a failed Create.
    void CreatePage() { ASSERT_TRUE(m_editor->Create(m_form, 0, 0, 1500, 850)); }

    // Labels of the page's list, top to bottom, reached through both probes.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        CCheckedListBox& list =
            CQueryListPanelProbe(CEditorPageProbe(*m_editor).GetListPanel()).GetList();
        for (int row = 0; row < list.GetCount(); ++row)
            rows.push_back(list.GetItemText(row));
        return rows;
    }

    // The open-file answer is queued first because the pick button's click opens the dialog that
    // takes it.
    void PickFile(const std::string& path) {
        ptest::AnswerOpenFile(path);
        ptest::UserClick(CQuizEditorProbe(*m_editor).GetPickButton());
    }

    // Title, file, answer, word, subtime and substate of every question, oldest first.
    static std::vector<std::string> StoredQuestions() {
        // Joins the columns with '|' so a whole row compares as one string; an unsaved script
        // shows as nothing between two bars.
        return QueryTexts("SELECT title||'|'||file||'|'||answer||'|'||word||'|'||subtime||'|'||"
                          "substate FROM live_subject ORDER BY _id;");
    }

    // Returns an empty string when nothing was raised, so tests can compare without checking the
    // size first.
    std::string LastStatus() const { return m_status.empty() ? std::string() : m_status.back(); }

    CWinForm m_form;
    std::unique_ptr<CQuizEditor> m_editor;
    std::vector<std::string> m_status;
};

// Creation runs one query with the today filter. The older row is left out, and one status line
// counts the single row left.
TEST_F(CQuizEditorTest, CreationFillsTheListAndReportsItsCount) {
    AddRow("live_subject", "旧题", 20240229100000, 0);
    AddRow("live_subject", "今题", STAMP_NOW, 1);
    CreatePage();
    EXPECT_EQ(Rows(), std::vector<std::string>{"今题[停用]"}) << "today's questions";
    EXPECT_EQ(m_status, std::vector<std::string>{"计检索到1道题目"});
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetPickButton().GetToolTip(),
              "选择图片文件支持(png,jpg,bmp,gif)和视频文件(mp4,avi,mkv)");
    EXPECT_TRUE(CQuizEditorProbe(*m_editor).GetAnswerBox().IsMultiLine());
    EXPECT_TRUE(CQuizEditorProbe(*m_editor).GetScriptBox().IsMultiLine());
}

// balloon is compared against the shown balloon's title and text joined together.
struct CValidationCase {
    const char* name;
    const char* title;
    bool withFile;
    const char* answer;
    const char* balloon; // title + text, empty when a message box is expected instead
    bool messageBox;
};

// Checks run title, then file, then answer: each case fills one more field, and every failure
// stores nothing. A missing file brings up a modal box instead of a balloon, so its IDOK answer is
// queued before the click.
TEST_F(CQuizEditorTest, SaveChecksTitleThenFileThenAnswer) {
    CreatePage();
    const std::string picture = WritePicture("q.bmp");
    const std::vector<CValidationCase> cases = {
        {"blank title comes first", "   ", false, "", "提示:请输入标题", false},
        {"no file before the answer", "题", false, "", "", true},
        {"blank answer", "题", true, " \t", "提示请输入题目的答案", false},
    };
    for (const CValidationCase& c : cases) {
        SCOPED_TRACE(c.name);
        ptest::UserType(CQuizEditorProbe(*m_editor).GetTitleBox(), c.title);
        if (c.withFile)
            PickFile(picture);
        ptest::UserType(CQuizEditorProbe(*m_editor).GetAnswerBox(), c.answer);
        // The count is taken before the click, so the check sees exactly one new balloon, or none
        // for the box case.
        const std::size_t balloons = ptest::GetBalloons().size();
        if (c.messageBox)
            ptest::AnswerMessageBox(IDOK);
        ptest::UserClick(CQuizEditorProbe(*m_editor).GetSaveButton());
        if (c.messageBox) {
            const ptest::CModalCall& call = ptest::GetLastModalCall();
            EXPECT_EQ(call.text, "请选择题目的图片或视频文件!");
            EXPECT_EQ(call.caption, "信息:");
            EXPECT_EQ(ptest::GetBalloons().size(), balloons);
        } else {
            ASSERT_EQ(ptest::GetBalloons().size(), balloons + 1);
            const ptest::CBalloonCall& balloon = ptest::GetBalloons().back();
            EXPECT_EQ(balloon.title + balloon.text, c.balloon);
        }
        EXPECT_TRUE(StoredQuestions().empty());
    }
}

// Title and answer are trimmed at both ends, with inner spaces kept. The row is stored with state
// 0, listed under today, and the form then empties with _id back to 0.
TEST_F(CQuizEditorTest, SavingANewQuestionStoresItTrimmedAndListsItToday) {
    CreatePage();
    const std::string picture = WritePicture("q.bmp");
    ptest::UserType(CQuizEditorProbe(*m_editor).GetTitleBox(), "  长城 有多长？ ");
    PickFile(picture);
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetPreview().GetFile(), picture);
    ptest::UserType(CQuizEditorProbe(*m_editor).GetAnswerBox(), "\n两万多公里 ");
    ptest::UserClick(CQuizEditorProbe(*m_editor).GetSaveButton());

    EXPECT_EQ(StoredQuestions(), std::vector<std::string>{"长城 有多长？|" + picture +
                                                          "|两万多公里||20240301153000|0"});
    EXPECT_EQ(Rows(), std::vector<std::string>{"长城 有多长？[启用]"});
    EXPECT_EQ(LastStatus(), "一个题目成功添加") << "the outcome stays after the new count";
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetTitleBox().GetText(), "");
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetAnswerBox().GetText(), "");
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetPreview().GetFile(), "");
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetQuestion()._id, 0);
}

// Neither a missing path nor a cancelled dialog sets the preview or the question's file.
TEST_F(CQuizEditorTest, PickingAMissingFileOrCancellingChangesNothing) {
    CreatePage();
    PickFile((m_folder / "missing.png").string());
    ptest::CancelOpenFile();
    ptest::UserClick(CQuizEditorProbe(*m_editor).GetPickButton());
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetPreview().GetFile(), "");
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetQuestion().file, "");
}

// A question's video that cannot play is refused in a box and never becomes the question's file.
TEST_F(CQuizEditorTest, AVideoThatCannotPlayIsRefused) {
    // The playable check finishes only after the click, so WaitForPlayableChecks must return
    // before the refusal box and the unchanged file can be read. IDOK is queued to answer that
    // box.
    CreatePage();
    const std::string cut = (m_folder / "cut.mp4").string();
    ASSERT_TRUE(testenv::MakeMediaFile(testenv::CMediaFile::CUT_VIDEO, cut));
    ptest::AnswerOpenFile(cut);
    ptest::AnswerMessageBox(IDOK);
    ptest::UserClick(CQuizEditorProbe(*m_editor).GetPickButton());
    ASSERT_TRUE(ptest::WaitForPlayableChecks());
    EXPECT_NE(ptest::GetLastModalCall().text.find("文件不完整"), std::string::npos);
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetPreview().GetFile(), "");
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetQuestion().file, "");

    // A whole video picked after a refused one is taken as the question's file.
    const std::string good = (m_folder / "good.mp4").string();
    ASSERT_TRUE(testenv::MakeMediaFile(testenv::CMediaFile::VIDEO, good));
    PickFile(good);
    ASSERT_TRUE(ptest::WaitForPlayableChecks());
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetQuestion().file, good);
}

// Opening an older row with state 1 fills the fields from the stored row; saving gives it today's
// stamp and state 0, then clears the edited id.
TEST_F(CQuizEditorTest, EditingAnOldClosedQuestionMovesItToTodayAndOpensIt) {
    AddRow("live_subject", "旧题", 20240101080000, 1);
    CreatePage();
    // 全部 is clicked first because creation lists only today's rows, which leave this one out.
    ptest::UserClick(CQueryListPanelProbe(CEditorPageProbe(*m_editor).GetListPanel())
                         .GetFilterButton(CQueryListPanel::FILTER_ALL));
    ptest::UserDoubleClickRow(
        CQueryListPanelProbe(CEditorPageProbe(*m_editor).GetListPanel()).GetList(), 0);
    EXPECT_EQ(LastStatus(), "需要对“旧题”题目进行重新编辑");
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetTitleBox().GetText(), "旧题");
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetAnswerBox().GetText(), "答");
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetScriptBox().GetText(), "词");
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetPreview().GetFile(), "/q.png");

    ptest::UserType(CQuizEditorProbe(*m_editor).GetAnswerBox(), "新答");
    ptest::UserClick(CQuizEditorProbe(*m_editor).GetSaveButton());
    EXPECT_EQ(StoredQuestions(), std::vector<std::string>{"旧题|/q.png|新答|词|20240301153000|0"});
    EXPECT_EQ(LastStatus(), "题目修改成功,修改后的数据将保存为当前日期中，可以今天中查找");
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetQuestion()._id, 0);
}

// After 甲 is opened, double-clicking the row of a question deleted under the list leaves 甲 in the
// fields and raises no status, so the next save still updates id 1.
TEST_F(CQuizEditorTest, OpeningAVanishedRowKeepsTheQuestionBeingEdited) {
    AddRow("live_subject", "甲", STAMP_NOW, 0);
    AddRow("live_subject", "乙", STAMP_NOW, 0);
    CreatePage();
    // Rows list newest first, so row 1 is 甲.
    ptest::UserDoubleClickRow(
        CQueryListPanelProbe(CEditorPageProbe(*m_editor).GetListPanel()).GetList(),
        1); // 甲, id 1
    ASSERT_TRUE(RunSql("DELETE FROM live_subject WHERE _id=2;"));
    const std::size_t statusCount = m_status.size();
    ptest::UserDoubleClickRow(
        CQueryListPanelProbe(CEditorPageProbe(*m_editor).GetListPanel()).GetList(),
        0); // 乙, gone
    EXPECT_EQ(m_status.size(), statusCount);
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetTitleBox().GetText(), "甲");

    ptest::UserType(CQuizEditorProbe(*m_editor).GetTitleBox(), "甲改");
    ptest::UserClick(CQuizEditorProbe(*m_editor).GetSaveButton());
    EXPECT_EQ(QueryTexts("SELECT title FROM live_subject;"), std::vector<std::string>{"甲改"});
}

// Only IDYES on the cancel question empties the fields and resets _id to 0; IDNO keeps 甲 open.
TEST_F(CQuizEditorTest, CancelAsksAndOnlyYesEmptiesThePage) {
    AddRow("live_subject", "甲", STAMP_NOW, 0);
    CreatePage();
    ptest::UserDoubleClickRow(
        CQueryListPanelProbe(CEditorPageProbe(*m_editor).GetListPanel()).GetList(), 0);

    ptest::AnswerMessageBox(IDNO);
    ptest::UserClick(CQuizEditorProbe(*m_editor).GetCancelButton());
    EXPECT_EQ(ptest::GetLastModalCall().text, "是否取消当前互动题目的编辑?");
    EXPECT_EQ(ptest::GetLastModalCall().caption, "询问:");
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetTitleBox().GetText(), "甲");
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetQuestion()._id, 1);

    const std::size_t statusCount = m_status.size();
    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CQuizEditorProbe(*m_editor).GetCancelButton());
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetTitleBox().GetText(), "");
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetAnswerBox().GetText(), "");
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetScriptBox().GetText(), "");
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetPreview().GetFile(), "");
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetQuestion()._id, 0);
    EXPECT_EQ(m_status.size(), statusCount) << "no status and no new query";

    // The next save inserts.
    ptest::UserType(CQuizEditorProbe(*m_editor).GetTitleBox(), "丙");
    PickFile(WritePicture("c.bmp"));
    ptest::UserType(CQuizEditorProbe(*m_editor).GetAnswerBox(), "答");
    ptest::UserClick(CQuizEditorProbe(*m_editor).GetSaveButton());
    // The save after cancel adds 丙 as a second row instead of overwriting 甲.
    EXPECT_EQ(QueryTexts("SELECT title FROM live_subject ORDER BY _id;"),
              (std::vector<std::string>{"甲", "丙"}));
}

// A trigger blocks deleting id 2, so deleting ticked ids 3 and 2 fails part way through. The test
// expects 丙 back, the list unchanged and its ticks kept, meaning the ticked rows go together or
// not at all.
TEST_F(CQuizEditorTest, DeleteAsksThenRemovesTheTickedRowsOnlyWhenEveryOneGoes) {
    for (const char* title : {"甲", "乙", "丙"})
        AddRow("live_subject", title, STAMP_NOW, 0);
    ASSERT_TRUE(RunSql("CREATE TRIGGER keep2 BEFORE DELETE ON live_subject WHEN old._id=2 "
                       "BEGIN SELECT RAISE(ABORT,'kept'); END;"));
    CreatePage();
    CQueryListPanel& panel = CEditorPageProbe(*m_editor).GetListPanel();
    ptest::UserToggleRow(CQueryListPanelProbe(panel).GetList(), 0); // 丙, id 3
    ptest::UserToggleRow(CQueryListPanelProbe(panel).GetList(),
                         1); // 乙, id 2 (kept by the trigger)

    // IDNO on the delete question removes nothing and leaves the ticks in place.
    ptest::AnswerMessageBox(IDNO);
    ptest::UserClick(CQueryListPanelProbe(panel).GetDeleteButton());
    EXPECT_EQ(ptest::GetLastModalCall().text, "是否删除已勾选的题目?");
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_TRUE(CQueryListPanelProbe(panel).GetList().IsChecked(0))
        << "declined: the rows stay checked";

    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CQueryListPanelProbe(panel).GetDeleteButton());
    EXPECT_EQ(QueryTexts("SELECT title FROM live_subject ORDER BY _id;"),
              (std::vector<std::string>{"甲", "乙", "丙"}))
        << "丙 went first, and came back when 乙 failed";
    EXPECT_EQ(Rows(), (std::vector<std::string>{"丙[启用]", "乙[启用]", "甲[启用]"}));
    EXPECT_TRUE(CQueryListPanelProbe(panel).GetList().IsChecked(0) &&
                CQueryListPanelProbe(panel).GetList().IsChecked(1));

    // Without the trigger, the same two ticked rows are deleted and only 甲 is left.
    ASSERT_TRUE(RunSql("DROP TRIGGER keep2;"));
    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CQueryListPanelProbe(panel).GetDeleteButton());
    EXPECT_EQ(Rows(), std::vector<std::string>{"甲[启用]"});
    EXPECT_EQ(QueryTexts("SELECT title FROM live_subject ORDER BY _id;"),
              std::vector<std::string>{"甲"});
}

// While 甲 is being edited, a failed delete of 乙 leaves the edited id at 1, so the next save
// updates 甲 and no other row.
TEST_F(CQuizEditorTest, AFailedDeleteNeverRedirectsTheNextSave) {
    AddRow("live_subject", "甲", STAMP_NOW, 0);
    AddRow("live_subject", "乙", STAMP_NOW, 0);
    ASSERT_TRUE(RunSql("CREATE TRIGGER keep2 BEFORE DELETE ON live_subject WHEN old._id=2 "
                       "BEGIN SELECT RAISE(ABORT,'kept'); END;"));
    CreatePage();
    CQueryListPanel& panel = CEditorPageProbe(*m_editor).GetListPanel();
    ptest::UserDoubleClickRow(CQueryListPanelProbe(panel).GetList(), 1); // editing 甲, id 1
    ptest::UserToggleRow(CQueryListPanelProbe(panel).GetList(), 0); // tick 乙, whose delete fails
    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CQueryListPanelProbe(panel).GetDeleteButton());
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetQuestion()._id, 1);

    ptest::UserType(CQuizEditorProbe(*m_editor).GetTitleBox(), "甲改");
    ptest::UserClick(CQuizEditorProbe(*m_editor).GetSaveButton());
    EXPECT_EQ(QueryTexts("SELECT title FROM live_subject ORDER BY _id;"),
              (std::vector<std::string>{"甲改", "乙"}));
}

// Deleting the question that is open in the fields resets the edited id to 0, so the next save
// inserts.
TEST_F(CQuizEditorTest, DeletingTheQuestionBeingEditedMakesTheNextSaveANewOne) {
    AddRow("live_subject", "甲", STAMP_NOW, 0);
    CreatePage();
    CQueryListPanel& panel = CEditorPageProbe(*m_editor).GetListPanel();
    ptest::UserDoubleClickRow(CQueryListPanelProbe(panel).GetList(), 0);
    ptest::UserToggleRow(CQueryListPanelProbe(panel).GetList(), 0);
    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CQueryListPanelProbe(panel).GetDeleteButton());
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetQuestion()._id, 0);
    EXPECT_TRUE(QueryTexts("SELECT title FROM live_subject;").empty());
}

// Disable and enable change the ticked row's state and list again without any message box; row 0
// is 乙 as the newest row.
TEST_F(CQuizEditorTest, EnableAndDisableAskNothingAndListAgain) {
    AddRow("live_subject", "甲", STAMP_NOW, 0);
    AddRow("live_subject", "乙", STAMP_NOW, 0);
    CreatePage();
    CQueryListPanel& panel = CEditorPageProbe(*m_editor).GetListPanel();
    ptest::UserToggleRow(CQueryListPanelProbe(panel).GetList(), 0);
    ptest::UserClick(CQueryListPanelProbe(panel).GetDisableButton());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"乙[停用]", "甲[启用]"}));
    EXPECT_EQ(LastStatus(), "计检索到2道题目");

    ptest::UserToggleRow(CQueryListPanelProbe(panel).GetList(), 0);
    ptest::UserClick(CQueryListPanelProbe(panel).GetEnableButton());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"乙[启用]", "甲[启用]"}));
    EXPECT_TRUE(ptest::GetModalCalls().empty());
}

// The expected layout is worked out from the font: e is three character widths, h one line height,
// and u a third of the height left after four lines and 100 pixels. With a client height of 850
// and h of 20, u is (850-80-100)/3 = 223, giving a preview 223 high and 16*(223/9) = 384 wide.
TEST_F(CQuizEditorTest, FieldsSitRightOfTheListWithASixteenByNinePreview) {
    CreatePage();
    CQueryListPanel& panel = CEditorPageProbe(*m_editor).GetListPanel();
    const int listRight = panel.GetLeft() + panel.GetWidth();
    const int e = 3 * GetDefaultCharSize().width;
    const int h = GetDefaultLineHeight("题目:");
    const int u = (m_editor->GetClientHeight() - 4 * h - 100) / 3;
    EXPECT_EQ(panel.GetHeight(), m_editor->GetClientHeight());
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetTitleBox().GetLeft(), listRight + e + 10);
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetTitleBox().GetWidth(),
              m_editor->GetClientWidth() - e - listRight - 30);
    const CMediaPreview& preview = CQuizEditorProbe(*m_editor).GetPreview();
    EXPECT_EQ(preview.GetHeight(), u);
    // Integer division rounds u/9 down first, so the width is a multiple of 16 and never more than
    // 16/9 of the height.
    EXPECT_EQ(preview.GetWidth(), 16 * (u / 9));
    // The script box starts one line, two preview heights and 80 pixels down.
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetScriptBox().GetTop(), h + 2 * u + 80);
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetSaveButton().GetTop(),
              CQuizEditorProbe(*m_editor).GetScriptBox().GetTop() +
                  CQuizEditorProbe(*m_editor).GetScriptBox().GetHeight() + 20);
    // Cancel starts three line heights plus 5 pixels right of save's left edge.
    EXPECT_EQ(CQuizEditorProbe(*m_editor).GetCancelButton().GetLeft(),
              CQuizEditorProbe(*m_editor).GetSaveButton().GetLeft() + 3 * h + 5);
}

} // namespace
