#pragma once

#include "platform/controls/edit_box.h"
#include "platform/core/event_target.h"
#include "platform/core/object_base.h"

#include <string>

// The status text when a page shows stored texts cut: the fields' captions, then this.
inline constexpr const char* TEXT_STORED_TEXT_CUT =
    "内容过长，已截断显示，不可编辑（双击该框可清空后重新输入）";

// An editor page's box for one stored text (a title, an answer, a script, a name, notes). A text
// within what the box can lay out is shown and edited as usual. A longer one - written by another
// program, or by an older version - is shown cut (`CutTextForBox`, one line `CutTextForLine`) in
// a read-only box and held whole: a save writes it back unchanged, so a save never shortens
// stored data. A double click on the box offers to empty it; the streamer's new text then
// replaces the stored one at the next save.
class CStoredTextField : public CObjectBase {
public:
    // The box outlives the field (declare the field after it); caption names the field in the
    // status text ("答案").
    CStoredTextField(CEditBox& box, std::string caption);
    ~CStoredTextField() override;
    CStoredTextField(const CStoredTextField&) = delete;
    CStoredTextField& operator=(const CStoredTextField&) = delete;

    // Shows a stored text in the box, cut and held when it is too long for it.
    void Show(const std::string& stored);
    // Empties the box for new input.
    void Clear();
    // What a save writes: the held text as stored, else the box's text trimmed (`TrimText`).
    std::string GetTextToSave() const;
    // True while the box shows a cut text that a save keeps whole.
    bool IsHeld() const { return m_held; }
    const std::string& GetCaption() const { return m_caption; }

    int OnDoubleClick(CObjectBase& sender, int tag);

private:
    CEditBox& m_box;
    std::string m_caption;
    std::string m_stored;
    bool m_held = false;
    CEventTarget m_target;
};
