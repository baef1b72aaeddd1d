/*
 * One probe keeps a reference to a room form, and each getter returns a reference into that room,
 * so tests see its live state rather than copies. The room must outlive the probe.
 */
#pragma once

#include "liveroom/live_room_form.h"

#include <memory>
#include <vector>

// What only tests reach of the live room: the forms it owns, its players, timers, camera and
// notice receiver, by reference.
class CLiveRoomFormProbe {
public:
    explicit CLiveRoomFormProbe(CLiveRoomForm& room) : m_room(room) {}

    CPaintBox& GetCameraPaintBox() const { return m_room.m_cameraPaintBox; }
    CMediaPlayer& GetMainPlayer() const { return m_room.m_mainPlayer; }
    CLiveControllerForm& GetLiveController() const { return m_room.m_liveController; }
    CDataManagerForm& GetDataManager() const { return m_room.m_dataManager; }
    CAboutForm& GetAboutForm() const { return m_room.m_aboutForm; }
    CNewVersionForm& GetNewVersionForm() const { return m_room.m_newVersionForm; }
    CTimer& GetClockTimer() const { return m_room.m_clockTimer; }
    CNoticeReceiver& GetNoticeReceiver() const { return m_room.m_noticeReceiver; }
    CTimer& GetUpdateCheckTimer() const { return m_room.m_updateCheckTimer; }
    // Unlike the other getters, this one returns a copy. It reports the id at the moment of the
    // call and does not follow later changes.
    int GetCameraSpriteId() const { return m_room.m_cameraSpriteId; }
    CCameraGraph& GetCameraGraph() const { return m_room.m_cameraGraph; }
    // The vectors come back const, so a test cannot add or drop players. Through each held pointer
    // it can still reach and use a player.
    const std::vector<std::unique_ptr<CMediaPlayer>>& GetCustomPlayers() const {
        return m_room.m_customPlayers;
    }
    const std::vector<std::unique_ptr<CMediaPlayer>>& GetProductPlayers() const {
        return m_room.m_productPlayers;
    }

private:
    CLiveRoomForm& m_room;
};
