#pragma once

#include "app/assistant_app.h"

// What only tests reach of the application object: the live room it built.
class CAssistantAppProbe {
public:
    explicit CAssistantAppProbe(CAssistantApp& app) : m_app(app) {}

    CLiveRoomForm& GetLiveRoom() const { return m_app.m_liveRoom; }

private:
    CAssistantApp& m_app;
};
