/*
 * Drives the course editor through its probe the way a user would, by typing into boxes, queueing
 * answers to file and message dialogs and clicking buttons, and checks the section list, the
 * status messages, the balloons and the stored live_edu rows. Each queued answer must be set
 * before the click that raises its dialog, or the dialog finds nothing to consume. Some cases
 * rebuild the section list's rows directly, so they can test moves and button states without
 * adding sections through the editor again. The editor, its picture folder, the status log and the
 * database all come from the CEditorPageTest fixture.
 */
#include "manager/course_editor.h"

#include "editor_page_fixture.h"
#include "platform/testing/platform_test.h"
#include "support/course_editor_probe.h"
#include "support/editor_page_probe.h"
#include "support/query_list_panel_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Adds helpers that build sections and move or open them through the editor's own controls.
class CourseEditorTest : public CEditorPageTest<CCourseEditor> {
protected:
    // Fills the three section inputs and presses 加入, so the section is added only if the name, the
    // picture and the script all pass the editor's checks.
    void AddSection(const std::string& name, const std::string& word) {
        ptest::UserType(CCourseEditorProbe(*m_editor).GetSectionNameBox(), name);
        // The open-file answer is queued before the pick button is clicked so that dialog returns
        // a real file written into the test folder.
        ptest::AnswerOpenFile(WritePicture(name + ".bmp"));
        ptest::UserClick(CCourseEditorProbe(*m_editor).GetPickButton());
        ptest::UserType(CCourseEditorProbe(*m_editor).GetScriptBox(), word);
        ptest::UserClick(CCourseEditorProbe(*m_editor).GetAddButton());
    }
    // Names run from s1 and words from w1, so section i shows as "i si wi" and a test can predict
    // every row from its position.
    void AddSections(int count) {
        for (int i = 1; i <= count; ++i)
            AddSection("s" + std::to_string(i), "w" + std::to_string(i));
    }
    // "序号 节名 教案" of every row.
    std::vector<std::string> Sections() {
        // Column 2 is left out, so the comparisons never depend on the full picture path.
        std::vector<std::string> rows;
        CListView& list = CCourseEditorProbe(*m_editor).GetSectionList();
        for (int row = 0; row < list.GetRowCount(); ++row)
            rows.push_back(list.GetItemText(row, 0) + " " + list.GetItemText(row, 1) + " " +
                           list.GetItemText(row, 3));
        return rows;
    }
    // A negative row skips the click, which keeps whatever selection the list already has and lets
    // a case test a move with nothing selected.
    void Move(int row, const std::string& steps, bool up) {
        if (row >= 0)
            ptest::UserClickRow(CCourseEditorProbe(*m_editor).GetSectionList(), row);
        ptest::UserType(CCourseEditorProbe(*m_editor).GetRowsBox(), steps);
        // OnButton is called directly with the move tag rather than through a click, so the move
        // runs on the typed step count at once.
        m_editor->OnButton(*m_editor,
                           up ? CCourseEditor::TAG_MOVE_UP : CCourseEditor::TAG_MOVE_DOWN);
    }
    // The row is selected first, then double-clicked, which loads that section into the name,
    // picture and script inputs for editing.
    void OpenSection(int row) {
        ptest::UserSelectRow(CCourseEditorProbe(*m_editor).GetSectionList(), row);
        ptest::UserDoubleClickRow(CCourseEditorProbe(*m_editor).GetSectionList(), row);
    }
};

TEST_F(CourseEditorTest, MovingASectionKeepsItsTextsAndRenumbers) {
    struct CCase {
        const char* name;
        int row;
        const char* steps;
        bool up;
        std::vector<std::string> names;
    };
    // A step count larger than the room left stops at the end of the list, for example the third
    // row moved down by 9 ends up fifth, while 0, text and no selection all leave the order
    // unchanged.
    const std::vector<CCase> cases = {
        {"third down by 9", 2, "9", false, {"s1", "s2", "s4", "s5", "s3"}},
        {"third up by 9", 2, "9", true, {"s3", "s1", "s2", "s4", "s5"}},
        {"second down by 1", 1, "1", false, {"s1", "s3", "s2", "s4", "s5"}},
        {"by 0", 2, "0", false, {"s1", "s2", "s3", "s4", "s5"}},
        {"by text", 2, "abc", true, {"s1", "s2", "s3", "s4", "s5"}},
        {"no selection", -1, "1", false, {"s1", "s2", "s3", "s4", "s5"}},
    };
    AddSections(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The selection is cleared before every case so one case's selected row cannot carry into
        // the next.
        CCourseEditorProbe(*m_editor).GetSectionList().SelectRow(-1);
        ASSERT_TRUE(CCourseEditorProbe(*m_editor).GetSectionList().GetRowCount() == 5);
        // Back to the original order.
        CCourseEditorProbe(*m_editor).GetSectionList().DeleteAllRows();
        // The five rows are rewritten straight into the list, so no pictures or editor checks are
        // needed between cases.
        for (int i = 1; i <= 5; ++i) {
            const int row = CCourseEditorProbe(*m_editor).GetSectionList().AppendRow();
            CCourseEditorProbe(*m_editor).GetSectionList().SetItemText(row, 0, std::to_string(i));
            CCourseEditorProbe(*m_editor).GetSectionList().SetItemText(row, 1,
                                                                       "s" + std::to_string(i));
            CCourseEditorProbe(*m_editor).GetSectionList().SetItemText(row, 3,
                                                                       "w" + std::to_string(i));
        }
        Move(c.row, c.steps, c.up);
        // Each expected row is rebuilt from the moved names: "s3" at index 4 becomes "5 s3 w3",
        // which proves the numbers are redone while each script stays with its own name.
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < c.names.size(); ++i)
            expected.push_back(std::to_string(i + 1) + " " + c.names[i] + " w" +
                               c.names[i].substr(1));
        EXPECT_EQ(Sections(), expected);
        // After a move the list keeps no row selected.
        EXPECT_EQ(CCourseEditorProbe(*m_editor).GetSectionList().GetSelectedRow(), -1);
    }
}

// Opening a section and pressing 加入 again overwrites that one row in place and then clears the
// edit state.
TEST_F(CourseEditorTest, EditingTheSecondSectionChangesOnlyIt) {
    AddSections(3);
    EXPECT_EQ(LastStatus(), "加入节点成功");
    OpenSection(1);
    EXPECT_EQ(CCourseEditorProbe(*m_editor).GetSectionNameBox().GetText(), "s2");
    EXPECT_EQ(CCourseEditorProbe(*m_editor).GetScriptBox().GetText(), "w2");
    EXPECT_EQ(CCourseEditorProbe(*m_editor).GetPreview().GetFile(), (m_folder / "s2.bmp").string());
    // The spaces typed around the script are expected to be trimmed away, since the stored row
    // reads "新教案".
    ptest::UserType(CCourseEditorProbe(*m_editor).GetScriptBox(), " 新教案 ");
    ptest::UserClick(CCourseEditorProbe(*m_editor).GetAddButton());
    EXPECT_EQ(LastStatus(), "修改节点成功");
    EXPECT_EQ(Sections(), (std::vector<std::string>{"1 s1 w1", "2 s2 新教案", "3 s3 w3"}));
    // -1 means no section is being edited, and the next 加入 will append a new row.
    EXPECT_EQ(CCourseEditorProbe(*m_editor).GetEditedSection(), -1);
    EXPECT_EQ(CCourseEditorProbe(*m_editor).GetSectionNameBox().GetText(), "");
    EXPECT_EQ(CCourseEditorProbe(*m_editor).GetPreview().GetFile(), "");
}

// The index of the section being edited has to follow its row through moves and deletes, or the
// next 加入 would overwrite the wrong section.
TEST_F(CourseEditorTest, TheEditedSectionFollowsMovesAndDeletes) {
    AddSections(3);
    // Editing s2; s1 moves below it, so s2 is now the first row.
    OpenSection(1);
    // Moving s1 down one row puts s2 at row 0, so the edited index must change from 1 to 0.
    Move(0, "1", false);
    EXPECT_EQ(CCourseEditorProbe(*m_editor).GetEditedSection(), 0);
    ptest::UserType(CCourseEditorProbe(*m_editor).GetScriptBox(), "改");
    ptest::UserClick(CCourseEditorProbe(*m_editor).GetAddButton());
    EXPECT_EQ(Sections(), (std::vector<std::string>{"1 s2 改", "2 s1 w1", "3 s3 w3"}));

    // Editing s3, then s3 is deleted: 加入 makes a new section instead of overwriting another.
    OpenSection(2);
    // Row 2 is selected again before the delete so the delete button works on s3, the section
    // currently being edited.
    ptest::UserSelectRow(CCourseEditorProbe(*m_editor).GetSectionList(), 2);
    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CCourseEditorProbe(*m_editor).GetDeleteButton());
    EXPECT_EQ(ptest::GetLastModalCall().text, "是否删除当前课程章节内容？");
    // Because its row is gone, the inputs that still hold s3 are added as a fresh third row and s1
    // is left untouched.
    ptest::UserClick(CCourseEditorProbe(*m_editor).GetAddButton());
    EXPECT_EQ(LastStatus(), "加入节点成功");
    EXPECT_EQ(Sections(), (std::vector<std::string>{"1 s2 改", "2 s1 w1", "3 s3 w3"}));
}

// Deleting the first of three sections renumbers s2 and s3 as 1 and 2, so s4 added next gets 3.
TEST_F(CourseEditorTest, DeletingASectionNumbersTheRestWithoutAGap) {
    // A gap would give the next section added a number another row already shows.
    AddSections(3);
    ptest::UserClickRow(CCourseEditorProbe(*m_editor).GetSectionList(), 0);
    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CCourseEditorProbe(*m_editor).GetDeleteButton());
    EXPECT_EQ(Sections(), (std::vector<std::string>{"1 s2 w2", "2 s3 w3"}));
    AddSection("s4", "w4");
    EXPECT_EQ(Sections(), (std::vector<std::string>{"1 s2 w2", "2 s3 w3", "3 s4 w4"}));
}

// The section cancel clears the edit index, the name and the preview but leaves the script box as
// it was.
TEST_F(CourseEditorTest, SectionCancelKeepsTheScript) {
    AddSections(1);
    OpenSection(0);
    ptest::UserClick(CCourseEditorProbe(*m_editor).GetSectionCancelButton());
    EXPECT_EQ(CCourseEditorProbe(*m_editor).GetEditedSection(), -1);
    EXPECT_EQ(CCourseEditorProbe(*m_editor).GetSectionNameBox().GetText(), "");
    EXPECT_EQ(CCourseEditorProbe(*m_editor).GetPreview().GetFile(), "");
    EXPECT_EQ(CCourseEditorProbe(*m_editor).GetScriptBox().GetText(), "w1");
}

// Each press of 加入 or save reports only the first missing input, so the checks are met one at a
// time and the next message is read after each press.
TEST_F(CourseEditorTest, MissingInputIsReportedWhereItBelongs) {
    const std::string picture = WritePicture("p.bmp");
    // Section checks, in order.
    ptest::UserType(CCourseEditorProbe(*m_editor).GetSectionNameBox(), " ");
    ptest::UserClick(CCourseEditorProbe(*m_editor).GetAddButton());
    EXPECT_EQ(BalloonTexts(), std::vector<std::string>{"提示:请输入当前章节名称"});
    ptest::UserType(CCourseEditorProbe(*m_editor).GetSectionNameBox(), "节");
    ptest::AnswerMessageBox(IDOK);
    // A message box is answered before each press that is expected to raise one, because the
    // missing-picture and missing-script checks show modal boxes instead of balloons.
    ptest::UserClick(CCourseEditorProbe(*m_editor).GetAddButton());
    EXPECT_EQ(ptest::GetLastModalCall().text, "请单击“选资料”按钮选择本章节的图片或视频资料");
    EXPECT_EQ(ptest::GetLastModalCall().caption, "信息:");
    ptest::AnswerOpenFile(picture);
    ptest::UserClick(CCourseEditorProbe(*m_editor).GetPickButton());
    ptest::AnswerMessageBox(IDOK);
    ptest::UserClick(CCourseEditorProbe(*m_editor).GetAddButton());
    EXPECT_EQ(ptest::GetLastModalCall().text, "请输入当前课程章节点的教案!");
    EXPECT_EQ(CCourseEditorProbe(*m_editor).GetSectionList().GetRowCount(), 0);

    // Save checks: the title first, then the sections.
    ptest::UserClick(CCourseEditorProbe(*m_editor).GetSaveButton());
    // The first save had no title and its balloon is balloons[1]; after the title is typed the
    // second save stops at the empty section list.
    ptest::UserType(CCourseEditorProbe(*m_editor).GetTitleBox(), "课");
    ptest::UserClick(CCourseEditorProbe(*m_editor).GetSaveButton());
    EXPECT_EQ(BalloonTexts(1),
              (std::vector<std::string>{"提示:请输入课程名称", "提示:请提供章节内容"}));
    // Balloon 0 came from the name check earlier, so balloons 1 and 2 belong to the two saves and
    // point at the title box and the section name box.
    EXPECT_EQ(ptest::GetBalloons()[1].control,
              CCourseEditorProbe(*m_editor).GetTitleBox().GetHandle());
    EXPECT_EQ(ptest::GetBalloons()[2].control,
              CCourseEditorProbe(*m_editor).GetSectionNameBox().GetHandle());
    EXPECT_TRUE(QueryRows("SELECT _id FROM live_edu").empty());
}

// A new course is stored as one row whose edujson holds the sections in list order, and then the
// form is emptied for the next course.
TEST_F(CourseEditorTest, SavingStoresTheCourseInListOrderAndReportsLast) {
    // The padded title is stored trimmed, as "画画课".
    ptest::UserType(CCourseEditorProbe(*m_editor).GetTitleBox(), " 画画课 ");
    AddSection("线条", "先画 \"直线\"");
    AddSection("颜色", "再上色");
    ptest::UserClick(CCourseEditorProbe(*m_editor).GetSaveButton());
    const std::string folder = m_folder.string();
    // The double quotes in the script are escaped in edujson, edutime is the fixture's STAMP_NOW
    // and edustate 0 is stored for a new course.
    EXPECT_EQ(QueryRows("SELECT eduname,edujson,edutime,edustate FROM live_edu"),
              std::vector<std::string>{"画画课|{\"secs\":[{\"file\":\"" + folder +
                                       "/线条.bmp\",\"name\":\"线条\",\"word\":\"先画 "
                                       "\\\"直线\\\"\"},{\"file\":\"" +
                                       folder +
                                       "/颜色.bmp\",\"name\":\"颜色\",\"word\":\"再上色\"}]}|" +
                                       std::to_string(STAMP_NOW) + "|0"});
    // The list's refresh count is logged before the success message, so the success message is the
    // one the status bar ends on.
    ASSERT_GE(m_status.size(), 2u);
    EXPECT_EQ(m_status[m_status.size() - 2], "计检索到1个课程");
    EXPECT_EQ(LastStatus(), "添加课程成功");
    EXPECT_EQ(CCourseEditorProbe(*m_editor).GetTitleBox().GetText(), "");
    EXPECT_EQ(CCourseEditorProbe(*m_editor).GetSectionList().GetRowCount(), 0);
    // An _id of 0 means no stored row is open, so the next save inserts.
    EXPECT_EQ(CCourseEditorProbe(*m_editor).GetCourse()._id, 0);
}

// The stored row starts with edustate 1 and edutime 1; saving it keeps _id 1, sets the time to
// STAMP_NOW and the state back to 0.
TEST_F(CourseEditorTest, OpeningAndSavingUpdatesAndEnablesTheCourse) {
    ASSERT_TRUE(RunSql("INSERT INTO live_edu(eduname,edujson,edutime,edustate) VALUES('旧课',"
                       "'{\"secs\":[{\"file\":\"a.png\",\"name\":\"一\",\"word\":\"甲\"}]}',1,1)"));
    // Calls the editor's list-open handler directly, which loads the title and the sections from
    // the stored row.
    m_editor->OnListOpen(CEditorPageProbe(*m_editor).GetListPanel(), 1, 1);
    EXPECT_EQ(CCourseEditorProbe(*m_editor).GetTitleBox().GetText(), "旧课");
    EXPECT_EQ(Sections(), std::vector<std::string>{"1 一 甲"});
    AddSection("二", "乙");
    ptest::UserClick(CCourseEditorProbe(*m_editor).GetSaveButton());
    EXPECT_EQ(LastStatus(), "修改课程成功");
    // The _id stays 1, so the save updated the opened row instead of inserting a copy.
    EXPECT_EQ(QueryRows("SELECT _id,eduname,edutime,edustate FROM live_edu"),
              std::vector<std::string>{"1|旧课|" + std::to_string(STAMP_NOW) + "|0"});
    EXPECT_EQ(QueryRows("SELECT json_array_length(edujson,'$.secs') FROM live_edu"),
              std::vector<std::string>{"2"});
}

// Cancel drops the opened record, so the following save inserts a second row and leaves 旧课 as it
// was.
TEST_F(CourseEditorTest, CancelAfterOpeningMakesTheNextSaveAnInsert) {
    ASSERT_TRUE(RunSql("INSERT INTO live_edu(eduname,edujson,edutime,edustate) VALUES('旧课',"
                       "'{\"secs\":[{\"file\":\"a.png\",\"name\":\"一\",\"word\":\"甲\"}]}',1,0)"));
    m_editor->OnListOpen(CEditorPageProbe(*m_editor).GetListPanel(), 1, 1);
    ptest::UserClick(CCourseEditorProbe(*m_editor).GetCancelEditButton());
    ptest::UserType(CCourseEditorProbe(*m_editor).GetTitleBox(), "新课");
    AddSection("一", "甲");
    ptest::UserClick(CCourseEditorProbe(*m_editor).GetSaveButton());
    EXPECT_EQ(QueryRows("SELECT eduname FROM live_edu ORDER BY _id"),
              (std::vector<std::string>{"旧课", "新课"}));
}

// The table is empty here, so opening asks for a row that does not exist and must leave _id at 0,
// which makes the next save an insert.
TEST_F(CourseEditorTest, AVanishedRowDoesNotBecomeTheTargetOfTheNextSave) {
    m_editor->OnListOpen(CEditorPageProbe(*m_editor).GetListPanel(), 1, 7);
    EXPECT_EQ(CCourseEditorProbe(*m_editor).GetCourse()._id, 0);
    ptest::UserType(CCourseEditorProbe(*m_editor).GetTitleBox(), "课");
    AddSection("一", "甲");
    ptest::UserClick(CCourseEditorProbe(*m_editor).GetSaveButton());
    EXPECT_EQ(LastStatus(), "添加课程成功");
    EXPECT_EQ(QueryRows("SELECT eduname FROM live_edu"), std::vector<std::string>{"课"});
}

// Up needs a row above the selected one, down needs a row below it, delete needs a selection and
// clear needs at least one row.
TEST_F(CourseEditorTest, SectionButtonsFollowTheSelection) {
    struct CCase {
        const char* name;
        int rows;
        int selected;
        bool up, down, remove, clear;
    };
    const std::vector<CCase> cases = {
        {"empty", 0, -1, false, false, false, false},
        {"none selected", 3, -1, false, false, false, true},
        {"first", 3, 0, false, true, true, true},
        {"middle", 3, 1, true, true, true, true},
        {"last", 3, 2, true, false, true, true},
        {"only", 1, 0, false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CListView& list = CCourseEditorProbe(*m_editor).GetSectionList();
        list.DeleteAllRows();
        for (int i = 0; i < c.rows; ++i)
            list.AppendRow();
        // A click on a row updates the buttons itself; with no row to click, UpdateSectionButtons
        // is called directly so the buttons still reflect the current rows.
        if (c.selected >= 0)
            ptest::UserClickRow(list, c.selected);
        else
            m_editor->UpdateSectionButtons();
        EXPECT_EQ(CCourseEditorProbe(*m_editor).GetMoveUpButton().IsEnabled(), c.up);
        EXPECT_EQ(CCourseEditorProbe(*m_editor).GetMoveDownButton().IsEnabled(), c.down);
        EXPECT_EQ(CCourseEditorProbe(*m_editor).GetDeleteButton().IsEnabled(), c.remove);
        EXPECT_EQ(CCourseEditorProbe(*m_editor).GetClearButton().IsEnabled(), c.clear);
    }
}

// Clearing asks first: No keeps both rows, Yes empties the list, ends the edit and disables clear
// again.
TEST_F(CourseEditorTest, ClearingAsksAndEmptiesTheSections) {
    AddSections(2);
    OpenSection(1);
    // Adding sections leaves the buttons as they were; a click on the list wakes them.
    EXPECT_FALSE(CCourseEditorProbe(*m_editor).GetClearButton().IsEnabled());
    ptest::UserClickRow(CCourseEditorProbe(*m_editor).GetSectionList(), 1);
    // Clear is enabled only now, after the row click above.
    ptest::AnswerMessageBox(IDNO);
    ptest::UserClick(CCourseEditorProbe(*m_editor).GetClearButton());
    EXPECT_EQ(CCourseEditorProbe(*m_editor).GetSectionList().GetRowCount(), 2);
    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CCourseEditorProbe(*m_editor).GetClearButton());
    EXPECT_EQ(ptest::GetLastModalCall().text, "确定需要全部清空吗");
    EXPECT_EQ(CCourseEditorProbe(*m_editor).GetSectionList().GetRowCount(), 0);
    EXPECT_EQ(CCourseEditorProbe(*m_editor).GetEditedSection(), -1);
    EXPECT_FALSE(CCourseEditorProbe(*m_editor).GetClearButton().IsEnabled());
}

// Each bulk button asks before it acts, and a No leaves the stored state as it was.
TEST_F(CourseEditorTest, BulkActionsAskFirst) {
    ASSERT_TRUE(RunSql("INSERT INTO live_edu(eduname,edujson,edutime,edustate) "
                       "VALUES('课','',1,0)"));
    CQueryListPanel& panel = CEditorPageProbe(*m_editor).GetListPanel();
    ptest::UserClick(CQueryListPanelProbe(panel).GetFilterButton(CQueryListPanel::FILTER_ALL));
    // A stored edustate of 0 is listed as 启用; after the disable it reads 1 and is listed as 停用.
    ASSERT_EQ(ListedRows(), std::vector<std::string>{"课[启用]"});
    ptest::UserToggleRow(CQueryListPanelProbe(panel).GetList(), 0);
    ptest::AnswerMessageBox(IDNO);
    ptest::UserClick(CQueryListPanelProbe(panel).GetDisableButton());
    EXPECT_EQ(ptest::GetLastModalCall().text, "是否要停用已勾选课程?");
    EXPECT_EQ(QueryRows("SELECT edustate FROM live_edu"), std::vector<std::string>{"0"});

    // The list is queried again before the next bulk action, and its row is then ticked before the
    // disable.
    ptest::UserClick(CQueryListPanelProbe(panel).GetQueryButton());
    ptest::UserToggleRow(CQueryListPanelProbe(panel).GetList(), 0);
    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CQueryListPanelProbe(panel).GetDisableButton());
    EXPECT_EQ(QueryRows("SELECT edustate FROM live_edu"), std::vector<std::string>{"1"});
    EXPECT_EQ(ListedRows(), std::vector<std::string>{"课[停用]"});

    ptest::UserToggleRow(CQueryListPanelProbe(panel).GetList(), 0);
    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CQueryListPanelProbe(panel).GetEnableButton());
    EXPECT_EQ(ptest::GetLastModalCall().text, "是否要启用已勾选课程?");
    EXPECT_EQ(QueryRows("SELECT edustate FROM live_edu"), std::vector<std::string>{"0"});

    ptest::UserToggleRow(CQueryListPanelProbe(panel).GetList(), 0);
    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CQueryListPanelProbe(panel).GetDeleteButton());
    EXPECT_EQ(ptest::GetLastModalCall().text, "是否删除已勾选的教学教材数据?");
    EXPECT_TRUE(QueryRows("SELECT _id FROM live_edu").empty());
    EXPECT_TRUE(ListedRows().empty());
}

// The list panel fills the page's height, the other controls sit to its right inside the page, and
// the section group's own controls fit inside the group.
TEST_F(CourseEditorTest, ControlsSitRightOfTheListInsideThePage) {
    CCourseEditor& e = *m_editor;
    EXPECT_EQ(GetBottom(CEditorPageProbe(e).GetListPanel()), e.GetClientHeight())
        << "the list ends on the page";
    // An empty CWinControl stands in for the list when the group is checked, because the group
    // holds no list panel.
    ExpectBesideListPanel(
        e, CEditorPageProbe(e).GetListPanel(),
        {&CCourseEditorProbe(e).GetTitleBox(), &CCourseEditorProbe(e).GetSectionGroup(),
         &CCourseEditorProbe(e).GetSaveButton(), &CCourseEditorProbe(e).GetCancelEditButton()});
    // Inside the group, every control fits.
    ExpectBesideListPanel(
        CCourseEditorProbe(e).GetSectionGroup(), CWinControl(),
        {&CCourseEditorProbe(e).GetSectionList(), &CCourseEditorProbe(e).GetMoveUpButton(),
         &CCourseEditorProbe(e).GetRowsBox(), &CCourseEditorProbe(e).GetClearButton(),
         &CCourseEditorProbe(e).GetSectionNameBox(), &CCourseEditorProbe(e).GetPreview(),
         &CCourseEditorProbe(e).GetPickButton(), &CCourseEditorProbe(e).GetScriptBox(),
         &CCourseEditorProbe(e).GetAddButton(), &CCourseEditorProbe(e).GetSectionCancelButton()});
    // The preview height is nine times the width divided by 16 in whole numbers: a width of 330
    // gives 20 * 9 = 180.
    EXPECT_EQ(CCourseEditorProbe(e).GetPreview().GetHeight(),
              9 * (CCourseEditorProbe(e).GetPreview().GetWidth() / 16));
}

} // namespace
