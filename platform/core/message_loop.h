#pragma once

#include <cstdint>
#include <functional>

// Waits ms milliseconds while the loop keeps running (timers, notices, clicks). Ends early when
// the program is quitting. With a time source in the clock's place (time_source.h) the wait is
// handed to the source instead.
void PumpMessagesFor(int ms);

// Runs fn on the UI thread: directly when called there, else on the UI thread while the caller
// waits. When the program is shutting down, calls from other threads are dropped instead of
// waiting (returns false then).
bool RunOnUiThread(const std::function<void()>& fn);
// Queues fn to run on the UI thread on a later turn of the loop, from any thread.
void PostToUiThread(std::function<void()> fn);

bool IsUiThread();
// True once the main window was destroyed or the loop was asked to end.
bool IsQuitting();
// Asks the message loop to end with the code.
void RequestQuit(int code);

// Non-negative pseudo-random number. Seeded once with the tick count at first use, unless
// SeedRandom came first (tests).
int RandomInt();
void SeedRandom(std::uint32_t seed);
