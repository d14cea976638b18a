/*
 * Renders a scene into the six faces of a cube render target from six 90-degree perspective
 * cameras held as its children. The constructor builds the cameras only when given a cube render
 * target; otherwise update throws. update saves the renderer's target, tone mapping and XR flag
 * and the texture's mipmap flag. It renders faces 0 to 5 and restores all of these whether
 * rendering succeeds or throws.
 */
#include "terravox/engine/cameras/CubeCamera.h"

#include <stdexcept>
#include <utility>

#include "platform/Console.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/renderers/RenderTarget.h"
#include "terravox/engine/renderers/Renderer.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {

CubeCamera::CubeCamera(Number near, Number far, std::shared_ptr<RenderTarget> target)
    : renderTarget(std::move(target)) {
  type = "CubeCamera";
  // Without a cube target the constructor only prints a message, and the face cameras stay null.
  if (!renderTarget || !renderTarget->isWebGLCubeRenderTarget) {
    platform::Console::print(
        "ENGINE.CubeCamera: The constructor now expects an instance of WebGLCubeRenderTarget as third parameter.");
    return;
  }
  const auto face = [&](const Vector3& up, const Vector3& lookTowards) {
    // A 90-degree field of view with aspect 1 makes each face cover exactly one sixth of the
    // directions.
    auto camera = std::make_shared<PerspectiveCamera>(90, 1, near, far);
    camera->layers = layers;
    camera->up.copy(up);
    camera->lookAt(lookTowards);
    add(camera);
    return camera;
  };
  cameraPX = face({0, -1, 0}, {1, 0, 0});
  cameraNX = face({0, -1, 0}, {-1, 0, 0});
  cameraPY = face({0, 0, 1}, {0, 1, 0});
  cameraNY = face({0, 0, -1}, {0, -1, 0});
  cameraPZ = face({0, -1, 0}, {0, 0, 1});
  cameraNZ = face({0, -1, 0}, {0, 0, -1});
}

void CubeCamera::update(Renderer& renderer, const std::shared_ptr<Object3D>& scene) {
  if (!cameraPX) {
    throw std::runtime_error(
        "CubeCamera.update: the cube camera has no face cameras (it was built without a cube "
        "render target)");
  }
  // A root cube camera updates its own world matrix and its face cameras. Under a parent, the
  // matrices are used as they stand.
  if (parent() == nullptr) updateMatrixWorld();
  const std::shared_ptr<PerspectiveCamera> faces[6] = {cameraPX, cameraNX, cameraPY, cameraNY, cameraPZ, cameraNZ};
  // A node's layers are its own value: the face cameras follow the cube camera's at every update.
  for (const std::shared_ptr<PerspectiveCamera>& camera : faces) camera->layers = layers;

  const std::shared_ptr<RenderTarget> currentRenderTarget = renderer.getRenderTarget();
  const int currentToneMapping = renderer.toneMapping;
  const bool currentXrEnabled = renderer.xr.enabled;
  Texture& texture = *renderTarget->texture;
  const bool generateMipmaps = texture.generateMipmaps;
  // The same restore runs on the normal path and before rethrowing, so an error in render leaves
  // the renderer's state unchanged.
  const auto restore = [&] {
    texture.generateMipmaps = generateMipmaps;
    renderer.setRenderTarget(currentRenderTarget, 0, 0);
    renderer.toneMapping = currentToneMapping;
    renderer.xr.enabled = currentXrEnabled;
  };

  // Tone mapping and XR are switched off so that the cube holds the scene's own colours, seen
  // through these six cameras.
  renderer.toneMapping = NoToneMapping;
  renderer.xr.enabled = false;
  texture.generateMipmaps = false;
  try {
    for (int i = 0; i < 5; ++i) {
      renderer.setRenderTarget(renderTarget, i, 0);
      renderer.render(scene, faces[i]);
    }
    // Mipmaps, when wanted, are made once, after the last face.
    texture.generateMipmaps = generateMipmaps;
    renderer.setRenderTarget(renderTarget, 5, 0);
    renderer.render(scene, faces[5]);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  // Set after restore, so the flag marks the finished cube for its next PMREM update.
  texture.needsPMREMUpdate = true;
}

}  // namespace terravox::engine
