#pragma once

// How the shared test main fills the platform's hooks that a test steers with a setter of
// platform_test.h.

struct CPlatformHooks;

namespace ptest {

// One turn of the loop for posted events and timers already due (UI thread only).
void ProcessPendingEvents();
// Every HTTP connection goes where SetHttpRoute last said, or to a closed local port.
void RouteHttpToTests(CPlatformHooks& hooks);
// GetExecutableFolder answers where SetProgramFolder last said.
void AnswerProgramFolderFromTests(CPlatformHooks& hooks);
// A camera opened goes where UseFakeCamera or UseRealCameras last said.
void AnswerCamerasFromTests(CPlatformHooks& hooks);

} // namespace ptest
