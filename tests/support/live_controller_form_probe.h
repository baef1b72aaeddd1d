/*
 * Gives tests a handle on the live controller form's inner parts. One probe wraps a form by
 * reference, and each getter returns a reference to one of that form's members. Reading or driving
 * a control through the probe therefore acts on the very control the form itself uses. The probe
 * holds no state besides that reference and copies nothing, so the form must outlive the probe and
 * every reference taken from it.
 */
#pragma once

#include "controller/live_controller_form.h"

// What only tests reach of the live controller: its controls, hosted panels and displays, and its
// notice receiver, by reference.
class CLiveControllerFormProbe {
public:
    // The probe binds to this form for its whole life and cannot be reseated to another. Marking
    // the constructor explicit stops a form from being turned into a probe by an implicit
    // conversion.
    explicit CLiveControllerFormProbe(CLiveControllerForm& form) : m_form(form) {}

    // Each getter is const yet returns a non-const reference, so a test can change a control's
    // state even through a const probe. The const only keeps the probe itself unchanged.
    CLabel& GetModeLabel() const { return m_form.m_modeLabel; }
    CComboBox& GetModeCombo() const { return m_form.m_modeCombo; }
    CPushButton& GetChangeBackgroundButton() const { return m_form.m_changeBackgroundButton; }
    CPushButton& GetChangeBigScreenButton() const { return m_form.m_changeBigScreenButton; }
    CCheckBox& GetBigScreenCheck() const { return m_form.m_bigScreenCheck; }
    CPushButton& GetChangeElfButton() const { return m_form.m_changeElfButton; }
    CComboBox& GetElfPlaceCombo() const { return m_form.m_elfPlaceCombo; }
    CCheckBox& GetElfCheck() const { return m_form.m_elfCheck; }
    CCheckBox& GetCameraCheck() const { return m_form.m_cameraCheck; }
    CCheckBox& GetCameraBackgroundCheck() const { return m_form.m_cameraBackgroundCheck; }
    CCheckBox& GetCameraRotateCheck() const { return m_form.m_cameraRotateCheck; }
    CLabel& GetTimeLabel() const { return m_form.m_timeLabel; }
    CColorButton& GetTimeColorButton() const { return m_form.m_timeColorButton; }
    CPushButton& GetTimeFontButton() const { return m_form.m_timeFontButton; }
    CCheckBox& GetTimeCheck() const { return m_form.m_timeCheck; }
    CPushButton& GetTitleBarButton() const { return m_form.m_titleBarButton; }
    CLabel& GetThemeLabel() const { return m_form.m_themeLabel; }
    CPanel& GetThemePreview() const { return m_form.m_themePreview; }
    CPushButton& GetChangeThemeButton() const { return m_form.m_changeThemeButton; }
    CCheckBox& GetThemeCheck() const { return m_form.m_themeCheck; }
    CPushButton& GetClearAllButton() const { return m_form.m_clearAllButton; }
    CCustomModulePanel& GetCustomModulePanel() const { return m_form.m_customModulePanel; }
    CGroupBox& GetModeGroup() const { return m_form.m_modeGroup; }
    CMagicSensingPanel& GetMagicPanel() const { return m_form.m_magicPanel; }
    CNineGridPanel& GetNineGridPanel() const { return m_form.m_nineGridPanel; }
    CQuizPanel& GetQuizPanel() const { return m_form.m_quizPanel; }
    CCoursePanel& GetCoursePanel() const { return m_form.m_coursePanel; }
    CProductPanel& GetProductPanel() const { return m_form.m_productPanel; }
    CGroupBox& GetEmoticonGroup() const { return m_form.m_emoticonGroup; }
    CEmoticonEditor& GetEmoticonEditor() const { return m_form.m_emoticonEditor; }
    CEmoticonGallery& GetEmoticonGallery() const { return m_form.m_emoticonGallery; }
    // The displays and the notice receiver below are reached the same way as the controls above. A
    // test can act on a control and then inspect one of these in the same form.
    CBigScreenDisplay& GetBigScreenDisplay() const { return m_form.m_bigScreenDisplay; }
    CTitleDisplay& GetTitleDisplay() const { return m_form.m_titleDisplay; }
    CCustomModuleDisplay& GetCustomModuleDisplay() const { return m_form.m_customModuleDisplay; }
    CMagicSensingDisplay& GetMagicDisplay() const { return m_form.m_magicDisplay; }
    CNoticeReceiver& GetNoticeReceiver() const { return m_form.m_noticeReceiver; }
    CNineGridDisplay& GetNineGridDisplay() const { return m_form.m_nineGridDisplay; }

private:
    CLiveControllerForm& m_form;
};
