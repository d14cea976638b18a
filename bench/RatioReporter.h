#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

// The console report of a benchmark program that also keeps each benchmark's time per iteration, so that the
// program can print its time beside its reference's afterwards. For repeated benchmarks it keeps the median,
// which shrugs off a noisy neighbour on the machine.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        aggregates_[name] = run.GetAdjustedCPUTime();
      } else if (run.run_type == Run::RT_Iteration) {
        singles_[name] = run.GetAdjustedCPUTime();
      }
    }
  }

  // The median when there was one, else the single run's time; 0 when the benchmark did not run.
  double time(const std::string& name) const {
    if (const auto aggregate = aggregates_.find(name); aggregate != aggregates_.end()) return aggregate->second;
    if (const auto single = singles_.find(name); single != singles_.end()) return single->second;
    return 0;
  }

 private:
  std::map<std::string, double> aggregates_;
  std::map<std::string, double> singles_;
};

// The median of per-round ratios from rounds that alternate between our code and a reference, so that both see
// the same state of a shared machine. Takes the values by copy since it sorts them.
inline double medianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One alternating round: runs our code, then the reference, right after each other, and returns our time over
// theirs.
template <class Ours, class Theirs>
double timedRatio(Ours&& ours, Theirs&& theirs) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  ours();
  const auto middle = Clock::now();
  theirs();
  const auto end = Clock::now();
  return std::chrono::duration<double>(middle - start).count() / std::chrono::duration<double>(end - middle).count();
}
