/*
 * Keeps uniform entries in an insertion-ordered vector and finds them through a linear-probing
 * hash index that stores each entry's vector position plus one. set either replaces an entry in
 * place or appends a new one, and it rebuilds the index once entries pass half the table size.
 * erase removes the entry from the vector and then rebuilds the whole index. The version counter
 * rises before every change of entry object, so holders of cached entry pointers can tell when to
 * look them up again.
 */
#include "terravox/engine/renderers/shaders/UniformsMap.h"

#include <stdexcept>

namespace terravox::engine {

UniformsMap::UniformsMap(std::initializer_list<std::pair<std::string, UniformEntry>> entries) {
  for (const auto& [name, entry] : entries) set(name, std::make_shared<UniformEntry>(entry));
}

uint32_t UniformsMap::hashOf(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

ptrdiff_t UniformsMap::indexOf(std::string_view name) const {
  // Until the first set the index has no slots, so there is no table to mask into and every lookup
  // misses.
  if (index_.empty()) return -1;
  const uint32_t hash = hashOf(name);
  const size_t mask = index_.size() - 1;
  // The loop always ends because the table is never more than half full, so a free slot (position
  // 0) is always reached. With 16 slots the mask is 15: a hash of 31 starts at slot 15, and the
  // next probe wraps to slot 0.
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = index_[i];
    if (slot.position == 0) return -1;
    // The hash is compared first, so the string comparison runs only on a likely match.
    // Subtracting one turns the stored position back into a vector index.
    if (slot.hash == hash && entries_[slot.position - 1].first == name) return slot.position - 1;
  }
}

void UniformsMap::insertIntoIndex(uint32_t hash, size_t position) {
  const size_t mask = index_.size() - 1;
  size_t i = hash & mask;
  while (index_[i].position != 0) i = (i + 1) & mask;
  // The position is stored plus one so that 0 can keep meaning a free slot.
  index_[i] = Slot{hash, static_cast<uint32_t>(position + 1)};
}

std::shared_ptr<UniformEntry> UniformsMap::get(const std::string& name) const {
  const ptrdiff_t index = indexOf(name);
  return index < 0 ? nullptr : entries_[static_cast<size_t>(index)].second;
}

UniformEntry& UniformsMap::at(const std::string& name) const {
  const ptrdiff_t index = indexOf(name);
  if (index < 0) throw std::out_of_range("UniformsMap has no uniform " + name);
  return *entries_[static_cast<size_t>(index)].second;
}

void UniformsMap::set(const std::string& name, std::shared_ptr<UniformEntry> entry) {
  if (!entry) throw std::invalid_argument("UniformsMap.set " + name + ": entry is null");
  // This is raised even when the name already exists, because the name then holds a different
  // entry object.
  ++version_;
  const ptrdiff_t index = indexOf(name);
  if (index >= 0) {
    entries_[static_cast<size_t>(index)].second = std::move(entry);
    return;
  }
  entries_.emplace_back(name, std::move(entry));
  // This keeps the table at most half full. In a 16-slot table, the 9th entry triggers a rebuild
  // to 32 slots (9 × 2 = 18 > 16).
  if (entries_.size() * 2 > index_.size()) {
    rebuildIndex();
  } else {
    insertIntoIndex(hashOf(name), entries_.size() - 1);
  }
}

void UniformsMap::setNewEntry(const std::string& name, UniformValue value) {
  set(name, std::make_shared<UniformEntry>(std::move(value)));
}

bool UniformsMap::erase(const std::string& name) {
  const ptrdiff_t index = indexOf(name);
  if (index < 0) return false;
  ++version_;
  // Erasing shifts every later entry down one position, so the whole index is rebuilt rather than
  // patched.
  entries_.erase(entries_.begin() + index);
  rebuildIndex();
  return true;
}

std::vector<std::string> UniformsMap::keys() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const auto& entry : entries_) names.push_back(entry.first);
  return names;
}

void UniformsMap::rebuildIndex() {
  // The table never has fewer than 16 slots and doubles until it reaches twice the entry count.
  // For example, 20 entries give 64 slots (32 < 40).
  size_t size = 16;
  while (size < entries_.size() * 2) size *= 2;
  index_.assign(size, Slot{});
  for (size_t i = 0; i < entries_.size(); ++i) insertIntoIndex(hashOf(entries_[i].first), i);
}

}  // namespace terravox::engine
