#pragma once

#include <memory>

namespace terravox::engine {

class Renderer;
class Texture;

// The environment-map resolver of non-standard materials: the texture a program samples for a material's envMap.
// Null, render-target textures and textures not mapped equirectangularly (303, 304) pass through unchanged. An
// equirectangular texture needs converting to a cube texture, which is not built yet: it gives null, the answer
// for a source that is not ready, so the material draws without an environment map. Used by
// WebGLPrograms::getParameters and the draw set-up; owned by the renderer, UI thread only.
class WebGLCubeMaps {
 public:
  explicit WebGLCubeMaps(Renderer& renderer) : renderer_(renderer) {}
  WebGLCubeMaps(const WebGLCubeMaps&) = delete;
  WebGLCubeMaps& operator=(const WebGLCubeMaps&) = delete;

  std::shared_ptr<Texture> get(const std::shared_ptr<Texture>& texture);
  void dispose() {}

 private:
  // Draws the conversions once they exist.
  [[maybe_unused]] Renderer& renderer_;
};

}  // namespace terravox::engine
