#pragma once

#include <string>

// Opens an address in the default browser; false when no handler took it.
bool OpenDocument(const std::string& address);
// Starts a program by its path (no shell, no arguments), shown normally; false when it could
// not be started.
bool RunProgram(const std::string& path);
