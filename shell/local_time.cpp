/*
 * Converts between stored and local times kept as day counts, where an hour is 1/24. The
 * summer-time limits come from the fixed last-Sunday rule, while the time zone is asked just for
 * tzOffset. The overloads without now read the clock at each call, so conversions that must agree
 * with each other should share one now.
 */
#include "shell/local_time.h"

#include <cmath>

#include "shell/daycount.h"

namespace corvane {
namespace {

constexpr double kHour = 1.0 / 24;

// Day count of the last Sunday of a month that has 31 days.
double lastSunday(int year, int month)
{
    const QDate last(year, month, 31);
    // If the 31st is a Monday, back is 1 and the 30th is the Sunday; if it is a Sunday, back is 0.
    const int back = last.dayOfWeek() % 7;  // Monday 1 .. Sunday 7 -> 0
    return EncodeDate(year, month, 31 - back);
}

int summerState(double t)
{
    return isSummerTime(t) ? 1 : 0;
}

}  // namespace

double summerTimeStart(int year) { return lastSunday(year, 3) + 2 * kHour; }

double summerTimeEnd(int year) { return lastSunday(year, 10) + 3 * kHour; }

bool isSummerTime(double t)
{
    int y, m, d;
    if (!DecodeDate(t, y, m, d))
        return false;
    return t > summerTimeStart(y) && t < summerTimeEnd(y);
}

double correct_date(double t, bool seasonalTime, double now)
{
    if (!seasonalTime)
        return 0;
    // A winter moment viewed in summer gives (0 - 1) / 24, one hour earlier.
    return (summerState(t) - summerState(now)) * kHour;
}

double correct_date(double t, bool seasonalTime)
{
    return seasonalTime ? correct_date(t, seasonalTime, Now()) : 0;
}

double storedToLocal(double stored, double tzOffset, bool seasonalTime, double now)
{
    const double t = stored - tzOffset;
    return t + correct_date(t, seasonalTime, now);
}

double storedToLocal(double stored, double tzOffset, bool seasonalTime)
{
    return storedToLocal(stored, tzOffset, seasonalTime, Now());
}

double localToStored(double local, double tzOffset, bool seasonalTime, double now)
{
    if (seasonalTime) {
        // local = t + c with c = correct_date(t): try each correction, the
        // one of the local reading itself first.
        const double first = correct_date(local, true, now);
        // With now in winter, 03:30 on the October change day comes both from 02:30 plus an hour
        // and from 03:30 unchanged; first is 0, so 03:30 is chosen.
        for (double c : {first, -kHour, 0.0, kHour}) {
            const double t = local - c;
            // Exact comparison works because both sides are -1, 0 or 1 times the same kHour.
            if (correct_date(t, true, now) == c)
                return t + tzOffset;
        }
        // A local reading that the clock skips: take it as it stands.
        return local - first + tzOffset;
    }
    return local + tzOffset;
}

double localToStored(double local, double tzOffset, bool seasonalTime)
{
    return localToStored(local, tzOffset, seasonalTime, Now());
}

double tzOffsetOf(const QTimeZone& zone, const QDateTime& at, bool seasonalTime)
{
    if (!zone.isValid())
        return 0;
    // Qt counts seconds east of UTC as positive, the bias has the opposite sign: 10800 gives -180
    // minutes, or -0.125 days.
    const int biasMinutes = -zone.standardTimeOffset(at) / 60;
    double offset = biasMinutes / 1440.0;
    if (seasonalTime && zone.isDaylightTime(at))
        offset -= kHour;
    return offset;
}

double systemTzOffset(bool seasonalTime)
{
    return tzOffsetOf(QTimeZone::systemTimeZone(), QDateTime::currentDateTimeUtc(), seasonalTime);
}

}  // namespace corvane
