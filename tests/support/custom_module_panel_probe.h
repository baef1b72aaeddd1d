/*
 * Hands tests references to the custom module panel's radio buttons, edits, buttons, preview and
 * caption, with read-only access to the module it builds; the probe keeps only a reference, so the
 * panel must outlive it.
 */
#pragma once

#include "controller/custom_module_panel.h"

// What only tests read of the custom module panel: its controls, reached by reference.
class CCustomModulePanelProbe {
public:
    explicit CCustomModulePanelProbe(CCustomModulePanel& panel) : m_panel(panel) {}

    // Only the module is read-only; every control, the caption label included, comes back mutable.
    const CCustomModule& GetModule() const { return m_panel.m_module; }
    CLabel& GetCaptionLabel() const { return m_panel.m_caption; }
    CRadioButton& GetTextRadio() const { return m_panel.m_textRadio; }
    CRadioButton& GetPictureRadio() const { return m_panel.m_pictureRadio; }
    CRadioButton& GetVideoRadio() const { return m_panel.m_videoRadio; }
    CEditBox& GetTextEdit() const { return m_panel.m_textEdit; }
    CMediaPreview& GetPreview() const { return m_panel.m_preview; }
    CPushButton& GetFontButton() const { return m_panel.m_fontButton; }
    CColorButton& GetColorButton() const { return m_panel.m_colorButton; }
    CPushButton& GetPictureButton() const { return m_panel.m_pictureButton; }
    CPushButton& GetVideoButton() const { return m_panel.m_videoButton; }
    CEditBox& GetWidthEdit() const { return m_panel.m_widthEdit; }
    CEditBox& GetHeightEdit() const { return m_panel.m_heightEdit; }
    CPushButton& GetAddButton() const { return m_panel.m_addButton; }
    CPushButton& GetCancelButton() const { return m_panel.m_cancelButton; }
    CPushButton& GetClearButton() const { return m_panel.m_clearButton; }

private:
    // As a reference member, it lets the probe see later changes to the panel, and it cannot be
    // pointed at another panel after construction.
    CCustomModulePanel& m_panel;
};
