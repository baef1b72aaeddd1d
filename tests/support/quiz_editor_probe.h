/*
 * Hands tests references to the quiz editor's title, media, answer and script controls, their
 * captions, its two buttons and the question record it edits. Only a reference to the editor is
 * kept, so the editor must outlive the probe.
 */
#pragma once

#include "manager/quiz_editor.h"

// What only tests read of the quiz editor: its controls and what it edits, reached by reference.
class CQuizEditorProbe {
public:
    explicit CQuizEditorProbe(CQuizEditor& editor) : m_editor(editor) {}

    CEditBox& GetTitleBox() const { return m_editor.m_titleBox; }
    CMediaPreview& GetPreview() const { return m_editor.m_preview; }
    CPushButton& GetPickButton() const { return m_editor.m_pickButton; }
    CEditBox& GetAnswerBox() const { return m_editor.m_answerBox; }
    CEditBox& GetScriptBox() const { return m_editor.m_scriptBox; }
    CPushButton& GetSaveButton() const { return m_editor.m_saveButton; }
    CPushButton& GetCancelButton() const { return m_editor.m_cancelButton; }
    CLabel& GetNameLabel() const { return m_editor.m_nameLabel; }
    CLabel& GetFileLabel() const { return m_editor.m_fileLabel; }
    CLabel& GetAnswerLabel() const { return m_editor.m_answerLabel; }
    CLabel& GetScriptLabel() const { return m_editor.m_scriptLabel; }
    // A read-only reference to the editor's own record, so it shows the record as it stands at
    // each read.
    const CQuizQuestionRecord& GetQuestion() const { return m_editor.m_question; }

private:
    CQuizEditor& m_editor;
};
