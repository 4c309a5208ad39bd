/*
 * Collects run times by benchmark name while the console table is printed, then answers medians
 * and ratios from them. The ratios make sense only after run_benchmarks has returned.
 */
#include "bench/support/ratio_reporter.h"

#include "bench/support/goal_line.h"

#include <cstdio>

namespace corvane {

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        // Skips the aggregate rows (mean, median and so on) that repetitions add, which would
        // otherwise count as samples.
        if (run.run_type != Run::RT_Iteration)
            continue;
        // Built from the function name and arguments alone, so repetitions share one key.
        std::string key = run.run_name.function_name;
        if (!run.run_name.args.empty())
            key += '/' + run.run_name.args;
        times_[key].push_back(run.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
}

double RatioReporter::time(const std::string& name) const
{
    return median_of(samples(name));
}

std::vector<double> RatioReporter::samples(const std::string& name) const
{
    const auto it = times_.find(name);
    return it == times_.end() ? std::vector<double>() : it->second;
}

double RatioReporter::printRatio(const char* what, const std::string& ours, const std::string& base,
                                 double goal) const
{
    const double o = time(ours);
    const double b = time(base);
    // A missing run has time 0, so this also prevents a division by zero.
    if (o <= 0 || b <= 0)
        return 0;
    std::printf("%s: %.2f / %.2f = %.3f", what, o, b, o / b);
    if (goal > 0)
        std::printf(" (goal <= %g)", goal);
    std::printf("\n");
    return o / b;
}

bool run_benchmarks(int* argc, char** argv, RatioReporter& reporter)
{
    benchmark::Initialize(argc, argv);
    // Leaves before anything has run, so the reporter stays empty.
    if (benchmark::ReportUnrecognizedArguments(*argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

}  // namespace corvane
