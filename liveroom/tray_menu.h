#pragma once

#include "platform/controls/popup_menu.h"

// Command ids of the live room's tray menu.
inline constexpr int IDM_TRAY_ROOT = 20000;
inline constexpr int IDM_TRAY_HELP = 20001;
inline constexpr int IDM_TRAY_ABOUT = 20002;
inline constexpr int IDM_TRAY_DATA_MANAGER = 20003;
inline constexpr int IDM_TRAY_EXIT = 20004;
inline constexpr int IDM_TRAY_LIVE_CONTROLLER = 20006;

// The tray's popup menu: a root item whose submenu is what the streamer sees.
class CTrayMenu : public CPopupMenu {
public:
    CTrayMenu();
};
