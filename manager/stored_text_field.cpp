/*
 * Keeps a stored text that is too long for its edit box whole, while the box shows a cut,
 * read-only copy of it. A save gets either that held text or the box's trimmed text. A double
 * click on a held box asks before emptying it; once emptied, the box can be edited and its new
 * text replaces the stored one.
 */
#include "manager/stored_text_field.h"

#include "platform/controls/common_dialogs.h"
#include "util/text_helpers.h"

#include <utility>

namespace {

constexpr int TAG_BOX = 1;

} // namespace

CStoredTextField::CStoredTextField(CEditBox& box, std::string caption)
    : m_box(box), m_caption(std::move(caption)), m_target(this) {
    m_box.Bind(EVT_LBUTTON_DBLCLK, m_target, &CStoredTextField::OnDoubleClick, TAG_BOX);
}

CStoredTextField::~CStoredTextField() {
    m_target.Detach();
}

void CStoredTextField::Show(const std::string& stored) {
    std::string shown = m_box.IsMultiLine() ? CutTextForBox(stored) : CutTextForLine(stored);
    // A text counts as cut only when the cut changes its length; when the cut leaves the size
    // unchanged, the text is shown editable and nothing is held.
    m_held = shown.size() != stored.size();
    if (m_held)
        m_stored = stored;
    else
        m_stored.clear();
    m_box.SetReadOnly(m_held);
    m_box.SetText(shown);
    // A cut text is read from its start; a single-line box would show the end of the cut.
    if (m_held)
        m_box.MoveCaretToStart();
}

void CStoredTextField::Clear() {
    m_held = false;
    m_stored.clear();
    m_box.SetReadOnly(false);
    m_box.SetText("");
}

std::string CStoredTextField::GetTextToSave() const {
    return m_held ? m_stored : TrimText(m_box.GetText());
}

int CStoredTextField::OnDoubleClick(CObjectBase&, int tag) {
    if (tag != TAG_BOX || !m_held)
        return 0;
    if (!AskYesNo(&m_box, "“" + m_caption + "”内容过长，只显示了开头部分。是否清空后重新输入？" +
                              "保存后将替换原有内容。"))
        return 0;
    Clear();
    m_box.SetFocus();
    return 0;
}
