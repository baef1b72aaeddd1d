#pragma once

#include "data/quiz_question_record.h"
#include "displays/quiz_title_display.h"
#include "platform/controls/button_base.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/date_picker.h"
#include "platform/controls/edit_box.h"
#include "platform/controls/panel_base.h"
#include "platform/core/event_target.h"
#include "widgets/media_preview.h"

#include <array>
#include <cstdint>

class CLiveRoomStage;

// Fills the box with the open questions whose subtime lies in [dayStart, dayEnd], newest first,
// after the placeholder "请选择即将直播的题目" (data -1): text title, data _id.
CSqlFailure FillQuestionCombo(std::int64_t dayStart, std::int64_t dayEnd, CComboBox& box);

// The controller's panel of the quiz mode: the streamer picks a day and one of its questions,
// reads its answer and script, puts the question into the live room, steps through the day's
// questions and closes a question once it is done.
class CQuizPanel : public CPanelBase {
public:
    // The live room the panel draws in and clears; set by the form that hosts it.
    void SetLiveRoom(CLiveRoomStage* room) { m_room = room; }

    // Button tags, in the row's order.
    static constexpr int BUTTON_SHOW = 1;
    static constexpr int BUTTON_LOCK = 2;
    static constexpr int BUTTON_CLEAR = 3;
    static constexpr int BUTTON_CLOSE = 4;
    static constexpr int BUTTON_PREVIOUS = 5;
    static constexpr int BUTTON_NEXT = 6;
    static constexpr int BUTTON_COUNT = 6;

    CQuizPanel();
    ~CQuizPanel() override;
    CQuizPanel(const CQuizPanel&) = delete;
    CQuizPanel& operator=(const CQuizPanel&) = delete;

    int OnCreate(CObjectBase& sender, int tag);
    int OnDateChanged(CObjectBase& sender, int tag);
    int OnQuestionSelected(CObjectBase& sender, int tag);
    int OnButton(CObjectBase& sender, int tag);

    void ReloadQuestions();
    void LoadQuestion();
    void ClearQuestion();
    void UpdateButtons();
    // Puts the record's file into the live room.
    void ShowQuestion();

    // Tests reach the controls through their own probe; the program lays them out itself.
    friend class CQuizPanelProbe;
    // Tag 1 to 6.
    CPushButton& GetButton(int tag) { return m_buttons.at(tag - 1); }

private:
    CLiveRoomStage* m_room = nullptr;
    CPanel m_refreshPicture;
    CDatePicker m_datePicker;
    CComboBox m_questionBox;
    CMediaPreview m_preview;
    CEditBox m_answerBox;
    CEditBox m_scriptBox;
    std::array<CPushButton, BUTTON_COUNT> m_buttons;
    CQuizQuestionRecord m_question;
    CQuizTitleDisplay m_display;
    CEventTarget m_target;
};
