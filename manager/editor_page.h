#pragma once

#include "manager/query_list_panel.h"
#include "manager/stored_text_field.h"
#include "platform/controls/checked_list_box.h"
#include "platform/controls/label.h"
#include "platform/controls/list_view.h"
#include "platform/controls/panel_base.h"
#include "platform/core/event_target.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

// Raised by every editor page of the data manager with a text for its status bar.
inline constexpr CEventKey<const std::string&> EVT_EDITOR_STATUS{EVT_PROGRAM_BASE + 510};

// Where the editor pages differ in what they do with their list panel.
struct CEditorPageRules {
    // The page's list query.
    const CQueryListConfig* list = nullptr;
    // The tag the page binds the panel's events with once its window exists.
    int listTag = 1;
    // Asked before the checked rows are deleted.
    const char* deleteQuestion = "";
    // Asked before a state change as "是否要" + "停用" or "启用" + this; null: the page just acts.
    const char* stateQuestionEnd = nullptr;
    // The status text of a bulk action that was not written, and of a row that could not be
    // opened; what is wrong with the database follows it. Empty where the page has no text of
    // its own: a refusal of the database is still named.
    const char* bulkFailureText = "";
    const char* openFailureText = "";
    // The writes of the bulk actions, each over all the checked rows.
    bool (*deleteRows)(const CIntArray& ids) = nullptr;
    bool (*setRowStates)(const CIntArray& ids, std::int32_t state) = nullptr;
};

// The base of the data manager's editor pages: the query list panel on the left and what the
// pages do alike with its events (status, query, open, bulk delete and state change), each
// page's texts and writes taken from its rules. A page lays out and fills its own fields.
class CEditorPage : public CPanelBase {
public:
    explicit CEditorPage(const CEditorPageRules& rules);
    ~CEditorPage() override;
    CEditorPage(const CEditorPage&) = delete;
    CEditorPage& operator=(const CEditorPage&) = delete;

    // Tests reach the list panel through their own probe.
    friend class CEditorPageProbe;

    void RaiseStatusText(const std::string& text);
    // Lists the page's rows again with the panel's current filter and keyword.
    void RefreshList();

    int OnListLayout(CObjectBase& sender, int tag, int left, int top, int width, int height);
    int OnListStatus(CObjectBase& sender, int tag, const std::string& text);
    int OnQueryRequested(CObjectBase& sender, int tag);
    int OnListOpen(CObjectBase& sender, int tag, int id);
    int OnDeleteChecked(CObjectBase& sender, int tag, const CIntArray& ids, CCheckedListBox& list);
    int OnSetStateChecked(CObjectBase& sender, int tag, const CIntArray& ids, CCheckedListBox& list,
                          int state);

protected:
    // Tag 0 before the window exists (the handlers then do nothing), the page's tag from its
    // creation on.
    void BindListPanel(bool created);
    // The page's text for a failed write or read, followed by what is wrong with the database;
    // nothing is shown when both are empty.
    void ReportFailure(const std::string& pageText);
    // Names the fields that show a stored text cut in the status bar ("“答案”“方案”" +
    // TEXT_STORED_TEXT_CUT); false, and nothing said, when none does.
    bool ReportCutTexts(std::initializer_list<const CStoredTextField*> fields);

    // Loads the record with the _id of an opened row, or reports why it could not. A row that
    // is gone leaves the record its former _id: the next save must not target a missing row.
    template <class TRecord> bool LoadOpenedRecord(TRecord& record, std::int32_t id) {
        const std::int32_t previousId = record._id;
        record._id = id;
        if (record.Load())
            return true;
        record._id = previousId;
        ReportFailure(m_rules.openFailureText);
        return false;
    }

    // The page's own steps: its fields beside the panel's rectangle, a row opened for editing,
    // and the record forgotten after the checked rows were deleted.
    virtual void LayOutBesideList(int left, int top, int width, int height);
    // The page's fields placed again beside the list panel where it stands: a page made only
    // wider or narrower leaves the panel's size, and so its own report, as it was.
    void LayOutAgainBesideList();
    virtual void OpenRow(std::int32_t id) = 0;
    virtual void ForgetDeletedRows(const CIntArray& ids) = 0;

    CQueryListPanel m_listPanel;
    // The receiver of every event the page handles, its own controls' included. The page
    // detaches it first thing in its destructor, before any member goes away.
    CEventTarget m_target;

private:
    const CEditorPageRules& m_rules;
};

// The status text for a save that was not written, read right after it: the page's own text,
// followed by what is wrong where the database itself refused (locked, read-only, damaged, disk
// full).
std::string DescribeWriteFailure(const std::string& pageText);

// A group's caption as a label over the group, which a group box's own one-line caption cannot
// be: the text broken into lines no wider than the group (between characters, as Chinese text
// is), the label placed at (left, top) as wide as the group and as tall as its lines.
void PlaceGroupCaption(CLabel& caption, const std::string& text, int left, int top, int width);

// The list of a page whose rows the fields below it edit one at a time (a course's sections, a
// round's prizes). Column 0 numbers the rows 1, 2, ... from the top, and the page keeps the row
// its fields were opened from (-1 for none: the fields make a new row), which follows that row
// through deletes and moves.
// Writes the (column, text) pairs into row `edited`, or, where that names no row of the list,
// into a new row at the end. Returns the row written.
int PutEditedRow(CListView& list, int edited,
                 std::initializer_list<std::pair<int, std::string>> texts);
// Deletes the row and numbers the rest again.
void DeleteNumberedRow(CListView& list, int row, int& edited);
// Moves the row to `target` (clamped to the list), with the texts of every column, and numbers
// the rows again.
void MoveNumberedRow(CListView& list, int row, int target, int& edited);
