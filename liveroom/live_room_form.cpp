#include "liveroom/live_room_form.h"

#include "config/constants.h"
#include "config/settings.h"
#include "data/live_database.h"
#include "platform/core/clock.h"
#include "util/base64.h"

CLiveRoomForm::CLiveRoomForm() : m_target(this) {
    m_liveController.SetLiveRoom(this);
    SetCaption("我的直播间");
    SetBorderStyle(BORDER_SIZABLE);
    SetSystemMenu(true);
    SetMaximizeBox(false);
    // Captured by its screen region: a maximise would move it, a resize change it.
    SetSizeFixed(true);
    SetMinimizeBox(false);
    // The creation handler turns the close box on once the room is built.
    SetCloseBox(false);
    // The room is on air: a stray Esc must not close it, and the program's other forms open
    // beside it, where a capture of the room's area does not put them on air.
    SetEscCloses(false);
    SetKeptClear(true);
    SetShowState(SHOW_NORMAL);
    // Bound with tag 0 until the creation handler binds the real tags: nothing reacts to input
    // before the room is built.
    BindCanvasEvents(0);
    BindPlayerEvents(m_mainPlayer, 0);
}

CLiveRoomForm::~CLiveRoomForm() {
    m_target.Detach();
}

void CLiveRoomForm::BindEvents() {
    Bind(EVT_CREATED, m_target, &CLiveRoomForm::OnCreate);
    Bind(EVT_MENU_COMMAND, m_target, &CLiveRoomForm::OnTrayCommand);
    Bind(EVT_TRAY_NOTIFY, m_target, &CLiveRoomForm::OnTrayNotify);
    Bind(EVT_DESTROYING, m_target, &CLiveRoomForm::OnDestroying);
    Bind(EVT_RESIZED, m_target, &CLiveRoomForm::OnResized);
}

int CLiveRoomForm::OnCreate(CObjectBase&, int) {
    const std::string productName = DecodeBase64Text(g_productName);
    SetCaption(productName);
    if (!SetIcon(ICON_ROOM))
        SetIcon(ICON_FALLBACK);
    SetNoTaskbarButton(true);
    m_noticeReceiver.Bind(EVT_NOTICE, m_target, &CLiveRoomForm::OnNotice, 1);
    SetTrayIcon(ICON_ROOM, productName);
    m_grabberSink.Bind(EVT_CAMERA_FRAME, m_target, &CLiveRoomForm::OnCameraFrame, 1);

    StartLiveDatabase();

    m_cameraPaintBox.Create(*this, 0, 0, GetWidth(), GetHeight());
    m_cameraPaintBox.SendToBottom();

    m_canvas.Create(*this, 0, 0, SIZE_ROOM_WIDTH, SIZE_ROOM_HEIGHT);
    m_canvas.Bind(EVT_CANVAS_DBLCLK, m_target, &CLiveRoomForm::OnCanvasDoubleClick, 1);
    BindCanvasEvents(1);
    m_canvas.BringToTop();
    LoadBackground(true);

    // Parked out of sight, silent and closed until a quiz video plays in it.
    m_mainPlayer.Create(*this, -1, -1, 1, 1);
    SetUpMainPlayer();

    // Started by the clock when it is shown, not here.
    m_clock.SetCanvas(m_canvas);
    m_clockTimer.Create(*this, 0, 0, 1, 1);
    m_clock.SetClockTimer(m_clockTimer);
    m_clockTimer.Bind(EVT_TIMER, m_target, &CLiveRoomForm::OnTimer, TIMER_CLOCK);

    SetCloseBox(true);

    if (ReadConfigText("update_day", "") != GetTodayDateText()) {
        m_updateCheckTimer.Create(*this, 0, 0, 1, 1);
        m_updateCheckTimer.Bind(EVT_TIMER, m_target, &CLiveRoomForm::OnTimer, TIMER_UPDATE_CHECK);
        m_updateCheckTimer.SetInterval(DELAY_UPDATE_CHECK_MS);
    }
    return 0;
}

int CLiveRoomForm::OnResized(CObjectBase&, int) {
    if (!HasWindow())
        return 0;
    const int clientWidth = GetClientWidth();
    const int clientHeight = GetClientHeight();
    if (clientWidth == SIZE_ROOM_WIDTH && clientHeight == SIZE_ROOM_HEIGHT)
        return 0;
    // Hold the client area, not the outer size: the frame differs between desktops, and the
    // broadcasting tool captures the client area.
    SetOuterSize(SIZE_ROOM_WIDTH + GetWidth() - clientWidth,
                 SIZE_ROOM_HEIGHT + GetHeight() - clientHeight);
    return 0;
}

int CLiveRoomForm::OnTimer(CObjectBase&, int tag) {
    if (tag == TIMER_CLOCK) {
        m_clock.Tick();
    } else if (tag == TIMER_UPDATE_CHECK) {
        // The check runs once per start.
        m_updateCheckTimer.SetInterval(0);
        // Starting the installer ends the program the way closing the room does.
        m_newVersionForm.Bind(EVT_NEW_VERSION_INSTALLING, [this](CObjectBase&, int) {
            Destroy();
            return 0;
        });
        m_newVersionForm.CheckForUpdate();
    }
    return 0;
}

int CLiveRoomForm::OnDestroying(CObjectBase&, int) {
    SetTrayIcon(0, "");
    StopCamera();
    CloseLiveDatabase();
    return 0;
}

std::string GetTodayDateText() {
    const CLocalDateTime now = GetCurrentDateTime();
    return std::to_string(now.year) + "年" + std::to_string(now.month) + "月" +
           std::to_string(now.day) + "日";
}
