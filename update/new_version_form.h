#pragma once

#include "platform/core/event_target.h"
#include "platform/forms/win_form.h"
#include "update/update_check.h"
#include "update/update_panel.h"

#include <cstdint>
#include <string>

// Raised by the form once the installer has started: its owner ends the program.
inline constexpr CEventKey<> EVT_NEW_VERSION_INSTALLING{EVT_PROGRAM_BASE + 610};

// The form that offers a newer version. The live room owns it; it has a window only while it
// is shown. It also runs the day's update check that may open it.
class CNewVersionForm : public CWinForm {
public:
    static constexpr int SIZE_OUTER_WIDTH = 320;
    static constexpr int SIZE_OUTER_HEIGHT = 400;
    static constexpr int TAG_PANEL = 1;

    CNewVersionForm();
    ~CNewVersionForm() override;
    CNewVersionForm(const CNewVersionForm&) = delete;
    CNewVersionForm& operator=(const CNewVersionForm&) = delete;

    // Fills the panel and opens the form (an open form stays as it is).
    void ShowUpdate(const std::string& verns, const std::string& day, std::int64_t size,
                    const std::string& md5, const std::string& body, const std::string& url);

    // Asks the update server for a newer version without holding up the UI thread. When one is
    // offered, the form opens with it and config "update_day" becomes today's date; any other
    // outcome is silent and leaves the day alone.
    void CheckForUpdate();

    void BindEvents() override;
    int OnCreate(CObjectBase& sender, int tag);
    int OnResized(CObjectBase& sender, int tag);
    int OnPanelClose(CObjectBase& sender, int tag);
    int OnPanelLayout(CObjectBase& sender, int tag, int height);
    int OnPanelInstalling(CObjectBase& sender, int tag);

    // Tests reach the panel and the update check through their own probe.
    friend class CNewVersionFormProbe;

private:
    void OnUpdateFetched(CServerRequest& request);
    void FitPanel(int panelHeight);

    // Released after the panel: a check still running is ended before the form goes.
    CUpdateCheck m_updateCheck;
    CUpdatePanel m_panel;
    CEventTarget m_target;
};
