#pragma once

#include <string>
#include <vector>

namespace kelvara3d {

// The controller of the first-run guided tour over the game page: the tour's steps in order and which one shows.
// The page owns one for its life; the world start-up starts it on a first start and the heads-up display draws the
// step that shows (and places the steps' anchors). A new controller has an empty tour and shows nothing.
// UI thread only; throws nothing.
class GuidanceController {
 public:
  struct Step {
    std::string anchor;
    std::string text;
  };

  std::vector<Step> steps;

  // Shows the first step (nothing for an empty tour).
  void start() { current_ = steps.empty() ? -1 : 0; }
  // Moves to the next step; after the last one the tour ends.
  void next() {
    if (current_ < 0) return;
    current_ = current_ + 1 < static_cast<int>(steps.size()) ? current_ + 1 : -1;
  }
  void stop() { current_ = -1; }
  bool isShowing() const { return current_ >= 0; }
  // Index of the step that shows, -1 when none does.
  int current() const { return current_; }

 private:
  int current_ = -1;
};

}  // namespace kelvara3d
