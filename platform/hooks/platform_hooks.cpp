/*
 * Hands out one process-wide hook set whose members start empty, null or false.
 */
#include "platform/hooks/platform_hooks.h"

CPlatformHooks& GetPlatformHooks() {
    // Built on the first call, with thread-safe initialisation, so every caller gets the same
    // object.
    static CPlatformHooks hooks;
    return hooks;
}
