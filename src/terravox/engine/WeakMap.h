#pragma once

#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "platform/Value.h"
#include "terravox/engine/WeakMapKey.h"
#include "terravox/engine/detail/WeakStore.h"

namespace terravox::engine {

namespace detail {

// Whether a stored value counts as "no value" for `WeakMap::contains`.
template <typename V>
bool isNullValue(const V& value) {
  if constexpr (std::is_same_v<V, platform::Value>) {
    return value.isNull();
  } else if constexpr (requires { value.has_value(); }) {
    return !value.has_value();
  } else if constexpr (requires { value == nullptr; }) {
    return value == nullptr;
  } else {
    return false;
  }
}

}  // namespace detail

// A map that attaches data to keys without keeping object keys alive; the renderer keeps its per-object caches
// (properties of textures, materials, render targets and geometries, attribute buffers, render lists and states,
// cube maps) in these.
//
// The key type decides how keys compare. Objects derived from WeakMapKey are keys by identity: two distinct
// objects are two keys even when equal in value, an entry never keeps its object alive, and it goes away when the
// object is destroyed (the renderer also removes entries explicitly on "dispose"). Any other key type (strings,
// numbers, booleans) compares by value and needs a std::hash.
//
// Not for use from two threads at once; object keys must also be destroyed on the thread that uses their maps.
template <typename Key, typename V>
class WeakMap {
 public:
  WeakMap() = default;
  WeakMap(const WeakMap&) = delete;
  WeakMap& operator=(const WeakMap&) = delete;
  WeakMap(WeakMap&&) noexcept = default;
  WeakMap& operator=(WeakMap&&) noexcept = default;

  // The value stored for `key`, or null when there is none. The pointer stays valid until the entry is removed.
  V* get(const Key& key) { return const_cast<V*>(std::as_const(*this).get(key)); }
  const V* get(const Key& key) const {
    if constexpr (kObjectKeys) {
      if (!storage_.store) return nullptr;
      return findIn(storage_.store->entries, key.uniqueId());
    } else {
      return findIn(storage_.entries, key);
    }
  }

  // Stores `value` under `key`, replacing an earlier value.
  void set(const Key& key, V value) {
    if constexpr (kObjectKeys) {
      if (!storage_.store) storage_.store = std::make_shared<detail::WeakStore<V>>();
      if (store(storage_.store->entries, key.uniqueId(), std::move(value))) key.track(storage_.store);
    } else {
      store(storage_.entries, key, std::move(value));
    }
  }
  void add(const Key& key, V value) { set(key, std::move(value)); }

  // True when `key` has a value that is not null; a key stored with a null value counts as absent.
  bool contains(const Key& key) const {
    const V* value = get(key);
    return value != nullptr && !detail::isNullValue(*value);
  }

  // Forgets the key and its value (this is also the map's "delete").
  void remove(const Key& key) {
    if constexpr (kObjectKeys) {
      if (storage_.store) storage_.store->forget(key.uniqueId());
    } else {
      [[maybe_unused]] auto removed = storage_.entries.extract(key);
    }
  }

  // Forgets every entry.
  void clear() {
    // The old entries go only after this map is empty again: their values' destructors may call back into it.
    if constexpr (kObjectKeys) {
      [[maybe_unused]] auto old = std::move(storage_.store);
    } else {
      [[maybe_unused]] auto old = std::move(storage_.entries);
      storage_.entries.clear();
    }
  }

 private:
  static constexpr bool kObjectKeys = std::is_base_of_v<WeakMapKey, Key>;

  struct ObjectStorage {
    // Made on first use; a key holding an entry keeps only a weak reference to it.
    std::shared_ptr<detail::WeakStore<V>> store;
  };
  struct ValueStorage {
    std::unordered_map<Key, V> entries;
  };

  template <typename Map, typename K>
  static const V* findIn(const Map& entries, const K& key) {
    auto found = entries.find(key);
    return found == entries.end() ? nullptr : &found->second;
  }

  // Returns true when the key was new.
  template <typename Map, typename K>
  static bool store(Map& entries, const K& key, V value) {
    auto [entry, inserted] = entries.try_emplace(key, std::move(value));
    if (inserted) return true;
    // The replaced value is destroyed after the entry holds the new one, for the same reason as in `clear`.
    [[maybe_unused]] V old = std::exchange(entry->second, std::move(value));
    return false;
  }

  std::conditional_t<kObjectKeys, ObjectStorage, ValueStorage> storage_;
};

}  // namespace terravox::engine
