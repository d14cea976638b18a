#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace terravox::engine {
class Material;
}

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

// A new material of the source's kind with default settings, then a copy of the source.
template <typename Kind>
std::shared_ptr<Material> cloneOf(const Kind& source) {
  auto material = std::make_shared<Kind>();
  material->copy(source);
  return material;
}

// Groups of fields that several kinds copy alike; none of them has a side effect, so their order among a kind's
// other fields does not matter.

// Colour map, light map intensity, ambient occlusion map and intensity, alpha map.
void copyMaps(Material& target, const Material& source);
// The environment map (into a new uniform entry of the target), combine mode, reflectivity and refraction ratio.
void copyEnvironment(Material& target, const Material& source);
// Emissive map, bump scale, normal map and type, displacement scale and bias.
void copySurfaceDetail(Material& target, const Material& source);
// Wireframe switch, line width, cap and join.
void copyWireframe(Material& target, const Material& source);

}  // namespace terravox::engine::detail
