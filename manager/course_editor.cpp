/*
 * A page for editing courses: on the left the shared list panel of stored courses, and on the
 * right a title box and a group where sections (a name, a picture or video file and a lesson plan)
 * are added, edited, reordered and removed in a list view. The page rules hand CEditorPage the
 * course list, its prompts and the database calls for checked rows. Events are bound in the
 * constructor with tag 0 and again in OnCreate with their real tags, once the windows exist.
 * m_editedSection holds the row being edited, or -1 when the next add makes a new row, and it is
 * passed to the row helpers whenever rows move or go. Saving turns the rows into a course
 * document, lets m_course parse its text, and then either updates or inserts the record.
 */
#include "manager/course_editor.h"

#include "data/course_document.h"
#include "data/live_database.h"
#include "platform/controls/common_dialogs.h"
#include "util/file_types.h"
#include "util/text_helpers.h"
#include "util/utf16.h"
#include "widgets/auto_layout.h"
#include "widgets/file_choosers.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Column indexes in m_sectionList; column 0 holds the running number that FillSectionList writes.
constexpr int COLUMN_NAME = 1;
constexpr int COLUMN_FILE = 2;
constexpr int COLUMN_WORD = 3;
// The fixed widths of the first three columns plus the margin the last one leaves.
constexpr int LAYOUT_FIXED_COLUMNS = 630;

// Passed to SetColumns as it is; its four captions name the number, section name, material and
// lesson-plan columns.
const char TEXT_SECTION_COLUMNS[] =
    "0\n-1\n0\n50\n序号\n0\n-1\n1\n280\n节名\n0\n-1\n1\n280\n资料\n0\n-1\n0\n50\n教案";
// Also passed to PlaceGroupCaption on every layout, so the caption is placed again at the new
// group width.
const char TEXT_GROUP_CAPTION[] =
    "课件内容:（双击修改）只需将所需图片以及视频按顺序加入,直播时将自动按序加载（图片建议<=450*"
    "450像素，视频16:9为最佳)";
const char CAPTION_INFORMATION[] = "信息:";

// The leading decimal number of a text (blanks skipped, optional sign); 0 without digits.
int ReadDecimal(const std::string& text) {
    // Text after the number is ignored, so " 2 rows" gives 2 and "x2" gives 0.
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// The state lambda swaps the argument order, because UpdateCourseStates takes the state first and
// the ids second.
const CEditorPageRules COURSE_PAGE_RULES{
    .list = &CQueryListPanel::CONFIG_COURSES,
    .listTag = 1,
    .deleteQuestion = "是否删除已勾选的教学教材数据?",
    .stateQuestionEnd = "已勾选课程?",
    .bulkFailureText = "修改课程失败",
    .deleteRows = [](const CIntArray& ids) { return DeleteCourses(ids); },
    .setRowStates = [](const CIntArray& ids,
                       std::int32_t state) { return UpdateCourseStates(state, ids); },
};

} // namespace

// Rebuilds the list from the course's stored section texts, leaving out any text that
// ReadCourseSection cannot read.
bool FillSectionList(CListView& list, const CCourseRecord& course) {
    list.DeleteAllRows();
    for (const std::string& text : course.sectionTexts) {
        const std::optional<CCourseSection> section = ReadCourseSection(text);
        if (!section)
            continue;
        // Numbered by the rows already shown, so a skipped section leaves no gap.
        const int row = list.AppendRow();
        // For example, when the second of three texts is unreadable, the third is shown as 2.
        list.SetItemText(row, 0, std::to_string(row + 1));
        list.SetItemText(row, 1, section->name);
        list.SetItemText(row, 2, section->file);
        list.SetItemText(row, 3, section->word);
    }
    // False when no section could be read, including for a course with no texts at all.
    return list.GetRowCount() > 0;
}

// Only sets captions, hints and ranges here; the child windows are made in OnCreate when
// EVT_CREATED arrives.
CCourseEditor::CCourseEditor() : CEditorPage(COURSE_PAGE_RULES) {
    Bind(EVT_CREATED, m_target, &CCourseEditor::OnCreate);
    Bind(EVT_RESIZED, m_target, &CCourseEditor::OnResize);

    m_titleCaption.SetText("课标题:");
    m_nameCaption.SetText("节名:");
    m_scriptCaption.SetText("教案:");
    for (CLabel* caption : {&m_titleCaption, &m_nameCaption, &m_scriptCaption})
        caption->SetAlignment(CLabel::ALIGN_RIGHT);
    m_sectionCaption.SetText(TEXT_GROUP_CAPTION);
    m_sectionList.SetColumns(TEXT_SECTION_COLUMNS);
    m_moveUpButton.SetText("向上移");
    // Moving by 1 row is the default; AddSection widens the upper bound to the row count whenever
    // a row is appended.
    m_rowsBox.SetText("1");
    m_rowsBox.SetSpinRange(1, 5);
    m_moveDownButton.SetText("向下移");
    m_deleteButton.SetText("删除");
    m_clearButton.SetText("清除");
    m_pickButton.SetText("选资料");
    m_addButton.SetText("加入");
    m_sectionCancelButton.SetText("取消");
    m_scriptBox.SetMultiLine(true);
    m_saveButton.SetText("保存");
    m_cancelEditButton.SetText("取消编辑");

    // Bound with tag 0 until the window exists: the handlers ignore tags they do not know.
    BindControlEvents(false);
}

CCourseEditor::~CCourseEditor() {
    // An event raised while the members go away must reach no handler.
    m_target.Detach();
}

// Called with false from the constructor and with true from OnCreate; when false, every real tag
// is mapped to 0, and the list handlers act only on tag 1.
void CCourseEditor::BindControlEvents(bool created) {
    const auto tag = [created](int real) { return created ? real : 0; };
    BindListPanel(created);
    m_sectionList.Bind(EVT_LBUTTON_DBLCLK, m_target, &CCourseEditor::OnSectionDoubleClick, tag(1));
    m_sectionList.Bind(EVT_ITEM_CLICKED, m_target, &CCourseEditor::OnSectionClicked, tag(1));
    // All nine buttons share OnButton, and the tag in each pair is what its switch dispatches on.
    const std::pair<CPushButton*, int> buttons[] = {
        {&m_pickButton, TAG_PICK_MATERIAL},
        {&m_addButton, TAG_ADD_SECTION},
        {&m_saveButton, TAG_SAVE},
        {&m_moveUpButton, TAG_MOVE_UP},
        {&m_moveDownButton, TAG_MOVE_DOWN},
        {&m_clearButton, TAG_CLEAR_SECTIONS},
        {&m_cancelEditButton, TAG_CANCEL_EDIT},
        {&m_sectionCancelButton, TAG_CANCEL_SECTION},
        {&m_deleteButton, TAG_DELETE_SECTION},
    };
    for (const auto& [button, buttonTag] : buttons)
        button->Bind(EVT_CLICKED, m_target, &CCourseEditor::OnButton, tag(buttonTag));
}

// Builds the right side from top to bottom, each control placed beside the list panel or below the
// control above it. Sizes come from the layout character width and line height. Inside the section
// group, CreateControlAt places controls in the group's own coordinates.
int CCourseEditor::OnCreate(CObjectBase&, int) {
    const int cw = g_layoutCharWidth;
    const int lh = g_layoutLineHeight;
    const int top = g_layoutTop;

    CreateControlBeside(*this, m_listPanel, nullptr, nullptr, 0, 0, "", false);
    BindControlEvents(true);
    CreateControlBeside(*this, m_titleCaption, &m_listPanel, nullptr,
                        GetCaptionWidth(m_titleCaption), lh, "", true);
    CreateControlBeside(*this, m_titleBox, &m_titleCaption, nullptr, 30 * cw, lh, "输入本课的名称",
                        true);
    // For example, a 60-pixel caption and a 30-character box at 8 pixels per character give 60 +
    // 240 + 10 = 310.
    const int groupWidth = m_titleCaption.GetWidth() + m_titleBox.GetWidth() + 10;
    // Made 20 lines tall at first; it is cut down to its contents once the last row of buttons
    // exists.
    CreateControlBeside(*this, m_sectionGroup, &m_listPanel, &m_titleCaption, groupWidth, 20 * lh,
                        "", true);

    CreateControlBeside(*this, m_sectionCaption, &m_listPanel, &m_titleCaption, groupWidth, lh, "",
                        true);
    const CWinControl& group = m_sectionGroup;
    // Leaves room for three 5-pixel gaps and an 8-character button column; a group 310 wide with
    // cw 8 gives a list 310 - 15 - 64 = 231 wide.
    CreateControlAt(group, m_sectionList, 5, top, groupWidth - 3 * 5 - 8 * cw, 8 * lh, "", true);
    const int columnX = GetRight(m_sectionList) + 5;
    CreateControlAt(group, m_moveUpButton, columnX, top + 10, GetCaptionWidth(m_moveUpButton), lh,
                    "向上移几行", true);
    CreateControlAt(group, m_rowsBox, columnX, GetBottom(m_moveUpButton) + 10, 3 * cw, lh,
                    "几行设定,默认一行", true);
    CreateControlAt(group, m_moveDownButton, columnX, GetBottom(m_rowsBox) + 10,
                    GetCaptionWidth(m_moveDownButton), lh, "向下移几行", true);
    CreateControlAt(group, m_deleteButton, columnX, GetBottom(m_moveDownButton) + 10,
                    GetCaptionWidth(m_deleteButton), lh, "删除当前选择项", true);
    CreateControlAt(group, m_clearButton, columnX, GetBottom(m_deleteButton) + 10,
                    GetCaptionWidth(m_clearButton), lh, "全部清空", true);

    CreateControlAt(group, m_nameCaption, 5, GetBottom(m_sectionList) + 10,
                    GetCaptionWidth(m_nameCaption), lh, "", true);
    CreateControlAt(group, m_sectionNameBox, GetRight(m_nameCaption) + 5, m_nameCaption.GetTop(),
                    15 * cw, lh, "请输入资料名称", true);
    // A 16:9 box as wide as the row above it, less room for the pick button.
    const int previewWidth = GetRight(m_sectionNameBox) - 4 * cw - 5;
    // The width is divided by 16 before multiplying, so a 150-pixel-wide preview gets 9 * 9 = 81
    // pixels of height.
    CreateControlAt(group, m_preview, 5, GetBottom(m_sectionNameBox) + 10, previewWidth,
                    9 * (previewWidth / 16), "", false);
    CreateControlAt(group, m_pickButton, GetRight(m_preview) + 5, m_preview.GetTop(),
                    GetCaptionWidth(m_pickButton), lh, "选择课程资料，可为图片或者视频文件", true);
    CreateControlAt(group, m_scriptCaption, GetRight(m_sectionNameBox) + 5,
                    m_sectionNameBox.GetTop(), GetCaptionWidth(m_scriptCaption), lh, "", true);
    const int scriptLeft = GetRight(m_pickButton) + 5;
    // Takes the rest of the group to the right of the pick button, but never less than 1 pixel.
    CreateControlAt(group, m_scriptBox, scriptLeft, m_pickButton.GetTop(),
                    std::max(1, groupWidth - 5 - scriptLeft), 5 * lh, "请输入教学文案", true);
    CreateControlAt(group, m_addButton, GetRight(m_sectionNameBox) + 5, GetBottom(m_scriptBox) + 10,
                    3 * cw, lh, "添加资料", true);
    CreateControlAt(group, m_sectionCancelButton, GetRight(m_addButton) + 5, m_addButton.GetTop(),
                    3 * cw, lh, "取消节点编辑", true);
    // Ends the group 10 pixels below the add and cancel row.
    m_sectionGroup.SetHeight(GetBottom(m_addButton) + 10);

    CreateControlBeside(*this, m_saveButton, &m_listPanel, &m_sectionGroup, 6 * cw, lh,
                        "保存当前课程", true);
    CreateControlBeside(*this, m_cancelEditButton, &m_saveButton, &m_sectionGroup, 6 * cw, lh,
                        "取消当前编辑", true);
    // With the list still empty, the clear button starts disabled.
    UpdateSectionButtons();
    return 0;
}

// Re-flows the right side to the client width. The title box, group and list stretch, and the
// button column follows the list's right edge. The save and cancel buttons are centred in the
// space to the right of the panel, whose left and width are passed in.
void CCourseEditor::LayOutBesideList(int left, int, int width, int) {
    const int cw = g_layoutCharWidth;
    const int clientWidth = GetClientWidth();
    m_titleBox.SetWidth(std::max(1, clientWidth - 5 - m_titleBox.GetLeft()));
    const int groupWidth = std::max(1, clientWidth - 5 - m_sectionGroup.GetLeft());
    // The group is then moved to the caption's bottom, so the height the caption takes pushes the
    // group down.
    PlaceGroupCaption(m_sectionCaption, TEXT_GROUP_CAPTION, m_sectionGroup.GetLeft(),
                      GetBottom(m_titleCaption) + 10, groupWidth);
    m_sectionGroup.Move(m_sectionGroup.GetLeft(), GetBottom(m_sectionCaption), groupWidth,
                        m_sectionGroup.GetHeight());
    m_sectionList.SetWidth(std::max(1, groupWidth - 15 - 8 * cw));
    // The last column takes whatever the fixed columns leave; a list 900 wide gives it 900 - 630 =
    // 270.
    m_sectionList.SetColumnWidth(COLUMN_WORD, m_sectionList.GetWidth() - LAYOUT_FIXED_COLUMNS);
    const int columnX = GetRight(m_sectionList) + 5;
    for (CPushButton* button :
         {&m_moveUpButton, &m_moveDownButton, &m_deleteButton, &m_clearButton})
        button->SetPosition(columnX, button->GetTop());
    m_rowsBox.SetPosition(columnX, m_rowsBox.GetTop());
    m_scriptCaption.SetWidth(m_titleCaption.GetWidth());
    const int previousLeft = m_scriptBox.GetLeft();
    m_scriptBox.Move(GetRight(m_pickButton) + 5, m_scriptBox.GetTop(),
                     std::max(1, groupWidth - 15 - previousLeft), m_scriptBox.GetHeight());
    // For example, with the panel at left 0 and width 300, a client width of 1000, a title caption
    // at 305 and a save button 60 wide: 300 + (1000 - 305 - 5 - 60) / 2 = 615.
    m_saveButton.SetPosition(
        left + width + (clientWidth - m_titleCaption.GetLeft() - 5 - m_saveButton.GetWidth()) / 2,
        m_saveButton.GetTop());
    m_cancelEditButton.SetPosition(GetRight(m_saveButton) + 5, m_saveButton.GetTop());
}

// Sets heights from top to bottom (panel, group, script box, add row, save row) and then asks for
// the horizontal layout beside the list again. It does nothing until OnCreate has made the panel's
// window.
int CCourseEditor::OnResize(CObjectBase&, int) {
    if (!m_listPanel.HasWindow())
        return 0;
    const int cw = g_layoutCharWidth;
    const int lh = g_layoutLineHeight;
    const int clientHeight = GetClientHeight();
    // The panel lays itself out and reports its rectangle, which places the right side.
    // Below its top gap, so that its bottom row stays on the page.
    m_listPanel.SetHeight(std::max(1, clientHeight - m_listPanel.GetTop()));
    // Leaves a 10-pixel gap and the save button's row below the group; a client height of 700, a
    // group top of 60 and a 24-pixel button give 606.
    m_sectionGroup.SetHeight(
        std::max(1, clientHeight - m_sectionGroup.GetTop() - 10 - m_saveButton.GetHeight()));
    // Leaves 30 pixels and one line for the add row; a group 606 high with lh 24 and a box top of
    // 200 gives 352.
    m_scriptBox.SetHeight(std::max(1, m_sectionGroup.GetHeight() - 30 - lh - m_scriptBox.GetTop()));
    // Widened here to 6 characters, from the 3 they are given at creation.
    m_addButton.Move(m_addButton.GetLeft(), GetBottom(m_scriptBox) + 10, 6 * cw,
                     m_addButton.GetHeight());
    m_sectionCancelButton.Move(GetRight(m_addButton) + 5, m_addButton.GetTop(), 6 * cw,
                               m_sectionCancelButton.GetHeight());
    m_saveButton.SetPosition(m_saveButton.GetLeft(), GetBottom(m_sectionGroup) + 10);
    m_cancelEditButton.SetPosition(m_cancelEditButton.GetLeft(), m_saveButton.GetTop());
    LayOutAgainBesideList();
    return 0;
}

// For example, with 3 rows and row 2 selected, move up and delete are on and move down is off;
// with no selection, only clear can be on.
void CCourseEditor::UpdateSectionButtons() {
    const int selected = m_sectionList.GetSelectedRow();
    const int rows = m_sectionList.GetRowCount();
    m_moveUpButton.SetEnabled(selected > 0);
    m_moveDownButton.SetEnabled(selected >= 0 && selected < rows - 1);
    m_deleteButton.SetEnabled(selected >= 0);
    m_clearButton.SetEnabled(rows > 0);
}

// Clears the course record and every input, and cancels any pending video check. Because
// m_editedSection ends at -1, the next add appends a new row.
void CCourseEditor::ResetFields() {
    m_course.Clear();
    m_titleField.Clear();
    m_sectionList.DeleteAllRows();
    UpdateSectionButtons();
    m_scriptField.Clear();
    m_sectionNameField.Clear();
    m_videoPick.Cancel();
    m_preview.Clear();
    m_editedSection = -1;
}

// A tag not listed here does nothing.
int CCourseEditor::OnButton(CObjectBase&, int tag) {
    switch (tag) {
    case TAG_PICK_MATERIAL:
        PickMaterial();
        break;
    case TAG_ADD_SECTION:
        AddSection();
        break;
    case TAG_SAVE:
        SaveCourse();
        break;
    case TAG_MOVE_UP:
        MoveSection(true);
        break;
    case TAG_MOVE_DOWN:
        MoveSection(false);
        break;
    case TAG_CLEAR_SECTIONS:
        ClearSections();
        break;
    case TAG_CANCEL_EDIT:
        ResetFields();
        break;
    case TAG_CANCEL_SECTION:
        CancelSection();
        break;
    case TAG_DELETE_SECTION:
        DeleteSection();
        break;
    default:
        break;
    }
    return 0;
}

// A picture is previewed at once, but a video only after m_videoPick's check runs the callback. An
// empty path, meaning the dialog was cancelled, leaves the preview as it was, although any earlier
// check has already been cancelled.
void CCourseEditor::PickMaterial() {
    // A pick still being tried is dropped: the streamer is choosing again.
    m_videoPick.Cancel();
    CPickFileDialog dialog;
    const std::string path = PickImageFile(
        dialog, m_pickButton, "", std::string(FILTER_PICTURES) + "|" + std::string(FILTER_VIDEOS));
    if (path.empty())
        return;
    if (!IsVideoFile(path)) {
        m_preview.ShowFile(path);
        return;
    }
    // A video that cannot play never becomes a section that shows black on air.
    m_videoPick.CheckVideo(m_pickButton, path, [this, path] { m_preview.ShowFile(path); });
}

// Checks the name, the material and the lesson plan in that order, and stops at the first one
// missing.
void CCourseEditor::AddSection() {
    // A text held whole goes into the section as stored; what the streamer typed is trimmed.
    const std::string name = m_sectionNameField.GetTextToSave();
    const std::string word = m_scriptField.GetTextToSave();
    if (IsBlankText(name)) {
        m_sectionNameBox.ShowBalloonTip("提示:", "请输入当前章节名称");
        m_sectionNameBox.SetFocus();
        return;
    }
    if (m_preview.GetFile().empty()) {
        MessageBox("请单击“选资料”按钮选择本章节的图片或视频资料", CAPTION_INFORMATION, MB_OK);
        return;
    }
    if (IsBlankText(word)) {
        MessageBox("请输入当前课程章节点的教案!", CAPTION_INFORMATION, MB_OK);
        return;
    }
    const int rows = m_sectionList.GetRowCount();
    const int row = PutEditedRow(
        m_sectionList, m_editedSection,
        {{COLUMN_NAME, name}, {COLUMN_FILE, m_preview.GetFile()}, {COLUMN_WORD, word}});
    // A result equal to the count before the call is read as an appended row. With 3 rows and no
    // row being edited that is row 3, an add; when row 1 is being edited it is row 1, a change.
    if (row == rows) {
        // Lets the move step reach the row count; for example, 7 rows give a range of 1 to 7.
        m_rowsBox.SetSpinRange(1, m_sectionList.GetRowCount());
        RaiseStatusText("加入节点成功");
    } else {
        RaiseStatusText("修改节点成功");
    }
    m_editedSection = -1;
    m_sectionNameField.Clear();
    m_scriptField.Clear();
    m_videoPick.Cancel();
    m_preview.Clear();
    m_sectionNameBox.SetFocus();
}

// Loads the selected row into the fields and marks it as edited, so the next AddSection writes
// back into that row.
int CCourseEditor::OnSectionDoubleClick(CObjectBase&, int tag) {
    if (tag != 1)
        return 0;
    const int row = m_sectionList.GetSelectedRow();
    if (row < 0)
        return 0;
    m_editedSection = row;
    m_sectionNameField.Show(m_sectionList.GetItemText(row, COLUMN_NAME));
    m_preview.ShowFile(m_sectionList.GetItemText(row, COLUMN_FILE));
    m_scriptField.Show(m_sectionList.GetItemText(row, COLUMN_WORD));
    ReportCutTexts({&m_sectionNameField, &m_scriptField});
    return 0;
}

int CCourseEditor::OnSectionClicked(CObjectBase&, int tag) {
    if (tag == 1)
        UpdateSectionButtons();
    return 0;
}

// Drops the edit mark, so the next add appends a new row instead of changing the one that was
// double-clicked.
void CCourseEditor::CancelSection() {
    m_editedSection = -1;
    m_sectionNameField.Clear();
    m_videoPick.Cancel();
    m_preview.Clear();
}

void CCourseEditor::MoveSection(bool up) {
    const int selected = m_sectionList.GetSelectedRow();
    if (selected < 0)
        return;
    const int steps = ReadDecimal(m_rowsBox.GetText());
    const int rows = m_sectionList.GetRowCount();
    // Worked out in long long, so adding a large step to the row index cannot overflow int before
    // the clamp.
    const long long wanted =
        up ? static_cast<long long>(selected) - steps : static_cast<long long>(selected) + steps;
    // Kept inside the list: with row 1 selected and 3 rows up, -2 becomes 0; with 5 rows, row 3
    // and 3 rows down, 6 becomes 4.
    const int target = static_cast<int>(std::clamp<long long>(wanted, 0, rows - 1));
    MoveNumberedRow(m_sectionList, selected, target, m_editedSection);
    m_sectionList.SelectRow(-1);
}

void CCourseEditor::DeleteSection() {
    const int selected = m_sectionList.GetSelectedRow();
    if (selected < 0)
        return;
    // Nothing is removed unless the streamer confirms.
    if (!AskYesNo(this, "是否删除当前课程章节内容？"))
        return;
    DeleteNumberedRow(m_sectionList, selected, m_editedSection);
    UpdateSectionButtons();
}

void CCourseEditor::ClearSections() {
    if (!AskYesNo(this, "确定需要全部清空吗"))
        return;
    m_sectionList.DeleteAllRows();
    m_editedSection = -1;
    UpdateSectionButtons();
}

// Needs a title and at least one section. The rows are read in list order into a course document,
// whose text m_course parses, so the record holds the sections in the same form as stored ones.
void CCourseEditor::SaveCourse() {
    const std::string title = m_titleField.GetTextToSave();
    if (IsBlankText(title)) {
        m_titleBox.ShowBalloonTip("提示:", "请输入课程名称");
        m_titleBox.SetFocus();
        return;
    }
    m_course.eduname = title;
    if (m_sectionList.GetRowCount() == 0) {
        m_sectionNameBox.ShowBalloonTip("提示:", "请提供章节内容");
        m_sectionNameBox.SetFocus();
        return;
    }
    std::vector<CCourseSection> sections;
    for (int row = 0; row < m_sectionList.GetRowCount(); ++row)
        sections.push_back({m_sectionList.GetItemText(row, COLUMN_NAME),
                            m_sectionList.GetItemText(row, COLUMN_FILE),
                            m_sectionList.GetItemText(row, COLUMN_WORD)});
    m_course.ParseDocument(BuildCourseDocument(sections).ToText());

    // A positive _id means the record is updated in place; otherwise it is inserted as a new one.
    const bool update = m_course._id > 0;
    const bool saved = update ? m_course.Update() : m_course.Insert();
    // On failure the fields stay filled, so the same course can be saved again.
    if (!saved) {
        RaiseStatusText(DescribeWriteFailure(update ? "修改课程失败" : "添加课程失败"));
        return;
    }
    ResetFields();
    // The list is queried first: its count text would otherwise replace the outcome at once.
    RefreshList();
    RaiseStatusText(update ? "修改课程成功" : "添加课程成功");
    m_titleBox.SetFocus();
}

// When the record for the id cannot be loaded, the fields keep what they showed before.
void CCourseEditor::OpenRow(std::int32_t id) {
    if (!LoadOpenedRecord(m_course, id))
        return;
    m_titleField.Show(m_course.eduname);
    FillSectionList(m_sectionList, m_course);
    // The section being edited belonged to the course shown before.
    m_editedSection = -1;
    ReportCutTexts({&m_titleField});
}

// Whatever ids were deleted, the record in hand is cleared, while the fields on screen are left as
// they are.
void CCourseEditor::ForgetDeletedRows(const CIntArray&) {
    m_course.Clear();
}
