#include "intake/local_day_clock.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>

#include "shell/daycount.h"

namespace corvane {

namespace {
// The machine's zone may be changed while the program runs.
constexpr qint64 kLookAgainMs = 60000;
}  // namespace

double LocalDayClock::now() { return at(QDateTime::currentMSecsSinceEpoch()); }

double LocalDayClock::at(qint64 utcMs)
{
    // A clock set back is looked up again as well.
    if (!m_known || utcMs < m_from || utcMs >= m_until)
        lookUp(utcMs);
    // The local date and time as fields of a UTC moment: no zone is looked at.
    return toDayCount(QDateTime::fromMSecsSinceEpoch(utcMs + m_offsetMs, Qt::UTC));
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
