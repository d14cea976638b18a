/*
 * Gives each key an id from a process-wide atomic counter that copies never share, and weakly
 * tracks the stores holding its entries, so destruction tells each store still alive to forget the
 * id.
 */
#include "terravox/engine/WeakMapKey.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace terravox::engine {

namespace {

uint64_t nextUniqueId() {
  static std::atomic<uint64_t> counter{0};
  return ++counter;
}

}  // namespace

WeakMapKey::WeakMapKey() : uniqueId_(nextUniqueId()) {}

WeakMapKey::WeakMapKey(const WeakMapKey&) : uniqueId_(nextUniqueId()) {}

WeakMapKey::~WeakMapKey() {
  // Iterates a moved-out local, leaving the member empty while the stores run forget.
  const auto stores = std::move(stores_);
  for (const auto& weak : stores) {
    if (const auto store = weak.lock()) store->forget(uniqueId_);
  }
}

void WeakMapKey::track(const std::shared_ptr<detail::WeakStoreBase>& store) const {
  // Prunes dead stores first, so the list stays short; no store is added twice.
  std::erase_if(stores_, [](const auto& weak) { return weak.expired(); });
  const bool known =
      std::any_of(stores_.begin(), stores_.end(), [&](const auto& weak) { return weak.lock() == store; });
  if (!known) stores_.push_back(store);
}

}  // namespace terravox::engine
