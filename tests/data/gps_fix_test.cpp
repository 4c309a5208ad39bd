#include "data/gps_fix.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvane;

// A decoder sets a message's moment once and compares or writes it later:
// the date and time it is split into must give back the very same value.
TEST(GpsFix, MomentSplitsIntoDateAndTimeAndComesBackExactly)
{
    const double moments[] = {0.0,
                              1.0,
                              0.5,
                              45366.0,
                              45366.52425925926,                // 2024-03-15 12:34:56
                              39083.0 + 1073741823.0 / 86400.0,  // the latest moment of a 30-bit second count
                              45366.0 + 86399.0 / 86400.0,       // a second before midnight
                              45366.0 + 1.0 / 86400.0,
                              -2.25,
                              1e9 + 1.0 / 3.0};
    for (const double t : moments) {
        SCOPED_TRACE(t);
        GpsFix f;
        f.setMoment(t);
        EXPECT_EQ(f.moment(), t);
        EXPECT_EQ(f.date, std::floor(f.date));
        EXPECT_GE(f.time, 0.0);
        EXPECT_LT(f.time, 1.0);
        EXPECT_EQ(f.date, std::floor(t));
    }
}
