// The moment texts of the point list and the report grids.
#include "monitor/point_texts.h"
#include "shell/daycount.h"
#include "tests/shell/qt_print.h"

#include <gtest/gtest.h>

#include <random>

namespace corvane {
namespace CORVANE_TU {

TEST(PointTexts, DateTimeTextReadsDayMonthYearAndTheTimeUnlessMidnight)
{
    struct Case {
        double t;
        const char* text;
    };
    const Case cases[] = {
        {EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 0), "05-03-2024 07:08:09"},
        {EncodeDate(2024, 12, 31), "31-12-2024"},
        {EncodeDate(2024, 1, 1) + EncodeTime(0, 0, 0, 400), "01-01-2024 00:00:00"},
        {EncodeDate(1900, 1, 2) + EncodeTime(12, 0, 0, 0), "02-01-1900 12:00:00"},
        {EncodeDate(2031, 6, 15) + EncodeTime(23, 59, 59, 0), "15-06-2031 23:59:59"},
        {1e10, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateTimeToStr(c.t), QString::fromLatin1(c.text)) << c.text;
}

// Written in one go, the text is the date text and the time text joined,
// on moments spread over the calendar and the day (milliseconds included,
// day counts before 1899-12-30 too).
TEST(PointTexts, DateTimeTextIsTheDateAndTimeTextsJoined)
{
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> day(-100000, 3000000);
    for (int i = 0; i < 20000; ++i) {
        const double t = i % 4 == 0 ? std::trunc(day(rng)) : day(rng);
        int h = 0, mi = 0, s = 0, ms = 0;
        DecodeTime(t, h, mi, s, ms);
        const QString date = DateToStr(t);
        const QString joined = date.isEmpty() || (h == 0 && mi == 0 && s == 0 && ms == 0)
            ? date
            : date + QLatin1Char(' ') + TimeToStr(t);
        ASSERT_EQ(DateTimeToStr(t), joined) << t;
    }
}

}  // namespace
}  // namespace corvane
