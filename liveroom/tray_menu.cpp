/*
 * A popup menu with a single root item whose submenu lists the help, about, data manager, live
 * controller and exit commands.
 */
#include "liveroom/tray_menu.h"

CTrayMenu::CTrayMenu() {
    m_items = {{IDM_TRAY_ROOT,
                "托盘菜单",
                {
                    {IDM_TRAY_HELP, "使用帮助", {}},
                    {IDM_TRAY_ABOUT, "关于", {}},
                    {IDM_TRAY_DATA_MANAGER, "数据管理器", {}},
                    {IDM_TRAY_LIVE_CONTROLLER, "直播控制器", {}},
                    {IDM_TRAY_EXIT, "退出", {}},
                }}};
}
