#include "config/constants.h"
#include "liveroom/live_room_form.h"
#include "liveroom/tray_menu.h"
#include "platform/system/shell.h"

namespace {

constexpr const char* TEXT_HELP_NOT_OPENED =
    "无法打开使用帮助页面（没有找到可用的浏览器），请在浏览器中访问：\n";

void OpenOrBringToTop(CWinForm& form) {
    if (form.Open() == 0)
        form.BringToTop();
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
        // Where no browser takes the page, the streamer still gets the address to type in. The
        // opener's verdict comes later; a room gone by then (the program ending) shows nothing.
        OpenDocument(g_helpPageAddress, [target = m_target] {
            target.Invoke([](CObjectBase* owner) {
                auto* room = static_cast<CLiveRoomForm*>(owner);
                if (room->HasWindow())
                    room->MessageBox(std::string(TEXT_HELP_NOT_OPENED) + g_helpPageAddress,
                                     "信息:", MB_OK | MB_ICONINFORMATION);
                return 0;
            });
        });
        break;
    case IDM_TRAY_ABOUT:
        OpenAboutForm();
        break;
    case IDM_TRAY_DATA_MANAGER:
        OpenDataManager();
        break;
    case IDM_TRAY_EXIT:
        if (HasWindow())
            Destroy();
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
