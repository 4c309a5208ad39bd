/*
 * Converts between day counts, Unix seconds, calendar fields and QDateTime, and formats dates as
 * text. Most decoding goes through toStamp, which checks the range and rounds once to whole
 * milliseconds, so that date and time taken from one value agree. DateTimeToUnix works on the
 * double directly instead. Encoders throw ConvertError on bad fields, while decoders return zeros,
 * an empty text or an invalid QDateTime.
 */
#include "shell/daycount.h"

#include <cmath>

#include "shell/language.h"

namespace corvane {
namespace {

constexpr qint64 kMsecsPerDay = 86400000;
// 0001-01-01 and the end of 9999-12-31 as day counts.
constexpr double kMinDayCount = -693593.0;
// Exclusive bound: 9999-12-31 is day 2958465, and its times of day lie below this value.
constexpr double kMaxDayCount = 2958466.0;

const QDate& baseDate()
{
    static const QDate base(1899, 12, 30);
    return base;
}

// A day count split into whole days and milliseconds of the day, after
// rounding the whole moment to the nearest millisecond (halves to even).
struct Stamp {
    // Only days carries the sign; msecs counts forward from midnight. For -1.25 the total is
    // -108000000 ms, giving days -1 and msecs 21600000, which is 06:00.
    qint64 days = 0;
    qint64 msecs = 0;
};

bool toStamp(double t, Stamp& out)
{
    // Written as a negated test because comparisons with NaN are false, so NaN is refused here
    // too. The range also keeps the millisecond total well inside qint64.
    if (!(t >= kMinDayCount && t < kMaxDayCount))
        return false;
    // rint rounds as nearbyint (halves to even) without saving and
    // restoring the floating-point environment on every call.
    const long double ms = std::rint(static_cast<long double>(t) * kMsecsPerDay);
    const auto total = static_cast<qint64>(ms);
    out.days = total / kMsecsPerDay;  // toward zero
    out.msecs = std::abs(total) % kMsecsPerDay;
    return true;
}

}  // namespace

qint64 DateTimeToUnix(double t)
{
    const long double seconds = (static_cast<long double>(t) - 25569.0L) * 86400.0L;
    // Converting a floating value that does not fit qint64 is undefined, so the size is tested
    // before the cast.
    if (!(std::fabs(seconds) < 9.2e18L))  // NaN or beyond any calendar
        return 0;
    return static_cast<qint64>(std::nearbyint(seconds));
}

double UnixToDateTime(qint64 n) { return static_cast<double>(n) / 86400.0 + kUnixEpochDayCount; }

double SecondToTime(quint32 n)
{
    const quint32 days = n / 86400;
    const quint32 rest = n % 86400;
    return static_cast<double>(days) + static_cast<double>(rest * 1000ULL) / kMsecsPerDay;
}

qint64 timetosec(double t)
{
    Stamp s;
    if (!toStamp(t, s))
        return 0;
    // Adding the time is right for negative days as well: -1.25 gives -86400 + 21600 = -64800.
    return s.days * 86400 + s.msecs / 1000;
}

double EncodeDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    // QDate accepts years outside 1..9999, so the range needs its own test.
    if (!date.isValid() || year < 1 || year > 9999)
        throw ConvertError(QStringLiteral("Invalid argument to date encode"));
    return static_cast<double>(baseDate().daysTo(date));
}

double EncodeTime(int hour, int minute, int second, int msec)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59
        || msec < 0 || msec > 999)
        throw ConvertError(QStringLiteral("Invalid argument to time encode"));
    const qint64 ms = ((hour * 60LL + minute) * 60 + second) * 1000 + msec;
    return static_cast<double>(ms) / kMsecsPerDay;
}

bool splitDayCount(double t, qint64& days, int& msecOfDay)
{
    Stamp s;
    if (!toStamp(t, s)) {
        days = 0;
        msecOfDay = 0;
        return false;
    }
    days = s.days;
    msecOfDay = static_cast<int>(s.msecs);
    return true;
}

bool DecodeDate(double t, int& year, int& month, int& day)
{
    Stamp s;
    if (!toStamp(t, s)) {
        year = month = day = 0;
        return false;
    }
    baseDate().addDays(s.days).getDate(&year, &month, &day);
    return true;
}

void DecodeTime(double t, int& hour, int& minute, int& second, int& msec)
{
    Stamp s;
    if (!toStamp(t, s)) {
        hour = minute = second = msec = 0;
        return;
    }
    msec = static_cast<int>(s.msecs % 1000);
    second = static_cast<int>(s.msecs / 1000 % 60);
    minute = static_cast<int>(s.msecs / 60000 % 60);
    // No modulo is needed, as msecs is below one day. 45296789 splits into 12:34:56.789.
    hour = static_cast<int>(s.msecs / 3600000);
}

QString dec_date(double t)
{
    int y, m, d;
    if (!DecodeDate(t, y, m, d))
        return QString();
    return QStringLiteral("%1-%2-%3")
        .arg(y)
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(d, 2, 10, QLatin1Char('0'));
}

QString monthShortName(int month)
{
    // restr406 (January) .. restr417 (December) in the current language.
    if (month < 1 || month > 12)
        return QString();
    return restr(405 + month);
}

QString Monthstr(double t)
{
    int y, m, d;
    if (!DecodeDate(t, y, m, d))
        return QString();
    // The month and year go in with one arg call, so a % sign in the translated month name is not
    // taken for a place marker.
    return QStringLiteral("%1-%2-%3")
        .arg(d, 2, 10, QLatin1Char('0'))
        .arg(monthShortName(m), QString::number(y).mid(2, 2));
}

double toDayCount(const QDateTime& dt)
{
    if (!dt.isValid())
        return 0;
    const double days = static_cast<double>(baseDate().daysTo(dt.date()));
    const double time = static_cast<double>(dt.time().msecsSinceStartOfDay()) / kMsecsPerDay;
    // Before the base date the time is subtracted, the form toStamp splits: 29 December 1899,
    // 06:00 is -1 - 0.25 = -1.25.
    return days < 0 ? days - time : days + time;
}

QDateTime fromDayCount(double t)
{
    Stamp s;
    if (!toStamp(t, s))
        return QDateTime();
    // UTC has no daylight-saving gaps, so every decoded time of day exists and the fields stay as
    // they are.
    return QDateTime(baseDate().addDays(s.days),
                     QTime::fromMSecsSinceStartOfDay(static_cast<int>(s.msecs)), Qt::UTC);
}

double Now() { return toDayCount(QDateTime::currentDateTime()); }

}  // namespace corvane
