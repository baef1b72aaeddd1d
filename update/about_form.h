#pragma once

#include "platform/controls/button_base.h"
#include "platform/controls/label.h"
#include "platform/core/event_target.h"
#include "platform/forms/win_form.h"

#include <string>

// The small modeless box that names the software, its version and its author. The live room
// owns it; its window exists while it is shown and "关闭", the close box or Esc destroy it.
class CAboutForm : public CWinForm {
public:
    static constexpr int TAG_CLOSE_BUTTON = 100;

    CAboutForm();
    ~CAboutForm() override;
    CAboutForm(const CAboutForm&) = delete;
    CAboutForm& operator=(const CAboutForm&) = delete;

    void BuildControls() override;
    void BindEvents() override;

    int OnCreate(CObjectBase& sender, int tag);
    int OnDestroying(CObjectBase& sender, int tag);
    // Lays the rows out from the measured caption text and holds the form at its size.
    int OnResized(CObjectBase& sender, int tag);
    int OnButton(CObjectBase& sender, int tag);

    // Tests reach the controls through their own probe; the program lays them out itself.
    friend class CAboutFormProbe;

private:
    CLabel m_nameCaption;
    CLabel m_versionCaption;
    CLabel m_authorCaption;
    CLabel m_nameValue;
    CLabel m_versionValue;
    CLabel m_authorValue;
    CPushButton m_closeButton;
    CEventTarget m_target;
};

// The texts the form shows beside its captions.
inline constexpr const char* TEXT_ABOUT_VERSION = "1.0.0 正式版";
inline constexpr const char* TEXT_ABOUT_AUTHOR = "林知远";
