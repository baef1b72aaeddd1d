#pragma once

#include "controller/live_controller_form.h"
#include "manager/data_manager_form.h"
#include "platform/animation_canvas.h"
#include "platform/event_target.h"
#include "platform/media_player.h"
#include "platform/notice_receiver.h"
#include "platform/panel_base.h"
#include "platform/timer.h"
#include "platform/win_form.h"
#include "update/about_form.h"
#include "update/new_version_form.h"

#include <string>

inline constexpr int TIMER_CLOCK = 1;
inline constexpr int TIMER_UPDATE_CHECK = 4;

// The live room: the program's main window, which the streamer's broadcasting tool captures.
// Its whole client area is one canvas of exactly 450 x 800 on which every picture of the room is
// a sprite. It carries the tray icon and menu, owns the controller, data manager, about and
// new-version forms, and its creation and destruction are the program's start-up and shutdown
// (the database is opened in the one and closed in the other).
class CLiveRoomForm : public CWinForm {
public:
    // The captured area. The canvas is exactly this client area: a canvas larger than the
    // window would shift and clip every layer placed from its width or height.
    static constexpr int SIZE_ROOM_WIDTH = 450;
    static constexpr int SIZE_ROOM_HEIGHT = 800;
    static constexpr int ICON_ROOM = 500;
    static constexpr int ICON_FALLBACK = 100;
    static constexpr int TRAY_ACTION_DOUBLE_CLICK = 2;
    static constexpr int TRAY_ACTION_MENU = 3;
    static constexpr int DELAY_UPDATE_CHECK_MS = 15000;

    CLiveRoomForm();
    ~CLiveRoomForm() override;
    CLiveRoomForm(const CLiveRoomForm&) = delete;
    CLiveRoomForm& operator=(const CLiveRoomForm&) = delete;

    int GetDesignWidth() const override { return SIZE_ROOM_WIDTH; }
    int GetDesignHeight() const override { return SIZE_ROOM_HEIGHT; }
    void BindEvents() override;

    int OnCreate(CObjectBase& sender, int tag);
    int OnResized(CObjectBase& sender, int tag);
    int OnTrayNotify(CObjectBase& sender, int tag, int action);
    int OnTrayCommand(CObjectBase& sender, int tag, int commandId);
    int OnTimer(CObjectBase& sender, int tag);
    int OnDestroying(CObjectBase& sender, int tag);

    // Open the form, or bring its window to the top when it is open already.
    void OpenLiveController();
    void OpenDataManager();
    void OpenAboutForm();

    CPaintBox& GetCameraPaintBox() { return m_cameraPaintBox; }
    CAnimationCanvas& GetCanvas() { return m_canvas; }
    CMediaPlayer& GetMainPlayer() { return m_mainPlayer; }
    CLiveControllerForm& GetLiveController() { return m_liveController; }
    CDataManagerForm& GetDataManager() { return m_dataManager; }
    CAboutForm& GetAboutForm() { return m_aboutForm; }
    CNewVersionForm& GetNewVersionForm() { return m_newVersionForm; }
    CTimer& GetClockTimer() { return m_clockTimer; }
    CNoticeReceiver& GetNoticeReceiver() { return m_noticeReceiver; }
    CTimer& GetUpdateCheckTimer() { return m_updateCheckTimer; }

private:
    // Host of the camera picture's capture, below the canvas.
    CPaintBox m_cameraPaintBox;
    CAnimationCanvas m_canvas;
    // The quiz video player, parked out of sight until a video plays.
    CMediaPlayer m_mainPlayer;
    CLiveControllerForm m_liveController;
    CAboutForm m_aboutForm;
    CDataManagerForm m_dataManager;
    CTimer m_clockTimer;
    // Carries camera frames from the capture thread to the UI thread.
    CNoticeReceiver m_noticeReceiver;
    CTimer m_updateCheckTimer;
    CNewVersionForm m_newVersionForm;
    CEventTarget m_target;
};

// Today's local date as the update check records it: "%d年%d月%d日", no leading zeros.
std::string GetTodayDateText();
