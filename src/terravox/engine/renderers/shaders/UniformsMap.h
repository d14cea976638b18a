#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/renderers/shaders/UniformEntry.h"

namespace terravox::engine {

// A shader's uniforms: uniform name to entry, in insertion order (which carries no meaning for the upload, which
// follows the program's own uniform order). Materials keep one (a shader material's own uniforms; the environment
// map slot of every kind), the program cache hands each new program a clone of its kind's library map, and the
// effects build theirs from their shader definitions. Held by std::shared_ptr so it can travel in a parameter map.
//
// Entries are shared handles: `set` stores the given entry object itself, and two maps may hold the same entry. A map
// is never copied implicitly; cloneUniforms makes an independent one.
class UniformsMap : public platform::DynamicObject {
 public:
  using Entry = std::pair<std::string, std::shared_ptr<UniformEntry>>;

  UniformsMap() = default;
  // Each given entry becomes a new entry object of the map.
  UniformsMap(std::initializer_list<std::pair<std::string, UniformEntry>> entries);
  UniformsMap(const UniformsMap&) = delete;
  UniformsMap& operator=(const UniformsMap&) = delete;

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  bool contains(const std::string& name) const { return indexOf(name) >= 0; }
  // The entry, or null when the map has none of that name.
  std::shared_ptr<UniformEntry> get(const std::string& name) const;
  // The entry; throws std::out_of_range naming the uniform when it is missing.
  UniformEntry& at(const std::string& name) const;
  // Stores the entry under the name: in place when the name exists (keeping its position), else at the end.
  void set(const std::string& name, std::shared_ptr<UniformEntry> entry);
  // Stores a new entry object holding `value` (the entry object that held the name before is left as it was).
  void setNewEntry(const std::string& name, UniformValue value);
  bool erase(const std::string& name);
  std::vector<std::string> keys() const;
  // Raised by every change to which entry object a name holds (set, setNewEntry, erase), so that a holder of entry
  // pointers found by name knows when to look them up again. Changing a value inside an entry leaves it alone.
  uint64_t version() const { return version_; }

  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }

 private:
  // The name index: an open-addressed table of (hash, position + 1) pairs, a power of two in size and at most half
  // full, probed linearly; 0 marks a free slot. The draw code asks for short names many times a frame, often in
  // maps it has not touched for a while: one contiguous table costs fewer cache misses than a node-based map, and
  // names are hashed (FNV-1a) as views, without a temporary string.
  struct Slot {
    uint32_t hash = 0;
    uint32_t position = 0;
  };
  static uint32_t hashOf(std::string_view name);
  ptrdiff_t indexOf(std::string_view name) const;
  void insertIntoIndex(uint32_t hash, size_t position);
  void rebuildIndex();

  std::vector<Entry> entries_;
  std::vector<Slot> index_;
  uint64_t version_ = 0;
};

}  // namespace terravox::engine
