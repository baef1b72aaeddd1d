/*
 * Gives tests references to a nine grid panel's round record and controls through one probe that
 * holds the panel by reference. The panel must outlive the probe.
 */
#pragma once

#include "panels/nine_grid_panel.h"

// What only tests read of the nine grid panel: its controls, reached by reference.
class CNineGridPanelProbe {
public:
    explicit CNineGridPanelProbe(CNineGridPanel& panel) : m_panel(panel) {}

    // Only the round comes back as a const reference, so a test can read it but not alter it
    // through the probe. Every getter below returns a mutable control.
    const CNineGridRoundRecord& GetRound() const { return m_panel.m_round; }
    CDatePicker& GetDatePicker() const { return m_panel.m_datePicker; }
    CComboBox& GetRoundCombo() const { return m_panel.m_roundCombo; }
    CPanel& GetRefreshPicture() const { return m_panel.m_refreshPicture; }
    CLabel& GetNameCaption() const { return m_panel.m_nameCaption; }
    CEditBox& GetNameBox() const { return m_panel.m_nameBox; }
    CNineGridPrizeStrip& GetPrizeStrip() const { return m_panel.m_prizeStrip; }
    CComboBox& GetDrawModeCombo() const { return m_panel.m_drawModeCombo; }
    CPushButton& GetMountButton() const { return m_panel.m_mountButton; }
    CPushButton& GetDrawButton() const { return m_panel.m_drawButton; }
    CPushButton& GetNextButton() const { return m_panel.m_nextButton; }
    CPushButton& GetClearButton() const { return m_panel.m_clearButton; }

private:
    CNineGridPanel& m_panel;
};
