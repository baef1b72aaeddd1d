#pragma once

#include "data/course_record.h"
#include "displays/course_display.h"
#include "platform/controls/button_base.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit_box.h"
#include "platform/controls/panel_base.h"
#include "platform/core/event_target.h"
#include "widgets/media_preview.h"

#include <array>

class CLiveRoomStage;

// Fills the box with the enabled courses by ascending _id after "选择课程" (data 0) and selects
// the first item.
CSqlFailure FillCourseCombo(CComboBox& box);

// The controller's panel of the teaching mode: the streamer picks a course and one of its
// sections, checks the material and the teaching script, mounts the section into the live room
// and steps through sections and courses.
class CCoursePanel : public CPanelBase {
public:
    // The live room the panel draws in and clears; set by the form that hosts it.
    void SetLiveRoom(CLiveRoomStage* room) { m_room = room; }

    // Button tags, in the row's order.
    static constexpr int BUTTON_MOUNT = 1;
    static constexpr int BUTTON_CLEAR = 2;
    static constexpr int BUTTON_LOCK = 3;
    static constexpr int BUTTON_PREVIOUS_COURSE = 4;
    static constexpr int BUTTON_PREVIOUS_SECTION = 5;
    static constexpr int BUTTON_NEXT_SECTION = 6;
    static constexpr int BUTTON_NEXT_COURSE = 7;
    static constexpr int BUTTON_COUNT = 7;

    CCoursePanel();
    ~CCoursePanel() override;
    CCoursePanel(const CCoursePanel&) = delete;
    CCoursePanel& operator=(const CCoursePanel&) = delete;

    int OnCreate(CObjectBase& sender, int tag);
    int OnRefresh(CObjectBase& sender, int tag);
    // Tag 1: the course combo; tag 2: the section combo.
    int OnComboChanged(CObjectBase& sender, int tag);
    int OnButton(CObjectBase& sender, int tag);

    // Puts the preview's file on air.
    void ShowSection();
    void UpdateButtons();
    void DisableLiveButtons();

    // Tests reach the controls through their own probe; the program lays them out itself.
    friend class CCoursePanelProbe;
    // Tag 1 to 7.
    CPushButton& GetButton(int tag) { return m_buttons.at(tag - 1); }

private:
    void OnCourseChanged();
    void OnSectionChanged();
    void ShowSectionItem(int index);
    void StepToCourse(int index);
    // Takes the section out of the preview and the script box and disables the live buttons.
    void ForgetSection();
    // Stops what the panel put on air: the course picture, the quiz player and course videos.
    void TakeOffAir();

    CLiveRoomStage* m_room = nullptr;
    CPanel m_refreshPicture;
    CComboBox m_courseBox;
    CComboBox m_sectionBox;
    CMediaPreview m_preview;
    CEditBox m_scriptBox;
    std::array<CPushButton, BUTTON_COUNT> m_buttons;
    CCourseRecord m_course;
    CCourseDisplay m_display;
    CEventTarget m_target;
};

// Refills the combo: "当前课程暂未设计内容" alone when the course has no sections (false), else the
// prompt "请选择课程资料节点" (data 0) and one item per section that parses, whose data is the
// section's index for GetSectionFile / GetSectionWord. Item 0 is selected; true when there is a
// section item.
bool FillSectionCombo(CComboBox& combo, const CCourseRecord& course);
