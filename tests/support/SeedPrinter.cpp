// Compiled into every test program that links terravox_test_game: after a failed test of a program that made a
// GameWorld, names the seed the game's random generator started from, so that the run can be replayed.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <stdexcept>

#include "support/GameWorld.h"

namespace terravox_test::seed_printer {

class SeedPrinter : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo& test) override {
    if (!GameWorld::seeded || !test.result()->Failed()) return;
    uint64_t seed = 0;
    try {
      seed = GameWorld::seed();
    } catch (const std::invalid_argument&) {
      return;  // The test failed on the bad TV_TEST_SEED itself, which its message names.
    }
    std::cout << "Random seed " << seed << ": TV_TEST_SEED=" << seed << " replays the game's random draws of this run."
              << std::endl;
  }
};

// gtest's listener list takes the listener over.
const bool added = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new SeedPrinter);
  return true;
}();

}  // namespace terravox_test::seed_printer
