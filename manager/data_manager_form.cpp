#include "manager/data_manager_form.h"

#include "config/constants.h"
#include "platform/drawing/screen.h"
#include "util/base64.h"
#include "widgets/auto_layout.h"

#include <cmath>

namespace {

constexpr const char* PAGE_TITLES[] = {"互动题目管理", "九宫格游戏管理", "教学资料管理",
                                       "带货商品管理"};

// Design rectangle of the status bar before the first layout places it.
constexpr int DESIGN_STATUS_LEFT = -2;
constexpr int DESIGN_STATUS_TOP = 390;
constexpr int DESIGN_STATUS_WIDTH = 605;
constexpr int DESIGN_STATUS_HEIGHT = 30;

// Share of the work area a restored window takes, in percent.
constexpr int PERCENT_RESTORED_SIZE = 60;

int ScaleForDpi(int value) {
    return static_cast<int>(std::lround(value * g_dpiScale));
}

// A restored window stands beside the live room, never over it, and as large as the space there
// allows, so that its pages show as much as they can (60 % of a laptop screen cut the product
// page's controls); without a room shown, 60 % of the screen in each direction.
void ReadRestoredSize(const CWinForm& form, int& width, int& height) {
    if (form.ReadSpaceBesideKeptClear(width, height))
        return;
    width = GetScreenWidth() * PERCENT_RESTORED_SIZE / 100;
    height = GetScreenHeight() * PERCENT_RESTORED_SIZE / 100;
}

} // namespace

CDataManagerForm::CDataManagerForm() : m_target(this) {
    m_statusBar.SetSizeGrip(true);
    BindEditorStatus(0, 0, 0, 0);
    m_tabControl.Bind(EVT_TAB_CHANGED, m_target, &CDataManagerForm::OnTabChanged, 0);
}

CDataManagerForm::~CDataManagerForm() {
    m_target.Detach();
}

void CDataManagerForm::BindEditorStatus(int quizTag, int roundTag, int courseTag, int productTag) {
    m_quizEditor.Bind(EVT_EDITOR_STATUS, m_target, &CDataManagerForm::ShowStatusText, quizTag);
    m_roundEditor.Bind(EVT_EDITOR_STATUS, m_target, &CDataManagerForm::ShowStatusText, roundTag);
    m_courseEditor.Bind(EVT_EDITOR_STATUS, m_target, &CDataManagerForm::ShowStatusText, courseTag);
    m_productEditor.Bind(EVT_EDITOR_STATUS, m_target, &CDataManagerForm::ShowStatusText,
                         productTag);
}

void CDataManagerForm::BuildControls() {
    CreateStatusBar();
}

void CDataManagerForm::CreateStatusBar() {
    BindEvents();
    // A new window starts with an empty status text, like the first one.
    m_statusBar.SetPartDefinition(TEXT_STATUS_PARTS);
    m_statusBar.SetSizeGrip(true);
}

void CDataManagerForm::BindEvents() {
    Bind(EVT_CREATED, m_target, &CDataManagerForm::OnCreate);
    Bind(EVT_DESTROYING, m_target, &CDataManagerForm::OnDestroying);
    Bind(EVT_RESIZED, m_target, &CDataManagerForm::OnResize);
    Bind(EVT_MOVED, m_target, &CDataManagerForm::OnMoved);
}

int CDataManagerForm::OnCreate(CObjectBase&, int) {
    SetEscCloses(false);
    SetMaximizeBox(true);
    UpdateCaptionStyles();
    SetShowState(SHOW_MAXIMIZED);
    SetCloseBox(true);
    SetCaption(g_dataManagerTitle + "-" + DecodeBase64Text(g_productName));

    // The pages lay out their bottom rows in the automatic layout's units; opened before the
    // live controller, the data manager would find them still 0.
    if (g_layoutCharWidth == 0)
        InitAutoLayout(0);

    m_statusBar.Create(*this, ScaleForDpi(DESIGN_STATUS_LEFT), ScaleForDpi(DESIGN_STATUS_TOP),
                       ScaleForDpi(DESIGN_STATUS_WIDTH), ScaleForDpi(DESIGN_STATUS_HEIGHT),
                       ID_STATUS_BAR);
    m_tabControl.Create(*this, 0, 0, 1, 1);
    m_tabControl.Bind(EVT_TAB_CHANGED, m_target, &CDataManagerForm::OnTabChanged, TAG_TABS);

    // The editors' status reaches the bar only once every page exists, so the quiz page's own
    // first query does not show its count.
    BindEditorStatus(0, 0, 0, 0);
    CPanelBase* pages[] = {&m_quizEditor, &m_roundEditor, &m_courseEditor, &m_productEditor};
    const int tags[] = {TAG_QUIZ_STATUS, TAG_ROUND_STATUS, TAG_COURSE_STATUS, TAG_PRODUCT_STATUS};
    for (int page = 0; page < 4; ++page) {
        pages[page]->Create(*this, 0, 0, 1, 1);
        m_tabControl.AddPage(*pages[page], PAGE_TITLES[page]);
        pages[page]->Bind(EVT_EDITOR_STATUS, m_target, &CDataManagerForm::ShowStatusText,
                          tags[page]);
    }
    if (m_tabControl.GetSelectedIndex() != PAGE_QUIZ)
        m_tabControl.SelectPage(PAGE_QUIZ);
    // Sized for a restore before it is shown maximised: the window manager restores it to this
    // place and size, beside the room, at once.
    int width = 0;
    int height = 0;
    ReadRestoredSize(*this, width, height);
    if (width > 0 && height > 0)
        SetOuterSize(width, height);
    OnResize(*this, 0);
    return 0;
}

int CDataManagerForm::OnDestroying(CObjectBase&, int) {
    return 0;
}

int CDataManagerForm::OnResize(CObjectBase&, int) {
    if (!HasWindow())
        return 0;
    if (!m_statusBar.HasWindow() || !m_tabControl.HasWindow())
        return 0;
    const int width = GetClientWidth();
    const int height = GetClientHeight();
    const int barHeight = m_statusBar.GetHeight();
    m_statusBar.Move(0, height - barHeight, width, barHeight);
    m_tabControl.Move(0, 0, width, height - barHeight);
    return 0;
}

int CDataManagerForm::OnMoved(CObjectBase&, int) {
    if (!HasWindow() || m_snapping || GetWindowState() != SHOW_NORMAL)
        return 0;
    int width = 0;
    int height = 0;
    ReadRestoredSize(*this, width, height);
    if (width <= 0 || height <= 0)
        return 0;
    // Moving a restored window keeps snapping it back to its restored size.
    m_snapping = true;
    SetOuterSize(width, height);
    m_snapping = false;
    return 0;
}

int CDataManagerForm::OnTabChanged(CObjectBase&, int tag) {
    if (tag != TAG_TABS)
        return 0;
    const int page = m_tabControl.GetSelectedIndex();
    if (CEditorPage* editor = FindEditorPage(page))
        editor->RefreshList();
    if (page == PAGE_COURSES)
        m_courseEditor.UpdateSectionButtons();
    return 0;
}

CEditorPage* CDataManagerForm::FindEditorPage(int page) {
    switch (page) {
    case PAGE_QUIZ:
        return &m_quizEditor;
    case PAGE_ROUNDS:
        return &m_roundEditor;
    case PAGE_COURSES:
        return &m_courseEditor;
    case PAGE_PRODUCTS:
        return &m_productEditor;
    default:
        return nullptr;
    }
}

int CDataManagerForm::ShowStatusText(CObjectBase&, int tag, const std::string& text) {
    if (tag < TAG_QUIZ_STATUS || tag > TAG_PRODUCT_STATUS)
        return 0;
    m_statusBar.SetPartText(1, text);
    return 0;
}
