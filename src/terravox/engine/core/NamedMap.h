#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace terravox::engine {

// A small string-keyed map that keeps its entries in insertion order, for the attribute and morph-attribute maps
// of geometries: they hold a handful of entries, are walked in order by copying, serialisation and the renderer,
// and are looked up by name. Replacing a value keeps the entry's place.
template <typename T>
class NamedMap {
 public:
  using Entry = std::pair<std::string, T>;

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  bool contains(const std::string& name) const { return find(name) != nullptr; }

  T* find(const std::string& name) {
    auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == name; });
    return entry == entries_.end() ? nullptr : &entry->second;
  }
  const T* find(const std::string& name) const { return const_cast<NamedMap*>(this)->find(name); }

  // Replaces the value of an existing entry in place, or appends a new entry.
  void set(const std::string& name, T value) {
    if (T* existing = find(name)) {
      // The old value goes only after the entry holds the new one.
      [[maybe_unused]] T old = std::exchange(*existing, std::move(value));
      return;
    }
    entries_.emplace_back(name, std::move(value));
  }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
};

}  // namespace terravox::engine
