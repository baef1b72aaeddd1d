#pragma once

#include "manager/data_manager_form.h"

// What only tests read of the data manager form: its pages and controls, reached by reference.
class CDataManagerFormProbe {
public:
    explicit CDataManagerFormProbe(CDataManagerForm& form) : m_form(form) {}

    CQuizEditor& GetQuizEditor() const { return m_form.m_quizEditor; }
    CNineGridRoundEditor& GetRoundEditor() const { return m_form.m_roundEditor; }
    CCourseEditor& GetCourseEditor() const { return m_form.m_courseEditor; }
    CProductEditor& GetProductEditor() const { return m_form.m_productEditor; }
    CTabControl& GetTabControl() const { return m_form.m_tabControl; }
    CStatusBar& GetStatusBar() const { return m_form.m_statusBar; }

private:
    CDataManagerForm& m_form;
};
