#include "intake/local_day_clock.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>

namespace corvane {

namespace {
constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kLookAgainMs = 60000;
// 1970-01-01 as a day count (days since 1899-12-30).
constexpr qint64 kEpochDay = 25569;
}  // namespace

double LocalDayClock::now() { return at(QDateTime::currentMSecsSinceEpoch()); }

double LocalDayClock::at(qint64 utcMs)
{
    // A clock set back is looked up again as well.
    if (!m_known || utcMs < m_from || utcMs >= m_until)
        lookUp(utcMs);
    const qint64 local = utcMs + m_offsetMs;
    qint64 day = local / kMsPerDay;
    qint64 ms = local % kMsPerDay;
    if (ms < 0) {
        ms += kMsPerDay;
        --day;
    }
    // As toDayCount() forms it: whole days, then the time of day as a
    // fraction, away from day 0 for days before it.
    const double days = static_cast<double>(day + kEpochDay);
    const double time = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
    return days < 0 ? days - time : days + time;
}

void LocalDayClock::lookUp(qint64 utcMs)
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC);
    m_offsetMs = qint64(utc.toLocalTime().offsetFromUtc()) * 1000;
    qint64 until = utcMs + kLookAgainMs;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (zone.isValid()) {
        const QTimeZone::OffsetData next = zone.nextTransition(utc);
        if (next.atUtc.isValid())
            until = std::min(until, next.atUtc.toMSecsSinceEpoch());
    }
    m_from = utcMs;
    m_until = std::max(until, utcMs + 1);
    m_known = true;
}

}  // namespace corvane
