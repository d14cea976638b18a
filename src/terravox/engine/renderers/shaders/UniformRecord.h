#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "terravox/engine/renderers/shaders/UniformValue.h"

namespace terravox::engine {

// The value of one GLSL struct uniform: member name to member value, in the order the members were added. The light
// set-up keeps one record per light (and one per shadow) and rewrites its members in place; the lit materials see
// the change because their light lists hold the records themselves. Records are small (at most seven members), so
// lookups are a plain scan.
class UniformRecord {
 public:
  using Member = std::pair<std::string, UniformValue>;

  UniformRecord() = default;
  UniformRecord(std::initializer_list<Member> members) : members_(members) {}

  // The member's value, or null when the record has no such member.
  const UniformValue& get(const std::string& name) const;
  // The member's value, added as null at the end when missing.
  UniformValue& operator[](const std::string& name);
  // Replaces the member's value in place, or appends the member.
  void set(const std::string& name, UniformValue value) { (*this)[name] = std::move(value); }
  bool contains(const std::string& name) const;

  size_t size() const { return members_.size(); }
  std::vector<Member>::const_iterator begin() const { return members_.begin(); }
  std::vector<Member>::const_iterator end() const { return members_.end(); }

 private:
  std::vector<Member> members_;
};

}  // namespace terravox::engine
