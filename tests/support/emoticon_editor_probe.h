/*
 * Hands tests references to the emoticon editor's frame, edit boxes, radio buttons, GIF view,
 * sound panel and buttons, so each getter reflects the editor's current state; the probe must not
 * outlive the editor it refers to.
 */
#pragma once

#include "controller/emoticon_editor.h"

// What only tests read of the emoticon editor: its controls, reached by reference.
class CEmoticonEditorProbe {
public:
    explicit CEmoticonEditorProbe(CEmoticonEditor& editor) : m_editor(editor) {}

    CGroupBox& GetFrame() const { return m_editor.m_frame; }
    CEditBox& GetNameEdit() const { return m_editor.m_nameEdit; }
    // The GIF label alone comes back const, so tests may read it but not change it through the
    // probe.
    const CLabel& GetGifLabel() const { return m_editor.m_gifLabel; }
    CGifView& GetGifView() const { return m_editor.m_gifView; }
    CPushButton& GetGifButton() const { return m_editor.m_gifButton; }
    CPanel& GetSoundPicture() const { return m_editor.m_soundPicture; }
    CPushButton& GetSoundButton() const { return m_editor.m_soundButton; }
    CEditBox& GetScaleEdit() const { return m_editor.m_scaleEdit; }
    CColorButton& GetColorButton() const { return m_editor.m_colorButton; }
    CEditBox& GetDegreeEdit() const { return m_editor.m_degreeEdit; }
    CRadioButton& GetOnceRadio() const { return m_editor.m_onceRadio; }
    CRadioButton& GetCountRadio() const { return m_editor.m_countRadio; }
    CEditBox& GetCountEdit() const { return m_editor.m_countEdit; }
    CRadioButton& GetTimeRadio() const { return m_editor.m_timeRadio; }
    CEditBox& GetSecondsEdit() const { return m_editor.m_secondsEdit; }
    CPushButton& GetAddButton() const { return m_editor.m_addButton; }
    CPushButton& GetCancelButton() const { return m_editor.m_cancelButton; }

private:
    // Held by reference, so the probe copies none of the editor's controls and cannot be re-seated
    // to another editor.
    CEmoticonEditor& m_editor;
};
