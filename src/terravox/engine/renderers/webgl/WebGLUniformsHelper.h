#pragma once

#include <span>
#include <string>
#include <variant>
#include <vector>

#include "terravox/engine/renderers/shaders/UniformValue.h"

namespace terravox_gl {
class OpenGLContextDesktop;
}

namespace terravox::engine {

class Texture;
class WebGLTextures;

// A uniform node's id: a name for a named part, an index for an array element of structs.
using UniformId = std::variant<std::string, int>;

// The part every node of a program's uniform tree shares: its id, its GL location, its declared element count, and
// the cache of the last value sent, so that an unchanged value issues no GL call. The cache keeps the raw value
// (a truth value stays a truth value: `true` then `1` are different values), numbers compared numerically.
//
// Leaves (SingleUniform, PureArrayUniform) turn engine values into GL uniform calls; structure nodes pass members
// on. Sampler leaves take a texture unit from the texture manager on every upload and bind their texture (or a
// placeholder for null); without a texture manager they do nothing.
class WebGLUniformsHelper {
 public:
  virtual ~WebGLUniformsHelper() = default;
  WebGLUniformsHelper(const WebGLUniformsHelper&) = delete;
  WebGLUniformsHelper& operator=(const WebGLUniformsHelper&) = delete;

  virtual void setValue(terravox_gl::OpenGLContextDesktop& gl, const UniformValue& value, WebGLTextures* textures) = 0;
  // True for a sampler leaf (or array of samplers): its texture unit must be bound on every upload.
  virtual bool isSampler() const { return false; }
  // Binds one texture to a single sampler leaf (units and placeholders as for setValue); other nodes ignore it.
  virtual void setTexture(terravox_gl::OpenGLContextDesktop&, Texture&, WebGLTextures&) {}

  const UniformId id;
  int location = 0;
  int size = 0;

 protected:
  using CachedValue = std::variant<bool, double>;

  WebGLUniformsHelper(UniformId id, int location, int size) : id(std::move(id)), location(location), size(size) {}

  // True when the cache holds exactly these numbers.
  bool arraysEqual(std::span<const double> values) const;
  void copyArray(std::span<const double> values);

  std::vector<CachedValue> cache;
};

// The text form of an id, for messages.
std::string toString(const UniformId& id);

}  // namespace terravox::engine
