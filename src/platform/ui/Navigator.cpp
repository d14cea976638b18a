/*
 * Keeps the page stack; a push takes effect at once, while a pop is only counted until
 * `applyPending` removes the page and then calls its `popped`.
 */
#include "platform/ui/Navigator.h"

#include <stdexcept>
#include <utility>

namespace platform::ui {

void Navigator::push(std::shared_ptr<Page> page) {
  if (!page) throw std::invalid_argument("Navigator: a null page cannot be pushed");
  pages_.push_back(std::move(page));
}

void Navigator::pop() {
  // Pops already pending count, so on a stack of two the second `pop` is refused.
  if (pages_.size() <= pendingPops_ + 1) throw std::logic_error("Navigator: the root page cannot be popped");
  ++pendingPops_;
}

void Navigator::applyPending() {
  while (pendingPops_ > 0 && pages_.size() > 1) {
    --pendingPops_;
    std::shared_ptr<Page> page = std::move(pages_.back());
    pages_.pop_back();
    page->popped();
  }
  pendingPops_ = 0;
}

}  // namespace platform::ui
