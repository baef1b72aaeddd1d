/*
 * Lets tests reach the query list panel's filter radios, keyword controls, checked list and bulk
 * buttons by reference, with two counters read by value. Only a reference to the panel is kept, so
 * the panel must outlive the probe.
 */
#pragma once

#include "manager/query_list_panel.h"

// What only tests read of the query list panel: its controls and counts, reached by reference.
class CQueryListPanelProbe {
public:
    explicit CQueryListPanelProbe(CQueryListPanel& panel) : m_panel(panel) {}

    // Tags count from 1, so tag 1 is the first button; at() throws std::out_of_range for a tag
    // outside the buttons.
    CRadioButton& GetFilterButton(int tag) const { return m_panel.m_filterButtons.at(tag - 1); }
    CLabel& GetKeywordLabel() const { return m_panel.m_keywordLabel; }
    CEditBox& GetKeywordBox() const { return m_panel.m_keywordBox; }
    CPushButton& GetQueryButton() const { return m_panel.m_queryButton; }
    CCheckedListBox& GetList() const { return m_panel.m_list; }
    CCheckBox& GetSelectAllBox() const { return m_panel.m_selectAllBox; }
    CPushButton& GetDeleteButton() const { return m_panel.m_deleteButton; }
    CPushButton& GetDisableButton() const { return m_panel.m_disableButton; }
    CPushButton& GetEnableButton() const { return m_panel.m_enableButton; }
    int GetFilterTag() const { return m_panel.m_filterTag; }
    int GetCheckedCount() const { return m_panel.m_checkedCount; }

private:
    CQueryListPanel& m_panel;
};
