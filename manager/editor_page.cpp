/*
 * Shared behaviour of the data manager's editor pages. A page binds its list panel's events with
 * tag 0 at construction and with its rules' listTag once its window exists; each handler acts only
 * when the tag matches, then hands the work to the page's overrides (LayOutBesideList, OpenRow,
 * ForgetDeletedRows) or to the rules' write functions. Bulk deletes and state changes run inside
 * one live-database transaction, and failures reach the status bar through ReportFailure. The free
 * helpers below break group captions into lines and keep numbered section lists and the page's
 * edited-row index in step.
 */
#include "manager/editor_page.h"

#include "data/live_database.h"
#include "platform/controls/common_dialogs.h"
#include "util/font_text.h"
#include "widgets/auto_layout.h"

#include <algorithm>
#include <vector>

// Binding with tag 0 here means list events raised before the window exists fail the listTag check
// and are ignored.
CEditorPage::CEditorPage(const CEditorPageRules& rules) : m_target(this), m_rules(rules) {
    BindListPanel(false);
}

CEditorPage::~CEditorPage() {
    m_target.Detach();
}

void CEditorPage::BindListPanel(bool created) {
    const int tag = created ? m_rules.listTag : 0;
    m_listPanel.Bind(EVT_LIST_LAYOUT, m_target, &CEditorPage::OnListLayout, tag);
    m_listPanel.Bind(EVT_LIST_STATUS, m_target, &CEditorPage::OnListStatus, tag);
    m_listPanel.Bind(EVT_LIST_QUERY, m_target, &CEditorPage::OnQueryRequested, tag);
    m_listPanel.Bind(EVT_LIST_OPEN, m_target, &CEditorPage::OnListOpen, tag);
    m_listPanel.Bind(EVT_LIST_DELETE, m_target, &CEditorPage::OnDeleteChecked, tag);
    m_listPanel.Bind(EVT_LIST_SET_STATE, m_target, &CEditorPage::OnSetStateChecked, tag);
}

void CEditorPage::RaiseStatusText(const std::string& text) {
    Raise(EVT_EDITOR_STATUS, text);
}

void CEditorPage::RefreshList() {
    m_listPanel.RunListQuery(*m_rules.list);
}

void CEditorPage::ReportFailure(const std::string& pageText) {
    // The combined text is empty only when both the page text and the database description are
    // empty, and then nothing is raised.
    if (const std::string text = DescribeWriteFailure(pageText); !text.empty())
        RaiseStatusText(text);
}

bool CEditorPage::ReportCutTexts(std::initializer_list<const CStoredTextField*> fields) {
    // Captions are joined in the order the fields are passed, each one in its own pair of quotes.
    std::string captions;
    for (const CStoredTextField* field : fields)
        if (field->IsHeld())
            captions += "“" + field->GetCaption() + "”";
    if (captions.empty())
        return false;
    RaiseStatusText(captions + TEXT_STORED_TEXT_CUT);
    return true;
}

// The base places nothing; pages with fields beside the list override it.
void CEditorPage::LayOutBesideList(int, int, int, int) {}

// Before the panel's window exists there is no rectangle to lay out against, so nothing happens.
void CEditorPage::LayOutAgainBesideList() {
    if (m_listPanel.HasWindow())
        LayOutBesideList(m_listPanel.GetLeft(), m_listPanel.GetTop(), m_listPanel.GetWidth(),
                         m_listPanel.GetHeight());
}

int CEditorPage::OnListLayout(CObjectBase&, int tag, int left, int top, int width, int height) {
    if (tag == m_rules.listTag)
        LayOutBesideList(left, top, width, height);
    return 0;
}

int CEditorPage::OnListStatus(CObjectBase&, int tag, const std::string& text) {
    if (tag == m_rules.listTag)
        RaiseStatusText(text);
    return 0;
}

int CEditorPage::OnQueryRequested(CObjectBase&, int tag) {
    if (tag == m_rules.listTag)
        RefreshList();
    return 0;
}

int CEditorPage::OnListOpen(CObjectBase&, int tag, int id) {
    if (tag == m_rules.listTag)
        OpenRow(id);
    return 0;
}

int CEditorPage::OnDeleteChecked(CObjectBase&, int tag, const CIntArray& ids,
                                 CCheckedListBox& list) {
    if (tag != m_rules.listTag)
        return 0;
    // Declining the question leaves the rows, their checks and the record untouched.
    if (!AskYesNo(this, m_rules.deleteQuestion))
        return 0;
    // One transaction: a bulk action is done whole or not at all.
    const auto deleteRows = m_rules.deleteRows;
    if (!RunLiveTransaction([deleteRows, &ids] { return deleteRows(ids); })) {
        // Nothing was deleted: the rows stay listed and checked for another try.
        ReportFailure(m_rules.bulkFailureText);
        return 0;
    }
    // The checked items are removed from the list only after the transaction succeeded, and only
    // then is the page told to forget the deleted records.
    list.DeleteCheckedItems();
    ForgetDeletedRows(ids);
    return 0;
}

int CEditorPage::OnSetStateChecked(CObjectBase&, int tag, const CIntArray& ids, CCheckedListBox&,
                                   int state) {
    if (tag != m_rules.listTag)
        return 0;
    // A null question end skips the confirmation entirely.
    if (m_rules.stateQuestionEnd) {
        // State 1 is worded as 停用; any other state is worded as 启用.
        const std::string word = state == 1 ? "停用" : "启用";
        if (!AskYesNo(this, "是否要" + word + m_rules.stateQuestionEnd))
            return 0;
    }
    const auto setStates = m_rules.setRowStates;
    if (!RunLiveTransaction([setStates, &ids, state] { return setStates(ids, state); })) {
        ReportFailure(m_rules.bulkFailureText);
        return 0;
    }
    // The labels of the rows are read again.
    RefreshList();
    return 0;
}

// The database part describes the last failure g_liveDatabase recorded, so this must be called
// right after the failed write.
std::string DescribeWriteFailure(const std::string& pageText) {
    return pageText + DescribeDatabaseFailure(g_liveDatabase.GetLastFailure());
}

namespace {

// The text in lines no wider than `width` pixels in the font (a line holds at least one
// character), broken between characters.
std::string BreakIntoLines(const std::string& text, const std::string& fontText, int width) {
    std::string lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        // One UTF-8 sequence: its lead byte tells its length.
        const auto lead = static_cast<unsigned char>(text[at]);
        // The sequence length comes from the lead byte: below 0x80 one byte, below 0xE0 two, below
        // 0xF0 three, otherwise four. For example, a Chinese character with lead byte 0xE4 takes
        // three bytes.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string character = text.substr(at, length);
        at += length;
        // A line breaks before the character that would overflow it, but an empty line always
        // takes its first character. With a width of 20 and characters 12 px wide, "ab" measures
        // 24, so the break comes after "a".
        if (!line.empty() && MeasureTextWidth(line + character, fontText) > width) {
            lines += line + "\n";
            line.clear();
        }
        line += character;
    }
    // The last line has no trailing newline, so the line count is the number of breaks plus one.
    return lines + line;
}

} // namespace

void PlaceGroupCaption(CLabel& caption, const std::string& text, int left, int top, int width) {
    caption.SetText(BreakIntoLines(text, caption.GetFont(), width));
    const std::string& lines = caption.GetText();
    // For example, a text holding two '\n' gives 3 lines and a height of 3 * g_layoutLineHeight.
    const int count = static_cast<int>(std::count(lines.begin(), lines.end(), '\n')) + 1;
    caption.Move(left, top, width, count * g_layoutLineHeight);
}

namespace {

void RenumberRows(CListView& list) {
    for (int row = 0; row < list.GetRowCount(); ++row)
        list.SetItemText(row, 0, std::to_string(row + 1));
}

} // namespace

int PutEditedRow(CListView& list, int edited,
                 std::initializer_list<std::pair<int, std::string>> texts) {
    int row = edited;
    // An edited index of -1, or any index past the end, appends a row. Only the new row needs its
    // number written, because existing rows keep theirs.
    if (row < 0 || row >= list.GetRowCount()) {
        row = list.AppendRow();
        list.SetItemText(row, 0, std::to_string(row + 1));
    }
    for (const auto& [column, text] : texts)
        list.SetItemText(row, column, text);
    return row;
}

void DeleteNumberedRow(CListView& list, int row, int& edited) {
    if (row < 0 || row >= list.GetRowCount())
        return;
    // After the delete, the rows are renumbered from 1. If the edited row sat below the deleted
    // one, it shifts up by one: with edited 3 and row 1 deleted, edited becomes 2.
    list.DeleteRow(row);
    RenumberRows(list);
    // A deleted row can no longer be edited: the fields then make a new row instead of
    // overwriting another one.
    if (edited == row)
        edited = -1;
    else if (edited > row)
        --edited;
}

void MoveNumberedRow(CListView& list, int row, int target, int& edited) {
    const int rows = list.GetRowCount();
    if (row < 0 || row >= rows)
        return;
    // Clamping turns a move up from row 0 (target -1) into target 0, and a move past the end into
    // the last row.
    target = std::clamp(target, 0, rows - 1);
    std::vector<std::string> texts;
    // Column 0 is not copied because RenumberRows rewrites it.
    for (int column = 1; column < list.GetColumnCount(); ++column)
        texts.push_back(list.GetItemText(row, column));
    list.DeleteRow(row);
    const int moved = list.InsertRow(target);
    for (int column = 1; column < list.GetColumnCount(); ++column)
        list.SetItemText(moved, column, texts[static_cast<std::size_t>(column - 1)]);
    // Example with 5 rows and edited 2: moving row 0 to 3 makes edited 1, and moving row 4 to 1
    // makes edited 3. The edited >= 0 check keeps -1 unchanged.
    RenumberRows(list);
    // The edited row keeps its identity through the move, so the fields still write into the row
    // they were opened from.
    if (edited == row)
        edited = target;
    else if (row < edited && target >= edited)
        --edited;
    else if (row > edited && target <= edited && edited >= 0)
        ++edited;
}
