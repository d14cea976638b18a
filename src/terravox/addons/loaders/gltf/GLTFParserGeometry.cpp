// The parser's primitive geometry: one BufferGeometry per primitive, shared by primitives that read the same
// accessors in the same way.

#include <utility>

#include "terravox/addons/loaders/gltf/GLTFHelper.h"
#include "terravox/addons/loaders/gltf/GLTFParser.h"
#include "terravox/addons/loaders/gltf/detail/GLTFJson.h"

namespace terravox::addons {

platform::Future<std::vector<std::shared_ptr<engine::BufferGeometry>>> GLTFParser::loadGeometries(
    platform::Value primitives) {
  if (!primitives.isList()) throw detail::gltfError("mesh \"primitives\" is not a list.");
  std::vector<std::shared_ptr<engine::BufferGeometry>> geometries;
  geometries.reserve(primitives.size());
  for (const platform::Value& primitive : primitives.asList()) {
    if (!primitive.isMap()) throw detail::gltfError("a mesh primitive is not an object.");
    const std::string key = GLTFHelper::createPrimitiveKey(primitive);
    const auto cached = primitiveCache.find(key);
    if (cached != primitiveCache.end()) {
      geometries.push_back(cached->second.geometry);
      continue;
    }
    // Compressed primitives never get here: the loader refuses documents that use the Draco extension.
    platform::Future<std::shared_ptr<engine::BufferGeometry>> building =
        GLTFHelper::addPrimitiveAttributes(std::make_shared<engine::BufferGeometry>(), primitive, *this);
    std::shared_ptr<engine::BufferGeometry> geometry = co_await building;
    primitiveCache[key] = PrimitiveCacheEntry{primitive, geometry};
    geometries.push_back(std::move(geometry));
  }
  co_return geometries;
}

}  // namespace terravox::addons
