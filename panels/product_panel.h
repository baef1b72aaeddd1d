#pragma once

#include "data/product_record.h"
#include "displays/product_display.h"
#include "platform/controls/button_base.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit_box.h"
#include "platform/controls/label.h"
#include "platform/controls/panel_base.h"
#include "platform/core/event_target.h"
#include "widgets/media_preview.h"

#include <array>
#include <cstdint>
#include <string_view>

class CLiveRoomStage;

// Fills the box with the products on air, by _id in the given direction ("ASC"), after the
// placeholder "选择商品" (data -1): text spname, data _id. True once the query ran.
CSqlFailure FillProductCombo(std::string_view direction, CComboBox& box);

// The controller's panel of the product-selling mode: the streamer picks a stored product, checks
// its price, pictures, layout and script, then puts it into the live room, steps through the
// products or takes the product out again.
class CProductPanel : public CPanelBase {
public:
    // The live room the panel draws in and clears; set by the form that hosts it.
    void SetLiveRoom(CLiveRoomStage* room) { m_room = room; }

    // Button tags, in the row's order.
    static constexpr int BUTTON_SHOW = 1;
    static constexpr int BUTTON_LOCK = 2;
    static constexpr int BUTTON_CLEAR = 3;
    static constexpr int BUTTON_PREVIOUS = 4;
    static constexpr int BUTTON_NEXT = 5;
    static constexpr int BUTTON_COUNT = 5;

    CProductPanel();
    ~CProductPanel() override;
    CProductPanel(const CProductPanel&) = delete;
    CProductPanel& operator=(const CProductPanel&) = delete;

    int OnCreate(CObjectBase& sender, int tag);
    int OnRefresh(CObjectBase& sender, int tag);
    int OnProductSelected(CObjectBase& sender, int tag);
    int OnButton(CObjectBase& sender, int tag);

    // Refills the product box, selects the placeholder and sets the buttons.
    void ReloadProducts();
    // Loads the product into the record, the previews, the price and the script; false when the
    // product is gone (the panel then shows no product).
    bool LoadProduct(std::int32_t id);
    void ShowImagePreviews();
    void DrawLayoutPreview();
    void UpdateButtons();

    // Tag 1 to 5.
    CPushButton& GetButton(int tag) { return m_buttons.at(tag - 1); }
    // Tests reach the controls through their own probe; the program lays them out itself.
    friend class CProductPanelProbe;

private:
    // Puts the record's product on the canvas; true when the display took it.
    bool ShowProduct();
    void StepTo(int index);

    CLiveRoomStage* m_room = nullptr;
    CPanel m_refreshPicture;
    CComboBox m_productBox;
    CLabel m_priceLabel;
    CLabel m_backgroundCaption;
    CLabel m_layoutCaption;
    CLabel m_scriptCaption;
    CMediaPreview m_backgroundPreview;
    std::array<CMediaPreview, 5> m_slotPreviews;
    CEditBox m_scriptBox;
    std::array<CPushButton, BUTTON_COUNT> m_buttons;
    CProductRecord m_product;
    CProductDisplay m_display;
    CEventTarget m_target;
};
