// The one line a benchmark prints for each of the project's speed and
// memory goals, which `./test --bench` gathers into its closing table:
//   GOAL<TAB><figure><TAB><value><TAB><goal><TAB>met|MISSED
// (or "watch: within|over" for a figure that is watched, not a goal).
// The value and the goal are written with their unit ("0.412 x", "38.2 ms",
// "301.0 MB"); the figure names what was compared.
#pragma once

#include <vector>

namespace corvane {

enum class GoalKind {
    AtMost,   // value <= goal
    Below,    // value < goal
    AtLeast,  // value >= goal
};

// Prints the line and returns whether the goal was met. A value of 0 or
// less (nothing measured) is printed as missed.
bool print_goal(const char* figure, double value, GoalKind kind, double goal, const char* unit = "x");

// The same line for a figure to watch rather than a goal: the mark is
// printed with "(to watch)" and the result is "watch: within" or "watch:
// over", never "MISSED", so the closing table keeps it apart from the goals.
// Returns whether the figure is within the mark.
bool print_watch(const char* figure, double value, GoalKind kind, double mark, const char* unit = "x");

// The median of the values (the mean of the two middle ones for an even
// count); 0 for none.
double median_of(std::vector<double> values);

}  // namespace corvane
