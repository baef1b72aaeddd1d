#include "panels/quiz_panel.h"

void FillQuestionCombo(std::int64_t, std::int64_t, CComboBox& box) {
    box.Clear();
    box.AddItem("请选择即将直播的题目", -1);
}

CQuizPanel::CQuizPanel() : m_target(this) {
    Bind(EVT_CREATED, m_target, &CQuizPanel::OnCreate);
}

CQuizPanel::~CQuizPanel() {
    m_target.Detach();
}

int CQuizPanel::OnCreate(CObjectBase&, int) {
    return 0;
}
int CQuizPanel::OnDateChanged(CObjectBase&, int) {
    return 0;
}
int CQuizPanel::OnQuestionSelected(CObjectBase&, int) {
    return 0;
}
int CQuizPanel::OnButton(CObjectBase&, int) {
    return 0;
}
void CQuizPanel::ReloadQuestions() {}
void CQuizPanel::LoadQuestion() {}
void CQuizPanel::ClearQuestion() {}
void CQuizPanel::UpdateButtons() {}
void CQuizPanel::ShowQuestion() {}
