#pragma once

#include "data/quiz_question_record.h"
#include "manager/editor_page.h"
#include "manager/stored_text_field.h"
#include "platform/controls/button_base.h"
#include "platform/controls/edit_box.h"
#include "platform/controls/label.h"
#include "widgets/media_preview.h"
#include "widgets/playable_picks.h"

#include <cstdint>
#include <string>

inline constexpr const char* TEXT_QUIZ_ADDED = "一个题目成功添加";
inline constexpr const char* TEXT_QUIZ_ADD_FAILED = "添加题目失败";
inline constexpr const char* TEXT_QUIZ_UPDATE_FAILED = "修改题目失败";
inline constexpr const char* TEXT_QUIZ_UPDATED =
    "题目修改成功,修改后的数据将保存为当前日期中，可以今天中查找";

// The data manager's page for quiz questions: the question list on the left, and on the right
// one question's title, picture or video, answer and live script. Saving stamps the question
// with the time of the save, so it is listed under the day it was last edited and is open again.
class CQuizEditor : public CEditorPage {
public:
    static constexpr int TAG_PICK = 1;
    static constexpr int TAG_SAVE = 2;
    static constexpr int TAG_CANCEL = 3;

    CQuizEditor();
    ~CQuizEditor() override;
    CQuizEditor(const CQuizEditor&) = delete;
    CQuizEditor& operator=(const CQuizEditor&) = delete;

    int OnCreate(CObjectBase& sender, int tag);
    int OnResize(CObjectBase& sender, int tag);
    int OnButton(CObjectBase& sender, int tag);

    // Tests reach the controls and the edited record through their own probe.
    friend class CQuizEditorProbe;

protected:
    void LayOutBesideList(int x, int y, int width, int height) override;
    void OpenRow(std::int32_t id) override;
    void ForgetDeletedRows(const CIntArray& ids) override;

private:
    void BuildControls();
    void BindChildEvents(int pickTag, int saveTag, int cancelTag);
    void PickFile();
    void SaveQuestion();
    void CancelEdit();
    void ClearPage();

    CLabel m_nameLabel;
    CEditBox m_titleBox;
    CLabel m_fileLabel;
    CMediaPreview m_preview;
    CPushButton m_pickButton;
    CLabel m_answerLabel;
    CEditBox m_answerBox;
    CLabel m_scriptLabel;
    CEditBox m_scriptBox;
    CPushButton m_saveButton;
    CPushButton m_cancelButton;
    CStoredTextField m_titleField{m_titleBox, "名称"};
    CStoredTextField m_answerField{m_answerBox, "答案"};
    CStoredTextField m_scriptField{m_scriptBox, "方案"};
    std::string m_fontText;
    CQuizQuestionRecord m_question;
    // Declared last: gone first, so no answer comes to an editor being destroyed.
    CPlayablePick m_videoPick;
};
