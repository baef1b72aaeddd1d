/*
 * Hands tests references to the course panel's combo boxes, preview, script box, display and
 * refresh panel, and read-only access to its course record; the probe must not outlive the panel
 * whose reference it holds.
 */
#pragma once

#include "panels/course_panel.h"

// What only tests read of the course panel: its controls, reached by reference.
class CCoursePanelProbe {
public:
    explicit CCoursePanelProbe(CCoursePanel& panel) : m_panel(panel) {}

    CPanel& GetRefreshPicture() const { return m_panel.m_refreshPicture; }
    CComboBox& GetCourseBox() const { return m_panel.m_courseBox; }
    CComboBox& GetSectionBox() const { return m_panel.m_sectionBox; }
    CMediaPreview& GetPreview() const { return m_panel.m_preview; }
    CEditBox& GetScriptBox() const { return m_panel.m_scriptBox; }
    const CCourseRecord& GetCourse() const { return m_panel.m_course; }
    CCourseDisplay& GetDisplay() const { return m_panel.m_display; }

private:
    CCoursePanel& m_panel;
};
