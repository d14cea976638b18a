#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/ui/Page.h"

namespace platform::ui {

// The shell's page stack: the root page stays at the bottom for the life of the shell, pages pushed on it cover it
// and popping uncovers it again. A push shows the page from the next frame; a pop takes effect after the frame
// being built, so a page can pop itself from its own build or handlers without being destroyed under them.
//
// Owned by the shell. UI thread only. `pop` of the root page is refused with std::logic_error.
class Navigator {
 public:
  void push(std::shared_ptr<Page> page);
  void pop();

  Page* top() const { return pages_.empty() ? nullptr : pages_.back().get(); }
  size_t depth() const { return pages_.size(); }
  const std::vector<std::shared_ptr<Page>>& pages() const { return pages_; }

  // Carries out the pops asked for since the last call; called by the shell after each frame.
  void applyPending();

 private:
  std::vector<std::shared_ptr<Page>> pages_;
  size_t pendingPops_ = 0;
};

}  // namespace platform::ui
