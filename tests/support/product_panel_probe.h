#pragma once

#include "panels/product_panel.h"

// What only tests read of the product panel: its controls, reached by reference.
class CProductPanelProbe {
public:
    explicit CProductPanelProbe(CProductPanel& panel) : m_panel(panel) {}

    CPanel& GetRefreshPicture() const { return m_panel.m_refreshPicture; }
    CComboBox& GetProductBox() const { return m_panel.m_productBox; }
    CLabel& GetPriceLabel() const { return m_panel.m_priceLabel; }
    CLabel& GetLayoutCaption() const { return m_panel.m_layoutCaption; }
    CMediaPreview& GetBackgroundPreview() const { return m_panel.m_backgroundPreview; }
    // Slot previews in slot order (main, one, two, three, four).
    CMediaPreview& GetSlotPreview(int slot) const { return m_panel.m_slotPreviews.at(slot); }
    CEditBox& GetScriptBox() const { return m_panel.m_scriptBox; }
    const CProductRecord& GetProduct() const { return m_panel.m_product; }
    CProductDisplay& GetDisplay() const { return m_panel.m_display; }

private:
    CProductPanel& m_panel;
};
