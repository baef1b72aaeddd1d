/*
 * One hook set for the program, made on its first use.
 */
#include "platform/forms/platform_hooks.h"

CPlatformHooks& GetPlatformHooks() {
    static CPlatformHooks hooks;
    return hooks;
}
