#include "panels/course_panel.h"

void FillCourseCombo(CComboBox& box) {
    box.Clear();
    box.AddItem("选择课程", 0);
    box.Select(0);
}

CCoursePanel::CCoursePanel() : m_target(this) {
    Bind(EVT_CREATED, m_target, &CCoursePanel::OnCreate);
}

CCoursePanel::~CCoursePanel() {
    m_target.Detach();
}

int CCoursePanel::OnCreate(CObjectBase&, int) {
    return 0;
}
int CCoursePanel::OnRefresh(CObjectBase&, int) {
    return 0;
}
int CCoursePanel::OnComboChanged(CObjectBase&, int) {
    return 0;
}
int CCoursePanel::OnButton(CObjectBase&, int) {
    return 0;
}
void CCoursePanel::ShowSection() {}
void CCoursePanel::UpdateButtons() {}
void CCoursePanel::DisableLiveButtons() {}
void CCoursePanel::OnCourseChanged() {}
void CCoursePanel::OnSectionChanged() {}
void CCoursePanel::ShowSectionItem(int) {}
void CCoursePanel::StepToCourse(int) {}
void CCoursePanel::ForgetSection() {}
void CCoursePanel::TakeOffAir() {}
