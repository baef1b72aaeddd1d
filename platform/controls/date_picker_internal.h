#pragma once

// Platform-internal: the picker's values are OLE dates, days since 1899-12-30 with the time of day
// as the fraction (away from that day, also before it).

#include <QDate>

double ToOleDate(const QDate& date, qint64 msOfDay);
