#include "controller/live_controller_form.h"

#include "app/constants.h"
#include "util/base64.h"

CLiveControllerForm::CLiveControllerForm() : m_target(this) {}

CLiveControllerForm::~CLiveControllerForm() {
    m_target.Detach();
}

void CLiveControllerForm::BindEvents() {
    Bind(EVT_CREATED, m_target, &CLiveControllerForm::OnCreate);
}

int CLiveControllerForm::OnCreate(CObjectBase&, int) {
    SetCaption(DecodeBase64Text(g_controllerCaption));
    return 0;
}
