#pragma once

#include "platform/event_target.h"
#include "platform/win_form.h"

// The streamer's control desk for the live room. The live room owns it and opens it from the
// tray; closing it destroys the window and keeps the object.
class CLiveControllerForm : public CWinForm {
public:
    CLiveControllerForm();
    ~CLiveControllerForm() override;
    CLiveControllerForm(const CLiveControllerForm&) = delete;
    CLiveControllerForm& operator=(const CLiveControllerForm&) = delete;

    void BindEvents() override;
    int OnCreate(CObjectBase& sender, int tag);

private:
    CEventTarget m_target;
};
