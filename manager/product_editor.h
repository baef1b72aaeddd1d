#pragma once

#include "data/product_record.h"
#include "manager/editor_page.h"
#include "manager/stored_text_field.h"
#include "platform/controls/button_base.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit_box.h"
#include "platform/controls/label.h"
#include "widgets/media_preview.h"
#include "widgets/playable_picks.h"

#include <array>
#include <cstdint>
#include <string>

// The data manager's page of products: the stored products listed on the left, one product
// edited on the right (name, background, price, layout with its demo of the five slots, live
// script). Outcomes go to the data manager's status bar through EVT_EDITOR_STATUS.
class CProductEditor : public CEditorPage {
public:
    CProductEditor();
    ~CProductEditor() override;
    CProductEditor(const CProductEditor&) = delete;
    CProductEditor& operator=(const CProductEditor&) = delete;

    // The eight layout names with their numbers; item 0 selected.
    void FillLayoutNames();
    // Takes the layout box's selection as the product's layout and arranges the demo by it.
    int ApplyLayout(CObjectBase& sender, int tag);
    // Back to a new, empty product.
    void ResetFields();
    // A picture or video for a slot; empty when the streamer cancelled.
    std::string PickMediaFile(const CWinControl& owner);

    int OnCreate(CObjectBase& sender, int tag);
    int OnResize(CObjectBase& sender, int tag);
    int OnFieldEdited(CObjectBase& sender, int tag);
    int OnBackgroundClicked(CObjectBase& sender, int tag);
    int OnButtonClicked(CObjectBase& sender, int tag);
    // Tags are the button tags minus 10: 11-15 pick a slot, 16-20 clear one, 21 save,
    // 22 cancel, 23 background.
    void OnButton(int action);

    // Tests reach the controls and the edited record through their own probe.
    friend class CProductEditorProbe;

protected:
    void OpenRow(std::int32_t id) override;
    void ForgetDeletedRows(const CIntArray& ids) override;

private:
    // Tag 0 before the window exists, the real tags from its creation on.
    void BindControlEvents(bool created);
    void PickBackground(const CWinControl& owner);
    void SaveProduct();
    void ArrangeDemo(int way);

    CLabel m_nameCaption;
    CEditBox m_nameBox;
    CLabel m_backgroundCaption;
    CPanel m_backgroundBox;
    CPushButton m_backgroundButton;
    CLabel m_priceCaption;
    CEditBox m_priceBox;
    CLabel m_layoutCaption;
    CComboBox m_layoutBox;
    CLabel m_demoCaption;
    CMediaPreview m_mainPreview;
    CMediaPreview m_onePreview;
    CMediaPreview m_twoPreview;
    CMediaPreview m_threePreview;
    CMediaPreview m_fourPreview;
    std::array<CMediaPreview*, 5> m_previews{};
    std::array<CPushButton, 5> m_pickButtons;
    std::array<CPushButton, 5> m_clearButtons;
    CLabel m_scriptCaption;
    CEditBox m_scriptBox;
    CPushButton m_saveButton;
    CPushButton m_cancelButton;
    CStoredTextField m_nameField{m_nameBox, "名称"};
    CStoredTextField m_priceField{m_priceBox, "价格"};
    CStoredTextField m_scriptField{m_scriptBox, "文案"};
    CProductRecord m_product;
    // One per slot, declared last: gone first, so no answer comes to an editor being destroyed.
    std::array<CPlayablePick, 5> m_videoPicks;
};
