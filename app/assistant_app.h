#pragma once

#include "config/app_config.h"
#include "liveroom/live_room_form.h"

// The application object, root of the running program. Building it registers g_app and then
// builds the live room in place, with every form, panel and display element the room owns,
// before any window exists. Start makes the process the only instance for the user and opens
// the live room.
class CAssistantApp : public CAssistantAppBase {
public:
    CAssistantApp() = default;

    // Settings path, single-instance lock, live room. Always 1; the entry runs the message loop
    // only when the live room was opened (g_mainWindow set).
    int Start() override;

private:
    CLiveRoomForm m_liveRoom;

    friend class CAssistantAppProbe;
};
