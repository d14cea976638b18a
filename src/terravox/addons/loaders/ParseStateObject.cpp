/*
 * Keeps an object's material ranges in step with its vertex count. `startMaterial` closes the
 * current range through `_finalize(false)` and opens the next one where the last ended.
 * `_finalize(true)` runs at the object's end, prunes ranges without faces and leaves at least one
 * material. `Geometry::expect` sizes the four lists for the statements to come.
 */
#include "terravox/addons/loaders/ParseStateObject.h"

#include <utility>

namespace terravox::addons {

// For example, two triangles and nothing else expect 18 values each for positions, normals and
// colours and 12 for uvs; lines add no normals or colours, and points add no normals or uvs.
void ParseStateObject::Geometry::expect(size_t triangleCorners, size_t lineCorners, size_t pointCorners) {
  vertices.expect(3 * (triangleCorners + lineCorners + pointCorners));
  normals.expect(3 * triangleCorners);
  colors.expect(3 * (triangleCorners + pointCorners));
  uvs.expect(2 * (triangleCorners + lineCorners));
}

ParseStateObject::ParseStateObject(std::string name, bool fromDeclaration)
    : name(std::move(name)), fromDeclaration(fromDeclaration) {}

ParseStateMaterial* ParseStateObject::currentMaterial() {
  return materials.empty() ? nullptr : &materials.back();
}

ParseStateMaterial& ParseStateObject::startMaterial(const std::string& materialName,
                                                    const std::vector<std::string>& libraries) {
  const std::optional<ParseStateMaterial> previous = _finalize(false);
  // A material that got no faces is replaced instead of being left behind as an empty group.
  if (previous && (previous->inherited || previous->groupCount <= 0) && previous->index >= 0 &&
      previous->index < static_cast<int64_t>(materials.size())) {
    materials.erase(materials.begin() + previous->index);
  }
  ParseStateMaterial material;
  material.index = static_cast<int64_t>(materials.size());
  material.name = materialName;
  material.mtllib = libraries.empty() ? std::string() : libraries.back();
  material.smooth = previous ? previous->smooth : smooth;
  // _finalize(false) has just set groupEnd to the vertex count, for example 12 after four
  // triangles, so the new range begins at 12.
  material.groupStart = previous ? previous->groupEnd : 0;
  material.groupEnd = -1;
  material.groupCount = -1;
  material.inherited = false;
  materials.push_back(std::move(material));
  return materials.back();
}

std::optional<ParseStateMaterial> ParseStateObject::_finalize(bool end) {
  ParseStateMaterial* last = currentMaterial();
  if (last && last->groupEnd == -1) {
    last->groupEnd = vertexCount();
    last->groupCount = last->groupEnd - last->groupStart;
    last->inherited = false;
  }
  std::optional<ParseStateMaterial> result;
  if (last) result = *last;
  // Walked backwards so that an erase never shifts an entry still to be visited; a lone empty
  // material is kept.
  if (end && materials.size() > 1) {
    for (size_t i = materials.size(); i-- > 0;) {
      if (materials[i].groupCount <= 0) materials.erase(materials.begin() + static_cast<ptrdiff_t>(i));
    }
  }
  if (end && materials.empty()) {
    ParseStateMaterial fallback;
    fallback.smooth = smooth;
    materials.push_back(std::move(fallback));
  }
  return result;
}

}  // namespace terravox::addons
