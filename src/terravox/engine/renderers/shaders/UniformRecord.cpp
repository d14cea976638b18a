/*
 * Implements member lookups as linear scans of the insertion-ordered list: get reads without
 * adding, operator[] appends a null member when missing, contains only tests presence.
 */
#include "terravox/engine/renderers/shaders/UniformRecord.h"

namespace terravox::engine {

const UniformValue& UniformRecord::get(const std::string& name) const {
  static const UniformValue none;
  for (const auto& [key, value] : members_) {
    if (key == name) return value;
  }
  return none;
}

UniformValue& UniformRecord::operator[](const std::string& name) {
  for (auto& [key, value] : members_) {
    if (key == name) return value;
  }
  // Appending may reallocate, so references returned earlier by operator[] can no longer be used.
  members_.emplace_back(name, UniformValue());
  return members_.back().second;
}

bool UniformRecord::contains(const std::string& name) const {
  for (const auto& member : members_) {
    if (member.first == name) return true;
  }
  return false;
}

}  // namespace terravox::engine
