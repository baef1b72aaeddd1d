#pragma once

#include "platform/event_target.h"
#include "platform/win_form.h"

// The form that offers a newer version. The live room owns it; it has a window only while it
// is shown.
class CNewVersionForm : public CWinForm {
public:
    CNewVersionForm();
    ~CNewVersionForm() override;
    CNewVersionForm(const CNewVersionForm&) = delete;
    CNewVersionForm& operator=(const CNewVersionForm&) = delete;

    void BindEvents() override;
    int OnCreate(CObjectBase& sender, int tag);

private:
    CEventTarget m_target;
};
