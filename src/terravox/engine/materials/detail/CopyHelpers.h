#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace terravox::engine::detail {

// Copies a colour or vector into the object the material already holds. Kinds that copy this way need the object
// on both sides; a missing one throws std::invalid_argument naming the kind and the field instead of dereferencing
// nothing.
template <typename T>
void copyIntoOwn(const std::shared_ptr<T>& target, const std::shared_ptr<T>& source, const std::string& kind,
                 const char* field) {
  if (!target || !source) {
    throw std::invalid_argument("ENGINE." + kind + ".copy: " + field + " is none on the source or on this material");
  }
  target->copy(*source);
}

// A new object equal to the source's, or none when the source has none.
template <typename T>
std::shared_ptr<T> freshClone(const std::shared_ptr<T>& source) {
  return source ? std::make_shared<T>(*source) : nullptr;
}

}  // namespace terravox::engine::detail
