#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "terravox/addons/loaders/ParseStateMaterial.h"
#include "terravox/addons/loaders/detail/FloatBlockList.h"

namespace terravox::addons {

// One object or group of an OBJ file while it is read: its name, its materials in use and its own non-indexed
// geometry (three vertices per triangle, the values themselves, not indices). The parse state owns the objects and
// fills their geometry; the OBJ loader turns each into one drawable. Nothing here throws.
class ParseStateObject {
 public:
  // The object's vertex data, in the order the statements were read, each list in the native memory its attribute
  // will use.
  struct Geometry {
    // "Line" or "Points" once a line or point statement was read; empty for faces only.
    std::string type;
    // Three values per vertex.
    detail::FloatBlockList vertices;
    // Three values per vertex that got a normal (every face corner; lines and points get none).
    detail::FloatBlockList normals;
    // Three values per vertex that had a colour in the file.
    detail::FloatBlockList colors;
    // Two values per vertex of a face ((0, 0) for faces without uv indices) and per uv index of a line.
    detail::FloatBlockList uvs;
    // Whether some face of the object had uv indices.
    bool hasUVIndices = false;

    // Tells the lists how much is coming: the corners of the object's triangles, the vertex indices of its line
    // statements and of its point statements. Added to what was expected before.
    void expect(size_t triangleCorners, size_t lineCorners, size_t pointCorners);
  };

  ParseStateObject(std::string name, bool fromDeclaration);

  // The material in use: the last one of the list, or null when there is none.
  ParseStateMaterial* currentMaterial();

  // Closes the current material's range and opens a new one for `name`, which starts where the previous one ended
  // and keeps its smoothing. A previous material without faces (or still marked inherited) is dropped first.
  // Returns the new material.
  ParseStateMaterial& startMaterial(const std::string& name, const std::vector<std::string>& libraries);

  // Closes the current material's range at the current vertex count. With `end` (the object is done) it also
  // drops every material without faces when there are several, and adds the default material "" when there is
  // none. Returns the material that was current when called, as it is after closing.
  std::optional<ParseStateMaterial> _finalize(bool end);

  // Vertices in the object's geometry so far.
  int64_t vertexCount() const { return static_cast<int64_t>(geometry.vertices.size() / 3); }

  std::string name;
  // Whether an "o" or "g" line started or named it.
  bool fromDeclaration = false;
  std::vector<ParseStateMaterial> materials;
  Geometry geometry;
  bool smooth = true;
};

}  // namespace terravox::addons
