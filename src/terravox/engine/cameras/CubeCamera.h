#pragma once

#include <memory>

#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/math/Number.h"

namespace terravox::engine {

class Renderer;
class RenderTarget;

// Renders what surrounds a point into the six faces of a cube render target, one 90-degree perspective view per
// face. The renderer's conversion of equirectangular environment maps into cube maps uses one: it renders a
// textured box around the cube camera and keeps the target's cube texture. The six face cameras are the cube
// camera's children, so moving the cube camera moves them all. The render target is not owned: its maker disposes
// it.
// Defined in renderers/CubeCamera.cpp: building and updating it need the render target and the renderer.
class CubeCamera : public Object3D {
 public:
  // Six face cameras (fov 90, aspect 1, the given near and far) as children, in the order +x, -x, +y, -y, +z, -z,
  // each with the face's up direction and looking along its axis. A target that is not a cube render target (or
  // none) prints a message and leaves the cube camera without face cameras.
  CubeCamera(Number near, Number far, std::shared_ptr<RenderTarget> renderTarget);

  std::shared_ptr<RenderTarget> renderTarget;
  std::shared_ptr<PerspectiveCamera> cameraPX;
  std::shared_ptr<PerspectiveCamera> cameraNX;
  std::shared_ptr<PerspectiveCamera> cameraPY;
  std::shared_ptr<PerspectiveCamera> cameraNY;
  std::shared_ptr<PerspectiveCamera> cameraPZ;
  std::shared_ptr<PerspectiveCamera> cameraNZ;

  // Renders `scene` once per face into the target, faces 0 to 5, with no tone mapping and XR off; mipmaps are held
  // off until the last face so they are made once. Updates its own world matrices first when it has no parent.
  // The face cameras take the cube camera's layers. Afterwards the renderer's former target (face 0), tone mapping
  // and XR flag are back, also when a render throws, and the texture is flagged for a new prefiltered environment
  // map. Throws std::runtime_error for a cube camera built without a cube render target.
  void update(Renderer& renderer, const std::shared_ptr<Object3D>& scene);
};

}  // namespace terravox::engine
