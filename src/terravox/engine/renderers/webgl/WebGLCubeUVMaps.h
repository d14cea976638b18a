#pragma once

#include <memory>

namespace terravox::engine {

class Renderer;
class Texture;

// The environment-map resolver of standard and physical materials, which sample a prefiltered cube-UV map. Null and
// textures mapped other than as cube (301, 302) or equirectangular (303, 304) pass through unchanged. Those two
// kinds need prefiltering, which is not built yet: they give null, the answer for a source that is not ready, so
// the material draws without an environment map. Used by WebGLPrograms::getParameters and the draw set-up; owned
// by the renderer, UI thread only.
class WebGLCubeUVMaps {
 public:
  explicit WebGLCubeUVMaps(Renderer& renderer) : renderer_(renderer) {}
  WebGLCubeUVMaps(const WebGLCubeUVMaps&) = delete;
  WebGLCubeUVMaps& operator=(const WebGLCubeUVMaps&) = delete;

  std::shared_ptr<Texture> get(const std::shared_ptr<Texture>& texture);
  void dispose() {}

 private:
  // Draws the conversions once they exist.
  [[maybe_unused]] Renderer& renderer_;
};

}  // namespace terravox::engine
