#include "update/update_debug.h"

#include "platform/core/debug_output.h"

#include <cstdio>

void PrintUpdateFailure(const std::string& step, const std::string& reason) {
    if (!IsDebugOutputOn())
        return;
    // One call per line, so lines of the check and the download never interleave.
    std::fprintf(stderr, "plumvane: %s: %s\n", step.c_str(),
                 reason.empty() ? "no reason given" : reason.c_str());
}
