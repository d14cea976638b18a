#include "terravox/engine/renderers/shaders/UniformsMap.h"

#include <stdexcept>

namespace terravox::engine {

UniformsMap::UniformsMap(std::initializer_list<std::pair<std::string, UniformEntry>> entries) {
  for (const auto& [name, entry] : entries) set(name, std::make_shared<UniformEntry>(entry));
}

ptrdiff_t UniformsMap::indexOf(std::string_view name) const {
  const auto found = index_.find(name);
  return found == index_.end() ? -1 : static_cast<ptrdiff_t>(found->second);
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
  ++version_;
  const ptrdiff_t index = indexOf(name);
  if (index >= 0) {
    entries_[static_cast<size_t>(index)].second = std::move(entry);
    return;
  }
  index_.emplace(name, entries_.size());
  entries_.emplace_back(name, std::move(entry));
}

void UniformsMap::setNewEntry(const std::string& name, UniformValue value) {
  set(name, std::make_shared<UniformEntry>(std::move(value)));
}

bool UniformsMap::erase(const std::string& name) {
  const ptrdiff_t index = indexOf(name);
  if (index < 0) return false;
  ++version_;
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
  index_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
}

}  // namespace terravox::engine
