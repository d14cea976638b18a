#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/renderers/webgl/MorphUniformSetter.h"
#include "terravox/engine/textures/ImageElement.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine::webgl_test {

// A stand-in for a program's uniforms that records what the morph-target manager sets, in order.
class MorphUniformRecorder : public MorphUniformSetter {
 public:
  void setFloat(const std::string& name, double value) override {
    names.push_back(name);
    base = value;
  }
  void setFloatList(const std::string& name, std::span<const double> values) override {
    names.push_back(name);
    influences.assign(values.begin(), values.end());
  }
  void setVector2(const std::string& name, const Vector2& value) override {
    names.push_back(name);
    size = value;
  }
  void setTexture(const std::string& name, Texture& value, WebGLTextures&) override {
    names.push_back(name);
    texture = &value;
    textureId = value.id;
  }

  // The packed layers and their size as the texture's image holds them.
  const ImageElement& image() const { return *std::get<std::shared_ptr<ImageElement>>(texture->image()); }

  std::vector<std::string> names;
  double base = 0;
  std::vector<double> influences;
  Vector2 size;
  // The last texture set; the manager may free it when it packs again, so tests compare textures by textureId.
  Texture* texture = nullptr;
  int64_t textureId = -1;
};

}  // namespace terravox::engine::webgl_test
