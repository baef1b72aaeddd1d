/*
 * Decides whether debug output is on: a debugOutput hook wins; otherwise the environment switch
 * decides, cached after the first read.
 */
#include "platform/core/debug_output.h"

#include "platform/hooks/platform_hooks.h"

#include <cstdlib>
#include <cstring>

bool IsDebugOutputOn() {
    if (const auto& asked = GetPlatformHooks().debugOutput)
        return asked();
    static const bool on = [] {
        const char* debugSwitch = std::getenv("PLUMVANE_DEBUG");
        return debugSwitch != nullptr && *debugSwitch != '\0' && std::strcmp(debugSwitch, "0") != 0;
    }();
    return on;
}
