#include "config/constants.h"
#include "liveroom/live_room_form.h"
#include "liveroom/tray_menu.h"
#include "platform/system/shell.h"

namespace {

void OpenOrBringToTop(CWinForm& form) {
    if (form.Open() == 0) {
        form.BringToTop();
    }
}

} // namespace

int CLiveRoomForm::OnTrayNotify(CObjectBase&, int, int action) {
    if (action == TRAY_ACTION_DOUBLE_CLICK) {
        BringToTop();
    } else if (action == TRAY_ACTION_MENU) {
        // Made anew for each showing; the chosen command comes back as EVT_MENU_COMMAND.
        const CTrayMenu menu;
        menu.ShowSubmenuAtCursor(*this, IDM_TRAY_ROOT);
    }
    return 0;
}

int CLiveRoomForm::OnTrayCommand(CObjectBase&, int, int commandId) {
    switch (commandId) {
    case IDM_TRAY_HELP:
        OpenDocument(g_helpPageAddress);
        break;
    case IDM_TRAY_ABOUT:
        OpenAboutForm();
        break;
    case IDM_TRAY_DATA_MANAGER:
        OpenDataManager();
        break;
    case IDM_TRAY_EXIT:
        if (HasWindow()) {
            Destroy();
        }
        break;
    case IDM_TRAY_LIVE_CONTROLLER:
        OpenLiveController();
        break;
    default:
        break;
    }
    return 0;
}

void CLiveRoomForm::OpenLiveController() {
    OpenOrBringToTop(m_liveController);
}

void CLiveRoomForm::OpenDataManager() {
    OpenOrBringToTop(m_dataManager);
}

void CLiveRoomForm::OpenAboutForm() {
    OpenOrBringToTop(m_aboutForm);
}
