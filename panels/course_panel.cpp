/*
 * Lets the streamer pick an active course and one of its sections, previews the section's file and
 * script, and puts that material on the live room stage or takes it off again. OnCreate lays out
 * and binds the controls and fills the course box. Choosing a course loads its document into
 * m_course and refills the section box; choosing a section previews it. In both boxes item 0 is a
 * prompt or placeholder, so a selected index of 0 or less means nothing is chosen. The buttons
 * mount, clear, lock, or step to a neighbouring section or course, and each step mounts the new
 * material at once.
 */
#include "panels/course_panel.h"

#include "data/course_document.h"
#include "displays/live_room_stage.h"
#include "panels/combo_rows.h"
#include "panels/lock_button.h"
#include "platform/drawing/resources.h"
#include "platform/media/media_player.h"
#include "util/file_types.h"
#include "util/text_helpers.h"
#include "widgets/auto_layout.h"

namespace {

constexpr const char* TEXT_COURSE_EMPTY = "当前课程暂未设计内容";
constexpr const char* TEXT_CHOOSE_SECTION = "请选择课程资料节点";

constexpr const char* TEXT_COURSE_PLACEHOLDER = "选择课程";
constexpr const char* TEXT_CHOOSE_COURSE_FIRST = "<---请先选择课程";
constexpr const char* TEXT_COURSE_LOAD_FAILED = "<---拉取课程失败";

// Indexed like m_buttons. Button i clicks with tag i + 1, which OnButton compares with the BUTTON_
// constants, so this order must follow those constants.
constexpr const char* BUTTON_CAPTIONS[CCoursePanel::BUTTON_COUNT] = {
    "挂载开始", "清屏", TEXT_LOCK, "上一课程", "上一节", "下一节", "下一课程"};
constexpr const char* BUTTON_TIPS[CCoursePanel::BUTTON_COUNT] = {
    "挂载到直播间准备开播", "清除直播间资料画面",     "锁住视频资料的播放器避免被移动",
    "返回到上一课程",       "返回当前课的上一节内容", "移到当前课程下一节内容",
    "移到下一课程"};

// The placeholder is selected at index 0 and the box is disabled, so OnSectionChanged and
// UpdateButtons both read the box as having no section chosen.
void ShowSinglePlaceholder(CComboBox& box, const char* text) {
    box.Clear();
    box.AddItem(text, 0);
    box.Select(0);
    box.SetEnabled(false);
}

} // namespace

// Returns true only when at least one section parses. Example: three texts with the second damaged
// give the items prompt(0), first(0), third(2), and the result is true.
bool FillSectionCombo(CComboBox& combo, const CCourseRecord& course) {
    combo.Clear();
    if (course.sectionTexts.empty()) {
        combo.AddItem(TEXT_COURSE_EMPTY, 0);
        combo.Select(0);
        return false;
    }
    // The prompt carries 0 like the first section; callers tell them apart by position. Each
    // section item carries the section's own index, so a damaged section skipped before it
    // cannot make the item open its neighbour's material.
    combo.AddItem(TEXT_CHOOSE_SECTION, 0);
    for (std::size_t index = 0; index < course.sectionTexts.size(); ++index) {
        const std::optional<CCourseSection> section = ReadCourseSection(course.sectionTexts[index]);
        if (section)
            combo.AddItem(section->name, static_cast<int>(index));
    }
    combo.Select(0);
    return combo.GetCount() > 1;
}

// Row text comes from column 1 and item data (the course id) from column 0. The prompt is selected
// only on success; on a refused read the box keeps its items and selection.
CSqlFailure FillCourseCombo(CComboBox& box) {
    CSqlStatement statement = SelectActiveCourses();
    const CSqlFailure failure =
        FillComboRows(box, {TEXT_COURSE_PLACEHOLDER, 0}, statement, [](const CSqlStatement& row) {
            return CComboRow{row.ColumnText(1), row.ColumnInt(0)};
        });
    if (failure == CSqlFailure::NONE)
        box.Select(0);
    return failure;
}

CCoursePanel::CCoursePanel() : m_target(this) {
    Bind(EVT_CREATED, m_target, &CCoursePanel::OnCreate);
    m_scriptBox.SetMultiLine(true);
    for (int i = 0; i < BUTTON_COUNT; ++i)
        m_buttons[i].SetText(BUTTON_CAPTIONS[i]);
}

CCoursePanel::~CCoursePanel() {
    m_target.Detach();
}

int CCoursePanel::OnCreate(CObjectBase&, int) {
    // Decoded with the window, not when the owner is built (possibly before the application).
    m_refreshPicture.SetBackgroundResource(RESOURCE_REFRESH);
    m_refreshPicture.SetBackgroundStretch(true);
    const int cw = g_layoutCharWidth;
    const int lh = g_layoutLineHeight;

    CreateControlAt(*this, m_refreshPicture, LAYOUT_GAP_X, LAYOUT_GAP_Y, lh, lh, "刷新课程数据",
                    false);
    CreateControlAt(*this, m_courseBox, GetRight(m_refreshPicture) + 5, LAYOUT_GAP_Y, 16 * cw, lh,
                    "", true);
    CreateControlAt(*this, m_sectionBox, GetRight(m_courseBox) + 5, LAYOUT_GAP_Y, 16 * cw, lh, "",
                    true);
    const int rowTop = GetBottom(m_courseBox) + 10;
    CreateControlAt(*this, m_preview, 5, rowTop, 16 * cw, 9 * cw, "预览资料", false);
    CreateControlAt(*this, m_scriptBox, GetRight(m_preview) + 5, rowTop, 37 * cw,
                    m_preview.GetHeight(), "资料文案预览", true);

    const int buttonTop = GetBottom(m_preview) + 10;
    int left = 5;
    int buttonsWidth = 0;
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        CPushButton& button = m_buttons[i];
        // buttonsWidth adds up the widths the buttons end up with, which is used below to centre
        // the row.
        CreateControlAt(*this, button, left, buttonTop, 0, lh, BUTTON_TIPS[i], true);
        buttonsWidth += button.GetWidth();
        left = GetRight(button) + 5;
    }
    const int width = GetRight(m_scriptBox) + 15;
    SetSize(width, GetBottom(m_buttons[0]));
    // Example: width 600 and buttonsWidth 420 give shift (600 - 40 - 420) / 2 = 70, so each button
    // moves 70 to the right.
    const int shift = (width - 8 * 5 - buttonsWidth) / 2;
    for (CPushButton& button : m_buttons)
        button.SetPosition(button.GetLeft() + shift, button.GetTop());

    m_refreshPicture.Bind(EVT_LBUTTON_DBLCLK, m_target, &CCoursePanel::OnRefresh, 1);
    m_courseBox.Bind(EVT_SELECTION_CHANGED, m_target, &CCoursePanel::OnComboChanged, 1);
    m_sectionBox.Bind(EVT_SELECTION_CHANGED, m_target, &CCoursePanel::OnComboChanged, 2);
    for (int i = 0; i < BUTTON_COUNT; ++i)
        m_buttons[i].Bind(EVT_CLICKED, m_target, &CCoursePanel::OnButton, i + 1);

    // Without a room, m_display gets no canvas, and ShowSection and TakeOffAir skip every room
    // call.
    if (CLiveRoomStage* room = m_room)
        m_display.SetCanvas(room->GetCanvas());
    // When this first read is refused, the box is still empty, so the message takes the prompt's
    // place at index 0. OnCourseChanged then sees index 0 and shows the placeholder.
    if (const CSqlFailure failure = FillCourseCombo(m_courseBox); failure != CSqlFailure::NONE)
        ReportRefusedRead(*this, m_courseBox, 0, failure);
    OnCourseChanged();
    DisableLiveButtons();
    return 0;
}

int CCoursePanel::OnRefresh(CObjectBase&, int tag) {
    if (tag != 1)
        return 0;
    if (const CSqlFailure failure = FillCourseCombo(m_courseBox); failure != CSqlFailure::NONE) {
        // The courses listed and the one chosen stay as they were.
        ReportRefusedRead(*this, m_courseBox, 0, failure);
        return 0;
    }
    // A successful refill selects the prompt, so this shows the "choose a course first"
    // placeholder in the section box.
    OnCourseChanged();
    DisableLiveButtons();
    return 0;
}

int CCoursePanel::OnComboChanged(CObjectBase&, int tag) {
    // Tag 1 is the course box and tag 2 the section box, as bound in OnCreate.
    if (tag == 1) {
        OnCourseChanged();
        // The section shown so far belongs to the course left behind; mounting it now would put
        // that course's material on air under this one.
        ForgetSection();
    } else if (tag == 2) {
        OnSectionChanged();
    }
    return 0;
}

void CCoursePanel::OnCourseChanged() {
    const int selected = m_courseBox.GetSelectedIndex();
    if (selected <= 0) {
        ShowSinglePlaceholder(m_sectionBox, TEXT_CHOOSE_COURSE_FIRST);
        return;
    }
    // A course whose document does not parse must not keep the sections of the one before.
    m_course.Clear();
    // The course item's data is the id read from column 0 in FillCourseCombo.
    m_course._id = m_courseBox.GetItemData(selected);
    if (!m_course.Load()) {
        ShowSinglePlaceholder(m_sectionBox, TEXT_COURSE_LOAD_FAILED);
        return;
    }
    // If no section parses, the box keeps the empty-course text and stays disabled.
    m_sectionBox.SetEnabled(FillSectionCombo(m_sectionBox, m_course));
}

void CCoursePanel::OnSectionChanged() {
    const int selected = m_sectionBox.GetSelectedIndex();
    if (selected <= 0) {
        ForgetSection();
        return;
    }
    const int position = m_sectionBox.GetItemData(selected);
    m_preview.ShowFile(m_course.GetSectionFile(position));
    m_scriptBox.SetText(CutTextForBox(m_course.GetSectionWord(position)));
    // Only mounting is offered here; the other buttons wait for UpdateButtons after the material
    // is mounted.
    GetButton(BUTTON_MOUNT).SetEnabled(true);
}

void CCoursePanel::ForgetSection() {
    m_preview.Clear();
    m_scriptBox.SetText("");
    DisableLiveButtons();
}

void CCoursePanel::ShowSection() {
    // Mounting takes the file from the preview, so a section that was never previewed cannot go on
    // air.
    const std::string file = m_preview.GetFile();
    if (file.empty())
        return;
    CLiveRoomStage* room = m_room;
    // Earlier content sprites are removed first, so only one section's material is on the stage.
    if (room != nullptr)
        room->ClearSprites(CLEAR_SCOPE_CONTENT);
    // A video plays in one of the room's course players, and m_display is hidden so an earlier
    // picture does not stay over it; any other file goes to m_display.
    if (IsVideoFile(file)) {
        m_display.Hide();
        if (room != nullptr)
            room->AddCourseVideo(file);
    } else {
        m_display.Show(file);
    }
    ResetLockButton(GetButton(BUTTON_LOCK), true);
    GetButton(BUTTON_CLEAR).SetEnabled(true);
}

void CCoursePanel::TakeOffAir() {
    m_display.Hide();
    CLiveRoomStage* room = m_room;
    if (room == nullptr)
        return;
    room->StopMainPlayer();
    // Course videos play in a list of their own that only the room's clearing empties; stopping
    // them here keeps "清屏" from leaving a video on air with no button left to take it off.
    for (const auto& player : room->GetCoursePlayers()) {
        player->Close();
        player->Hide();
    }
}

void CCoursePanel::UpdateButtons() {
    const int course = m_courseBox.GetSelectedIndex();
    const int sections = m_sectionBox.GetCount();
    // No course chosen, or a section box holding only its prompt or placeholder, means nothing can
    // be on air.
    if (course <= 0 || sections <= 1) {
        TakeOffAir();
        DisableLiveButtons();
        return;
    }
    const int courses = m_courseBox.GetCount();
    const int section = m_sectionBox.GetSelectedIndex();
    GetButton(BUTTON_MOUNT).SetEnabled(true);
    // Example: with 5 course items (the prompt plus four courses) and course 1 selected, previous
    // is disabled and next is enabled, since 1 < 4.
    GetButton(BUTTON_PREVIOUS_COURSE).SetEnabled(course > 1);
    GetButton(BUTTON_PREVIOUS_SECTION).SetEnabled(section > 1);
    GetButton(BUTTON_NEXT_SECTION).SetEnabled(section < sections - 1);
    GetButton(BUTTON_NEXT_COURSE).SetEnabled(course < courses - 1);
}

void CCoursePanel::DisableLiveButtons() {
    for (CPushButton& button : m_buttons)
        button.SetEnabled(false);
    ResetLockButton(GetButton(BUTTON_LOCK), false);
}

// Used by the section step buttons: it selects, previews and mounts the item in one go, then
// recomputes which steps remain.
void CCoursePanel::ShowSectionItem(int index) {
    m_sectionBox.Select(index);
    const int position = m_sectionBox.GetItemData(index);
    m_preview.ShowFile(m_course.GetSectionFile(position));
    m_scriptBox.SetText(CutTextForBox(m_course.GetSectionWord(position)));
    ShowSection();
    UpdateButtons();
}

// When the new course has no section that parses, the section box holds one item, and
// UpdateButtons then takes the air off and disables the buttons.
void CCoursePanel::StepToCourse(int index) {
    m_courseBox.Select(index);
    m_course.Clear();
    m_course._id = m_courseBox.GetItemData(index);
    m_course.Load();
    const bool hasSections = FillSectionCombo(m_sectionBox, m_course);
    m_sectionBox.SetEnabled(hasSections);
    if (m_sectionBox.GetCount() > 1) {
        m_sectionBox.Select(1);
        const int position = m_sectionBox.GetItemData(1);
        m_preview.ShowFile(m_course.GetSectionFile(position));
        m_scriptBox.SetText(CutTextForBox(m_course.GetSectionWord(position)));
        ShowSection();
    }
    UpdateButtons();
}

int CCoursePanel::OnButton(CObjectBase&, int tag) {
    // Both indices are read before any step changes the boxes; the step cases check them against
    // the box ends.
    const int course = m_courseBox.GetSelectedIndex();
    const int section = m_sectionBox.GetSelectedIndex();
    CLiveRoomStage* room = m_room;
    switch (tag) {
    case BUTTON_MOUNT:
        ShowSection();
        UpdateButtons();
        // Mounting disables mount, so the same material is not added again until it is cleared.
        GetButton(BUTTON_MOUNT).SetEnabled(false);
        break;
    case BUTTON_CLEAR: {
        TakeOffAir();
        UpdateButtons();
        GetButton(BUTTON_CLEAR).SetEnabled(false);
        // After clearing, mount is enabled again so the same section can go back on air.
        GetButton(BUTTON_MOUNT).SetEnabled(true);
        ResetLockButton(GetButton(BUTTON_LOCK), false);
        break;
    }
    case BUTTON_LOCK:
        ToggleLockButton(GetButton(BUTTON_LOCK), room);
        break;
    case BUTTON_PREVIOUS_COURSE:
        // At the first course there is nothing to step to, so only the button states are
        // recomputed.
        if (course <= 1)
            UpdateButtons();
        else
            StepToCourse(course - 1);
        break;
    case BUTTON_PREVIOUS_SECTION:
        if (section <= 1)
            UpdateButtons();
        else
            ShowSectionItem(section - 1);
        break;
    case BUTTON_NEXT_SECTION:
        if (section >= m_sectionBox.GetCount() - 1)
            UpdateButtons();
        else
            ShowSectionItem(section + 1);
        break;
    case BUTTON_NEXT_COURSE:
        if (course >= m_courseBox.GetCount() - 1)
            UpdateButtons();
        else
            StepToCourse(course + 1);
        break;
    default:
        break;
    }
    return 0;
}
