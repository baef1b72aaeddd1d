#pragma once

// Whether the debug output is asked for: the messages of Qt and of the media libraries, and why
// a step failed, on stderr. PLUMVANE_DEBUG set to anything but "" and "0" asks for it; the
// environment is read once, at the first question, from any thread.
bool IsDebugOutputOn();
