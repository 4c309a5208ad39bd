#pragma once
// Duration texts of the grids and reports. A duration is a day count: whole
// days plus the time of day of the fraction (rounded to the millisecond).
// Each part is a number followed directly by its unit; parts of 0 are left
// out unless said otherwise; a text that stays empty reads "-".
#include <QString>

namespace corvane {

// The unit words of one duration form.
struct DurationUnits {
    QString day;
    QString hour;
    QString minute;
    QString second;
};

// The units in the current language. SecToLen: restr372..restr375 ("дн",
// "ч", "мин", "сек"); SecToLen2: restr609..restr611 ("дн", "ч", "мин");
// SecToLen3: restr376, restr377 ("ч", "мин").
DurationUnits secToLenUnits();
DurationUnits secToLen2Units();
DurationUnits secToLen3Units();

// Days (modulo 65536), hours, minutes and seconds, each but the days padded
// to two digits: 2 days 3:05:09 is "2дн03ч05мин09сек".
QString SecToLen(double d);
// Days, hours (always written, also 00) and minutes: "2дн03ч05мин"; 40
// seconds read "00ч".
QString SecToLen2(double d);
// Total hours (modulo 65536) and minutes: "51ч05мин"; 40 seconds read "-".
QString SecToLen3(double d);

}  // namespace corvane
