#include "manager/data_manager_form.h"

#include "app/constants.h"
#include "util/base64.h"

CDataManagerForm::CDataManagerForm() : m_target(this) {}

CDataManagerForm::~CDataManagerForm() {
    m_target.Detach();
}

void CDataManagerForm::BindEvents() {
    Bind(EVT_CREATED, m_target, &CDataManagerForm::OnCreate);
}

int CDataManagerForm::OnCreate(CObjectBase&, int) {
    SetCaption(g_dataManagerTitle + "-" + DecodeBase64Text(g_productName));
    return 0;
}
