#pragma once

#include "platform/core/app_chain.h"

#include <string>
#include <utility>

// Root part of the application object: what the core of the program needs of it without knowing
// the windows it owns. Constructing it registers it as `g_app`, before any derived part (and so
// any window member) is built, so settings are reachable from the first constructor on.
class CAssistantAppBase : public CWindowedApp {
public:
    CAssistantAppBase();
    ~CAssistantAppBase() override;

    // There is one application object per process; copying one would leave two owners of g_app.
    CAssistantAppBase(const CAssistantAppBase&) = delete;
    CAssistantAppBase& operator=(const CAssistantAppBase&) = delete;

    // Full path of config.ini; empty until the start-up sets it.
    const std::string& GetConfigPath() const { return m_configPath; }
    void SetConfigPath(std::string path) { m_configPath = std::move(path); }

private:
    std::string m_configPath;
};

// The one application object; null until it is constructed and again after it is destroyed.
extern CAssistantAppBase* g_app;
