#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The console report, keeping each benchmark's time per iteration so that a run can print
// the ratio of two of them at its end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // "ratio ours / theirs = N.NNx", when both ran.
    void printRatio(const char* ours, const char* theirs)
    {
        if (times.count(ours) && times.count(theirs) && times[theirs] > 0)
            std::printf("ratio %-16s / %-16s = %.2fx\n", ours, theirs, times[ours] / times[theirs]);
    }

    std::map<std::string, double> times;
};
