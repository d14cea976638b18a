/*
 * Holds the file-wide "v", "vn", "vt" and colour lists and copies values out of them into the
 * current object's non-indexed geometry. Each face, line or point statement resolves its OBJ
 * indices (1-based, or negative counting from the end) into offsets into those lists. The values
 * at those offsets are appended to the object's lists as floats. The constructor opens an unnamed
 * object so that statements before any "o" or "g" line have one. `startObject` closes the previous
 * object and carries its named material into the next, and `finalize` closes the last.
 */
#include "terravox/addons/loaders/ParserState.h"

#include <stdexcept>
#include <utility>

#include "terravox/addons/loaders/detail/TextScan.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox::addons {

namespace {

// Resolves an index against a list of `count` values with `size` values per entry.
size_t resolveIndex(std::string_view text, size_t count, size_t size, const char* kind, const char* entries) {
  int64_t index = 0;
  if (text.empty()) throw std::invalid_argument(std::string("a ") + kind + " index is missing");
  if (!detail::parseInteger(text, index)) {
    throw std::invalid_argument(std::string("the ") + kind + " index " + detail::quoted(text) +
                                " is not a whole number");
  }
  const auto available = static_cast<int64_t>(count / size);
  // Checked before any arithmetic, so that no index can wrap the offset round.
  if (index == 0 || index > available || index < -available) {
    throw std::out_of_range(std::string("the ") + kind + " index " + detail::quoted(text) + " lies outside the " +
                            std::to_string(available) + " " + entries + " read so far");
  }
  const int64_t entry = index > 0 ? index - 1 : index + available;
  return static_cast<size_t>(entry) * size;
}

// The text of a corner that must carry the part because the triangle's first corner does.
std::string_view required(ParserState::IndexText text, const char* kind) {
  if (!text) {
    throw std::invalid_argument(std::string("a corner lacks the ") + kind +
                                " index that the first corner of its face has");
  }
  return *text;
}

// A part that is absent or empty counts as not given; only the first corner decides whether the
// face has that part.
bool given(ParserState::IndexText text) {
  return text && !text->empty();
}

// Appends the entries at `offsets`, `Size` values each, as floats; an entry never spans two chunks of the
// file-wide list.
template <size_t Size, typename Number, size_t Entries>
void appendEntries(detail::FloatBlockList& target, const detail::ChunkedList<Number>& source,
                   const size_t (&offsets)[Entries]) {
  // All entries are gathered first and appended in one call; for example, three vertex entries go
  // in as nine floats.
  float values[Entries * Size];
  for (size_t entry = 0; entry < Entries; ++entry) {
    const Number* from = source.at(offsets[entry]);
    for (size_t i = 0; i < Size; ++i) values[entry * Size + i] = static_cast<float>(from[i]);
  }
  target.append(values);
}

}  // namespace

ParserState::ParserState() {
  startObject("", false);
}

void ParserState::startObject(const std::string& name, bool fromDeclaration) {
  // The first "o" or "g" line names the initial object, together with the faces read before it.
  if (object && !object->fromDeclaration) {
    object->name = name;
    object->fromDeclaration = fromDeclaration;
    return;
  }
  std::optional<ParseStateMaterial> previousMaterial;
  if (object) {
    // The current material is copied before `_finalize(true)`, which may drop it or add a default.
    // Its open range does not matter because clone resets it.
    if (const ParseStateMaterial* current = object->currentMaterial()) previousMaterial = *current;
    object->_finalize(true);
  }
  object = std::make_shared<ParseStateObject>(name, fromDeclaration);
  // Faces after an "o" or "g" line keep the material in use until the next "usemtl" line.
  if (previousMaterial && !previousMaterial->name.empty()) {
    ParseStateMaterial inherited = previousMaterial->clone();
    inherited.inherited = true;
    object->materials.push_back(std::move(inherited));
  }
  objects.push_back(object);
}

// Only the last object is closed here; startObject closed each earlier one.
void ParserState::finalize() {
  object->_finalize(true);
}

size_t ParserState::parseVertexIndex(std::string_view text, size_t count) const {
  return resolveIndex(text, count, 3, "vertex", "vertices");
}

size_t ParserState::parseNormalIndex(std::string_view text, size_t count) const {
  return resolveIndex(text, count, 3, "normal", "normals");
}

size_t ParserState::parseUVIndex(std::string_view text, size_t count) const {
  return resolveIndex(text, count, 2, "uv", "texture coordinates");
}

void ParserState::addVertex(size_t a, size_t b, size_t c) {
  appendEntries<3>(object->geometry.vertices, vertices, {a, b, c});
}

void ParserState::addVertexPoint(size_t a) {
  appendEntries<3>(object->geometry.vertices, vertices, {a});
}

void ParserState::addVertexLine(size_t a) {
  appendEntries<3>(object->geometry.vertices, vertices, {a});
}

void ParserState::addNormal(size_t a, size_t b, size_t c) {
  appendEntries<3>(object->geometry.normals, normals, {a, b, c});
}

// A flat normal from (C - B) x (A - B), the same for all three corners. For example, A(0,0,0),
// B(1,0,0), C(0,1,0) give (-1,1,0) x (-1,0,0) = (0,0,1).
void ParserState::addFaceNormal(size_t a, size_t b, size_t c) {
  const double* pA = vertices.at(a);
  const double* pB = vertices.at(b);
  const double* pC = vertices.at(c);
  const engine::Vector3 vA(pA[0], pA[1], pA[2]);
  const engine::Vector3 vB(pB[0], pB[1], pB[2]);
  const engine::Vector3 vC(pC[0], pC[1], pC[2]);
  engine::Vector3 cb, ab;
  cb.subVectors(vC, vB);
  ab.subVectors(vA, vB);
  cb.cross(ab);
  // A triangle without area has no direction; normalising its zero vector would give NaN.
  if (cb.length() != 0) cb.normalize();
  const float normal[3] = {static_cast<float>(cb.x), static_cast<float>(cb.y), static_cast<float>(cb.z)};
  const float corners[9] = {normal[0], normal[1], normal[2], normal[0], normal[1], normal[2],
                            normal[0], normal[1], normal[2]};
  object->geometry.normals.append(corners);
}

void ParserState::addColor(std::span<const size_t> offsets) {
  // Colours are read at the vertex list's offsets. A vertex beyond the end of the colour list gets
  // none, so an object's colour list can end up shorter than its positions.
  if (colors.empty()) return;
  for (const size_t offset : offsets) {
    if (offset + 3 <= colors.size()) appendEntries<3>(object->geometry.colors, colors, {offset});
  }
}

void ParserState::addUV(size_t a, size_t b, size_t c) {
  appendEntries<2>(object->geometry.uvs, uvs, {a, b, c});
}

// Writes (0, 0) for each of the three corners, which keeps the uv list at two values per face
// vertex.
void ParserState::addDefaultUV() {
  static constexpr float zeros[6] = {0, 0, 0, 0, 0, 0};
  object->geometry.uvs.append(zeros);
}

void ParserState::addUVLine(size_t a) {
  appendEntries<2>(object->geometry.uvs, uvs, {a});
}

void ParserState::addFace(std::string_view a, std::string_view b, std::string_view c, IndexText ua, IndexText ub,
                          IndexText uc, IndexText na, IndexText nb, IndexText nc) {
  const size_t vertexCount = vertices.size();
  const size_t offsets[3] = {parseVertexIndex(a, vertexCount), parseVertexIndex(b, vertexCount),
                             parseVertexIndex(c, vertexCount)};
  // Every index of the triangle is checked before anything is copied, so a failing face adds nothing.
  size_t normalOffsets[3] = {0, 0, 0};
  const bool hasNormals = given(na);
  if (hasNormals) {
    const size_t normalCount = normals.size();
    normalOffsets[0] = parseNormalIndex(*na, normalCount);
    normalOffsets[1] = parseNormalIndex(required(nb, "normal"), normalCount);
    normalOffsets[2] = parseNormalIndex(required(nc, "normal"), normalCount);
  }
  size_t uvOffsets[3] = {0, 0, 0};
  const bool hasUVs = given(ua);
  if (hasUVs) {
    const size_t uvCount = uvs.size();
    uvOffsets[0] = parseUVIndex(*ua, uvCount);
    uvOffsets[1] = parseUVIndex(required(ub, "uv"), uvCount);
    uvOffsets[2] = parseUVIndex(required(uc, "uv"), uvCount);
  }

  addVertex(offsets[0], offsets[1], offsets[2]);
  addColor(offsets);
  // Without normal indices a flat normal is added, so every face corner has a normal and the
  // normal list stays as long as the face vertices.
  if (hasNormals) {
    addNormal(normalOffsets[0], normalOffsets[1], normalOffsets[2]);
  } else {
    addFaceNormal(offsets[0], offsets[1], offsets[2]);
  }
  // One face with uv indices marks the whole object, whose other faces then carry (0, 0).
  if (hasUVs) {
    addUV(uvOffsets[0], uvOffsets[1], uvOffsets[2]);
    object->geometry.hasUVIndices = true;
  } else {
    addDefaultUV();
  }
}

// Marks the whole object as Points. Indices are resolved and appended one at a time, so an index
// that throws leaves the points before it in the geometry.
void ParserState::addPointGeometry(std::span<const std::string_view> vertexIndices) {
  object->geometry.type = "Points";
  const size_t vertexCount = vertices.size();
  for (const std::string_view text : vertexIndices) {
    const size_t offset = parseVertexIndex(text, vertexCount);
    addVertexPoint(offset);
    addColor(std::span<const size_t>(&offset, 1));
  }
}

// Marks the whole object as Line. Line uvs are appended after all of its vertices and do not set
// hasUVIndices.
void ParserState::addLineGeometry(std::span<const std::string_view> vertexIndices,
                                  std::span<const std::string_view> uvIndices) {
  object->geometry.type = "Line";
  const size_t vertexCount = vertices.size();
  const size_t uvCount = uvs.size();
  for (const std::string_view text : vertexIndices) addVertexLine(parseVertexIndex(text, vertexCount));
  for (const std::string_view text : uvIndices) addUVLine(parseUVIndex(text, uvCount));
}

}  // namespace terravox::addons
