#pragma once

// The media engines decode on threads of their own, in real time: their tests turn the UI
// thread's loop in real time as well.

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace realtime {

// Runs the loop until done() or the deadline (a bound, not a timing).
inline bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Turns the loop for a while, so that an engine's thread ends its work and the UI thread hears
// of it at different points.
inline void TurnLoopFor(int ms) {
    const QDeadlineTimer deadline(ms);
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (!deadline.hasExpired());
}

} // namespace realtime
