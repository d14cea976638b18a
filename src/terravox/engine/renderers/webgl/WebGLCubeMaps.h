#pragma once

#include <memory>


namespace terravox::engine {

class Renderer;
class Texture;
class WebGLCubeRenderTarget;

// The environment-map resolver of non-standard materials: the texture a program samples for a material's envMap.
// Null, render-target textures and textures not mapped equirectangularly (303, 304) pass through unchanged. An
// equirectangular texture is converted once into a WebGLCubeRenderTarget of faces half the image's height, whose
// cube texture (mapped 301 or 302 to match) is returned from then on; the target is disposed with its source
// texture. A source whose image is not there yet gives null, so the material draws without an environment map until
// a later call converts it.
//
// Used by WebGLPrograms::getParameters and the draw set-up; owned by the renderer, which it draws with (the
// conversion runs as nested render calls). Owns the targets; UI thread only; throws nothing.
class WebGLCubeMaps {
 public:
  explicit WebGLCubeMaps(Renderer& renderer);
  WebGLCubeMaps(const WebGLCubeMaps&) = delete;
  WebGLCubeMaps& operator=(const WebGLCubeMaps&) = delete;

  std::shared_ptr<Texture> get(const std::shared_ptr<Texture>& texture);
  // Forgets every conversion; the targets are not disposed.
  void dispose();

 private:
  // The converted targets by source texture.
  struct Cache;

  Renderer& renderer_;
  // Shared with the dispose listeners, which must not outlive it.
  std::shared_ptr<Cache> cache_;
};

}  // namespace terravox::engine
