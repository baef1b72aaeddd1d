#pragma once

#include "manager/course_editor.h"
#include "manager/product_editor.h"
#include "manager/quiz_editor.h"
#include "manager/round_editor.h"
#include "platform/controls/status_bar.h"
#include "platform/controls/tab_control.h"
#include "platform/core/event_target.h"
#include "platform/forms/win_form.h"

#include <string>

// The data manager, where the streamer edits the stored content: the quiz, nine-grid round,
// course and product editors as pages of one tab control, and a status bar with the latest
// text any of them reported. The live room owns it and opens it from the tray; closing it
// destroys the window and keeps the object.
class CDataManagerForm : public CWinForm {
public:
    static constexpr int PAGE_QUIZ = 0;
    static constexpr int PAGE_ROUNDS = 1;
    static constexpr int PAGE_COURSES = 2;
    static constexpr int PAGE_PRODUCTS = 3;
    static constexpr int TAG_QUIZ_STATUS = 99;
    static constexpr int TAG_ROUND_STATUS = 100;
    static constexpr int TAG_COURSE_STATUS = 101;
    static constexpr int TAG_PRODUCT_STATUS = 102;
    static constexpr int TAG_TABS = 100;
    static constexpr int ID_STATUS_BAR = 102;
    static constexpr const char* TEXT_STATUS_PARTS = "80\n0\n-1\n状态提示:\n\n-1\n0\n-1\n\n";

    CDataManagerForm();
    ~CDataManagerForm() override;
    CDataManagerForm(const CDataManagerForm&) = delete;
    CDataManagerForm& operator=(const CDataManagerForm&) = delete;

    void BuildControls() override;
    void BindEvents() override;
    // Build step before the window exists: the form's own events and the status bar's parts.
    void CreateStatusBar();

    int OnCreate(CObjectBase& sender, int tag);
    int OnDestroying(CObjectBase& sender, int tag);
    int OnResize(CObjectBase& sender, int tag);
    int OnMoved(CObjectBase& sender, int tag);
    int OnTabChanged(CObjectBase& sender, int tag);
    int ShowStatusText(CObjectBase& sender, int tag, const std::string& text);

    // The editor on a page (PAGE_*); null for a number of no page.
    CEditorPage* FindEditorPage(int page);

    // Tests reach the pages and controls through their own probe.
    friend class CDataManagerFormProbe;

private:
    void BindEditorStatus(int quizTag, int roundTag, int courseTag, int productTag);

    CQuizEditor m_quizEditor;
    CNineGridRoundEditor m_roundEditor;
    CCourseEditor m_courseEditor;
    CProductEditor m_productEditor;
    CTabControl m_tabControl;
    CStatusBar m_statusBar;
    bool m_snapping = false;
    CEventTarget m_target;
};
