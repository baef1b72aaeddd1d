#pragma once

#include "data/nine_grid_round_record.h"
#include "manager/editor_page.h"
#include "manager/stored_text_field.h"
#include "platform/controls/button_base.h"
#include "platform/controls/date_picker.h"
#include "platform/controls/edit_box.h"
#include "platform/controls/group_box.h"
#include "platform/controls/label.h"
#include "platform/controls/list_view.h"
#include "widgets/media_preview.h"

#include <cstdint>
#include <string>

// The prize being edited on the round page: a new one (row index -1) or the prize of a row of
// the prize list.
class CNineGridPrizeItem : public CObjectBase {
public:
    std::int32_t rowIndex = -1;
    std::string name;
    std::string imagePath;
    double value = 0;

    void Reset();
    std::string GetImagePath() const { return imagePath; }
    bool operator==(const CNineGridPrizeItem& other) const;
};

// The data manager's page of nine-grid rounds: the stored rounds listed on the left, one round
// (day, number, name, at least eight prizes, notes) edited on the right.
class CNineGridRoundEditor : public CEditorPage {
public:
    // Button tags.
    static constexpr int TAG_PRIZE_DELETE = 10;
    static constexpr int TAG_PRIZE_EDIT = 11;
    static constexpr int TAG_PICK_PICTURE = 21;
    static constexpr int TAG_PRIZE_ADD = 31;
    static constexpr int TAG_SAVE = 41;
    static constexpr int TAG_PRIZE_CLEAR_ALL = 91;
    static constexpr int TAG_PRIZE_CANCEL = 92;
    static constexpr int TAG_ROUND_CANCEL = 93;

    CNineGridRoundEditor();
    ~CNineGridRoundEditor() override;
    CNineGridRoundEditor(const CNineGridRoundEditor&) = delete;
    CNineGridRoundEditor& operator=(const CNineGridRoundEditor&) = delete;

    void ResetRound();
    int UpdateItemButtons(CObjectBase& sender, int tag);
    void UpdateItemButtonsByRows();

    int OnCreate(CObjectBase& sender, int tag);
    int OnResize(CObjectBase& sender, int tag);
    int OnDateChanged(CObjectBase& sender, int tag);
    int OnItemDoubleClick(CObjectBase& sender, int tag);
    int OnButton(CObjectBase& sender, int tag);

    // Tests reach the controls and the edited record through their own probe.
    friend class CNineGridRoundEditorProbe;

protected:
    void LayOutBesideList(int left, int top, int width, int height) override;
    void OpenRow(std::int32_t id) override;
    void ForgetDeletedRows(const CIntArray& ids) override;

private:
    // Tag 0 before the window exists, the real tags from its creation on.
    void BindControlEvents(bool created);
    void RefreshItemButtons();
    std::int32_t ProposeRoundNumber() const;
    void ShowProposedRoundNumber();
    void PickPicture();
    void AddPrize();
    void LoadPrize(int row);
    void DeletePrize();
    void ClearPrizes();
    void CancelPrize();
    void SaveRound();
    void ClearRecord();

    CDatePicker m_datePicker;
    CLabel m_dateCaption;
    CLabel m_roundNumberCaption;
    CEditBox m_roundNumberBox;
    CLabel m_roundNameCaption;
    CEditBox m_roundNameBox;
    CGroupBox m_prizeGroup;
    CLabel m_prizeCaption; // the group's caption, in lines as wide as the group
    CListView m_itemList;
    CPushButton m_deleteButton;
    CPushButton m_editButton;
    CPushButton m_clearAllButton;
    CLabel m_itemNameCaption;
    CEditBox m_itemNameBox;
    CLabel m_pictureCaption;
    CMediaPreview m_picturePreview;
    CPushButton m_pickPictureButton;
    CLabel m_valueCaption;
    CEditBox m_valueBox;
    CPushButton m_addButton;
    CPushButton m_prizeCancelButton;
    CLabel m_notesCaption;
    CEditBox m_notesBox;
    CPushButton m_saveButton;
    CPushButton m_roundCancelButton;
    CStoredTextField m_roundNameField{m_roundNameBox, "局名称"};
    CStoredTextField m_itemNameField{m_itemNameBox, "名称"};
    CStoredTextField m_valueField{m_valueBox, "价值"};
    CStoredTextField m_notesField{m_notesBox, "说明"};
    CNineGridPrizeItem m_prize;
    CNineGridRoundRecord m_round;
};
