/*
 * Converts calendar fields to day counts and day counts to fixed text forms, with the arithmetic
 * left to the functions of shell/daycount.h.
 */
#include "intake/day_time.h"

#include <QDate>

#include "shell/daycount.h"

namespace corvane {

namespace {

QString two(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

}  // namespace

bool encode_day_time(int year, int month, int day, int hour, int minute, int second, double* out)
{
    // QDate accepts negative years, so the year needs a lower bound of its own.
    if (!QDate::isValid(year, month, day) || year < 1)
        return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    *out = EncodeDate(year, month, day) + EncodeTime(hour, minute, second, 0);
    return true;
}

QString day_date_text(double t) { return dec_date(t); }

QString day_clock_text(double t)
{
    int h, m, s, ms;
    DecodeTime(t, h, m, s, ms);
    return two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
}

QString day_display_text(double t)
{
    int y, mo, d;
    DecodeDate(t, y, mo, d);
    // Padding keeps the width fixed: 5 March 2024 starts as 05-03-2024.
    return two(d) + QLatin1Char('-') + two(mo) + QLatin1Char('-') + QString::number(y).rightJustified(4, QLatin1Char('0'))
        + QLatin1Char(' ') + day_clock_text(t);
}

double local_now_days() { return Now(); }

}  // namespace corvane
