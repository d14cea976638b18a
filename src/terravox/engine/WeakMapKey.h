#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "terravox/engine/detail/WeakStore.h"

namespace terravox::engine {

template <typename Key, typename V>
class WeakMap;

// Base of the engine objects that per-object caches are keyed on: textures, materials, geometries, attributes,
// render targets and the renderer's other per-object data. Each object gets an id that no other object ever
// gets again, so a cache entry can never be found by a new object that happens to live at a dead one's address.
// When the object is destroyed, its entries leave every WeakMap that holds them.
//
// A copy is a new object with an id of its own and no entries.
class WeakMapKey {
 public:
  uint64_t uniqueId() const { return uniqueId_; }

 protected:
  WeakMapKey();
  WeakMapKey(const WeakMapKey& other);
  WeakMapKey& operator=(const WeakMapKey&) { return *this; }
  ~WeakMapKey();

 private:
  template <typename, typename>
  friend class WeakMap;

  // Remembers a store that holds an entry for this key.
  void track(const std::shared_ptr<detail::WeakStoreBase>& store) const;

  uint64_t uniqueId_;
  mutable std::vector<std::weak_ptr<detail::WeakStoreBase>> stores_;
};

}  // namespace terravox::engine
