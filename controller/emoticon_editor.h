#pragma once

#include "platform/controls/button_base.h"
#include "platform/controls/color_button.h"
#include "platform/controls/edit_box.h"
#include "platform/controls/group_box.h"
#include "platform/controls/label.h"
#include "platform/controls/panel_base.h"
#include "platform/controls/radio_button.h"
#include "platform/core/event_target.h"
#include "platform/media/gif_view.h"
#include "widgets/playable_picks.h"

#include <cstdint>
#include <string>

// Raised after a successful "加入": kind (1 added, 2 changed), the row's _id, the gallery tile
// it was edited from (-1 for a new one), the name and the GIF path.
inline constexpr CEventKey<int, std::int32_t, std::int32_t, const std::string&, const std::string&>
    EVT_EMOTICON_SAVED{EVT_PROGRAM_BASE + 320};

inline constexpr int EMOTICON_SAVED_ADDED = 1;
inline constexpr int EMOTICON_SAVED_CHANGED = 2;

// "自制动画表情模块": where the streamer makes a new emoticon or changes a stored one. The
// editor keeps its own GIF path, sound path and edited row, so playing an emoticon while one is
// being made does not change what "加入" stores.
class CEmoticonEditor : public CPanelBase {
public:
    CEmoticonEditor();
    CEmoticonEditor(const CEmoticonEditor&) = delete;
    CEmoticonEditor& operator=(const CEmoticonEditor&) = delete;
    ~CEmoticonEditor() override;

    int OnCreate(CObjectBase& sender, int tag);
    // 1 GIF button, 2 sound button, 3 "加入", 4 "取消".
    int OnButton(CObjectBase& sender, int tag);
    // 1 the name changed.
    int OnFieldEdited(CObjectBase& sender, int tag);
    int OnSoundPictureDoubleClick(CObjectBase& sender, int tag);

    // Fills the entries from a stored row; the next "加入" updates that row.
    void LoadForEdit(std::int32_t id, const std::string& documentText, std::int32_t tileIndex);
    // Back to an empty new emoticon.
    void Reset();
    void RaiseSaved(int kind);

    std::int32_t GetEditedId() const { return m_editedId; }
    std::int32_t GetTileIndex() const { return m_tileIndex; }
    const std::string& GetGifPath() const { return m_gifPath; }
    const std::string& GetAudioPath() const { return m_audioPath; }

    // Tests reach the controls through their own probe; the program lays them out itself.
    friend class CEmoticonEditorProbe;

private:
    void PickGif();
    void PickSound();
    void Save();
    void BindNameEdit();

    CGroupBox m_frame;
    CLabel m_nameLabel;
    CEditBox m_nameEdit;
    CLabel m_gifLabel;
    CGifView m_gifView;
    CPushButton m_gifButton;
    CLabel m_soundLabel;
    CPanel m_soundPicture;
    CPushButton m_soundButton;
    CLabel m_scaleLabel;
    CEditBox m_scaleEdit;
    CLabel m_colorLabel;
    CColorButton m_colorButton;
    CLabel m_degreeLabel;
    CEditBox m_degreeEdit;
    CLabel m_lifeLabel;
    CRadioButton m_onceRadio;
    CRadioButton m_countRadio;
    CEditBox m_countEdit;
    CRadioButton m_timeRadio;
    CEditBox m_secondsEdit;
    CPushButton m_addButton;
    CPushButton m_cancelButton;

    std::string m_gifPath;
    std::string m_audioPath;
    std::int32_t m_editedId = 0;
    std::int32_t m_tileIndex = -1;
    CEventTarget m_target;
    // Declared last: gone first, so no answer comes to an editor being destroyed.
    CPlayablePick m_soundPick;
};
