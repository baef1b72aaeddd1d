#pragma once

#include "platform/system/files.h"

#include <string>

// Holds the single-instance lock for the whole run; destroyed with the other program-wide
// objects after the message loop, which releases the lock.
extern CMappedFile g_instanceLock;

// Takes the single-instance lock on the file into g_instanceLock, after releasing whatever it
// held. False when another instance holds it or the file cannot be opened. The file is never
// truncated before the lock is held, so a refused instance leaves the holder's file alone, and
// its descriptor is not inherited by processes the program starts.
bool AcquireInstanceLock(const std::string& lockPath);
