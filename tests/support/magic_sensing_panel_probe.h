/*
 * Wraps a magic sensing panel by reference and hands tests references to its answer list and
 * controls. A test therefore drives or reads the very objects the panel uses, and the panel must
 * outlive the probe.
 */
#pragma once

#include "panels/magic_sensing_panel.h"

// What only tests read of the magic sensing panel: its controls, reached by reference.
class CMagicSensingPanelProbe {
public:
    // Holds the panel by reference only and owns nothing. Copying the probe gives a second handle
    // on the same panel.
    explicit CMagicSensingPanelProbe(CMagicSensingPanel& panel) : m_panel(panel) {}

    // The getters are const but return non-const references, so even a const probe lets a test
    // change the panel's controls.
    CMagicAnswerList& GetAnswers() const { return m_panel.m_answers; }
    CRadioButton& GetTextRadio() const { return m_panel.m_textRadio; }
    CRadioButton& GetPictureRadio() const { return m_panel.m_pictureRadio; }
    CLabel& GetHintLabel() const { return m_panel.m_hintLabel; }
    CLabel& GetRuleLabel() const { return m_panel.m_ruleLabel; }
    CEditBox& GetRuleEdit() const { return m_panel.m_ruleEdit; }
    CPushButton& GetRuleFontButton() const { return m_panel.m_ruleFontButton; }
    CColorButton& GetRuleColorButton() const { return m_panel.m_ruleColorButton; }
    CPushButton& GetPictureButton() const { return m_panel.m_pictureButton; }
    CPanel& GetPreview() const { return m_panel.m_preview; }
    CLabel& GetBrightnessLabel() const { return m_panel.m_brightnessLabel; }
    CEditBox& GetBrightnessEdit() const { return m_panel.m_brightnessEdit; }
    CLabel& GetClearTimeLabel() const { return m_panel.m_clearTimeLabel; }
    CEditBox& GetClearTimeEdit() const { return m_panel.m_clearTimeEdit; }
    CPushButton& GetStartButton() const { return m_panel.m_startButton; }
    CPushButton& GetResultFontButton() const { return m_panel.m_resultFontButton; }
    CColorButton& GetResultColorButton() const { return m_panel.m_resultColorButton; }
    CPushButton& GetResultButton() const { return m_panel.m_resultButton; }
    CPushButton& GetClearButton() const { return m_panel.m_clearButton; }

private:
    CMagicSensingPanel& m_panel;
};
