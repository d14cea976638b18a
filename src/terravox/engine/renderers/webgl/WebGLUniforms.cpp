/*
 * Builds the uniform tree of a linked program by walking each active uniform's name part by part,
 * creating structure nodes as needed and ending in a single or array leaf. The top-level setters
 * look a node up in the root's id map and hand it the value, doing nothing when the program lacks
 * the name. upload and seqWithValue work on a sequence of top-level nodes and read their values by
 * each node's string id.
 */
#include "terravox/engine/renderers/webgl/WebGLUniforms.h"

#include "terravox/engine/objects/SkinnedMesh.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"
#include "terravox/engine/renderers/webgl/PureArrayUniform.h"
#include "terravox/engine/renderers/webgl/SingleUniform.h"
#include "terravox/engine/renderers/webgl/StructuredUniform.h"
#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox::engine {

namespace {

constexpr int kActiveUniforms = 35718;

bool isWordChar(char c) {
  return (c >= '0' && c <= '9') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One part of a uniform name: a word, an optional "]" after it, and an optional "[" or "." opening the next part.
struct PathPart {
  std::string word;
  bool index = false;
  char subscript = 0;
  size_t end = 0;
};

// The next part at or after `from`; false when no word follows.
bool nextPart(const std::string& path, size_t from, PathPart& part) {
  // Trace for "directionalLights[1].color": the first call yields "directionalLights" with
  // subscript '['. The next yields "1" with index set and subscript '.'. The last yields "color"
  // with subscript 0 and end at the string's end.
  size_t start = from;
  while (start < path.size() && !isWordChar(path[start])) ++start;
  if (start >= path.size()) return false;
  size_t c = start;
  while (c < path.size() && isWordChar(path[c])) ++c;
  part.word = path.substr(start, c - start);
  part.index = c < path.size() && path[c] == ']';
  if (part.index) ++c;
  part.subscript = 0;
  if (c < path.size() && (path[c] == '[' || path[c] == '.')) part.subscript = path[c++];
  part.end = c;
  return true;
}

}  // namespace

WebGLUniforms::WebGLUniforms(terravox_gl::OpenGLContextDesktop& gl, uint32_t program) : gl(gl), program(program) {
  // Active uniforms are parsed in GL's index order, so seq order follows it; each location is
  // fetched by the full reported name.
  const int count = gl.getProgramParameter(program, kActiveUniforms);
  for (int i = 0; i < count; ++i) {
    const terravox_gl::ActiveInfo info = gl.getActiveUniform(program, i);
    parseUniform(info, gl.getUniformLocation(program, info.name));
  }
}

void WebGLUniforms::parseUniform(const terravox_gl::ActiveInfo& info, int location) {
  const std::string& path = info.name;
  WebGLUniform* container = this;
  PathPart part;
  // `container` descends one structure level per part, until a part with no subscript, or one
  // followed only by "0]", places the leaf.
  for (size_t from = 0; nextPart(path, from, part); from = part.end) {
    UniformId id = part.word;
    // A part closed by ']' is an array index and gets a numeric id: "lights[1]" gives the int 1,
    // not the text "1".
    if (part.index) {
      int index = 0;
      for (char c : part.word) {
        // A non-digit, or a value already past 100000000 before another digit, drops the whole
        // uniform; the cap keeps index * 10 + 9 within int.
        if (c < '0' || c > '9' || index > 100000000) return;
        index = index * 10 + (c - '0');
      }
      id = index;
    }
    // GL names the first element of a basic-type array "name[0]": only "0]" follows the bracket.
    if (part.subscript == 0 || (part.subscript == '[' && part.end + 2 == path.size())) {
      // So "clippingPlanes[0]" becomes one PureArrayUniform "clippingPlanes" under the current
      // container, while "a[0].b" goes on walking.
      if (part.subscript == 0) {
        container->addUniform(std::make_shared<SingleUniform>(id, info, location));
      } else {
        container->addUniform(std::make_shared<PureArrayUniform>(id, info, location));
      }
      return;
    }
    // Later members of the same element, such as "directionalLights[1].direction" after ".color",
    // reuse the node the first one created.
    const auto found = container->map.find(id);
    StructuredUniform* next = nullptr;
    if (found == container->map.end()) {
      auto created = std::make_shared<StructuredUniform>(id);
      next = created.get();
      container->addUniform(std::move(created));
    } else {
      next = dynamic_cast<StructuredUniform*>(found->second.get());
      // The id is already held by a leaf, so this uniform has no place in the tree and is skipped.
      if (!next) return;
    }
    container = next;
  }
}

WebGLUniformsHelper* WebGLUniforms::find(const std::string& name) const {
  const auto found = map.find(UniformId(name));
  return found == map.end() ? nullptr : found->second.get();
}

void WebGLUniforms::setValue(const std::string& name, const UniformValue& value, WebGLTextures* textures) {
  if (WebGLUniformsHelper* node = find(name)) node->setValue(gl, value, textures);
}

void WebGLUniforms::setOptional(const Object3D& object, const std::string& name) {
  const auto* mesh = dynamic_cast<const SkinnedMesh*>(&object);
  if (!mesh) return;
  const Matrix4* matrix = nullptr;
  // bindMatrix is optional on the mesh and is set only when present; bindMatrixInverse is always
  // there.
  if (name == "bindMatrix" && mesh->bindMatrix) matrix = &*mesh->bindMatrix;
  if (name == "bindMatrixInverse") matrix = &mesh->bindMatrixInverse;
  if (!matrix) return;
  // A handle that does not own the mesh's matrix: the setter only reads it during the call.
  setValue(name, UniformValue(std::shared_ptr<Matrix4>(std::shared_ptr<Matrix4>(), const_cast<Matrix4*>(matrix))));
}

void WebGLUniforms::upload(terravox_gl::OpenGLContextDesktop& gl, const Seq& seq, const UniformsMap& values,
                           WebGLTextures* textures) {
  for (const auto& node : seq) {
    // Only string ids can match an entry of the map; nodes with numeric ids are skipped.
    const std::string* name = std::get_if<std::string>(&node->id);
    if (!name) continue;
    const std::shared_ptr<UniformEntry> entry = values.get(*name);
    if (!entry) continue;
    if (entry->needsUpdate == false && !node->isSampler()) continue;
    node->setValue(gl, entry->value(), textures);
  }
}

WebGLUniforms::Seq WebGLUniforms::seqWithValue(const Seq& seq, const UniformsMap& values) {
  Seq out;
  for (const auto& node : seq) {
    const std::string* name = std::get_if<std::string>(&node->id);
    if (name && values.contains(*name)) out.push_back(node);
  }
  return out;
}

void WebGLUniforms::setFloat(const std::string& name, double value) { setValue(name, UniformValue(value)); }

void WebGLUniforms::setFloatList(const std::string& name, std::span<const double> values) {
  WebGLUniformsHelper* node = find(name);
  if (!node) return;
  // The doubles are copied into a UniformList for the value; no texture manager is passed, as a
  // float list needs none.
  UniformList list(values.begin(), values.end());
  node->setValue(gl, UniformValue(std::move(list)), nullptr);
}

void WebGLUniforms::setVector2(const std::string& name, const Vector2& value) {
  if (WebGLUniformsHelper* node = find(name)) node->setValue(gl, UniformValue(value), nullptr);
}

void WebGLUniforms::setTexture(const std::string& name, Texture& texture, WebGLTextures& textures) {
  if (WebGLUniformsHelper* node = find(name)) node->setTexture(gl, texture, textures);
}

}  // namespace terravox::engine
