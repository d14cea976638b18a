#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kelvara3d/StateKelvara3D.h"
#include "platform/Console.h"
#include "platform/KeyValueStore.h"
#include "support/GameWorld.h"
#include "support/HeadlessBackend.h"
#include "support/TempFolder.h"
#include "support/UiDriver.h"

namespace terravox_bench {

// What the benchmarks that run the game page stand on: the game layer's virtual loop (timers stay put unless the
// program moves the clock), a key-value store in a temporary folder holding what the program gives it, the console's
// lines kept instead of printed, a UI shell of the given size without a window, and the GL plug-in's headless back
// end running, so that a game page set up in this shell draws on it. The store is the shared one while this lives.
// UI thread only; the constructor throws std::runtime_error when the back end does not start.
class HeadlessGame {
 public:
  using Stored = std::vector<std::pair<std::string, platform::KeyValueStore::StoredValue>>;

  HeadlessGame(int width, int height, const Stored& stored = {}) : driver(width, height) {
    platform::KeyValueStore::setShared(nullptr);
    store = std::make_shared<platform::KeyValueStore>(storeFolder.path() / "store.json");
    for (const auto& [key, value] : stored) store->set(key, value);
    platform::KeyValueStore::setShared(store);
    terravox_test::startHeadlessBackend(game);
  }
  ~HeadlessGame() { platform::KeyValueStore::setShared(nullptr); }
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  // Builds a UI frame (a page's first build starts its plug-in set-up) and runs the loop until the page's world
  // start has started the one-second timer. Throws std::runtime_error with the console's lines when it never does.
  void waitForWorld(const kelvara3d::StateKelvara3D& state) {
    if (!terravox_test::waitForWorldStart(game, driver, state, std::chrono::minutes(2))) {
      throw std::runtime_error("the world start did not finish:\n" + console.text());
    }
  }

  // Runs the loop (and, when `step` is given, moves the virtual clock on by it each round) until `done` holds or
  // two minutes of real time have passed; answers whether it holds.
  bool settle(const std::function<bool()>& done, std::chrono::milliseconds step = std::chrono::milliseconds(0)) {
    return game.settle(done, step, std::chrono::minutes(2));
  }

  // The lines the game printed that report a failed step.
  std::vector<std::string> failures() const {
    std::vector<std::string> found;
    for (const auto& line : console.lines()) {
      if (line.find("failed") != std::string::npos) found.push_back(line);
    }
    return found;
  }

  terravox_test::GameWorld game;
  terravox_test::TempFolder storeFolder;
  std::shared_ptr<platform::KeyValueStore> store;
  platform::Console::Capture console;
  terravox_test::UiDriver driver;
};

}  // namespace terravox_bench
