#pragma once

#include <memory>

#include "terravox/engine/renderers/WebGLRenderTarget.h"

namespace terravox::engine {

class CubeTexture;
class Renderer;
class Texture;

// A render target of six square faces (+x, -x, +y, -y, +z, -z) whose colour texture is a cube texture: the cube
// camera renders into it face by face, and the renderer's cube-map conversion keeps equirectangular environment
// maps in it (fromEquirectangularTexture). The renderer sets up cube-map framebuffers for targets with isWebGLCubeRenderTarget set.
class WebGLCubeRenderTarget : public WebGLRenderTarget {
 public:
  // Faces of size x size; the texture's six images are one image record of that size without pixels.
  explicit WebGLCubeRenderTarget(int size, std::shared_ptr<WebGLRenderTargetOptions> options = nullptr);

  // The colour texture as the cube texture it is.
  std::shared_ptr<CubeTexture> cubeTexture() const;

  // Paints the equirectangular `texture` onto the six faces (a box around a cube camera drawn by `renderer`) and
  // returns this target. The cube texture takes the source's type, encoding, mipmap switch and filters; the
  // source's trilinear minification (1008) is lowered to linear during the draw so that the poles are not blurred,
  // and put back after. The renderer's render target is restored. Throws what the renderer throws.
  WebGLCubeRenderTarget& fromEquirectangularTexture(Renderer& renderer, const std::shared_ptr<Texture>& texture);
};

}  // namespace terravox::engine
