/*
 * Implements a reusable list panel: filter radio buttons, a keyword box and a query button above a
 * checkable list, with select-all and three bulk buttons below. The query button only raises
 * EVT_LIST_QUERY, and RunListQuery, given a CQueryListConfig naming the table and columns, fills
 * the list with each row's name and state label, keeping its _id as item data. Double-clicks raise
 * EVT_LIST_OPEN with a row's id, the bulk buttons raise EVT_LIST_DELETE or EVT_LIST_SET_STATE with
 * the checked ids, and status texts go out as EVT_LIST_STATUS. Handlers are first bound with tag 0
 * and rebound with their real tags in OnCreate once the controls exist.
 */
#include "manager/query_list_panel.h"

#include "data/live_database.h"
#include "util/date_stamps.h"
#include "util/font_text.h"
#include "util/sql_builder.h"
#include "util/text_helpers.h"
#include "util/utf16.h"
#include "widgets/auto_layout.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Index i is the caption for filter tag i + 1, the number OnFilterClicked and FindCheckedFilter
// use.
constexpr const char* FILTER_CAPTIONS[CQueryListPanel::FILTER_COUNT] = {"全部", "今天", "往期",
                                                                        "停用", "启用"};

// Counts UTF-16 units, so each Chinese character of a caption counts as one character width.
int CountCaptionUnits(const CWinControl& control) {
    return static_cast<int>(CountUtf16Units(control.GetText()));
}

} // namespace

// Each configuration names a table and the columns RunListQuery reads from it, plus the state
// labels and status texts it shows.
const CQueryListConfig CQueryListPanel::CONFIG_QUESTIONS{
    "live_subject", "title", "substate", "subtime", "启用", "停用", "计检索到", "道题目"};
const CQueryListConfig CQueryListPanel::CONFIG_ROUNDS{"live_ju", "juname", "justate",   "juday",
                                                      "启用",    "停用",   "共检索到:", "个局设置"};
const CQueryListConfig CQueryListPanel::CONFIG_COURSES{"live_edu", "eduname", "edustate", "edutime",
                                                       "启用",     "停用",    "计检索到", "个课程"};
const CQueryListConfig CQueryListPanel::CONFIG_PRODUCTS{"live_sps", "spname", "spstate",  "sptime",
                                                        "可播",     "停播",   "计检索到", "个商品"};

CQueryListPanel::CQueryListPanel() : m_target(this) {
    Bind(EVT_CREATED, m_target, &CQueryListPanel::OnCreate);
    Bind(EVT_RESIZED, m_target, &CQueryListPanel::OnResize);
    m_keywordLabel.SetText("关键词:");
    m_queryButton.SetText("查询");
    m_selectAllBox.SetText("全选");
    m_deleteButton.SetText("删除所选项");
    m_disableButton.SetText("全部停用");
    m_enableButton.SetText("全部启用");
    m_keywordLabel.SetAlignment(CLabel::ALIGN_RIGHT);
    m_list.SetExtendedSelection(false);

    m_keywordBox.Bind(EVT_TEXT_CHANGED, m_target, &CQueryListPanel::OnKeywordChanged, 0);
    m_queryButton.Bind(EVT_CLICKED, m_target, &CQueryListPanel::OnButton, 0);
    m_list.Bind(EVT_LBUTTON_DBLCLK, m_target, &CQueryListPanel::OnRowOpen, 0);
    m_list.Bind(EVT_SELECTION_CHANGED, m_target, &CQueryListPanel::OnRowSelected, 0);
    m_list.Bind(EVT_CHECK_CHANGED, m_target, &CQueryListPanel::OnRowChecked, 0);
    m_selectAllBox.Bind(EVT_CLICKED, m_target, &CQueryListPanel::OnSelectAll, 0);
    m_deleteButton.Bind(EVT_CLICKED, m_target, &CQueryListPanel::OnButton, 0);
    m_disableButton.Bind(EVT_CLICKED, m_target, &CQueryListPanel::OnButton, 0);
    m_enableButton.Bind(EVT_CLICKED, m_target, &CQueryListPanel::OnButton, 0);
}

CQueryListPanel::~CQueryListPanel() {
    m_target.Detach();
}

int CQueryListPanel::OnCreate(CObjectBase&, int) {
    // A window made again (the data manager opened anew) starts like the first one: the
    // keyword box is emptied while its handler cannot run a query yet.
    m_keywordBox.Bind(EVT_TEXT_CHANGED, m_target, &CQueryListPanel::OnKeywordChanged, 0);
    m_keywordBox.SetText("");
    m_list.Clear();
    m_selectAllBox.SetChecked(false);
    m_filterTag = 0;
    m_checkedCount = 0;

    m_fontText = GetDefaultFontText();
    m_groupBox.SetFont(m_fontText);
    for (auto& button : m_filterButtons)
        button.SetFont(m_fontText);
    m_keywordLabel.SetFont(m_fontText);
    m_keywordBox.SetFont(m_fontText);
    m_queryButton.SetFont(m_fontText);
    m_list.SetFont(m_fontText);
    m_selectAllBox.SetFont(m_fontText);
    m_deleteButton.SetFont(m_fontText);
    m_disableButton.SetFont(m_fontText);
    m_enableButton.SetFont(m_fontText);

    m_groupBox.SetText(TEXT_LIST_GROUP_CAPTION);
    m_groupBox.Create(*this, 0, 0, 1, 1);
    for (int i = 0; i < FILTER_COUNT; ++i) {
        CRadioButton& button = m_filterButtons[i];
        button.SetText(FILTER_CAPTIONS[i]);
        // Only the Today filter starts checked, so the first query lists today's rows.
        button.SetChecked(i + 1 == FILTER_TODAY);
        button.Create(m_groupBox, 0, 0, 1, 1);
        button.Bind(EVT_CLICKED, m_target, &CQueryListPanel::OnFilterClicked, i + 1);
    }
    m_keywordLabel.Create(m_groupBox, 0, 0, 1, 1);
    m_keywordBox.Create(m_groupBox, 0, 0, 1, 1);
    m_queryButton.Create(m_groupBox, 0, 0, 1, 1);
    m_list.Create(m_groupBox, 0, 0, 1, 1);
    m_selectAllBox.Create(m_groupBox, 0, 0, 1, 1);
    m_deleteButton.Create(m_groupBox, 0, 0, 1, 1);
    m_disableButton.Create(m_groupBox, 0, 0, 1, 1);
    m_enableButton.Create(m_groupBox, 0, 0, 1, 1);

    // Real tags from here on: the keyword box and list handlers act on 1, and the buttons carry
    // their command ids for OnButton.
    m_keywordBox.Bind(EVT_TEXT_CHANGED, m_target, &CQueryListPanel::OnKeywordChanged, 1);
    m_queryButton.Bind(EVT_CLICKED, m_target, &CQueryListPanel::OnButton, IDB_LIST_QUERY);
    m_list.Bind(EVT_LBUTTON_DBLCLK, m_target, &CQueryListPanel::OnRowOpen, 1);
    m_list.Bind(EVT_SELECTION_CHANGED, m_target, &CQueryListPanel::OnRowSelected, 1);
    m_list.Bind(EVT_CHECK_CHANGED, m_target, &CQueryListPanel::OnRowChecked, 1);
    m_selectAllBox.Bind(EVT_CLICKED, m_target, &CQueryListPanel::OnSelectAll, 1);
    m_deleteButton.Bind(EVT_CLICKED, m_target, &CQueryListPanel::OnButton, IDB_LIST_DELETE);
    m_disableButton.Bind(EVT_CLICKED, m_target, &CQueryListPanel::OnButton, IDB_LIST_DISABLE);
    m_enableButton.Bind(EVT_CLICKED, m_target, &CQueryListPanel::OnButton, IDB_LIST_ENABLE);

    // Starts with every bulk button disabled: the list is empty and no marks are counted.
    UpdateButtons();
    return 0;
}

int CQueryListPanel::OnResize(CObjectBase&, int) {
    // Runs only after OnCreate, since it moves controls that must already exist.
    if (!HasWindow() || !m_groupBox.HasWindow())
        return 0;
    const int cw = GetDefaultCharSize().width;
    const int lh = GetDefaultLineHeight(m_groupBox.GetText());

    m_keywordLabel.Move(20, lh + 45, 4 * cw, lh);
    const int keywordTop = m_keywordLabel.GetTop();
    m_keywordBox.Move(3 * cw + 40, keywordTop, 12 * cw, lh);
    const int queryLeft = m_keywordBox.GetLeft() + 12 * cw + 20;
    m_queryButton.Move(queryLeft, keywordTop, 3 * cw, lh);
    // The group box is as wide as the label, the 12-character keyword box and the query button
    // need: the query button starts at 15 * cw + 60, so with cw 8 it starts at 180 and the group
    // box is 180 + 24 + 10 = 214 wide.
    m_groupBox.Move(5, 5, queryLeft + 3 * cw + 10, GetClientHeight() - 10);

    // Three characters leave no room for a radio button's mark: each filter is as wide as its
    // mark and caption need, and the gaps between them shrink so that the row still ends 20
    // inside the group box.
    int filterWidth = 3 * cw;
    for (const CRadioButton& button : m_filterButtons)
        filterWidth = std::max(filterWidth, button.GetCaptionFitWidth());
    // With a 400 wide group box and filters 60 wide, the gap is (400 - 40 - 300) / 4 = 15, so the
    // five filters start at 20, 95, 170, 245 and 320 and the last ends at 380; a narrower box
    // clamps the gap to 0.
    const int filterGap = std::clamp(
        (m_groupBox.GetWidth() - 40 - FILTER_COUNT * filterWidth) / (FILTER_COUNT - 1), 0, 20);
    for (int i = 0; i < FILTER_COUNT; ++i)
        m_filterButtons[i].Move(20 + i * (filterWidth + filterGap), 30, filterWidth, lh);

    const int groupWidth = m_groupBox.GetWidth();
    const int groupHeight = m_groupBox.GetHeight();
    const int listTop = keywordTop + lh + 15;
    // The list's bottom ends lh + 30 above the group box's height, which leaves room for the
    // select-all and bulk row placed under it.
    m_list.Move(20, listTop, groupWidth - 40, groupHeight - 2 * lh - 45 - keywordTop);

    const int rowTop = m_list.GetTop() + m_list.GetHeight() + g_layoutGapY;
    // Select-all takes the larger of its caption plus one character and the width its mark and
    // caption need; each bulk button is its caption plus one character wide, placed g_layoutGapX
    // after the one before.
    m_selectAllBox.Move(m_list.GetLeft(), rowTop,
                        std::max((CountCaptionUnits(m_selectAllBox) + 1) * g_layoutCharWidth,
                                 m_selectAllBox.GetCaptionFitWidth()),
                        g_layoutLineHeight);
    CWinControl* previous = &m_selectAllBox;
    for (CPushButton* button : {&m_deleteButton, &m_disableButton, &m_enableButton}) {
        button->Move(previous->GetLeft() + previous->GetWidth() + g_layoutGapX, rowTop,
                     (CountCaptionUnits(*button) + 1) * g_layoutCharWidth, g_layoutLineHeight);
        previous = button;
    }

    // The panel keeps the group box's width whatever the owner gave it; setting it raises a
    // nested resize that finds everything in place already.
    SetSize(groupWidth + 10, groupHeight + 10);
    // The owner learns the panel's final bounds through EVT_LIST_LAYOUT and can place its own
    // controls around them.
    Raise(EVT_LIST_LAYOUT, GetLeft(), GetTop(), GetWidth(), GetHeight());
    return 0;
}

// Tags outside 1 to FILTER_COUNT, including the creation-time 0, are ignored. The other filters
// are unchecked, then the query button is clicked so the new filter runs at once; RunListQuery
// reads the checked button, not m_filterTag.
int CQueryListPanel::OnFilterClicked(CObjectBase&, int tag) {
    if (tag <= 0 || tag > FILTER_COUNT)
        return 0;
    for (int i = 0; i < FILTER_COUNT; ++i)
        if (i + 1 != tag)
            m_filterButtons[i].SetChecked(false);
    m_filterTag = tag;
    m_queryButton.Click();
    return 0;
}

int CQueryListPanel::OnKeywordChanged(CObjectBase&, int tag) {
    if (tag != 1)
        return 0;
    m_queryButton.Click();
    return 0;
}

// The query is passed on to the owner as EVT_LIST_QUERY; the three bulk commands gather the
// checked ids here.
int CQueryListPanel::OnButton(CObjectBase&, int tag) {
    switch (tag) {
    case IDB_LIST_QUERY:
        Raise(EVT_LIST_QUERY);
        break;
    case IDB_LIST_DELETE:
    case IDB_LIST_DISABLE:
    case IDB_LIST_ENABLE:
        RaiseBulkAction(tag);
        break;
    default:
        break;
    }
    return 0;
}

int CQueryListPanel::OnRowOpen(CObjectBase&, int tag) {
    if (tag != 1)
        return 0;
    // A double-click with no row selected raises nothing; otherwise the row's item data, the _id
    // RunListQuery stored, goes with the event.
    const int row = m_list.GetSelectedRow();
    if (row < 0)
        return 0;
    Raise(EVT_LIST_OPEN, m_list.GetItemData(row));
    return 0;
}

int CQueryListPanel::OnRowSelected(CObjectBase&, int) {
    return 0;
}

int CQueryListPanel::OnRowChecked(CObjectBase&, int tag) {
    if (tag != 1)
        return 0;
    const int row = m_list.GetSelectedRow();
    // The count is only a hint for the buttons: "全选" sets marks without counting them, so it
    // may go below zero, and the bulk actions read the marks themselves.
    m_checkedCount += (row >= 0 && m_list.IsChecked(row)) ? 1 : -1;
    UpdateBulkButtonsFromCount();
    return 0;
}

// The delete button is disabled before the marks are cleared and enabled after they are all set,
// so it ends matching the select-all box.
int CQueryListPanel::OnSelectAll(CObjectBase&, int tag) {
    if (tag != 1)
        return 0;
    const bool checked = m_selectAllBox.IsChecked();
    if (!checked)
        m_deleteButton.SetDisabled(true);
    m_list.SetAllChecked(checked);
    if (checked)
        m_deleteButton.SetDisabled(false);
    return 0;
}

// Called at creation, after each refill and after a bulk action: the mark count restarts at 0, so
// disable and enable stay off until a mark changes it, and delete needs a selected row.
void CQueryListPanel::UpdateButtons() {
    m_checkedCount = 0;
    const bool empty = m_list.GetCount() == 0;
    m_selectAllBox.SetDisabled(empty);
    m_deleteButton.SetDisabled(empty || m_list.GetSelectedRow() < 0);
    m_disableButton.SetDisabled(empty || m_checkedCount == 0);
    m_enableButton.SetDisabled(empty || m_checkedCount == 0);
}

// Any nonzero count, negative included, enables all three bulk buttons.
void CQueryListPanel::UpdateBulkButtonsFromCount() {
    const bool none = m_checkedCount == 0;
    m_deleteButton.SetDisabled(none);
    m_disableButton.SetDisabled(none);
    m_enableButton.SetDisabled(none);
}

void CQueryListPanel::RaiseStatusText(const std::string& text) {
    Raise(EVT_LIST_STATUS, text);
}

// Ids come from the marks themselves, not m_checkedCount; with no marks nothing is raised. Disable
// sends state 1 and enable state 0, the values the Disabled and Enabled filters query.
void CQueryListPanel::RaiseBulkAction(int command) {
    CIntArray ids;
    for (int row = 0; row < m_list.GetCount(); ++row)
        if (m_list.IsChecked(row))
            ids.push_back(m_list.GetItemData(row));
    if (ids.empty())
        return;
    if (command == IDB_LIST_DELETE)
        Raise(EVT_LIST_DELETE, ids, m_list);
    else
        Raise(EVT_LIST_SET_STATE, ids, m_list, command == IDB_LIST_DISABLE ? 1 : 0);
    m_selectAllBox.SetChecked(false);
    UpdateButtons();
}

int CQueryListPanel::FindCheckedFilter() const {
    for (int i = 0; i < FILTER_COUNT; ++i)
        if (m_filterButtons[i].IsChecked())
            return i + 1;
    return 0;
}

// Conditions use ? placeholders, bound afterwards from 1 in the order they were added. With Today
// and a keyword on the products config the condition is sptime>=? and sptime<=? and spname like
// '%'||?||'%', bound with today's start, today's end and the trimmed keyword as 1, 2 and 3. Tags
// with no case, including 0, add no condition.
void CQueryListPanel::RunListQuery(const CQueryListConfig& config) {
    const std::string time = config.timeColumn;
    const std::string state = config.stateColumn;
    const int filter = FindCheckedFilter();
    std::string where;
    switch (filter) {
    case FILTER_TODAY:
        where = time + ">=? and " + time + "<=?";
        break;
    case FILTER_PAST:
        where = time + "<?";
        break;
    case FILTER_DISABLED:
        where = state + "=1";
        break;
    case FILTER_ENABLED:
        where = state + "=0";
        break;
    default:
        break;
    }
    // The keyword travels as a parameter: a quote in it is just a character, while "%" and "_"
    // still act as LIKE wildcards.
    const std::string rawKeyword = m_keywordBox.GetText();
    // Blankness is judged on the raw text but the trimmed text is bound, so spaces around a
    // keyword take no part in the match.
    const bool hasKeyword = !IsBlankText(rawKeyword);
    if (hasKeyword) {
        if (!where.empty())
            where += " and ";
        where += std::string(config.nameColumn) + " like '%'||?||'%'";
    }

    CSqlColumnList columns;
    columns.Add("_id").Add(config.nameColumn).Add(config.stateColumn);
    CSqlStatement statement = g_liveDatabase.RunQuery(
        BuildSqlStatement("SELECT", config.table, columns, where, "_id DESC"));
    int parameter = 1;
    if (filter == FILTER_TODAY) {
        statement.BindInt64(GetTodayStartStamp(), parameter++);
        statement.BindInt64(GetTodayEndStamp(), parameter++);
    } else if (filter == FILTER_PAST) {
        statement.BindInt64(GetTodayStartStamp(), parameter++);
    }
    if (hasKeyword)
        statement.BindText(TrimText(rawKeyword), parameter++);

    // The rows are gathered first and handed over at once: the list then redraws once per
    // query, not once per row, which keeps a keystroke over a whole table quick.
    std::vector<CCheckedListItem> rows;
    const std::string enabledSuffix = std::string("[") + config.enabledLabel + "]";
    const std::string disabledSuffix = std::string("[") + config.disabledLabel + "]";
    while (statement.Step() == SQL_STEP_ROW) {
        const int rowState = statement.ColumnInt(2);
        // A row is one line: a stored name of a million characters, laid out whole, stalled
        // every paint of the list.
        std::string text = CutTextForLine(statement.ColumnText(1));
        if (rowState == 0)
            text += enabledSuffix;
        else if (rowState == 1)
            text += disabledSuffix;
        else
            text += "[" + std::to_string(rowState) + "]";
        // Each item keeps the row's _id as its data and starts unchecked; a state other than 0 or
        // 1 shows as its number, such as [2].
        rows.push_back({std::move(text), statement.ColumnInt(0), false});
    }
    const CSqlFailure failure = statement.GetFailure();
    statement.Finalize();
    // A read the database refused says so and keeps the rows shown: an empty list would read as
    // if the content were gone. Without any database the list is empty, as the start named the
    // file that could not be opened.
    if (const std::string refusal = DescribeRefusedRead(failure); !refusal.empty()) {
        RaiseStatusText(refusal);
        return;
    }
    // The status reads as the config's prefix, the count and its suffix, so twelve products give
    // 计检索到12个商品.
    const int count = static_cast<int>(rows.size());
    m_list.SetItems(std::move(rows));
    UpdateButtons();
    RaiseStatusText(config.statusPrefix + std::to_string(count) + config.statusSuffix);
}

// A missing database maps to an empty text, so RunListQuery goes on to show an empty list with its
// count; other values go to DescribeDatabaseFailure.
std::string DescribeRefusedRead(CSqlFailure failure) {
    return failure == CSqlFailure::NO_DATABASE ? std::string() : DescribeDatabaseFailure(failure);
}
