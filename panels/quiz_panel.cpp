/*
 * Runs the quiz mode's controller panel. It lists one day's open questions from live_subject in a
 * combo box, loads the chosen one into the preview, answer and script boxes, and puts it on air or
 * takes it off through six buttons. The handlers act only on tags of 1 and above, which OnCreate
 * binds once the window exists. ReloadQuestions refills the list, LoadQuestion reads the chosen
 * row into m_question, and UpdateButtons derives most enabled states from the selection and
 * m_question. ShowQuestion sends the record's file to the live room's player or to the title
 * display.
 */
#include "panels/quiz_panel.h"

#include "config/settings.h"
#include "data/live_database.h"
#include "displays/live_room_stage.h"
#include "panels/combo_rows.h"
#include "panels/lock_button.h"
#include "platform/drawing/resources.h"
#include "util/date_stamps.h"
#include "util/file_types.h"
#include "util/sql_builder.h"
#include "util/text_helpers.h"
#include "widgets/auto_layout.h"

namespace {

constexpr const char* TEXT_PLACEHOLDER = "请选择即将直播的题目";
constexpr const char* TEXT_PREVIOUS = "上一题";
constexpr const char* TEXT_NEXT = "下一题";
constexpr const char* TEXT_AT_TOP = "到顶了";
constexpr const char* TEXT_AT_BOTTOM = "到底了";
constexpr const char* TEXT_CLOSE_QUESTION = "确定关闭当前题目吗?";
constexpr const char* TEXT_ASK_CAPTION = "询问:";

// Indexed by tag minus one, so the order must follow BUTTON_SHOW through BUTTON_NEXT. BUTTON_TIPS
// below uses the same order.
constexpr const char* BUTTON_CAPTIONS[CQuizPanel::BUTTON_COUNT] = {
    "挂载开播", TEXT_LOCK, "清屏", "关闭此题", TEXT_PREVIOUS, TEXT_NEXT};
constexpr const char* BUTTON_TIPS[CQuizPanel::BUTTON_COUNT] = {
    "立即将当前题目挂载直播", "锁住直播间视频播放器被移动或全屏", "清除掉直播间题目内容",
    "将当前题目关闭",         "返回上一题，仅为当前天数据中循环", "跳到下一题,仅为当前数据中循环"};

constexpr int SIZE_PREVIEW_WIDTH = 240;
constexpr int SIZE_PREVIEW_HEIGHT = 135;

} // namespace

// Columns are added as _id then title, so the row lambda takes column 1 as the text and column 0
// as the item data. The two day stamps fill placeholders 1 and 2, the lower bound first.
CSqlFailure FillQuestionCombo(std::int64_t dayStart, std::int64_t dayEnd, CComboBox& box) {
    CSqlColumnList columns;
    columns.Add("_id").Add("title");
    const std::string sql =
        BuildSqlStatement("SELECT", "live_subject", columns,
                          "subtime>=? and subtime<=? and substate=0", "subtime DESC");
    CSqlStatement statement = g_liveDatabase.RunQuery(sql);
    statement.BindInt64(dayStart, 1);
    statement.BindInt64(dayEnd, 2);
    return FillComboRows(box, {TEXT_PLACEHOLDER, -1}, statement, [](const CSqlStatement& row) {
        return CComboRow{row.ColumnText(1), row.ColumnInt(0)};
    });
}

// Every binding made here carries tag 0, which each handler ignores (OnButton falls to default).
// Events raised while the controls are being created therefore do nothing.
CQuizPanel::CQuizPanel() : m_target(this) {
    Bind(EVT_CREATED, m_target, &CQuizPanel::OnCreate);
    m_answerBox.SetMultiLine(true);
    m_scriptBox.SetMultiLine(true);
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        m_buttons[i].SetText(BUTTON_CAPTIONS[i]);
        m_buttons[i].Bind(EVT_CLICKED, m_target, &CQuizPanel::OnButton, 0);
    }
    m_datePicker.Bind(EVT_DATE_CHANGED, m_target, &CQuizPanel::OnDateChanged, 0);
    m_refreshPicture.Bind(EVT_LBUTTON_DBLCLK, m_target, &CQuizPanel::OnDateChanged, 0);
    m_questionBox.Bind(EVT_SELECTION_CHANGED, m_target, &CQuizPanel::OnQuestionSelected, 0);
}

CQuizPanel::~CQuizPanel() {
    m_target.Detach();
}

int CQuizPanel::OnCreate(CObjectBase&, int) {
    // Decoded with the window, not when the owner is built (possibly before the application).
    m_refreshPicture.SetBackgroundResource(RESOURCE_REFRESH);
    m_refreshPicture.SetBackgroundStretch(true);
    const int cw = g_layoutCharWidth;
    const int lh = g_layoutLineHeight;

    CreateControlAt(*this, m_refreshPicture, 5, 10, lh, lh, "双击刷新数据", false);
    CreateControlAt(*this, m_datePicker, GetRight(m_refreshPicture) + 5, 10, 10 * cw, lh,
                    "系统根据日期加载题目数据,默认加载当天的数据", true);
    CreateControlAt(*this, m_questionBox, GetRight(m_datePicker) + 5, 10, 40 * cw, lh,
                    "当前题目选择", true);
    const int rowTop = GetBottom(m_datePicker) + 10;
    CreateControlAt(*this, m_preview, 5, rowTop, SIZE_PREVIEW_WIDTH, SIZE_PREVIEW_HEIGHT, "",
                    false);
    CreateControlAt(*this, m_answerBox, GetRight(m_preview) + 5, rowTop, 40 * cw, 2 * lh,
                    "显示当前题目的答案", true);
    // The script box fills the gap from just below the answer box down to the preview's bottom
    // edge, so the two text boxes together match the preview's height.
    const int scriptTop = GetBottom(m_answerBox) + 10;
    CreateControlAt(*this, m_scriptBox, m_answerBox.GetLeft(), scriptTop, 40 * cw,
                    GetBottom(m_preview) - scriptTop, "显示当前题的直播方案或者文案", true);

    const int buttonTop = GetBottom(m_preview) + 10;
    int left = 5;
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        CPushButton& button = m_buttons[i];
        CreateControlAt(*this, button, left, buttonTop, 0, lh, BUTTON_TIPS[i], true);
        left = GetRight(button) + 5;
    }
    const int width = GetRight(m_answerBox) + 5;
    SetSize(width, GetBottom(m_buttons[0]));
    const int rowWidth = GetRight(m_buttons[BUTTON_COUNT - 1]) - m_buttons[0].GetLeft();
    // Centres the button row in the panel. With a width of 600 and buttons spanning 5 to 455,
    // rowWidth is 450 and shift is (600 - 450) / 2 - 5 = 70, leaving 75 pixels on each side.
    const int shift = (width - rowWidth) / 2 - m_buttons[0].GetLeft();
    for (CPushButton& button : m_buttons)
        button.SetPosition(button.GetLeft() + shift, button.GetTop());

    m_datePicker.Bind(EVT_DATE_CHANGED, m_target, &CQuizPanel::OnDateChanged, 1);
    m_refreshPicture.Bind(EVT_LBUTTON_DBLCLK, m_target, &CQuizPanel::OnDateChanged, 1);
    m_questionBox.Bind(EVT_SELECTION_CHANGED, m_target, &CQuizPanel::OnQuestionSelected, 1);
    for (int i = 0; i < BUTTON_COUNT; ++i)
        m_buttons[i].Bind(EVT_CLICKED, m_target, &CQuizPanel::OnButton, i + 1);

    // The reload leaves the placeholder selected, so nothing is on air yet. The canvas is taken
    // only if SetLiveRoom ran before the window was created.
    ReloadQuestions();
    GetButton(BUTTON_LOCK).SetEnabled(false);
    GetButton(BUTTON_CLEAR).SetEnabled(false);
    if (CLiveRoomStage* room = m_room)
        m_display.SetCanvas(room->GetCanvas());
    return 0;
}

int CQuizPanel::OnDateChanged(CObjectBase&, int tag) {
    if (tag == 1)
        ReloadQuestions();
    return 0;
}

int CQuizPanel::OnQuestionSelected(CObjectBase&, int tag) {
    if (tag == 1)
        LoadQuestion();
    return 0;
}

void CQuizPanel::ReloadQuestions() {
    // The picked date becomes that day's first and last stamps, the window by which
    // FillQuestionCombo filters subtime.
    const double day = m_datePicker.GetValue();
    if (const CSqlFailure failure =
            FillQuestionCombo(GetDayStartStamp(day), GetDayEndStamp(day), m_questionBox);
        failure != CSqlFailure::NONE) {
        // The questions listed and the one chosen stay as they were.
        const bool listed = m_questionBox.GetCount() > 0;
        ReportRefusedRead(*this, m_questionBox, -1, failure);
        // If the failed read left the box empty, the code falls through, so row 0 is selected and
        // no question is shown.
        if (listed)
            return;
    }
    // Row 0 is the placeholder. A reload therefore ends with show, close, previous and next
    // disabled by UpdateButtons, even though m_question is not cleared here.
    m_questionBox.Select(0);
    ClearQuestion();
    UpdateButtons();
}

void CQuizPanel::LoadQuestion() {
    const int selected = m_questionBox.GetSelectedIndex();
    if (selected <= 0) {
        ClearQuestion();
    } else {
        m_question._id = m_questionBox.GetItemData(selected);
        if (m_question.Load()) {
            m_preview.ShowFile(m_question.file);
            m_answerBox.SetText(CutTextForBox(m_question.answer));
            m_scriptBox.SetText(CutTextForBox(m_question.word));
            GetButton(BUTTON_SHOW).SetEnabled(true);
        } else {
            // A question removed since the list was read: the previous question's answer must
            // not stand beside this title, where the host would read it out.
            m_question.Clear();
            ClearQuestion();
        }
    }
    // Runs last and overrides the show button set above: show stays enabled only while
    // m_question._id matches the selected row's data.
    UpdateButtons();
}

void CQuizPanel::ClearQuestion() {
    m_answerBox.SetText("");
    m_scriptBox.SetText("");
    m_preview.Clear();
    GetButton(BUTTON_SHOW).SetEnabled(false);
}

void CQuizPanel::UpdateButtons() {
    const int count = m_questionBox.GetCount();
    const int selected = m_questionBox.GetSelectedIndex();
    // none covers a list holding only the placeholder (count 1), and the placeholder or no row
    // being selected.
    const bool none = count <= 1 || selected <= 0;
    // Only a question that loaded can be put on air or closed.
    const bool loaded =
        !none && m_question._id > 0 && m_question._id == m_questionBox.GetItemData(selected);
    GetButton(BUTTON_SHOW).SetEnabled(loaded);
    GetButton(BUTTON_CLOSE).SetEnabled(loaded);
    // Row 1 is the first real question and count - 1 the last. With the placeholder and three
    // questions (count 4) and row 3 selected, next is disabled and previous is enabled.
    GetButton(BUTTON_PREVIOUS).SetEnabled(!none && selected != 1);
    GetButton(BUTTON_NEXT).SetEnabled(!none && selected + 1 != count);
}

void CQuizPanel::ShowQuestion() {
    // An empty file, as after a failed load cleared the record, returns before any button changes.
    const std::string file = m_question.file;
    if (file.empty())
        return;
    CLiveRoomStage* room = m_room;
    // A video plays in the room's player at the configured subs_x / subs_y position (defaults 9
    // and 130) and the title display hides. An image stops that player and goes onto the title
    // display.
    if (IsVideoFile(file)) {
        m_display.Hide();
        if (room != nullptr)
            room->PlayQuizVideo(file, ReadConfigPosition("subs_x", "9"),
                                ReadConfigPosition("subs_y", "130"));
    } else if (IsImageFile(file)) {
        if (room != nullptr)
            room->StopMainPlayer();
        m_display.Show(file);
    }
    // Runs for every nonempty file, whichever branch ran, and puts the buttons into the on-air
    // state.
    GetButton(BUTTON_SHOW).SetEnabled(false);
    GetButton(BUTTON_LOCK).SetEnabled(true);
    GetButton(BUTTON_CLEAR).SetEnabled(true);
}

int CQuizPanel::OnButton(CObjectBase&, int tag) {
    CLiveRoomStage* room = m_room;
    const int selected = m_questionBox.GetSelectedIndex();
    switch (tag) {
    case BUTTON_SHOW:
        // The room's content sprites and main player are cleared first, so the question does not
        // appear over earlier content.
        if (room != nullptr) {
            room->ClearSprites(CLEAR_SCOPE_CONTENT);
            room->StopMainPlayer();
        }
        ShowQuestion();
        break;
    case BUTTON_LOCK:
        ToggleLockButton(GetButton(BUTTON_LOCK), room);
        break;
    case BUTTON_CLEAR: {
        if (room != nullptr)
            room->StopMainPlayer();
        m_display.Hide();
        GetButton(BUTTON_SHOW).SetEnabled(true);
        GetButton(BUTTON_CLEAR).SetEnabled(false);
        ResetLockButton(GetButton(BUTTON_LOCK), false);
        break;
    }
    case BUTTON_CLOSE:
        // Closing needs a loaded question, a yes in the confirmation box and a successful state
        // update. Any failed step returns without touching the panel.
        if (m_question._id <= 0)
            return 0;
        if (MessageBox(TEXT_CLOSE_QUESTION, TEXT_ASK_CAPTION, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return 0;
        if (!UpdateQuizQuestionState(m_question._id, 1))
            return 0;
        m_question.Clear();
        m_display.Hide();
        if (room != nullptr)
            room->StopMainPlayer();
        ReloadQuestions();
        break;
    case BUTTON_PREVIOUS: {
        // Stepping never lands on row 0, and the new row goes on air at once. LoadQuestion runs
        // UpdateButtons, and the caption and enable lines after it override that result for the
        // two step buttons.
        const int index = selected - 1;
        if (index > 0) {
            m_questionBox.Select(index);
            LoadQuestion();
            ShowQuestion();
            if (index == 1) {
                GetButton(BUTTON_PREVIOUS).SetText(TEXT_AT_TOP);
                GetButton(BUTTON_PREVIOUS).SetEnabled(false);
            }
        }
        GetButton(BUTTON_NEXT).SetText(TEXT_NEXT);
        GetButton(BUTTON_NEXT).SetEnabled(true);
        break;
    }
    case BUTTON_NEXT: {
        const int index = selected + 1;
        if (index < m_questionBox.GetCount()) {
            m_questionBox.Select(index);
            LoadQuestion();
            ShowQuestion();
            // Example: with count 4 and row 2 selected, next moves to row 3, which equals count -
            // 1. The button then shows its at-bottom caption and is disabled.
            if (index == m_questionBox.GetCount() - 1) {
                GetButton(BUTTON_NEXT).SetText(TEXT_AT_BOTTOM);
                GetButton(BUTTON_NEXT).SetEnabled(false);
            }
        }
        GetButton(BUTTON_PREVIOUS).SetText(TEXT_PREVIOUS);
        GetButton(BUTTON_PREVIOUS).SetEnabled(true);
        break;
    }
    default:
        break;
    }
    return 0;
}
