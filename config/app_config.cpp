#include "config/app_config.h"

CAssistantAppBase* g_app = nullptr;

CAssistantAppBase::CAssistantAppBase() {
    g_app = this;
}

CAssistantAppBase::~CAssistantAppBase() {
    // Settings accesses after the application object is gone read defaults instead of
    // reaching into a destroyed object.
    if (g_app == this)
        g_app = nullptr;
}
