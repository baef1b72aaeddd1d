/*
 * Each function answers a clock question from the time source in the platform hooks when one is
 * set, and otherwise from Qt's real clock; two helpers convert between Qt's date-time and
 * CLocalDateTime.
 */
#include "platform/core/clock.h"

#include "platform/core/clock_internal.h"
#include "platform/core/time_source.h"
#include "platform/hooks/platform_hooks.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimeZone>

CLocalDateTime ToLocalDateTime(const QDateTime& dt) {
    CLocalDateTime out;
    const QDate d = dt.date();
    const QTime t = dt.time();
    out.year = d.year();
    out.month = d.month();
    out.day = d.day();
    out.hour = t.hour();
    out.minute = t.minute();
    out.second = t.second();
    out.millisecond = t.msec();
    // Qt numbers days 1 (Monday) to 7 (Sunday), so the modulo turns Sunday into 0 and keeps
    // Monday..Saturday as 1..6.
    out.dayOfWeek = d.dayOfWeek() % 7;
    return out;
}

QDateTime FromLocalDateTime(const CLocalDateTime& v) {
    return QDateTime(QDate(v.year, v.month, v.day),
                     QTime(v.hour, v.minute, v.second, v.millisecond), Qt::LocalTime);
}

CTimeSource* GetTimeSource() {
    return GetPlatformHooks().timeSource.load();
}

std::int64_t GetTickCountMs() {
    if (CTimeSource* source = GetTimeSource())
        return source->GetTickMs();
    // Started at the first call made without a time source, so fallback ticks count from then.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

CLocalDateTime GetCurrentDateTime() {
    if (CTimeSource* source = GetTimeSource())
        return source->GetLocalNow();
    return ToLocalDateTime(QDateTime::currentDateTime());
}

std::int64_t GetUnixTimeNow() {
    if (CTimeSource* source = GetTimeSource())
        return FromLocalDateTime(source->GetLocalNow()).toSecsSinceEpoch();
    return QDateTime::currentDateTime().toSecsSinceEpoch();
}
