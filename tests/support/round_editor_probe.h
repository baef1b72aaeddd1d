/*
 * Gives tests references to both parts of the round editor: the round's date, number, name, item
 * list and list buttons, and the prize form with its picture, value and add and cancel buttons,
 * plus the notes and save. Only a reference is held, so the editor must outlive the probe.
 */
#pragma once

#include "manager/round_editor.h"

// What only tests read of the round editor: its controls and what it edits, reached by reference.
class CNineGridRoundEditorProbe {
public:
    explicit CNineGridRoundEditorProbe(CNineGridRoundEditor& editor) : m_editor(editor) {}

    CDatePicker& GetDatePicker() const { return m_editor.m_datePicker; }
    CEditBox& GetRoundNumberBox() const { return m_editor.m_roundNumberBox; }
    CEditBox& GetRoundNameBox() const { return m_editor.m_roundNameBox; }
    CListView& GetItemList() const { return m_editor.m_itemList; }
    CPushButton& GetDeleteButton() const { return m_editor.m_deleteButton; }
    CPushButton& GetEditButton() const { return m_editor.m_editButton; }
    CPushButton& GetClearAllButton() const { return m_editor.m_clearAllButton; }
    CEditBox& GetItemNameBox() const { return m_editor.m_itemNameBox; }
    CMediaPreview& GetPicturePreview() const { return m_editor.m_picturePreview; }
    CPushButton& GetPickPictureButton() const { return m_editor.m_pickPictureButton; }
    CEditBox& GetValueBox() const { return m_editor.m_valueBox; }
    CPushButton& GetAddButton() const { return m_editor.m_addButton; }
    // This is the prize form's cancel; GetRoundCancelButton is the round's own, so a test picks
    // the button of the part it exercises.
    CPushButton& GetPrizeCancelButton() const { return m_editor.m_prizeCancelButton; }
    CEditBox& GetNotesBox() const { return m_editor.m_notesBox; }
    CPushButton& GetSaveButton() const { return m_editor.m_saveButton; }
    CPushButton& GetRoundCancelButton() const { return m_editor.m_roundCancelButton; }
    // Two records are exposed: the round being edited and, through GetPrize, the prize item being
    // composed apart from it.
    const CNineGridRoundRecord& GetRound() const { return m_editor.m_round; }
    const CNineGridPrizeItem& GetPrize() const { return m_editor.m_prize; }

private:
    CNineGridRoundEditor& m_editor;
};
