#pragma once

#include <memory>

#include "terravox/engine/renderers/WebGLRenderTarget.h"

namespace terravox::engine {

class CubeTexture;

// A render target of six square faces (+x, -x, +y, -y, +z, -z) whose colour texture is a cube texture: the cube
// camera renders into it face by face, and the renderer's cube-map conversion keeps equirectangular environment
// maps in it. The renderer sets up cube-map framebuffers for targets with isWebGLCubeRenderTarget set.
class WebGLCubeRenderTarget : public WebGLRenderTarget {
 public:
  // Faces of size x size; the texture's six images are one image record of that size without pixels.
  explicit WebGLCubeRenderTarget(int size, std::shared_ptr<WebGLRenderTargetOptions> options = nullptr);

  // The colour texture as the cube texture it is.
  std::shared_ptr<CubeTexture> cubeTexture() const;
};

}  // namespace terravox::engine
