#pragma once

#include "controller/live_controller_form.h"
#include "displays/clock_display.h"
#include "displays/live_room_stage.h"
#include "manager/data_manager_form.h"
#include "platform/controls/panel_base.h"
#include "platform/controls/timer.h"
#include "platform/core/event_target.h"
#include "platform/core/notice_receiver.h"
#include "platform/drawing/raster_image.h"
#include "platform/forms/win_form.h"
#include "platform/media/animation_canvas.h"
#include "platform/media/camera_graph.h"
#include "platform/media/media_player.h"
#include "update/about_form.h"
#include "update/new_version_form.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr int TIMER_CLOCK = 1;
inline constexpr int TIMER_UPDATE_CHECK = 4;
// One camera frame for the live room: int1 is the capture session, the object a CByteBuffer of
// JPEG bytes.
inline constexpr int NOTICE_CAMERA_FRAME = 1000;

// The number bound with each live-room player's events, which tells its handlers which player
// raised them: the quiz player, every course player, custom player i, product player i.
inline constexpr int PLAYER_ID_MAIN = 1;
inline constexpr int PLAYER_ID_COURSE = 2;
inline constexpr int PLAYER_ID_CUSTOM_BASE = 100;
inline constexpr int PLAYER_ID_PRODUCT_BASE = 1000;

// True unless the name is exactly one of the base layers "big", "time", "title", "elf", "vid".
bool IsContentSpriteName(const std::string& name);

// The live room: the program's main window, which the streamer's broadcasting tool captures.
// Its whole client area is one canvas of exactly 450 x 800 on which every picture of the room is
// a sprite. It carries the tray icon and menu, owns the controller, data manager, about and
// new-version forms, and its creation and destruction are the program's start-up and shutdown
// (the database is opened in the one and closed in the other).
class CLiveRoomForm : public CWinForm, public CLiveRoomStage {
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

    // --- Layers and background (see CLiveRoomStage) ---
    void ClearSprites(int scope) override;
    void ResetBackground(int reload) override;
    void HideClock() override;

    // --- Video players (over the canvas, silent, looping; see CLiveRoomStage) ---
    void PlayQuizVideo(const std::string& path, int x, int y) override;
    void StopMainPlayer() override;
    void AddCustomVideo(const std::string& path, int width, int height) override;
    void AddProductVideo(const std::string& path, int x, int y, int width, int height) override;
    void AddCourseVideo(const std::string& path) override;
    void SetPlayersLocked(int locked) override;
    void ClearCustomPlayers() override;
    const std::vector<std::unique_ptr<CMediaPlayer>>& GetCoursePlayers() const override {
        return m_coursePlayers;
    }

    int OnPlayStateChange(CObjectBase& sender, int playerId, int state);
    int OnPlayerMouseDown(CObjectBase& sender, int playerId, int button, int shift, int x, int y);
    int OnPlayerMouseMove(CObjectBase& sender, int playerId, int button, int shift, int x, int y);
    int OnPlayerMouseUp(CObjectBase& sender, int playerId, int button, int shift, int x, int y);
    int OnPlayerDoubleClick(CObjectBase& sender, int playerId);

    // --- Mouse on the canvas (acting only on tag 1, bound by the creation handler) ---
    int OnSpritePressed(CObjectBase& sender, int tag, int spriteId);
    int OnCanvasMouseMove(CObjectBase& sender, int tag, int x, int y, int pressedId);
    int OnSpriteRightDown(CObjectBase& sender, int tag, int spriteId);
    int OnCanvasWheel(CObjectBase& sender, int tag, int steps);
    int OnSpriteDoubleClick(CObjectBase& sender, int tag, int spriteId);
    int OnCanvasButtonUp(CObjectBase& sender, int tag);

    // The canvas raises a double click on a sprite before the double click on the canvas, and
    // the latter starts the camera. A double click that just removed a custom module must not:
    // the streamer is tidying the room on air. The canvas double-click handler asks this, which
    // answers whether the double click being handled removed a custom module, and forgets it.
    bool ConsumeCustomModuleRemoval();

    CWinForm& GetRoomForm() override { return *this; }
    CAnimationCanvas& GetCanvas() override { return m_canvas; }
    const CAnimationCanvas& GetCanvas() const { return m_canvas; }
    CClockDisplay& GetClockDisplay() override { return m_clock; }

    // Camera (live_room_camera.cpp; the two overrides: see CLiveRoomStage).
    void StartCamera(bool wholeWindow) override;
    void StopCamera() override;
    bool StartCapture();
    int OnCanvasDoubleClick(CObjectBase& sender, int tag);
    int OnCameraFrame(CObjectBase& sender, int tag, const std::uint8_t* data, std::size_t size);
    int OnNotice(CObjectBase& sender, int tag, int code, int int1, int int2,
                 std::shared_ptr<CObjectBase> object);

private:
    // What one capture session works with. The UI thread writes it only while no capture thread
    // runs (StopCamera joins first); while a session runs only its capture thread writes it.
    struct CCameraSession {
        int areaWidth = 0;
        int areaHeight = 0;
        int turned = 0;
        int serial = 0;
        // 0 x 0 until the first decodable frame of the session.
        int frameTargetWidth = 0;
        int frameTargetHeight = 0;
        CRasterImage frameImage;
    };

    using CPlayerList = std::vector<std::unique_ptr<CMediaPlayer>>;

    // The background of bg_image, else the built-in one. A stored picture that cannot be decoded
    // keeps the background shown, and the built-in one at the start.
    void LoadBackground(bool atStart);
    void BindCanvasEvents(int tag);
    void SetUpMainPlayer();
    void BindPlayerEvents(CMediaPlayer& player, int playerId);
    CMediaPlayer& AddListPlayer(CPlayerList& players, int playerId);
    void StartListPlayer(CMediaPlayer& player, const std::string& path, bool disabled);
    // The player an event's id names, or null for an id of no player.
    CMediaPlayer* FindPlayer(int playerId);
    static void DestroyPlayers(CPlayerList& players);

    // Host of the camera picture's capture, below the canvas.
    CPaintBox m_cameraPaintBox;
    CAnimationCanvas m_canvas;
    // The quiz video player, parked out of sight until a video plays.
    CMediaPlayer m_mainPlayer;
    CLiveControllerForm m_liveController;
    CAboutForm m_aboutForm;
    CDataManagerForm m_dataManager;
    CClockDisplay m_clock;
    CTimer m_clockTimer;
    // Carries camera frames from the capture thread to the UI thread.
    CNoticeReceiver m_noticeReceiver;
    CTimer m_updateCheckTimer;
    CNewVersionForm m_newVersionForm;

    // Id of the sprite the wheel scales: the last one right-clicked, 0 for none.
    int m_scalingTarget = 0;
    // Where the left button took hold of the dragged sprite or player, relative to its corner.
    int m_dragOffsetX = 0;
    int m_dragOffsetY = 0;
    // Set by a double click that removed a custom module, read by the canvas double click.
    bool m_customModuleRemoved = false;
    // Players of the custom modules, product slots and course, owned; emptying a list destroys
    // its players and their windows.
    std::vector<std::unique_ptr<CMediaPlayer>> m_customPlayers;
    std::vector<std::unique_ptr<CMediaPlayer>> m_productPlayers;
    std::vector<std::unique_ptr<CMediaPlayer>> m_coursePlayers;
    // 1 while the left button drags a player.
    int m_playerDragging = 0;

    CEventTarget m_target;

    // Id of "vid": -1 when the camera is stopped, 0 before the first start.
    int m_cameraSpriteId = 0;
    // isRotate as read at the last start.
    int m_cameraTurned = 0;
    int m_cameraSerial = 0;
    // Declared last so they are destroyed first: the graph joins the capture thread, which uses
    // the sink, the session and the notice receiver.
    CCameraSession m_cameraSession;
    CSampleGrabberSink m_grabberSink;
    CCameraGraph m_cameraGraph;

    friend class CLiveRoomFormProbe;
};

// Today's local date as the update check records it: "%d年%d月%d日", no leading zeros.
std::string GetTodayDateText();
