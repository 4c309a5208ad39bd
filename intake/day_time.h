#pragma once
// Day-count moments as the intake paths use them: whole days since
// 1899-12-30 plus the time of day as a fraction.
#include <QString>

namespace corvane {

// The day count of a date and time of day; false (and *out untouched) when
// the fields do not form a valid date or time (hour 0..23, minute and
// second 0..59).
bool encode_day_time(int year, int month, int day, int hour, int minute, int second, double* out);

// "yyyy-mm-dd" of the date of t.
QString day_date_text(double t);
// "hh:mm:ss" of the time of day of t (to the nearest millisecond, then cut).
QString day_clock_text(double t);
// "dd-mm-yyyy hh:mm:ss", the program's fixed display form.
QString day_display_text(double t);

// The workstation's local wall clock as a day count.
double local_now_days();

}  // namespace corvane
