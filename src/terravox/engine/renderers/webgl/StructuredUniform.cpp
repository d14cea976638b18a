/*
 * Spreads a composite uniform value over its child uniforms: each child takes the list element or
 * record member that its id names.
 */
#include "terravox/engine/renderers/webgl/StructuredUniform.h"

#include "terravox/engine/renderers/shaders/UniformRecord.h"

namespace terravox::engine {

void StructuredUniform::setValue(terravox_gl::OpenGLContextDesktop& gl, const UniformValue& value,
                                 WebGLTextures* textures) {
  const std::shared_ptr<UniformList> list = value.list();
  const std::shared_ptr<UniformRecord> record = value.record();
  for (const auto& child : seq) {
    if (const int* index = std::get_if<int>(&child->id)) {
      // A negative index, or one at or past the list's size (say 3 in a two-element list), leaves
      // that child unset.
      if (list && *index >= 0 && static_cast<size_t>(*index) < list->size()) {
        child->setValue(gl, (*list)[static_cast<size_t>(*index)], textures);
      }
    } else if (record) {
      const std::string& name = std::get<std::string>(child->id);
      if (record->contains(name)) child->setValue(gl, record->get(name), textures);
    }
  }
}

}  // namespace terravox::engine
