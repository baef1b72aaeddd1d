#pragma once

#include "controller/custom_module_panel.h"
#include "controller/emoticon_editor.h"
#include "controller/emoticon_gallery.h"
#include "displays/big_screen_display.h"
#include "displays/custom_module_display.h"
#include "displays/magic_sensing_display.h"
#include "displays/nine_grid_display.h"
#include "displays/title_display.h"
#include "panels/course_panel.h"
#include "panels/magic_sensing_panel.h"
#include "panels/nine_grid_panel.h"
#include "panels/product_panel.h"
#include "panels/quiz_panel.h"
#include "platform/controls/button_base.h"
#include "platform/controls/color_button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/group_box.h"
#include "platform/controls/label.h"
#include "platform/controls/panel_base.h"
#include "platform/core/event_target.h"
#include "platform/core/notice_receiver.h"
#include "platform/forms/win_form.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CLiveRoomStage;

// Deferred work of the live controller, posted to its own notice receiver.
inline constexpr int NOTICE_EMOTICONS_RELOAD = 999;
inline constexpr int NOTICE_EMOTICON_SAVED = 1000;
inline constexpr int NOTICE_EMOTICON_CHANGED = 1001;
inline constexpr int NOTICE_EMOTICON_LIST_REFRESH = 1003;
inline constexpr int NOTICE_EMOTICON_DELETED = 1004;
inline constexpr int NOTICE_NINEGRID_CLEAR = 2004;
inline constexpr int NOTICE_NINEGRID_MOUNT = 2005;
inline constexpr int NOTICE_EMOTICON_SHOW = 5000;

// The texts a notice carries: [name, GIF path] of a saved emoticon, or the item texts of a
// nine-grid round.
class CNoticeTexts : public CObjectBase {
public:
    CNoticeTexts() = default;
    explicit CNoticeTexts(std::vector<std::string> items) : texts(std::move(items)) {}
    std::vector<std::string> texts;
};

// The six live modes, in the order of the mode list; the index is the stored "model".
inline constexpr int LIVE_MODE_NORMAL = 0;
inline constexpr int LIVE_MODE_MAGIC = 1;
inline constexpr int LIVE_MODE_NINE_GRID = 2;
inline constexpr int LIVE_MODE_QUIZ = 3;
inline constexpr int LIVE_MODE_COURSE = 4;
inline constexpr int LIVE_MODE_PRODUCT = 5;

inline constexpr const char* TEXT_TITLE_BAR_HIDE = "隐藏窗口标题栏";
inline constexpr const char* TEXT_TITLE_BAR_SHOW = "显示窗口标题栏";
inline constexpr const char* TEXT_CLEAR_ALL_QUESTION = "是否清除当前全部布局？";
inline constexpr const char* TEXT_ELF_NO_SITE = "未选择精灵的放置位置!";
inline constexpr const char* TEXT_ELF_NO_PICTURE = "未选择精灵的图片或者图片文件已不可用！";
inline constexpr const char* TEXT_THEME_NO_PICTURE = "未选择主题图片或者图片不可用!";
inline constexpr const char* TEXT_EMOTICON_INCOMPLETE = "数据不完整!";
inline constexpr const char* TEXT_EMOTICON_TO_TOP_DONE = "更新置顶成功!";
inline constexpr const char* TEXT_EMOTICON_DELETE_QUESTION = "删除后不可恢复，是否删除?";

// The streamer's control desk for the live room: the room's base layers and live mode, the
// custom modules, the current mode's panel and the emoticons. The live room owns it and opens it
// from the tray; closing it destroys the window and keeps the object, and every new window is
// built again from config.ini.
class CLiveControllerForm : public CWinForm {
public:
    // The live room the controller and its panels drive; set by the room that owns it.
    void SetLiveRoom(CLiveRoomStage* room);

    static constexpr int SIZE_DESIGN_WIDTH = 500;
    static constexpr int SIZE_DESIGN_HEIGHT = 800;
    static constexpr std::uint32_t COLOR_THEME_PREVIEW = 0xC0C0C0;
    // Button tags.
    static constexpr int BUTTON_BACKGROUND = 1;
    static constexpr int BUTTON_BIG_SCREEN = 2;
    static constexpr int BUTTON_ELF = 3;
    static constexpr int BUTTON_TIME_FONT = 4;
    static constexpr int BUTTON_THEME = 5;
    static constexpr int BUTTON_CLEAR_ALL = 6;
    static constexpr int BUTTON_TITLE_BAR = 7;
    // Check box tags.
    static constexpr int CHECK_BIG_SCREEN = 1;
    static constexpr int CHECK_ELF = 2;
    static constexpr int CHECK_TIME = 3;
    static constexpr int CHECK_THEME = 4;
    static constexpr int CHECK_CAMERA = 5;
    static constexpr int CHECK_CAMERA_BACKGROUND = 6;
    static constexpr int CHECK_CAMERA_ROTATE = 7;
    // Combo box tags.
    static constexpr int COMBO_MODE = 1;
    static constexpr int COMBO_ELF_SITE = 2;

    CLiveControllerForm();
    ~CLiveControllerForm() override;
    CLiveControllerForm(const CLiveControllerForm&) = delete;
    CLiveControllerForm& operator=(const CLiveControllerForm&) = delete;

    int GetDesignWidth() const override;
    int GetDesignHeight() const override;
    void BindEvents() override;

    int OnCreate(CObjectBase& sender, int tag);
    int OnResized(CObjectBase& sender, int tag);
    int OnFirstActivated(CObjectBase& sender, int tag);

    void FillModeCombo();
    void FillElfSiteCombo();
    // panelShown: a mode panel is visible.
    void LayoutControls(bool panelShown);
    void ShowModePanel(int mode);
    void ApplySavedLayers();

    // Settings rows.
    int OnComboChanged(CObjectBase& sender, int tag);
    int OnButton(CObjectBase& sender, int tag);
    int OnCheckBox(CObjectBase& sender, int tag);
    int OnTimeColorChanged(CObjectBase& sender, int tag);

    // Events of the hosted panels.
    int OnCustomModuleAdd(CObjectBase& sender, int tag, const CCustomModule& module);
    int OnCustomModulesClear(CObjectBase& sender, int tag);
    int OnMagicRuleText(CObjectBase& sender, int tag, const std::string& text,
                        const std::string& fontText, int color);
    int OnMagicRuleImage(CObjectBase& sender, int tag, const std::string& path, int brightness);
    int OnMagicResult(CObjectBase& sender, int tag, const std::string& text,
                      const std::string& fontText, int color, int seconds);
    int OnMagicClear(CObjectBase& sender, int tag);
    int OnNineGridMount(CObjectBase& sender, int tag, const std::string& roundName, int roundNumber,
                        const CTextArray& items);
    int OnNineGridDraw(CObjectBase& sender, int tag, int roundId, CPushButton& button, int mode);
    int OnNineGridClear(CObjectBase& sender, int tag);
    int OnEmoticonSaved(CObjectBase& sender, int tag, int kind, std::int32_t id,
                        std::int32_t tileIndex, const std::string& name,
                        const std::string& gifPath);
    int OnEmoticonPlay(CObjectBase& sender, int tag, std::int32_t id);
    int OnEmoticonEdit(CObjectBase& sender, int tag, std::int32_t id,
                       const std::string& documentText, std::int32_t tileIndex);
    int MoveEmoticonToTop(CObjectBase& sender, int tag, std::int32_t id);
    int DeleteEmoticon(CObjectBase& sender, int tag, std::int32_t id);
    int OnNotice(CObjectBase& sender, int tag, int code, int int1, int int2,
                 std::shared_ptr<CObjectBase> object);

    // Loads the stored emoticon and asks for its display on a later turn of the loop.
    void PlayEmoticon(std::int32_t id);

private:
    // Binds every control and panel event; tag 0 at construction, the real tags at creation.
    void BindControlEvents(bool created);
    // The colour of the clock colour button as the clock takes it: no colour is -1.
    std::uint32_t GetTimeColorValue() const;
    void ChangeBackground();
    void ChangeBigScreen();
    void ChangeElf();
    void ChangeTimeFont();
    void ChangeTheme();
    void ClearAll();
    void ToggleTitleBar();
    void ShowMessage(const std::string& text);
    void HandleEmoticonDeleted();

    CLiveRoomStage* m_room = nullptr;
    CLabel m_modeLabel;
    CComboBox m_modeCombo;
    CPushButton m_changeBackgroundButton;
    CPushButton m_changeBigScreenButton;
    CCheckBox m_bigScreenCheck;
    CPushButton m_changeElfButton;
    CComboBox m_elfPlaceCombo;
    CCheckBox m_elfCheck;
    CCheckBox m_cameraCheck;
    CCheckBox m_cameraBackgroundCheck;
    CCheckBox m_cameraRotateCheck;
    CLabel m_timeLabel;
    CColorButton m_timeColorButton;
    CPushButton m_timeFontButton;
    CCheckBox m_timeCheck;
    CPushButton m_titleBarButton;
    CLabel m_themeLabel;
    CPanel m_themePreview;
    CPushButton m_changeThemeButton;
    CCheckBox m_themeCheck;
    CPushButton m_clearAllButton;
    CCustomModulePanel m_customModulePanel;
    CGroupBox m_modeGroup;
    CMagicSensingPanel m_magicPanel;
    CNineGridPanel m_nineGridPanel;
    CQuizPanel m_quizPanel;
    CCoursePanel m_coursePanel;
    CProductPanel m_productPanel;
    CGroupBox m_emoticonGroup;
    CEmoticonEditor m_emoticonEditor;
    CEmoticonGallery m_emoticonGallery;
    CBigScreenDisplay m_bigScreenDisplay;
    CTitleDisplay m_titleDisplay;
    CCustomModuleDisplay m_customModuleDisplay;
    CMagicSensingDisplay m_magicDisplay;
    CNoticeReceiver m_noticeReceiver;
    CNineGridDisplay m_nineGridDisplay;

    CEventTarget m_target;

    friend class CLiveControllerFormProbe;
};

// Shows the elf from the picture file on the live room; nothing without a room, when the path is
// empty or the file is missing. Returns 0.
int ShowElfFromFile(CLiveRoomStage* room, const std::string& path);
