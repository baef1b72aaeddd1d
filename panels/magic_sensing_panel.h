#pragma once

#include "panels/magic_sensing_settings.h"
#include "platform/controls/button_base.h"
#include "platform/controls/color_button.h"
#include "platform/controls/edit_box.h"
#include "platform/controls/label.h"
#include "platform/controls/panel_base.h"
#include "platform/controls/radio_button.h"
#include "platform/core/event_target.h"

#include <string>

class CLiveRoomStage;

// Raised by "开始" for a text rule: rule text, font text, colour (0x00BBGGRR, -1 none).
inline constexpr CEventKey<const std::string&, const std::string&, int> EVT_MAGIC_RULE_TEXT{
    EVT_PROGRAM_BASE + 780};
// Raised by "开始" for a picture rule and by a new picture while a game runs: path (empty = the
// built-in rule picture), brightness percent.
inline constexpr CEventKey<const std::string&, int> EVT_MAGIC_RULE_IMAGE{EVT_PROGRAM_BASE + 781};
// Raised by "显示结果": answer, font text, colour, seconds on screen.
inline constexpr CEventKey<const std::string&, const std::string&, int, int> EVT_MAGIC_RESULT{
    EVT_PROGRAM_BASE + 782};
// Raised by "清除".
inline constexpr CEventKey<> EVT_MAGIC_CLEAR{EVT_PROGRAM_BASE + 783};

inline constexpr const char* TEXT_MAGIC_HINT_TEXT =
    "规则信息内容，请在15个汉字时用硬回车分割，否则文本会超出屏幕;";
inline constexpr const char* TEXT_MAGIC_HINT_PICTURE =
    "这里图片只是缩放预览，图片过大将会显示不清晰，但不影响投入直播间后的效果;";
inline constexpr const char* TEXT_MAGIC_ENTER_RULE = "请输入游戏规则";
inline constexpr const char* TEXT_MAGIC_DEFAULT_PICTURE_QUESTION =
    "Hi,您还未选择图片,图片要求>=400*160像素,主要是介绍规则;\n"
    "未选择将以系统默认图片为规则图片;\n是否启用系统默认图片;";

// The magic-sensing game's panel (live mode 1): the rule as a text or a picture, the answer's
// look and time, and the game's buttons. It draws nothing itself: the controller turns its
// events into the room's rule and answer layers.
class CMagicSensingPanel : public CPanelBase {
public:
    // The live room the panel draws in and clears; set by the form that hosts it.
    void SetLiveRoom(CLiveRoomStage* room) { m_room = room; }

    static constexpr int KIND_TEXT = 1;
    static constexpr int KIND_PICTURE = 2;
    // Clicks.
    static constexpr int TAG_RULE_FONT = 1;
    static constexpr int TAG_PICK_PICTURE = 2;
    static constexpr int TAG_START = 3;
    static constexpr int TAG_RESULT_FONT = 4;
    static constexpr int TAG_RESULT = 5;
    static constexpr int TAG_CLEAR = 6;
    // Text changes.
    static constexpr int TAG_CLEAR_TIME = 1;
    static constexpr int TAG_BRIGHTNESS = 2;
    static constexpr int TAG_RULE_TEXT = 3;
    // Colour changes.
    static constexpr int TAG_RULE_COLOR = 1;
    static constexpr int TAG_RESULT_COLOR = 2;

    CMagicSensingPanel();
    ~CMagicSensingPanel() override;
    CMagicSensingPanel(const CMagicSensingPanel&) = delete;
    CMagicSensingPanel& operator=(const CMagicSensingPanel&) = delete;

    void SetRuleType(int kind);
    void UpdateButtons();
    int RaiseRuleImage(const std::string& path, int brightness);

    int OnCreate(CObjectBase& sender, int tag);
    int OnRuleKindClicked(CObjectBase& sender, int tag);
    int OnEditChanged(CObjectBase& sender, int tag);
    int OnColorChanged(CObjectBase& sender, int tag);
    int OnButton(CObjectBase& sender, int tag);

    bool IsRunning() const { return m_answers.running == 1; }
    // Tests reach the controls through their own probe; the program lays them out itself.
    friend class CMagicSensingPanelProbe;

private:
    void BindEvents(bool created);
    void ShowPreviewPicture(const std::string& path);
    void Start();
    void ShowResult();

    CLiveRoomStage* m_room = nullptr;
    CRadioButton m_textRadio;
    CRadioButton m_pictureRadio;
    CLabel m_hintLabel;
    CLabel m_ruleLabel;
    CEditBox m_ruleEdit;
    CPushButton m_ruleFontButton;
    CColorButton m_ruleColorButton;
    CPushButton m_pictureButton;
    CPanel m_preview;
    CLabel m_brightnessLabel;
    CEditBox m_brightnessEdit;
    CLabel m_clearTimeLabel;
    CEditBox m_clearTimeEdit;
    CPushButton m_startButton;
    CPushButton m_resultFontButton;
    CColorButton m_resultColorButton;
    CPushButton m_resultButton;
    CPushButton m_clearButton;
    CMagicAnswerList m_answers;
    CEventTarget m_target;
};
