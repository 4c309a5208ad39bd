#pragma once
// Moments as day counts: a double whose whole part is the number of days
// since 30 December 1899 and whose fraction is the time of day (0.5 is noon).
// Dates before that day are negative, with the time as a positive fraction
// beyond the whole part (-1.25 is 29 December 1899, 06:00).
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include "shell/convert_error.h"

namespace corvane {

// The day count of 1 January 1970, the Unix epoch.
inline constexpr double kUnixEpochDayCount = 25569.0;

// Unix seconds: Round((t - 25569) x 86400), in 64 bits (moments after 2038
// and before 1901 do not wrap). No time-zone conversion.
qint64 DateTimeToUnix(double t);
// n / 86400 + 25569.
double UnixToDateTime(qint64 n);

// A count of seconds as a day count: n div 86400 days plus the time of day
// of the remaining seconds.
double SecondToTime(quint32 n);
// Whole seconds of a day count (days x 86400 + the time of day), the
// milliseconds dropped. 64-bit: a date's day count in seconds does not fit
// in 32 bits.
qint64 timetosec(double t);

// Day count of a calendar date; throws ConvertError for a date that does not
// exist (year 1..9999).
double EncodeDate(int year, int month, int day);
// Fraction of a day; throws ConvertError unless h < 24, m < 60, s < 60,
// ms < 1000.
double EncodeTime(int hour, int minute, int second, int msec);
// Whole days (toward zero) and milliseconds of the day (0..86399999) of a
// day count, after rounding the moment to the nearest millisecond. False for
// NaN and moments outside the years 1..9999.
bool splitDayCount(double t, qint64& days, int& msecOfDay);
// Date of a day count. The moment is first rounded to the nearest
// millisecond, so 0.99999999999 is the next day. False (and zeros) for NaN
// and moments outside the years 1..9999.
bool DecodeDate(double t, int& year, int& month, int& day);
// Time of day of a day count, rounded to the nearest millisecond first:
// 0.5 - 1e-12 is 12:00:00.000. Zeros when DecodeDate would fail.
void DecodeTime(double t, int& hour, int& minute, int& second, int& msec);

// "yyyy-mm-dd" (the year as it stands, month and day two digits), the date
// form of SQL texts; empty for an undecodable moment.
QString dec_date(double t);
// Short month name of the current language, month 1..12 (the named texts
// restr406..restr417, "янв".."дек" in Russian); empty otherwise.
QString monthShortName(int month);
// "dd-" + short month name + "-" + the 3rd and 4th characters of the year:
// 5 March 2013 is "05-мар-13". Empty for an undecodable moment.
QString Monthstr(double t);

// The date and time fields of dt as a day count, exactly as they stand: the
// zone of dt is not applied. An invalid dt gives 0.
double toDayCount(const QDateTime& dt);
// The date and time of a day count (rounded to milliseconds) as a UTC
// QDateTime with the same fields; invalid for an undecodable moment.
QDateTime fromDayCount(double t);
// The workstation's current local date and time as a day count.
double Now();

}  // namespace corvane
