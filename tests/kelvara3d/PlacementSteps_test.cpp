// A town district's placement steps: each runs on its own, a failure is printed and the next step is still placed,
// and the district's placement then fails with every failed step's reason.
#include "kelvara3d/town/detail/PlacementSteps.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/EventLoop.h"
#include "platform/Promise.h"

namespace kelvara3d {
namespace {

using detail::PlacementStep;

// A step that records its name and then completes or fails, at once (`thrown`) or through its future.
enum class Outcome { done, thrown, failedLater };

// What one placement run leaves behind: the step names in the order they ran, the console lines
// printed meanwhile, and the placement's error text.
struct Placing {
  std::vector<std::string> placed;
  std::vector<std::string> lines;
  std::string error;  // empty when the placement succeeded
};

// Runs the plan as placement steps on a virtual-clock loop; stopAfter is the count of run steps at
// which the stop check turns true, and -1 never stops.
Placing place(const std::vector<std::pair<std::string, Outcome>>& plan, int stopAfter = -1) {
  platform::EventLoop loop(platform::EventLoop::ClockKind::Virtual);
  Placing run;
  std::vector<PlacementStep> steps;
  for (const auto& [name, outcome] : plan) {
    // name and outcome are copied into each step so it keeps its own after the loop moves on; run
    // is shared by reference and outlives the steps.
    steps.push_back({name.c_str(), [&run, name, outcome]() -> platform::Future<void> {
                       run.placed.push_back(name);
                       if (outcome == Outcome::thrown) throw std::runtime_error("no " + name);
                       if (outcome == Outcome::failedLater) {
                         return platform::makeFailedFuture<void>(std::make_exception_ptr(std::runtime_error("lost")));
                       }
                       return platform::makeReadyFuture();
                     }});
  }
  // The capture must exist before placement starts, so every failure line printed by the steps
  // lands in run.lines.
  platform::Console::Capture console;
  auto placing = detail::placeSteps("test quarter", std::move(steps), [&run, stopAfter] {
    return stopAfter >= 0 && static_cast<int>(run.placed.size()) >= stopAfter;
  });
  // Steps that complete through their futures resume on the loop, so the placement only becomes
  // ready once the loop has run.
  loop.runUntilIdle();
  EXPECT_TRUE(placing.isReady());
  // get() rethrows the failure, and its message becomes run.error, e.g. "smithy: lost; shop: no
  // shop" for the third case.
  if (placing.hasError()) {
    try {
      placing.get();
    } catch (const std::exception& error) {
      run.error = error.what();
    }
  }
  run.lines = console.lines();
  return run;
}

TEST(PlacementSteps, AFailedStepIsPrintedTheNextIsStillPlacedAndTheDistrictFailsWithEveryReason) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, Outcome>> plan;
    std::vector<std::string> lines;
    std::string error;
  };
  const std::vector<Case> cases{
      {"all placed", {{"inn", Outcome::done}, {"smithy", Outcome::done}}, {}, ""},
      {"a step that throws",
       {{"inn", Outcome::thrown}, {"smithy", Outcome::done}},
       {"test quarter: inn failed: no inn"},
       "inn: no inn"},
      {"two failures, one through the step's future",
       {{"inn", Outcome::done}, {"smithy", Outcome::failedLater}, {"shop", Outcome::thrown}},
       {"test quarter: smithy failed: lost", "test quarter: shop failed: no shop"},
       "smithy: lost; shop: no shop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Placing run = place(c.plan);
    EXPECT_EQ(run.placed.size(), c.plan.size()) << "every step is placed";
    EXPECT_EQ(run.lines, c.lines);
    EXPECT_EQ(run.error, c.error);
  }
}

TEST(PlacementSteps, AClosedWorldStopsBeforeTheNextStep) {
  // With stopAfter 1, the stop check turns true once inn has run (1 >= 1), so smithy is never
  // placed.
  const Placing run = place({{"inn", Outcome::thrown}, {"smithy", Outcome::done}}, 1);
  EXPECT_EQ(run.placed, std::vector<std::string>{"inn"});
  EXPECT_EQ(run.error, "inn: no inn") << "what failed before the world closed is still reported";
}

}  // namespace
}  // namespace kelvara3d
