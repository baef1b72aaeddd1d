/*
 * Gives tests references to the product editor's live controls and to the record it edits, so a
 * test types, clicks and reads on the real widgets. It holds only a reference, so the editor must
 * outlive the probe.
 */
#pragma once

#include "manager/product_editor.h"

// What only tests read of the product editor: its controls and what it edits, reached by reference.
class CProductEditorProbe {
public:
    explicit CProductEditorProbe(CProductEditor& editor) : m_editor(editor) {}

    CEditBox& GetNameBox() const { return m_editor.m_nameBox; }
    CEditBox& GetPriceBox() const { return m_editor.m_priceBox; }
    CEditBox& GetScriptBox() const { return m_editor.m_scriptBox; }
    CPanel& GetBackgroundBox() const { return m_editor.m_backgroundBox; }
    CPushButton& GetBackgroundButton() const { return m_editor.m_backgroundButton; }
    CComboBox& GetLayoutBox() const { return m_editor.m_layoutBox; }
    // The index into the preview pointers is unchecked and the result is dereferenced, so slot
    // must name a preview that exists.
    CMediaPreview& GetSlotPreview(int slot) const { return *m_editor.m_previews[slot]; }
    CPushButton& GetPickButton(int slot) const { return m_editor.m_pickButtons[slot]; }
    CPushButton& GetClearButton(int slot) const { return m_editor.m_clearButtons[slot]; }
    CPushButton& GetSaveButton() const { return m_editor.m_saveButton; }
    CPushButton& GetCancelButton() const { return m_editor.m_cancelButton; }
    // A reference, not a snapshot: it shows whatever the editor's record holds at each read.
    const CProductRecord& GetProduct() const { return m_editor.m_product; }

private:
    CProductEditor& m_editor;
};
