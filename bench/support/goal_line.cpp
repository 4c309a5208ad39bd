/*
 * Judges a measured figure against a limit and prints the verdict as one tab-separated line. Goals
 * and watched figures share the same comparison and differ only in wording.
 */
#include "bench/support/goal_line.h"

#include <algorithm>
#include <cstdio>

namespace corvane {

namespace {

bool print_line(const char* figure, double value, GoalKind kind, double goal, const char* unit, bool watch)
{
    // Also false for NaN, so a failed measurement can't pass under any kind.
    bool met = value > 0;
    const char* op = "<=";
    switch (kind) {
    case GoalKind::AtMost:
        met = met && value <= goal;
        break;
    case GoalKind::Below:
        op = "<";
        met = met && value < goal;
        break;
    case GoalKind::AtLeast:
        op = ">=";
        met = met && value >= goal;
        break;
    }
    // Three significant digits at least, whatever the size of the figure.
    const int decimals = value >= 100 ? 1 : value >= 10 ? 2 : 3;
    const char* result = watch ? (met ? "watch: within" : "watch: over") : (met ? "met" : "MISSED");
    // The decimals follow the size: 0.4123 prints as 0.412, 38.2 as 38.20, 301 as 301.0.
    std::printf("GOAL\t%s\t%.*f %s\t%s %g %s%s\t%s\n", figure, decimals, value, unit, op, goal, unit,
                watch ? " (to watch)" : "", result);
    std::fflush(stdout);
    return met;
}

}  // namespace

bool print_goal(const char* figure, double value, GoalKind kind, double goal, const char* unit)
{
    return print_line(figure, value, kind, goal, unit, false);
}

bool print_watch(const char* figure, double value, GoalKind kind, double mark, const char* unit)
{
    return print_line(figure, value, kind, mark, unit, true);
}

double median_of(std::vector<double> values)
{
    // Guards the index n / 2 - 1 below, which would wrap around at zero. For 4, 1, 3, 2 the result
    // is (2 + 3) / 2 = 2.5.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace corvane
