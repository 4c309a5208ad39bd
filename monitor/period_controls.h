#pragma once
// The period of the selection as the main window's four pickers hold it:
// start date `dtpB_date`, start time `dtpB_time`, end date `dtpE_date`,
// end time `dtpE_time`, all local. Dates are whole day counts, times
// fractions of a day. The widgets (monitor/windows/period_widget.h) show
// these values and call the operations below.
#include <QtGlobal>

namespace corvane {

struct PeriodControls {
    double startDate = 0;
    double startTime = 0;
    double endDate = 0;
    double endTime = 0;

    // `reset_time`: the period moved to the present. The end is now; the
    // start by `selectPeriodKind`: 0 today at 00:00:00, 1 the last 86400 s,
    // 2 3600 s, 3 1800 s, 4 600 s, 5 300 s, 6 `selectLastSeconds` (an
    // unknown kind counts as 0).
    void reset_time(int selectPeriodKind, int selectLastSeconds, double now);

    // btdate1Click / btdate2Click: the start / end date := today.
    void btdate1Click(double now);
    void btdate2Click(double now);
    // The items of pmBegin and pmEnd: "Начало суток" (00:00:00), "Конец
    // суток" (23:59:59), "Текущее время" (the time of day of now).
    void beginOfDay() { startTime = 0; }
    void beginNow(double now);
    void endOfDay();
    void endNow(double now);

    // The local moments of the start and of the end.
    double start() const;
    double end() const;
};

}  // namespace corvane
