#include "manager/editor_page.h"

#include "data/live_database.h"
#include "platform/controls/common_dialogs.h"
#include "util/font_text.h"

#include <algorithm>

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
    if (const std::string text = DescribeWriteFailure(pageText); !text.empty())
        RaiseStatusText(text);
}

bool CEditorPage::ReportCutTexts(std::initializer_list<const CStoredTextField*> fields) {
    std::string captions;
    for (const CStoredTextField* field : fields)
        if (field->IsHeld())
            captions += "“" + field->GetCaption() + "”";
    if (captions.empty())
        return false;
    RaiseStatusText(captions + TEXT_STORED_TEXT_CUT);
    return true;
}

void CEditorPage::LayOutBesideList(int, int, int, int) {}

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
    if (!AskYesNo(this, m_rules.deleteQuestion))
        return 0;
    // One transaction: a bulk action is done whole or not at all.
    const auto deleteRows = m_rules.deleteRows;
    if (!RunLiveTransaction([deleteRows, &ids] { return deleteRows(ids); })) {
        // Nothing was deleted: the rows stay listed and checked for another try.
        ReportFailure(m_rules.bulkFailureText);
        return 0;
    }
    list.DeleteCheckedItems();
    ForgetDeletedRows(ids);
    return 0;
}

int CEditorPage::OnSetStateChecked(CObjectBase&, int tag, const CIntArray& ids, CCheckedListBox&,
                                   int state) {
    if (tag != m_rules.listTag)
        return 0;
    if (m_rules.stateQuestionEnd) {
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

std::string DescribeWriteFailure(const std::string& pageText) {
    return pageText + DescribeDatabaseFailure(g_liveDatabase.GetLastFailure());
}

std::string BreakIntoLines(const std::string& text, const std::string& fontText, int width) {
    std::string lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        // One UTF-8 sequence: its lead byte tells its length.
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string character = text.substr(at, length);
        at += length;
        if (!line.empty() && MeasureTextWidth(line + character, fontText) > width) {
            lines += line + "\n";
            line.clear();
        }
        line += character;
    }
    return lines + line;
}

int CountLines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}
