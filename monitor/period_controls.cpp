/*
 * Keeps the selection period as separate dates and times of day, and changes them from a preset or
 * a single button. The present moment is passed in by the caller, so the results depend on the
 * arguments and fields alone. start and end join the parts back into one moment each and ignore a
 * stray fraction in a date or whole days in a time.
 */
#include "monitor/period_controls.h"

#include "shell/daycount.h"

#include <cmath>

namespace corvane {

namespace {

double wholeDay(double t)
{
    return std::trunc(t);
}

double dayFraction(double t)
{
    return t - std::trunc(t);
}

}  // namespace

void PeriodControls::reset_time(int kind, int lastSeconds, double now)
{
    endDate = wholeDay(now);
    endTime = dayFraction(now);
    qint64 seconds = 0;
    switch (kind) {
    case 1: seconds = 86400; break;
    case 2: seconds = 3600; break;
    case 3: seconds = 1800; break;
    case 4: seconds = 600; break;
    case 5: seconds = 300; break;
    case 6: seconds = lastSeconds > 0 ? lastSeconds : 0; break;
    default: break;
    }
    // Kind 6 with no positive number of seconds is kept out of this branch: it gives an empty
    // period, start and end both now.
    if (seconds == 0 && kind != 6) {
        startDate = wholeDay(now);
        startTime = 0;
        return;
    }
    // Subtracting from the full moment lets the start cross midnight: 3600 s before 45000.01 is
    // about 44999.968, so the date becomes 44999.
    const double start = now - SecondToTime(quint32(seconds));
    startDate = wholeDay(start);
    startTime = dayFraction(start);
}

void PeriodControls::btdate1Click(double now)
{
    startDate = wholeDay(now);
}

void PeriodControls::btdate2Click(double now)
{
    endDate = wholeDay(now);
}

void PeriodControls::beginNow(double now)
{
    startTime = dayFraction(now);
}

void PeriodControls::endOfDay()
{
    // The last whole second, 86399 / 86400; a full 1.0 would be dropped by dayFraction and read as
    // midnight.
    endTime = (23 * 3600 + 59 * 60 + 59) / 86400.0;
}

void PeriodControls::endNow(double now)
{
    endTime = dayFraction(now);
}

double PeriodControls::start() const
{
    return wholeDay(startDate) + dayFraction(startTime);
}

double PeriodControls::end() const
{
    return wholeDay(endDate) + dayFraction(endTime);
}

}  // namespace corvane
