#pragma once

#include "platform/event_target.h"
#include "platform/win_form.h"

// The data manager, where the streamer edits the stored content. The live room owns it and
// opens it from the tray; closing it destroys the window and keeps the object.
class CDataManagerForm : public CWinForm {
public:
    CDataManagerForm();
    ~CDataManagerForm() override;
    CDataManagerForm(const CDataManagerForm&) = delete;
    CDataManagerForm& operator=(const CDataManagerForm&) = delete;

    void BindEvents() override;
    int OnCreate(CObjectBase& sender, int tag);

private:
    CEventTarget m_target;
};
