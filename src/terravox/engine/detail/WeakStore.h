#pragma once

#include <cstdint>
#include <unordered_map>

namespace terravox::engine::detail {

// The object entries of one WeakMap, shared between the map and the keys that have entries in it, so that a
// key going away can drop its entries from every map that is still alive.
class WeakStoreBase {
 public:
  virtual ~WeakStoreBase() = default;
  // Drops the entry of the key with this id, if any.
  virtual void forget(uint64_t keyId) = 0;
};

template <typename V>
class WeakStore final : public WeakStoreBase {
 public:
  void forget(uint64_t keyId) override {
    // Extracted first, so the value is destroyed while the table is consistent again: its destructor may release
    // other keys, which then call back in here.
    [[maybe_unused]] auto removed = entries.extract(keyId);
  }

  std::unordered_map<uint64_t, V> entries;
};

}  // namespace terravox::engine::detail
