#pragma once

#include "platform/controls/button_base.h"
#include "platform/controls/color_button.h"
#include "platform/controls/edit_box.h"
#include "platform/controls/label.h"
#include "platform/controls/panel_base.h"
#include "platform/controls/radio_button.h"
#include "platform/core/event_target.h"
#include "widgets/media_preview.h"
#include "widgets/playable_picks.h"

#include <string>

// What the streamer puts on the live room from the custom area: a text, a picture or a video.
// Lives in memory only.
class CCustomModule : public CObjectBase {
public:
    static constexpr int TYPE_NONE = 0;
    static constexpr int TYPE_TEXT = 1;
    static constexpr int TYPE_PICTURE = 2;
    static constexpr int TYPE_VIDEO = 3;

    bool operator==(const CCustomModule& other) const;

    int type = TYPE_NONE;
    std::string text;        // trimmed, at most 100 UTF-16 units
    std::string picturePath; // full path
    std::string videoPath;   // full path
    std::string fontText;    // empty = the default font
    int color = 0;           // 0x00BBGGRR; -1 = no colour chosen
    double width = 0;
    double height = 0;
};

// Raised by "清除" once the streamer has confirmed it.
inline constexpr CEventKey<> EVT_CUSTOM_MODULES_CLEAR{EVT_PROGRAM_BASE + 770};
// Raised by "加入" with the checked record; the record is only valid during the call.
inline constexpr CEventKey<const CCustomModule&> EVT_CUSTOM_MODULE_ADD{EVT_PROGRAM_BASE + 771};

inline constexpr const char* TEXT_CUSTOM_ENTER_TEXT = "请输入展示文本";
inline constexpr const char* TEXT_CUSTOM_PICK_PICTURE = "请单击“选图片”按钮指定图片";
inline constexpr const char* TEXT_CUSTOM_PICK_VIDEO = "请单击“选视频”按钮指定加载的视频文件";
inline constexpr const char* TEXT_CUSTOM_CLEAR_QUESTION = "是否清当前已创建的自定义模块?";

// The custom area of the live controller: collects a text, picture or video module with its
// size and hands it to the controller, which puts it on the room.
class CCustomModulePanel : public CPanelBase {
public:
    static constexpr int TAG_FONT = 11;
    static constexpr int TAG_PICTURE = 12;
    static constexpr int TAG_VIDEO = 13;
    static constexpr int TAG_ADD = 14;
    static constexpr int TAG_CANCEL = 15;
    static constexpr int TAG_CLEAR = 16;
    static constexpr int TAG_WIDTH = 1;
    static constexpr int TAG_HEIGHT = 2;
    static constexpr int LIMIT_TEXT_UNITS = 100;
    static constexpr int SIZE_DEFAULT_WIDTH = 320;
    static constexpr int SIZE_DEFAULT_HEIGHT = 180;
    static constexpr int SIZE_SPIN_MAXIMUM = 450;

    CCustomModulePanel();
    ~CCustomModulePanel() override;
    CCustomModulePanel(const CCustomModulePanel&) = delete;
    CCustomModulePanel& operator=(const CCustomModulePanel&) = delete;

    int OnCreate(CObjectBase& sender, int tag);
    int OnResize(CObjectBase& sender, int tag);
    // Radio clicks carry the module type as tag.
    int OnTypeClicked(CObjectBase& sender, int type);
    // 1 text, 2 picture, 3 video; any other value does nothing.
    void SetModuleType(int type);
    int OnButton(CObjectBase& sender, int tag);
    int OnColorChanged(CObjectBase& sender, int tag);
    int OnSizeEdited(CObjectBase& sender, int tag);

    // Tests reach the controls through their own probe; the program lays them out itself.
    friend class CCustomModulePanelProbe;

private:
    void BindEvents(bool created);
    void LayOut();
    // Sets the other size edit without running its own change handling.
    void SetSizeEditQuietly(CEditBox& edit, int tag, double value);

    CLabel m_caption;
    CRadioButton m_textRadio;
    CRadioButton m_pictureRadio;
    CRadioButton m_videoRadio;
    CEditBox m_textEdit;
    CMediaPreview m_preview;
    CPushButton m_fontButton;
    CColorButton m_colorButton;
    CPushButton m_pictureButton;
    CPushButton m_videoButton;
    CEditBox m_widthEdit;
    CEditBox m_heightEdit;
    CPushButton m_addButton;
    CPushButton m_cancelButton;
    CPushButton m_clearButton;
    CCustomModule m_module;
    CEventTarget m_target;
    // Declared last: gone first, so no answer comes to a panel being destroyed.
    CPlayablePick m_videoPick;
};
