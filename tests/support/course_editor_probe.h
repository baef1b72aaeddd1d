/*
 * Hands tests references to the course editor's controls and the course it edits, plus the edited
 * section's number; the probe holds only a reference, so it must not outlive the editor.
 */
#pragma once

#include "manager/course_editor.h"

// What only tests read of the course editor: its controls and what it edits, reached by reference.
class CCourseEditorProbe {
public:
    explicit CCourseEditorProbe(CCourseEditor& editor) : m_editor(editor) {}

    CEditBox& GetTitleBox() const { return m_editor.m_titleBox; }
    CGroupBox& GetSectionGroup() const { return m_editor.m_sectionGroup; }
    CListView& GetSectionList() const { return m_editor.m_sectionList; }
    CPushButton& GetMoveUpButton() const { return m_editor.m_moveUpButton; }
    CEditBox& GetRowsBox() const { return m_editor.m_rowsBox; }
    CPushButton& GetMoveDownButton() const { return m_editor.m_moveDownButton; }
    CPushButton& GetDeleteButton() const { return m_editor.m_deleteButton; }
    CPushButton& GetClearButton() const { return m_editor.m_clearButton; }
    CEditBox& GetSectionNameBox() const { return m_editor.m_sectionNameBox; }
    CMediaPreview& GetPreview() const { return m_editor.m_preview; }
    CPushButton& GetPickButton() const { return m_editor.m_pickButton; }
    CPushButton& GetAddButton() const { return m_editor.m_addButton; }
    CPushButton& GetSectionCancelButton() const { return m_editor.m_sectionCancelButton; }
    CEditBox& GetScriptBox() const { return m_editor.m_scriptBox; }
    CPushButton& GetSaveButton() const { return m_editor.m_saveButton; }
    CPushButton& GetCancelEditButton() const { return m_editor.m_cancelEditButton; }
    // The course record comes back read-only, while the controls come back mutable so a test can
    // act through them.
    const CCourseRecord& GetCourse() const { return m_editor.m_course; }
    // Returned by value, so unlike the references it is a snapshot that later edits do not update.
    std::int32_t GetEditedSection() const { return m_editor.m_editedSection; }

private:
    CCourseEditor& m_editor;
};
