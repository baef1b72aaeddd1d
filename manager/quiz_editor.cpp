/*
 * Runs the quiz-question page of the data manager. The constructor sets texts and binds the page's
 * handlers with tag 0, and OnCreate binds them again with the real tags, creates the editing
 * controls and then the list panel, and fills the list. Opening a listed row loads its record into
 * m_question and the three stored text fields. PickFile sets the question's file, passing videos
 * through a playability check first. SaveQuestion checks the fields and inserts or updates the
 * record, then clears the page and refreshes the list. The shared list and bulk work come from
 * CEditorPage through QUIZ_PAGE_RULES, whose lambdas hand the checked ids to the database calls.
 */
#include "manager/quiz_editor.h"

#include "data/live_database.h"
#include "platform/controls/common_dialogs.h"
#include "platform/system/files.h"
#include "util/date_stamps.h"
#include "util/file_types.h"
#include "util/font_text.h"
#include "util/text_helpers.h"
#include "widgets/file_choosers.h"

#include <algorithm>

namespace {

// The quiz page changes a state without asking and has no failure texts of its own.
const CEditorPageRules QUIZ_PAGE_RULES{
    .list = &CQueryListPanel::CONFIG_QUESTIONS,
    .listTag = 1,
    .deleteQuestion = "是否删除已勾选的题目?",
    .deleteRows = [](const CIntArray& ids) { return DeleteQuizQuestions(ids); },
    .setRowStates = [](const CIntArray& ids,
                       std::int32_t state) { return UpdateQuizQuestionStates(ids, state); },
};

} // namespace

// The rules tell the base page which list configuration, list tag, delete question and database
// calls to use. Only texts and bindings are set here; the windows are created in OnCreate.
CQuizEditor::CQuizEditor() : CEditorPage(QUIZ_PAGE_RULES) {
    BuildControls();
}

CQuizEditor::~CQuizEditor() {
    // Detaching first means an event raised while the members are being destroyed reaches none of
    // this page's handlers.
    m_target.Detach();
}

void CQuizEditor::BuildControls() {
    m_nameLabel.SetText("名称:");
    m_fileLabel.SetText("题目:");
    m_pickButton.SetText("选择图片或者视频");
    m_answerLabel.SetText("答案:");
    m_scriptLabel.SetText("方案:");
    m_saveButton.SetText("保存");
    m_cancelButton.SetText("取消编辑");
    for (CLabel* label : {&m_nameLabel, &m_fileLabel, &m_answerLabel, &m_scriptLabel})
        label->SetAlignment(CLabel::ALIGN_RIGHT);
    m_answerBox.SetMultiLine(true);
    m_scriptBox.SetMultiLine(true);

    Bind(EVT_CREATED, m_target, &CQuizEditor::OnCreate);
    Bind(EVT_RESIZED, m_target, &CQuizEditor::OnResize);
    // Tag 0 matches no case of OnButton, so a click before OnCreate does nothing. OnCreate binds
    // again with TAG_PICK, TAG_SAVE and TAG_CANCEL.
    BindChildEvents(0, 0, 0);
}

void CQuizEditor::BindChildEvents(int pickTag, int saveTag, int cancelTag) {
    m_pickButton.Bind(EVT_CLICKED, m_target, &CQuizEditor::OnButton, pickTag);
    m_saveButton.Bind(EVT_CLICKED, m_target, &CQuizEditor::OnButton, saveTag);
    m_cancelButton.Bind(EVT_CLICKED, m_target, &CQuizEditor::OnButton, cancelTag);
}

int CQuizEditor::OnCreate(CObjectBase&, int) {
    BindListPanel(true);
    BindChildEvents(TAG_PICK, TAG_SAVE, TAG_CANCEL);

    m_fontText = GetDefaultFontText();
    for (CWinControl* control : std::initializer_list<CWinControl*>{
             &m_nameLabel, &m_fileLabel, &m_answerLabel, &m_scriptLabel, &m_titleBox, &m_answerBox,
             &m_scriptBox, &m_pickButton, &m_saveButton, &m_cancelButton})
        control->SetFont(m_fontText);
    m_titleBox.SetToolTip("为本次的题目取一个标题");
    m_pickButton.SetToolTip("选择图片文件支持(png,jpg,bmp,gif)和视频文件(mp4,avi,mkv)");
    m_answerBox.SetToolTip("设置此题的答案");
    m_scriptBox.SetToolTip("设置此题的直播方案以解说文案");

    // The editing controls exist before the list panel, so its first layout finds them.
    m_nameLabel.Create(*this, 0, 0, 1, 1);
    m_titleBox.Create(*this, 0, 0, 1, 1);
    m_fileLabel.Create(*this, 0, 0, 1, 1);
    m_preview.Create(*this, 0, 0, 1, 1);
    m_pickButton.Create(*this, 0, 0, 1, 1);
    m_answerLabel.Create(*this, 0, 0, 1, 1);
    m_answerBox.Create(*this, 0, 0, 1, 1);
    m_scriptLabel.Create(*this, 0, 0, 1, 1);
    m_scriptBox.Create(*this, 0, 0, 1, 1);
    m_saveButton.Create(*this, 0, 0, 1, 1);
    m_cancelButton.Create(*this, 0, 0, 1, 1);
    m_listPanel.Create(*this, 0, 0, 1, 1);

    // Runs the list query now that the list panel has a window, which fills the first rows and the
    // status text.
    RefreshList();
    return 0;
}

int CQuizEditor::OnResize(CObjectBase&, int) {
    // Before OnCreate the panel has no window and is left alone. Otherwise it keeps its own width,
    // takes the full client height, and the editing controls are then placed beside it.
    if (m_listPanel.HasWindow())
        m_listPanel.Move(0, 0, m_listPanel.GetWidth(), GetClientHeight());
    LayOutAgainBesideList();
    return 0;
}

// The right side splits into three rows of height u: the preview, the answer and the script. For
// example, a page 700 high with h = 20 gives u = (700 - 80 - 100) / 3 = 173, and a preview 16 *
// (173 / 9) = 304 wide, close to 16:9.
void CQuizEditor::LayOutBesideList(int x, int, int width, int) {
    const int right = GetClientWidth();
    const int bottom = GetClientHeight();
    const int listRight = x + width;
    const int e = 3 * GetDefaultCharSize().width;
    const int h = GetDefaultLineHeight(m_fileLabel.GetText());
    const int t = listRight + e + 10;
    const int w = right - e - listRight - 30;
    const int u = (bottom - 4 * h - 100) / 3;

    m_nameLabel.Move(listRight, 20, e, h);
    m_titleBox.Move(t, 20, w, h);
    m_fileLabel.Move(listRight, h + 40, e, h);
    m_preview.Move(t, h + 40, 16 * (u / 9), u);
    m_pickButton.Move(m_preview.GetLeft() + m_preview.GetWidth() + e, m_preview.GetTop() + 20,
                      4 * e, h);
    m_answerLabel.Move(listRight, h + u + 60, e, h);
    m_answerBox.Move(t, m_answerLabel.GetTop(), w, u);
    m_scriptLabel.Move(listRight, h + 2 * u + 80, e, h);
    m_scriptBox.Move(t, m_scriptLabel.GetTop(), w, u);
    // right - listRight equals e + w + 30. k is half of what remains after two 3h-wide buttons and
    // their 5-pixel gap, so the pair is centred under the editing area.
    const int k = (e + w + 30 - 6 * h - 5) / 2;
    m_saveButton.Move(listRight + k, m_scriptBox.GetTop() + m_scriptBox.GetHeight() + 20, 3 * h, h);
    m_cancelButton.Move(listRight + k + 3 * h + 5, m_saveButton.GetTop(), 3 * h, h);
}

int CQuizEditor::OnButton(CObjectBase&, int tag) {
    switch (tag) {
    case TAG_PICK:
        PickFile();
        break;
    case TAG_SAVE:
        SaveQuestion();
        break;
    case TAG_CANCEL:
        CancelEdit();
        break;
    default:
        break;
    }
    return 0;
}

void CQuizEditor::PickFile() {
    // A pick still being tried is dropped: the streamer is choosing again.
    m_videoPick.Cancel();
    CPickFileDialog dialog;
    const std::string filter = std::string(FILTER_PICTURES) + "|" + FILTER_VIDEOS;
    const std::string path = PickImageFile(dialog, m_pickButton, std::string(), filter);
    if (path.empty() || !FileExists(path))
        return;
    // The path is captured by copy because take may run after PickFile has returned, when the
    // video check answers.
    const auto take = [this, path] {
        m_question.file = path;
        m_preview.ShowFile(path);
    };
    if (!IsVideoFile(path)) {
        take();
        return;
    }
    // A video that cannot play never becomes a question that shows black on air.
    m_videoPick.CheckVideo(m_pickButton, path, take);
}

void CQuizEditor::SaveQuestion() {
    // A text held whole is written back as stored; what the streamer typed is trimmed.
    const std::string title = m_titleField.GetTextToSave();
    if (IsBlankText(title)) {
        m_titleBox.ShowBalloonTip("提示:", "请输入标题");
        m_titleBox.SetFocus();
        return;
    }
    // The title is kept in the record before the file check, so a refusal for a missing file does
    // not lose it.
    m_question.title = title;
    if (m_question.file.empty()) {
        ShowMessageBox(this, "请选择题目的图片或视频文件!", "信息:", MB_OK);
        return;
    }
    const std::string answer = m_answerField.GetTextToSave();
    if (IsBlankText(answer)) {
        m_answerBox.ShowBalloonTip("提示", "请输入题目的答案");
        m_answerBox.SetFocus();
        return;
    }
    // The saved file is whatever the preview currently shows, not only the path that PickFile set.
    m_question.file = m_preview.GetFile();
    m_question.answer = answer;
    m_question.word = m_scriptField.GetTextToSave();
    m_question.subtime = GetNowStamp();

    // The list is queried before the outcome is reported: the query's own count text would
    // otherwise replace the outcome in the status bar at once.
    if (m_question._id <= 0) {
        if (!m_question.Insert()) {
            RaiseStatusText(DescribeWriteFailure(TEXT_QUIZ_ADD_FAILED));
            return;
        }
        ClearPage();
        RefreshList();
        RaiseStatusText(TEXT_QUIZ_ADDED);
        return;
    }
    if (!m_question.Update()) {
        // The row may have been deleted meanwhile (another user of live.db): nothing was
        // written, and the page keeps everything for another try.
        RaiseStatusText(DescribeWriteFailure(TEXT_QUIZ_UPDATE_FAILED));
        return;
    }
    ClearPage();
    RefreshList();
    RaiseStatusText(TEXT_QUIZ_UPDATED);
}

void CQuizEditor::CancelEdit() {
    if (!AskYesNo(this, "是否取消当前互动题目的编辑?"))
        return;
    ClearPage();
}

void CQuizEditor::ClearPage() {
    // Cancelling the video pick keeps a check that is still running from putting its file back on
    // the emptied page.
    m_question.Clear();
    m_titleField.Clear();
    m_videoPick.Cancel();
    m_preview.Clear();
    m_answerField.Clear();
    m_scriptField.Clear();
}

void CQuizEditor::OpenRow(std::int32_t id) {
    // When the record cannot be loaded, the page keeps what it shows.
    if (!LoadOpenedRecord(m_question, id))
        return;
    m_titleField.Show(m_question.title);
    m_preview.ShowFile(m_question.file);
    m_answerField.Show(m_question.answer);
    m_scriptField.Show(m_question.word);
    // Asks the streamer to edit the question again when ReportCutTexts returns false for the three
    // fields.
    if (!ReportCutTexts({&m_titleField, &m_answerField, &m_scriptField}))
        RaiseStatusText("需要对“" + m_question.title + "”题目进行重新编辑");
}

void CQuizEditor::ForgetDeletedRows(const CIntArray& ids) {
    // The question on the page is forgotten only when its own row went, so no other row's _id
    // is left for the next save.
    if (m_question._id > 0 && std::find(ids.begin(), ids.end(), m_question._id) != ids.end())
        m_question.Clear();
}
