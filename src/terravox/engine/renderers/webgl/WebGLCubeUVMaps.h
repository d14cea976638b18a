#pragma once

#include <memory>


namespace terravox::engine {

class PMREMGenerator;
class Renderer;
class Texture;
class WebGLRenderTarget;

// The environment-map resolver of standard and physical materials, which sample a prefiltered cube-UV map. Null and
// textures mapped other than as cube (301, 302) or equirectangular (303, 304) pass through unchanged. The others
// are prefiltered once by PMREMGenerator into a cube-UV render target, whose texture is returned from then on; the
// target is disposed with its source texture. A source whose image is not there yet (no image, no height, a cube
// without six images) gives null, so the material draws without an environment map until a later call converts it.
// A rendered cube texture flagged needsPMREMUpdate is prefiltered again into its existing target.
//
// Used by WebGLPrograms::getParameters and the draw set-up; owned by the renderer, which it draws with (a
// conversion runs as nested render calls). Owns the generator and the targets; UI thread only; throws nothing.
class WebGLCubeUVMaps {
 public:
  explicit WebGLCubeUVMaps(Renderer& renderer);
  WebGLCubeUVMaps(const WebGLCubeUVMaps&) = delete;
  WebGLCubeUVMaps& operator=(const WebGLCubeUVMaps&) = delete;
  ~WebGLCubeUVMaps();

  std::shared_ptr<Texture> get(const std::shared_ptr<Texture>& texture);
  // Forgets every conversion (the targets stay with whoever still uses them) and frees the generator.
  void dispose();

  // The generator, null until the first conversion.
  PMREMGenerator* generator() const { return pmremGenerator_.get(); }

 private:
  // The converted targets by source texture.
  struct Cache;

  Renderer& renderer_;
  // Shared with the dispose listeners, which must not outlive it.
  std::shared_ptr<Cache> cache_;
  std::unique_ptr<PMREMGenerator> pmremGenerator_;
};

}  // namespace terravox::engine
