// The one reporter of the Google Benchmark programs: the usual console
// table, plus the adjusted real time of every run kept by name so the
// program can print its ratios against the baseline measured in the same
// run.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace corvane {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // The time of a run (in the benchmark's unit) by its name: the function
    // name with its arguments ("BM_CalcXY/6"), whatever min_time or
    // iteration settings it ran with; the median of its repetitions when it
    // was repeated. 0 when it did not run.
    double time(const std::string& name) const;
    // Every repetition's time, in the order they ran.
    std::vector<double> samples(const std::string& name) const;

    // "<what>: <ours> / <base> = <ratio>" (with " (goal <= <goal>)" when a
    // goal is given) when both ran; nothing otherwise. The ratio, or 0.
    double printRatio(const char* what, const std::string& ours, const std::string& base,
                      double goal = 0) const;

private:
    std::map<std::string, std::vector<double>> times_;
};

// Runs the benchmarks given on the command line with the reporter; false
// when an argument was not understood.
bool run_benchmarks(int* argc, char** argv, RatioReporter& reporter);

}  // namespace corvane
