#pragma once

#include <string>
#include <unordered_map>

#include "terravox/addons/loaders/gltf/GLTFValue.h"

namespace terravox::addons {

// The glTF parser's store of finished values by key: "<type>:<index>" for loaded definitions, the bare type for
// the lists of `getDependencies`, "InterleavedBuffer:..." for shared interleaved buffers and the keys of the
// material variants, default material and lights. Owned by one parser; UI thread only.
class GLTFRegistry {
 public:
  // The value under key, or a null value when there is none.
  GLTFValue get(const std::string& key) const;
  // Enters or replaces.
  void add(const std::string& key, GLTFValue value);
  void remove(const std::string& key);
  void removeAll();

 private:
  std::unordered_map<std::string, GLTFValue> objects_;
};

}  // namespace terravox::addons
