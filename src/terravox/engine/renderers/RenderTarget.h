#pragma once

#include <cstdint>
#include <memory>

#include "terravox/engine/WeakMapKey.h"
#include "terravox/engine/core/EventDispatcher.h"
#include "terravox/engine/math/Vector4.h"

namespace terravox::engine {

class Texture;

// An off-screen drawing surface: a colour texture of a given size with an optional depth buffer, and the
// viewport and scissor box used while it is current. The renderer makes its GL framebuffers the first time the
// target is made current and frees them when the target raises "dispose". The game page renders every frame into
// one; the effects, light shadows, the cube camera and the environment-map generator render into others.
// Held by std::shared_ptr; the renderer keys its GL objects on it (it is a WeakMap key).
class RenderTarget : public EventDispatcher, public WeakMapKey {
 public:
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;
  ~RenderTarget() override = default;

  int width;
  int height;
  // Always 1.
  int depth = 1;
  // Set by the six-face cube render target.
  bool isWebGLCubeRenderTarget = false;
  // The colour attachment (a CubeTexture for cube targets).
  std::shared_ptr<Texture> texture;
  Vector4 viewport;
  Vector4 scissor;
  bool scissorTest = false;
  bool depthBuffer = true;
  // No stencil attachment is ever made.
  bool stencilBuffer = false;
  // Multisample count; 0 is not multisampled.
  int64_t samples = 0;

  // A new size sets the texture image's size and disposes the target, whose GL objects are made again at the
  // next use; any size resets viewport and scissor to the whole target.
  void setSize(int width, int height);
  // Raises "dispose" (the renderer frees the GL objects), then disposes the texture. May be called again.
  void dispose();

 protected:
  // A target of that size, viewport and scissor covering it, without a texture.
  RenderTarget(int width, int height);
};

}  // namespace terravox::engine
