/*
 * Builds the live room's control window: rows of buttons, checks and combos for mode, background,
 * big screen, elf, camera, clock, title bar and theme, a group holding the panel of the chosen
 * mode, and a group with the emoticon editor and gallery. Controls get their captions in the
 * constructor, are created at 1 x 1 in OnCreate and get their places only in LayoutControls, which
 * ShowModePanel calls once the mode's panel is visible. SetLiveRoom has to come before creation
 * for OnCreate to give the room's canvas to the displays. On first activation the form restores
 * the saved layers from the configuration and posts a notice to reload the emoticons.
 */
#include "controller/live_controller_form.h"

#include "config/constants.h"
#include "config/settings.h"
#include "controller/emoticon_document.h"
#include "displays/clock_display.h"
#include "displays/elf_display.h"
#include "displays/live_room_stage.h"
#include "platform/drawing/screen.h"
#include "platform/system/files.h"
#include "util/base64.h"
#include "util/file_types.h"
#include "util/font_text.h"
#include "util/utf16.h"
#include "widgets/auto_layout.h"

#include <cmath>

namespace {

// Unlike the gallery's scaling this may shrink: 1000 becomes 800 at 0.8 and 1250 at 1.25.
int ScaleByDpi(int value) {
    return static_cast<int>(std::lround(value * g_dpiScale));
}

// Creates a control at 1 x 1 in the parent with the default font, and gives it its tool tip.
void CreateSmall(const CWinControl& parent, CWinControl& control, const std::string& toolTip,
                 bool withFont = true) {
    // The font is given before Create; the 1 x 1 size is only a start until LayoutControls moves
    // the control, and an empty tool tip leaves none.
    if (withFont)
        control.SetFont(GetDefaultFontText());
    control.Create(parent, 0, 0, 1, 1);
    if (!toolTip.empty())
        control.SetToolTip(toolTip);
}

} // namespace

int ShowElfFromFile(CLiveRoomStage* room, const std::string& path) {
    // Returns 0 in every case, doing nothing for an empty path, a missing file or no room.
    if (path.empty() || !FileExists(path) || room == nullptr)
        return 0;
    // The elf display is built on the room's canvas, given the picture file and shown.
    CElfDisplay elf(room->GetCanvas());
    elf.SetPictureFile(path);
    elf.SetCanvas(room->GetCanvas());
    elf.Show();
    return 0;
}

CLiveControllerForm::CLiveControllerForm() : m_target(this) {
    m_modeLabel.SetText("直播模式:");
    m_modeLabel.SetAlignment(CLabel::ALIGN_RIGHT);
    m_modeCombo.SetEditable(false);
    m_changeBackgroundButton.SetText("换背景");
    m_changeBigScreenButton.SetText("换大屏");
    m_bigScreenCheck.SetText("显示大屏");
    m_changeElfButton.SetText("换精灵");
    m_elfPlaceCombo.SetEditable(false);
    m_elfCheck.SetText("挂载");
    m_cameraCheck.SetText("开启摄像头");
    m_cameraBackgroundCheck.SetText("为背景");
    m_cameraRotateCheck.SetText("旋转");
    m_timeLabel.SetText("时间:");
    m_timeLabel.SetAlignment(CLabel::ALIGN_RIGHT);
    m_timeFontButton.SetText("字体");
    m_timeCheck.SetText("显示时间");
    m_titleBarButton.SetText(TEXT_TITLE_BAR_HIDE);
    m_themeLabel.SetText("主题:");
    m_themeLabel.SetAlignment(CLabel::ALIGN_RIGHT);
    m_themePreview.SetBackgroundColor(COLOR_THEME_PREVIEW);
    m_changeThemeButton.SetText("换主题");
    m_themeCheck.SetText("显示");
    m_clearAllButton.SetText("全部清除");
    m_emoticonGroup.SetText("双击表情展示在直播间:(建议分辨率小于450*450,文件太大会造成崩溃)");

    SetBorderStyle(BORDER_SIZABLE);
    SetMaximizeBox(false);
    SetMinimizeBox(false);
    SetCloseBox(true);
    SetShowState(SHOW_NORMAL);
    SetEscCloses(false);
    SetDragByBody(true);

    // Bound here before the children exist, every handler gets tag 0; OnCreate binds again with
    // the real tags once the controls are created.
    BindControlEvents(false);
    // Notices posted to m_noticeReceiver reach OnNotice.
    m_noticeReceiver.Bind(EVT_NOTICE, m_target, &CLiveControllerForm::OnNotice);
}

void CLiveControllerForm::SetLiveRoom(CLiveRoomStage* room) {
    // The five mode panels share the room; the displays get its canvas only in OnCreate, so the
    // room must be set before creation.
    m_room = room;
    m_magicPanel.SetLiveRoom(room);
    m_nineGridPanel.SetLiveRoom(room);
    m_quizPanel.SetLiveRoom(room);
    m_coursePanel.SetLiveRoom(room);
    m_productPanel.SetLiveRoom(room);
}

CLiveControllerForm::~CLiveControllerForm() {
    m_target.Detach();
}

int CLiveControllerForm::GetDesignWidth() const {
    return ScaleByDpi(SIZE_DESIGN_WIDTH);
}

int CLiveControllerForm::GetDesignHeight() const {
    return ScaleByDpi(SIZE_DESIGN_HEIGHT);
}

void CLiveControllerForm::BindEvents() {
    Bind(EVT_CREATED, m_target, &CLiveControllerForm::OnCreate);
    Bind(EVT_RESIZED, m_target, &CLiveControllerForm::OnResized);
    Bind(EVT_FIRST_ACTIVATED, m_target, &CLiveControllerForm::OnFirstActivated);
}

void CLiveControllerForm::BindControlEvents(bool created) {
    // Gives the real tag only for the binding after creation; OnButton, OnCheckBox and
    // OnComboChanged tell their controls apart by these tags.
    auto tag = [created](int real) { return created ? real : 0; };
    m_modeCombo.Bind(EVT_SELECTION_CHANGED, m_target, &CLiveControllerForm::OnComboChanged,
                     tag(COMBO_MODE));
    m_changeBackgroundButton.Bind(EVT_CLICKED, m_target, &CLiveControllerForm::OnButton,
                                  tag(BUTTON_BACKGROUND));
    m_changeBigScreenButton.Bind(EVT_CLICKED, m_target, &CLiveControllerForm::OnButton,
                                 tag(BUTTON_BIG_SCREEN));
    m_bigScreenCheck.Bind(EVT_CLICKED, m_target, &CLiveControllerForm::OnCheckBox,
                          tag(CHECK_BIG_SCREEN));
    m_changeElfButton.Bind(EVT_CLICKED, m_target, &CLiveControllerForm::OnButton, tag(BUTTON_ELF));
    m_elfPlaceCombo.Bind(EVT_SELECTION_CHANGED, m_target, &CLiveControllerForm::OnComboChanged,
                         tag(COMBO_ELF_SITE));
    m_elfCheck.Bind(EVT_CLICKED, m_target, &CLiveControllerForm::OnCheckBox, tag(CHECK_ELF));
    m_cameraCheck.Bind(EVT_CLICKED, m_target, &CLiveControllerForm::OnCheckBox, tag(CHECK_CAMERA));
    m_cameraBackgroundCheck.Bind(EVT_CLICKED, m_target, &CLiveControllerForm::OnCheckBox,
                                 tag(CHECK_CAMERA_BACKGROUND));
    m_cameraRotateCheck.Bind(EVT_CLICKED, m_target, &CLiveControllerForm::OnCheckBox,
                             tag(CHECK_CAMERA_ROTATE));
    // Controls with a handler of their own are bound with tag 1.
    m_timeColorButton.Bind(EVT_COLOR_CHANGED, m_target, &CLiveControllerForm::OnTimeColorChanged,
                           tag(1));
    m_timeFontButton.Bind(EVT_CLICKED, m_target, &CLiveControllerForm::OnButton,
                          tag(BUTTON_TIME_FONT));
    m_timeCheck.Bind(EVT_CLICKED, m_target, &CLiveControllerForm::OnCheckBox, tag(CHECK_TIME));
    m_titleBarButton.Bind(EVT_CLICKED, m_target, &CLiveControllerForm::OnButton,
                          tag(BUTTON_TITLE_BAR));
    m_changeThemeButton.Bind(EVT_CLICKED, m_target, &CLiveControllerForm::OnButton,
                             tag(BUTTON_THEME));
    m_themeCheck.Bind(EVT_CLICKED, m_target, &CLiveControllerForm::OnCheckBox, tag(CHECK_THEME));
    m_clearAllButton.Bind(EVT_CLICKED, m_target, &CLiveControllerForm::OnButton,
                          tag(BUTTON_CLEAR_ALL));

    m_customModulePanel.Bind(EVT_CUSTOM_MODULE_ADD, m_target,
                             &CLiveControllerForm::OnCustomModuleAdd, tag(1));
    m_customModulePanel.Bind(EVT_CUSTOM_MODULES_CLEAR, m_target,
                             &CLiveControllerForm::OnCustomModulesClear, tag(1));
    m_magicPanel.Bind(EVT_MAGIC_RULE_TEXT, m_target, &CLiveControllerForm::OnMagicRuleText, tag(1));
    m_magicPanel.Bind(EVT_MAGIC_RULE_IMAGE, m_target, &CLiveControllerForm::OnMagicRuleImage,
                      tag(1));
    m_magicPanel.Bind(EVT_MAGIC_RESULT, m_target, &CLiveControllerForm::OnMagicResult, tag(1));
    m_magicPanel.Bind(EVT_MAGIC_CLEAR, m_target, &CLiveControllerForm::OnMagicClear, tag(1));
    m_nineGridPanel.Bind(EVT_NINEGRID_MOUNT, m_target, &CLiveControllerForm::OnNineGridMount,
                         tag(1));
    m_nineGridPanel.Bind(EVT_NINEGRID_DRAW, m_target, &CLiveControllerForm::OnNineGridDraw, tag(1));
    m_nineGridPanel.Bind(EVT_NINEGRID_CLEAR, m_target, &CLiveControllerForm::OnNineGridClear,
                         tag(1));
    m_emoticonEditor.Bind(EVT_EMOTICON_SAVED, m_target, &CLiveControllerForm::OnEmoticonSaved,
                          tag(1));
    m_emoticonGallery.Bind(EVT_EMOTICON_PLAY, m_target, &CLiveControllerForm::OnEmoticonPlay,
                           tag(1));
    m_emoticonGallery.Bind(EVT_EMOTICON_EDIT, m_target, &CLiveControllerForm::OnEmoticonEdit,
                           tag(1));
    m_emoticonGallery.Bind(EVT_EMOTICON_TO_TOP, m_target, &CLiveControllerForm::MoveEmoticonToTop,
                           tag(1));
    m_emoticonGallery.Bind(EVT_EMOTICON_DELETE, m_target, &CLiveControllerForm::DeleteEmoticon,
                           tag(1));
}

int CLiveControllerForm::OnCreate(CObjectBase&, int) {
    // The caption is decoded at run time from the Base64 text in g_controllerCaption.
    SetCaption(DecodeBase64Text(g_controllerCaption));
    const std::string font = GetDefaultFontText();
    SetFont(font);

    // Controls of the form come first, then the mode panels inside m_modeGroup and the editor and
    // gallery inside m_emoticonGroup, so each parent exists before its children.
    CreateSmall(*this, m_modeLabel, "");
    CreateSmall(*this, m_modeCombo, "");
    CreateSmall(*this, m_changeBackgroundButton, "选择图片文件更换背景图");
    CreateSmall(*this, m_changeBigScreenButton, "选择GIF图片文件更换如电视频屏幕一样的大图");
    CreateSmall(*this, m_bigScreenCheck, "大屏图的显示开关");
    // Only a stored "1" checks the box; with nothing stored the default "0" leaves it unchecked.
    m_bigScreenCheck.SetChecked(ReadConfigText("is_big", "0") == "1");
    CreateSmall(*this, m_changeElfButton, "选图片可为可爱动图或者品牌LOGO图，最后为GIF图");
    CreateSmall(*this, m_elfPlaceCombo, "精灵图的摆放位置");
    CreateSmall(*this, m_elfCheck, "勾选展示精灵，反选清除精灵");
    m_elfCheck.SetChecked(ReadConfigText("show_elf", "0") == "1");
    CreateSmall(*this, m_cameraCheck,
                "根据后面设定而将摄像头做某项功能的调整，仅支持MJPG格式，YUY2将不显示");
    // The camera check always starts unchecked, whatever was saved.
    m_cameraCheck.SetChecked(false);
    CreateSmall(*this, m_cameraBackgroundCheck,
                "可以直接挂载现实时视频为动态背景,不勾选时将视频显示在下底方位");
    // Both camera options default to "1", so with nothing saved they start checked.
    m_cameraBackgroundCheck.SetChecked(ReadConfigInt("isBackgrop", "1") == 1);
    CreateSmall(*this, m_cameraRotateCheck,
                "如有些摄像头竖屏时需要旋转90度，如果发现图像侧过来的请勾选此项");
    m_cameraRotateCheck.SetChecked(ReadConfigInt("isRotate", "1") == 1);
    CreateSmall(*this, m_timeLabel, "");
    CreateSmall(*this, m_timeColorButton, "时间显示的颜色");
    CreateSmall(*this, m_timeFontButton, "");
    CreateSmall(*this, m_timeCheck, "勾选显示，反选清除时间标签");
    CreateSmall(*this, m_titleBarButton, "");
    CreateSmall(*this, m_themeLabel, "");
    // The preview shows a picture and is created without the default font.
    CreateSmall(*this, m_themePreview, "主题图片的缩略图预览", false);
    m_themePreview.SetBackgroundStretch(true);
    CreateSmall(*this, m_changeThemeButton, "更换主题图片，选择图片文件");
    CreateSmall(*this, m_themeCheck, "");
    CreateSmall(*this, m_clearAllButton, "");
    CreateSmall(*this, m_customModulePanel, "", false);
    CreateSmall(*this, m_modeGroup, "");
    CreateSmall(m_modeGroup, m_magicPanel, "", false);
    CreateSmall(m_modeGroup, m_nineGridPanel, "", false);
    CreateSmall(m_modeGroup, m_quizPanel, "", false);
    CreateSmall(m_modeGroup, m_coursePanel, "", false);
    CreateSmall(m_modeGroup, m_productPanel, "", false);
    CreateSmall(*this, m_emoticonGroup, "");
    CreateSmall(m_emoticonGroup, m_emoticonEditor, "", false);
    CreateSmall(m_emoticonGroup, m_emoticonGallery, "", false);
    BindControlEvents(true);

    m_noticeReceiver.SetExpiry(0);
    g_layoutFontText = font;

    // Without a room set by now, none of the displays gets a canvas here.
    if (CLiveRoomStage* room = m_room) {
        const CAnimationCanvas& canvas = room->GetCanvas();
        m_bigScreenDisplay.SetCanvas(canvas);
        m_titleDisplay.SetCanvas(canvas);
        m_customModuleDisplay.SetCanvas(canvas);
        SetCurrentEmoticonCanvas(canvas);
        m_nineGridDisplay.SetCanvas(canvas);
        // Example: a 960-wide canvas and a 300-pixel grid put the grid at x = 220.
        m_nineGridDisplay.SetOriginX((canvas.GetWidth() - CNineGridDisplay::SIZE_GRID) / 3);
        m_magicDisplay.SetCanvas(canvas);
    }

    // The combos are filled last, each selecting the item saved in the configuration.
    FillModeCombo();
    FillElfSiteCombo();
    return 0;
}

int CLiveControllerForm::OnResized(CObjectBase&, int) {
    // Nothing is laid out again on resize; only ShowModePanel runs LayoutControls.
    return 0;
}

void CLiveControllerForm::FillModeCombo() {
    m_modeCombo.Clear();
    // The selected index is what OnFirstActivated passes to ShowModePanel as the mode, so the
    // place of each name is its mode value.
    for (const char* mode :
         {"普通模式", "神奇感应游戏模式", "九宫格游戏模式", "互动答题模式", "教学模式", "带货模式"})
        m_modeCombo.AddItem(mode, 0);
    // The saved "model" is an index into this list.
    m_modeCombo.Select(ReadConfigInt("model", "0"));
}

void CLiveControllerForm::FillElfSiteCombo() {
    m_elfPlaceCombo.Clear();
    // Each item's data is its site value, but the saved "elf_site" is selected as a list index,
    // not as a site value.
    m_elfPlaceCombo.AddItem("随机", CElfDisplay::SITE_RANDOM);
    m_elfPlaceCombo.AddItem("左边", CElfDisplay::SITE_LEFT);
    m_elfPlaceCombo.AddItem("右边", CElfDisplay::SITE_RIGHT);
    m_elfPlaceCombo.AddItem("顶边", CElfDisplay::SITE_TOP);
    m_elfPlaceCombo.AddItem("中间", CElfDisplay::SITE_MIDDLE);
    m_elfPlaceCombo.Select(ReadConfigInt("elf_site", "0"));
}

void CLiveControllerForm::LayoutControls(bool panelShown) {
    // Every control is placed from the shared layout metrics, one gap right of the control before
    // it, with widths taken from captions or counted in character widths.
    const int w = g_layoutCharWidth;
    const int h = g_layoutLineHeight;
    const int gx = g_layoutGapX;
    const int gy = g_layoutGapY;
    const int t = g_layoutTop;

    // First row: mode and background.
    m_modeLabel.Move(gx, gy, GetCaptionWidth(m_modeLabel), h);
    m_modeCombo.Move(GetRight(m_modeLabel) + gx, gy, 10 * w, h);
    m_changeBackgroundButton.Move(GetRight(m_modeCombo) + gx, gy,
                                  GetCaptionWidth(m_changeBackgroundButton), h);
    m_changeBigScreenButton.Move(GetRight(m_changeBackgroundButton) + gx, gy,
                                 GetCaptionWidth(m_changeBigScreenButton), h);
    m_bigScreenCheck.Move(GetRight(m_changeBigScreenButton) + gx, gy,
                          GetCaptionWidth(m_bigScreenCheck), h);

    // Second row: elf and camera.
    const int row2 = GetBottom(m_modeLabel) + gy;
    // The second row is indented by five gaps; the third row lines up under the elf button through
    // its left.
    m_changeElfButton.Move(5 * gx, row2, GetCaptionWidth(m_changeElfButton), h);
    m_elfPlaceCombo.Move(GetRight(m_changeElfButton) + gx, m_changeElfButton.GetTop(), 4 * w, h);
    m_elfCheck.Move(GetRight(m_elfPlaceCombo) + gx, m_changeElfButton.GetTop(),
                    GetCaptionWidth(m_elfCheck), h);
    m_cameraCheck.Move(GetRight(m_elfCheck) + gx, m_changeElfButton.GetTop(),
                       GetCaptionWidth(m_cameraCheck), h);
    m_cameraBackgroundCheck.Move(GetRight(m_cameraCheck) + gx, m_cameraCheck.GetTop(),
                                 GetCaptionWidth(m_cameraBackgroundCheck), h);
    m_cameraRotateCheck.Move(GetRight(m_cameraBackgroundCheck) + gx, row2,
                             GetCaptionWidth(m_cameraRotateCheck), h);

    // Third row: clock and title bar.
    const int row3 = GetBottom(m_changeElfButton) + gy;
    m_timeLabel.Move(m_changeElfButton.GetLeft(), row3, 3 * w, h);
    m_timeColorButton.Move(GetRight(m_timeLabel) + gx, row3, 3 * w, h);
    m_timeFontButton.Move(GetRight(m_timeColorButton) + gx, row3, GetCaptionWidth(m_timeFontButton),
                          h);
    m_timeCheck.Move(GetRight(m_timeFontButton) + gx, row3, GetCaptionWidth(m_timeCheck), h);
    m_titleBarButton.Move(GetRight(m_timeCheck) + gx, row3, GetCaptionWidth(m_titleBarButton), h);

    // Fourth row: theme picture and clear-all.
    const int row4 = GetBottom(m_timeLabel) + gy;
    m_themeLabel.Move(gx, row4, GetCaptionWidth(m_themeLabel), h);
    // Beside the label, not over its end, which hid the colon of "主题:".
    m_themePreview.Move(GetRight(m_themeLabel) + gx, row4, 10 * w, h);
    m_changeThemeButton.Move(GetRight(m_themePreview) + gx, row4,
                             GetCaptionWidth(m_changeThemeButton), h);
    m_themeCheck.Move(GetRight(m_changeThemeButton) + gx, row4, GetCaptionWidth(m_themeCheck), h);
    m_clearAllButton.Move(GetRight(m_themeCheck) + gx, row4, GetCaptionWidth(m_clearAllButton), h);

    // The custom module panel sits beyond the first row's last check, six gaps to the right and
    // one gap below its top.
    m_customModulePanel.SetPosition(GetRight(m_bigScreenCheck) + 6 * gx,
                                    m_bigScreenCheck.GetTop() + gy);

    const std::initializer_list<CPanelBase*> panels = {
        &m_magicPanel, &m_nineGridPanel, &m_quizPanel, &m_coursePanel, &m_productPanel};
    const CPanelBase* visiblePanel = nullptr;
    // Every mode panel has the same place in the group; the first visible one sets the group's
    // height, which is one line when none is visible.
    for (CPanelBase* panel : panels) {
        panel->SetPosition(t, gy);
        if (visiblePanel == nullptr && panel->IsVisible())
            visiblePanel = panel;
    }
    const int modeGroupHeight = visiblePanel != nullptr ? GetBottom(*visiblePanel) + t : h;
    // 56 character widths is the width of both groups and, with the margins, of the form.
    m_modeGroup.Move(gx, GetBottom(m_customModulePanel) + gy, 56 * w, modeGroupHeight);

    m_emoticonEditor.SetPosition(gx, 2 * gy);
    // With a panel shown the emoticon group goes below the mode group; otherwise below the theme
    // row, where the hidden mode group would be.
    const int emoticonTop = panelShown ? GetBottom(m_modeGroup) + t : GetBottom(m_themeLabel) + t;
    // The editor's bottom sets the group's height, so the editor decides how tall the emoticon
    // area is.
    m_emoticonGroup.Move(gx, emoticonTop, 56 * w, GetBottom(m_emoticonEditor) + t);
    // The gallery fills the group right of the editor at the editor's height; its own resize
    // handler then sets its height from its tiles.
    m_emoticonGallery.Move(GetRight(m_emoticonEditor) + gx, m_emoticonEditor.GetTop(),
                           m_emoticonGroup.GetWidth() - 2 * gx - GetRight(m_emoticonEditor),
                           m_emoticonEditor.GetHeight());

    // Example: character width 8, gap 4 and top 10 give an outer width of 448 + 8 + 10 = 466.
    SetOuterSize(56 * w + 2 * gx + t, GetBottom(m_emoticonGroup) + 2 * (gy + t));
}

void CLiveControllerForm::ShowModePanel(int mode) {
    // Visibility is set before LayoutControls because the layout measures the visible panel.
    m_modeGroup.SetVisible(mode > LIVE_MODE_NORMAL);
    m_magicPanel.SetVisible(mode == LIVE_MODE_MAGIC);
    m_nineGridPanel.SetVisible(mode == LIVE_MODE_NINE_GRID);
    m_quizPanel.SetVisible(mode == LIVE_MODE_QUIZ);
    m_coursePanel.SetVisible(mode == LIVE_MODE_COURSE);
    m_productPanel.SetVisible(mode == LIVE_MODE_PRODUCT);
    LayoutControls(mode >= LIVE_MODE_MAGIC);
}

int CLiveControllerForm::OnFirstActivated(CObjectBase&, int) {
    CLiveRoomStage* room = m_room;
    // The bar counts as shown with no room or whenever the room's form has a border; the button is
    // labelled to hide it then and to show it otherwise.
    const bool titleBarShown =
        room == nullptr || room->GetRoomForm().GetBorderStyle() != BORDER_NONE;
    m_titleBarButton.SetText(titleBarShown ? TEXT_TITLE_BAR_HIDE : TEXT_TITLE_BAR_SHOW);
    ShowModePanel(m_modeCombo.GetSelectedIndex());
    // The emoticons are reloaded through a notice posted to m_noticeReceiver, which OnNotice
    // handles.
    m_noticeReceiver.Post(NOTICE_EMOTICONS_RELOAD, 0, 0, nullptr);
    ApplySavedLayers();
    return 0;
}

void CLiveControllerForm::ApplySavedLayers() {
    // The big screen is restored only when the saved flag is "1".
    if (ReadConfigText("is_big", "") == "1") {
        const std::string path = ReadConfigText("bg_gif", "");
        // GIF files are shown with 1, others with 0; an empty or missing path is cleared in the
        // configuration, so the next start finds it empty.
        if (!path.empty() && FileExists(path))
            m_bigScreenDisplay.ShowFile(path, IsGifFile(path) ? 1 : 0);
        else
            WriteConfigText("bg_gif", "");
    }

    // ShowElfFromFile itself skips an empty path, a missing file or no room.
    if (ReadConfigText("show_elf", "0") == "1")
        ShowElfFromFile(m_room, ReadConfigText("elf_gif", ""));

    // The clock is shown with the saved font and colour only when its check was saved on and a
    // room is set.
    m_timeColorButton.SetColor(static_cast<std::uint32_t>(ReadConfigColor("time_color", "")));
    m_timeCheck.SetChecked(ReadConfigInt("show_time", "") == 1);
    if (m_timeCheck.IsChecked()) {
        if (CLiveRoomStage* room = m_room)
            room->GetClockDisplay().Show(ReadConfigText("time_font", ""), GetTimeColorValue());
    }

    m_themeCheck.SetChecked(ReadConfigInt("show_title", "") == 1);
    // The theme follows the big screen's pattern: the preview gets the picture, the title display
    // gets the whole file's bytes with the GIF flag, and a missing file's path is cleared.
    if (m_themeCheck.IsChecked()) {
        const std::string path = ReadConfigText("title_img", "");
        if (!path.empty() && FileExists(path)) {
            m_themePreview.SetBackgroundFile(path);
            std::vector<std::uint8_t> bytes;
            ReadFileBytes(path, bytes);
            m_titleDisplay.Show(bytes, IsGifFile(path) ? 1 : 0);
        } else {
            WriteConfigText("title_img", "");
        }
    }
}

std::uint32_t CLiveControllerForm::GetTimeColorValue() const {
    const std::uint32_t color = m_timeColorButton.GetColor();
    // With no colour picked the button gives COLOR_NONE, which is replaced by 0xFFFFFFFF before it
    // reaches the clock.
    return color == CColorButton::COLOR_NONE ? 0xFFFFFFFFu : color;
}

void CLiveControllerForm::ShowMessage(const std::string& text) {
    // Shown as an OK-only box captioned "信息:".
    MessageBox(text, "信息:", MB_OK);
}
