#pragma once

// Platform-internal: the clock's local date and time to and from Qt's, for the parts of the
// platform that keep time in Qt's type (the test clock among them).

#include "platform/core/clock.h"

#include <QDateTime>

CLocalDateTime ToLocalDateTime(const QDateTime& dt);
QDateTime FromLocalDateTime(const CLocalDateTime& local);
