#pragma once

#include <string>

// Says why a step of the update check failed, on stderr and only under PLUMVANE_DEBUG=1: the
// streamer sees what the forms say, while whoever looks into a failing check gets its cause
// (libcurl's text, the loader's, the status, the document's fault).
void PrintUpdateFailure(const std::string& step, const std::string& reason);
