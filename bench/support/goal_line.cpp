#include "bench/support/goal_line.h"

#include <algorithm>
#include <cstdio>

namespace corvane {

bool print_goal(const char* figure, double value, GoalKind kind, double goal, const char* unit)
{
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
    std::printf("GOAL\t%s\t%.*f %s\t%s %g %s\t%s\n", figure, decimals, value, unit, op, goal, unit,
                met ? "met" : "MISSED");
    std::fflush(stdout);
    return met;
}

double median_of(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace corvane
