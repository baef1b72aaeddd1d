#include "update/new_version_form.h"

CNewVersionForm::CNewVersionForm() : m_target(this) {}

CNewVersionForm::~CNewVersionForm() {
    m_target.Detach();
}

void CNewVersionForm::BindEvents() {
    Bind(EVT_CREATED, m_target, &CNewVersionForm::OnCreate);
}

int CNewVersionForm::OnCreate(CObjectBase&, int) {
    SetCaption("发现新版本");
    return 0;
}
