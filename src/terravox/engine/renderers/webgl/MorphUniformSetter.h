#pragma once

#include <span>
#include <string>

namespace terravox::engine {

class Texture;
class Vector2;
class WebGLTextures;

// The few uniform writes the morph-target manager makes on a program, by uniform name: the base influence, the
// list of influences, the packed morph texture and its layer size. The program's uniform tree implements it; the
// morph manager sees nothing else of a program, so it does not depend on how programs are built.
//
// Every setter skips a name the program does not have (an unused uniform is optimised away by the GL compiler),
// so the morph manager calls all four whatever the shader declares. Implementations must not keep the references
// past the call. The texture setter takes its texture unit from `textures` (allocateTextureUnit) and binds the
// texture there through the same manager, uploading it first when its version moved.
class MorphUniformSetter {
 public:
  virtual ~MorphUniformSetter() = default;

  virtual void setFloat(const std::string& name, double value) = 0;
  virtual void setFloatList(const std::string& name, std::span<const double> values) = 0;
  virtual void setVector2(const std::string& name, const Vector2& value) = 0;
  // A 2D-array sampler.
  virtual void setTexture(const std::string& name, Texture& texture, WebGLTextures& textures) = 0;

 protected:
  MorphUniformSetter() = default;
  MorphUniformSetter(const MorphUniformSetter&) = default;
  MorphUniformSetter& operator=(const MorphUniformSetter&) = default;
};

}  // namespace terravox::engine
