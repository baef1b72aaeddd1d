#pragma once

#include "platform/controls/button_base.h"
#include "platform/controls/checked_list_box.h"
#include "platform/controls/edit_box.h"
#include "platform/controls/group_box.h"
#include "platform/controls/label.h"
#include "platform/controls/panel_base.h"
#include "platform/controls/radio_button.h"
#include "platform/core/event_target.h"
#include "util/sql_statement.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The _ids of the checked rows of a list, top to bottom.
using CIntArray = std::vector<std::int32_t>;

// Events of the query list panel, raised to the editor page that holds it.
// At the end of every list query: the status text ("计检索到3道题目" ...).
inline constexpr CEventKey<const std::string&> EVT_LIST_STATUS{EVT_PROGRAM_BASE + 500};
// "查询" clicked (by the streamer, a filter button or a keyword change): run the page's query.
inline constexpr CEventKey<> EVT_LIST_QUERY{EVT_PROGRAM_BASE + 501};
// After every layout: the panel's left, top, width and height in its parent.
inline constexpr CEventKey<int, int, int, int> EVT_LIST_LAYOUT{EVT_PROGRAM_BASE + 502};
// "全部停用" (state 1) or "全部启用" (state 0) with rows checked: ids, the list, the state.
inline constexpr CEventKey<const CIntArray&, CCheckedListBox&, int> EVT_LIST_SET_STATE{
    EVT_PROGRAM_BASE + 503};
// "删除所选项" with rows checked: ids and the list (the owner removes the rows it deleted).
inline constexpr CEventKey<const CIntArray&, CCheckedListBox&> EVT_LIST_DELETE{EVT_PROGRAM_BASE +
                                                                               504};
// A row double-clicked: its _id.
inline constexpr CEventKey<int> EVT_LIST_OPEN{EVT_PROGRAM_BASE + 505};

// Command ids (and tags) of the panel's buttons.
inline constexpr int IDB_LIST_QUERY = 100;
inline constexpr int IDB_LIST_DELETE = 101;
inline constexpr int IDB_LIST_DISABLE = 102;
inline constexpr int IDB_LIST_ENABLE = 103;

inline constexpr const char* TEXT_LIST_GROUP_CAPTION = "数据查询:(双击表项进行修改)";

// What one editor page lists: its table, the name, state and time columns, the row labels of
// the two states and the status text around the count.
struct CQueryListConfig {
    const char* table = "";
    const char* nameColumn = "";
    const char* stateColumn = "";
    const char* timeColumn = "";
    const char* enabledLabel = "";
    const char* disabledLabel = "";
    const char* statusPrefix = "";
    const char* statusSuffix = "";
};

// The search-and-select list on the left of each data manager page: five filter buttons, a
// keyword that searches as the streamer types, a check list of the table's rows (text
// "name[state]", data the row's _id, newest first) and bulk buttons for the checked rows. It owns
// no data; the page runs its own list query and does the real work on the panel's events.
class CQueryListPanel : public CPanelBase {
public:
    static constexpr int FILTER_ALL = 1;
    static constexpr int FILTER_TODAY = 2;
    static constexpr int FILTER_PAST = 3;
    static constexpr int FILTER_DISABLED = 4;
    static constexpr int FILTER_ENABLED = 5;
    static constexpr int FILTER_COUNT = 5;

    static const CQueryListConfig CONFIG_QUESTIONS;
    static const CQueryListConfig CONFIG_ROUNDS;
    static const CQueryListConfig CONFIG_COURSES;
    static const CQueryListConfig CONFIG_PRODUCTS;

    CQueryListPanel();
    ~CQueryListPanel() override;
    CQueryListPanel(const CQueryListPanel&) = delete;
    CQueryListPanel& operator=(const CQueryListPanel&) = delete;

    // The list query of a page's configuration: replaces the rows and raises EVT_LIST_STATUS.
    void RunListQuery(const CQueryListConfig& config);

    int OnCreate(CObjectBase& sender, int tag);
    int OnResize(CObjectBase& sender, int tag);
    int OnFilterClicked(CObjectBase& sender, int tag);
    int OnKeywordChanged(CObjectBase& sender, int tag);
    int OnButton(CObjectBase& sender, int tag);
    int OnRowOpen(CObjectBase& sender, int tag);
    int OnRowSelected(CObjectBase& sender, int tag);
    int OnRowChecked(CObjectBase& sender, int tag);
    int OnSelectAll(CObjectBase& sender, int tag);

    // Enables "全选" and the bulk buttons for a freshly filled list and resets the count.
    void UpdateButtons();
    void RaiseStatusText(const std::string& text);

    // The group box, which the round page renames.
    CGroupBox& GetGroupBox() { return m_groupBox; }
    // Tests reach the other controls through their own probe; the program lays them out itself.
    friend class CQueryListPanelProbe;

private:
    // The tag of the first checked filter button, 0 when none is checked.
    int FindCheckedFilter() const;
    void UpdateBulkButtonsFromCount();
    void RaiseBulkAction(int command);

    CGroupBox m_groupBox;
    std::array<CRadioButton, FILTER_COUNT> m_filterButtons;
    CLabel m_keywordLabel;
    CEditBox m_keywordBox;
    CPushButton m_queryButton;
    CCheckedListBox m_list;
    CCheckBox m_selectAllBox;
    CPushButton m_deleteButton;
    CPushButton m_disableButton;
    CPushButton m_enableButton;
    std::string m_fontText;
    int m_filterTag = 0;
    int m_checkedCount = 0;
    CEventTarget m_target;
};

// What the status bar says for a read the database refused (another program holds it, the
// file is damaged); empty for a read that went well, and without any database, which the start
// named already.
std::string DescribeRefusedRead(CSqlFailure failure);
