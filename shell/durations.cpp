/*
 * Turns a day count into duration text in three layouts. Each formatter breaks the value down with
 * split(), fetches its unit words on the spot and appends the parts from largest to smallest.
 * Milliseconds are cut off, so 0.9 seconds counts as 0.
 */
#include "shell/durations.h"

#include "shell/daycount.h"
#include "shell/language.h"

namespace corvane {
namespace {

struct Parts {
    qint64 days = 0;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};

Parts split(double d)
{
    Parts p;
    int msec = 0;
    splitDayCount(d, p.days, msec);
    // Wraps before the formatters see the value: 65536 days become 0 and the day part is left out.
    p.days %= 65536;
    p.hours = msec / 3600000;
    // 3:05:09 is 11109000 ms, which gives 185 whole minutes, and 185 % 60 leaves 5.
    p.minutes = msec / 60000 % 60;
    p.seconds = msec / 1000 % 60;
    return p;
}

QString two(qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QString orDash(const QString& s) { return s.isEmpty() ? QStringLiteral("-") : s; }

}  // namespace

// The unit words are named texts of the current language.
DurationUnits secToLenUnits()
{
    return {restr(372), restr(373), restr(374), restr(375)};
}

DurationUnits secToLen2Units()
{
    return {restr(609), restr(610), restr(611), QString()};
}

DurationUnits secToLen3Units()
{
    return {QString(), restr(376), restr(377), QString()};
}

QString SecToLen(double d)
{
    const Parts p = split(d);
    const DurationUnits u = secToLenUnits();
    QString s;
    if (p.days != 0)
        s += QString::number(p.days) + u.day;
    if (p.hours != 0)
        s += two(p.hours) + u.hour;
    if (p.minutes != 0)
        s += two(p.minutes) + u.minute;
    if (p.seconds != 0)
        s += two(p.seconds) + u.second;
    return orDash(s);
}

QString SecToLen2(double d)
{
    const Parts p = split(d);
    const DurationUnits u = secToLen2Units();
    QString s;
    if (p.days != 0)
        s += QString::number(p.days) + u.day;
    s += two(p.hours) + u.hour;
    if (p.minutes != 0)
        s += two(p.minutes) + u.minute;
    return s;
}

QString SecToLen3(double d)
{
    const Parts p = split(d);
    const DurationUnits u = secToLen3Units();
    // Wrapped a second time because folding in the days can pass 65536 again: 2731 days are 65544
    // hours and read as 8.
    const qint64 hours = (p.days * 24 + p.hours) % 65536;
    QString s;
    if (hours != 0)
        s += two(hours) + u.hour;
    if (p.minutes != 0)
        s += two(p.minutes) + u.minute;
    return orDash(s);
}

}  // namespace corvane
