#pragma once

// What the benchmark programs share: a console reporter that also keeps each benchmark's time, so that a program
// can print the ratio of our code to its reference after the runs.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

// Keeps each benchmark's time per iteration (the median when repeated), so the ratios can be printed after the
// console report.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Runs the benchmarks the command line selects, reporting to the console and keeping the times; false when the
  // command line holds arguments the library does not know.
  bool runAll(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(this);
    benchmark::Shutdown();
    return true;
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians[name] = run.GetAdjustedCPUTime();
      } else if (run.run_type == Run::RT_Iteration) {
        singles[name] = run.GetAdjustedCPUTime();
      }
    }
  }
  // The median when there was one, else the single run's time; 0 when the benchmark did not run.
  double time(const std::string& name) const {
    if (const auto median = medians.find(name); median != medians.end()) return median->second;
    if (const auto single = singles.find(name); single != singles.end()) return single->second;
    return 0;
  }

 private:
  std::map<std::string, double> medians;
  std::map<std::string, double> singles;
};

}  // namespace bench
