#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "terravox/addons/loaders/ParseStateObject.h"
#include "terravox/addons/loaders/detail/ChunkedList.h"
#include "terravox/engine/materials/Material.h"

namespace terravox::addons {

// Everything the OBJ loader has read of one file: the file-wide lists of positions, normals, colours and texture
// coordinates, the objects that "o" and "g" lines start, and the default materials the loader made. Faces, lines
// and points resolve the file's one-based and negative indices against the file-wide lists and copy the values
// into the current object's own non-indexed geometry. One state per parse, used by the OBJ loader only.
//
// Indices are checked before any value is read: an index text that is not a whole number throws
// std::invalid_argument, one outside its list (0 included) std::out_of_range, and a triangle whose first corner has
// a normal or uv index while another corner has none std::invalid_argument. Each message names the index text.
class ParserState {
 public:
  // An index text of a face corner: none (std::nullopt), empty ("" as the uv part of 3//5) or an index.
  using IndexText = std::optional<std::string_view>;

  // Starts with one unnamed object that no "o" or "g" line declared.
  ParserState();

  // Names the initial undeclared object, or closes the current object and starts a new one, which carries on the
  // material in use.
  void startObject(const std::string& name, bool fromDeclaration = true);
  // Closes the current object at the end of the file.
  void finalize();

  // The offset of an entry's first value in a file-wide list of `count` values: 1 is the first entry, -1 the last.
  size_t parseVertexIndex(std::string_view text, size_t count) const;
  size_t parseNormalIndex(std::string_view text, size_t count) const;
  size_t parseUVIndex(std::string_view text, size_t count) const;

  // Copies by offsets into the current object's geometry.
  void addVertex(size_t a, size_t b, size_t c);
  void addVertexPoint(size_t a);
  void addVertexLine(size_t a);
  void addNormal(size_t a, size_t b, size_t c);
  // The triangle's flat normal on all three corners; (0, 0, 0) for a triangle without area.
  void addFaceNormal(size_t a, size_t b, size_t c);
  // A corner gets a colour only when the file-wide colour list reaches its offset.
  void addColor(std::span<const size_t> offsets);
  void addUV(size_t a, size_t b, size_t c);
  void addDefaultUV();
  void addUVLine(size_t a);

  // One triangle from its corners' vertex, uv and normal index texts. Only the first corner decides whether uvs
  // and normals are read.
  void addFace(std::string_view a, std::string_view b, std::string_view c, IndexText ua, IndexText ub, IndexText uc,
               IndexText na, IndexText nb, IndexText nc);
  void addPointGeometry(std::span<const std::string_view> vertexIndices);
  void addLineGeometry(std::span<const std::string_view> vertexIndices, std::span<const std::string_view> uvIndices);

  std::vector<std::shared_ptr<ParseStateObject>> objects;
  // The current object; never null.
  std::shared_ptr<ParseStateObject> object;
  // Positions keep their double values for the flat normals of faces without normals; the other lists go to the
  // geometry unchanged, so they are kept as the floats they become there.
  detail::ChunkedList<double> vertices;
  detail::ChunkedList<float> normals;
  detail::ChunkedList<float> colors;
  detail::ChunkedList<float> uvs;
  // Material key ("<name>_<smooth>_<colours>", with "_line" or "_points" after it for those kinds) to the default
  // material the loader made for it.
  std::unordered_map<std::string, std::shared_ptr<engine::Material>> materials;
  std::vector<std::string> materialLibraries;
};

}  // namespace terravox::addons
