#pragma once

// The placement steps of a town district run one after another, each on its own: a step that fails (a template of
// an earlier district missing, a model that does not load) is printed and the next step is still placed, and at
// the end the district's placement fails with every failed step's reason, so that the world start reports the
// district as failed and goes on. UI thread only.

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/Future.h"

namespace kelvara3d::detail {

struct PlacementStep {
  const char* name;
  std::function<platform::Future<void>()> run;
};

// Runs `steps` in order until `stopped` says the world has gone (what failed before then is still reported); prints
// "<district>: <step> failed: <reason>" for each failure and then throws std::runtime_error with the failed steps'
// names and reasons, "; "-separated.
inline platform::Future<void> placeSteps(std::string district, std::vector<PlacementStep> steps,
                                         std::function<bool()> stopped) {
  std::string reasons;
  for (const PlacementStep& step : steps) {
    if (stopped()) break;
    try {
      auto running = step.run();
      co_await running;
    } catch (const std::exception& error) {
      platform::Console::print(district + ": " + step.name + " failed: " + error.what());
      reasons += (reasons.empty() ? "" : "; ") + std::string(step.name) + ": " + error.what();
    }
  }
  if (!reasons.empty()) throw std::runtime_error(reasons);
}

}  // namespace kelvara3d::detail
