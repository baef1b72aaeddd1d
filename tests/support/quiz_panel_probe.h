/*
 * Gives tests references to the quiz panel's refresh picture, date picker, question box, preview,
 * answer and script boxes, the shown question and its title display. Only a reference is stored,
 * so the panel must outlive the probe.
 */
#pragma once

#include "panels/quiz_panel.h"

// What only tests read of the quiz panel: its controls, reached by reference.
class CQuizPanelProbe {
public:
    explicit CQuizPanelProbe(CQuizPanel& panel) : m_panel(panel) {}

    CPanel& GetRefreshPicture() const { return m_panel.m_refreshPicture; }
    CDatePicker& GetDatePicker() const { return m_panel.m_datePicker; }
    CComboBox& GetQuestionBox() const { return m_panel.m_questionBox; }
    CMediaPreview& GetPreview() const { return m_panel.m_preview; }
    CEditBox& GetAnswerBox() const { return m_panel.m_answerBox; }
    CEditBox& GetScriptBox() const { return m_panel.m_scriptBox; }
    const CQuizQuestionRecord& GetQuestion() const { return m_panel.m_question; }
    CQuizTitleDisplay& GetDisplay() const { return m_panel.m_display; }

private:
    CQuizPanel& m_panel;
};
