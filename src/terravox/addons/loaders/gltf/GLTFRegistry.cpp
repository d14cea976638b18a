/*
 * Stores the parser's finished values in a hash map keyed by string. A lookup of an absent key
 * yields a null GLTFValue, and adding under an existing key replaces the old value.
 */
#include "terravox/addons/loaders/gltf/GLTFRegistry.h"

#include <utility>

namespace terravox::addons {

GLTFValue GLTFRegistry::get(const std::string& key) const {
  const auto found = objects_.find(key);
  return found == objects_.end() ? GLTFValue() : found->second;
}

void GLTFRegistry::add(const std::string& key, GLTFValue value) {
  objects_[key] = std::move(value);
}

void GLTFRegistry::remove(const std::string& key) {
  objects_.erase(key);
}

void GLTFRegistry::removeAll() {
  objects_ = {};
}

}  // namespace terravox::addons
