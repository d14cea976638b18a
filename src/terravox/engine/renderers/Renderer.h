#pragma once

#include <memory>

#include "terravox/engine/constants.h"
#include "terravox/engine/renderers/webxr/WebXRManager.h"

namespace terravox::engine {

class Camera;
class Object3D;
class RenderTarget;

// What the scene graph asks of the renderer: which target is current, switching targets (and cube faces), drawing
// a node tree with a camera, and the tone-mapping and XR switches that the cube camera and the effects turn off
// around their own renders. WebGLRenderer implements it; scene-graph code such as the cube camera takes a
// Renderer so that it can be driven, and checked, without a GL context.
class Renderer {
 public:
  Renderer() = default;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  virtual ~Renderer() = default;

  // The current render target; null while drawing to the default framebuffer.
  virtual std::shared_ptr<RenderTarget> getRenderTarget() const = 0;
  // Makes `target` current (null: the default framebuffer); for a cube target, its face `activeCubeFace` (0..5 in
  // the order +x, -x, +y, -y, +z, -z). The mipmap level is always 0 here.
  virtual void setRenderTarget(std::shared_ptr<RenderTarget> target, int activeCubeFace = 0,
                               int activeMipmapLevel = 0) = 0;
  // Draws the tree under `scene` (any node) with `camera` into the current target.
  virtual void render(const std::shared_ptr<Object3D>& scene, const std::shared_ptr<Camera>& camera) = 0;
  // Whether each render call clears the target first; the environment-map generator turns it off around its blur
  // passes and back on after. A renderer that never clears keeps these defaults.
  virtual bool autoClear() const { return true; }
  virtual void setAutoClear(bool) {}

  // 0: no tone mapping, the only value in use.
  int toneMapping = NoToneMapping;
  WebXRManager xr;
};

}  // namespace terravox::engine
