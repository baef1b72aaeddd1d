#pragma once

// Platform-internal parts of the message loop.

#include <cstdint>
#include <vector>

// Runs the calls other threads are waiting for in RunOnUiThread (UI thread only).
void ProcessPendingUiCalls();
// The entry's loop state.
void SetMainLoopRunning(bool running);
int GetQuitCode();
// Back to "not quitting" (tests that destroyed a main window).
void ResetQuitting();
