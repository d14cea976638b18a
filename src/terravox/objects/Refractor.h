#pragma once

#include <memory>

#include "platform/Value.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Plane.h"
#include "terravox/engine/math/Quaternion.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/math/Vector4.h"
#include "terravox/engine/objects/Mesh.h"

namespace terravox::engine {
class BufferGeometry;
class Camera;
class PerspectiveCamera;
class WebGLRenderTarget;
class WebGLRenderer;
}  // namespace terravox::engine

namespace terravox {

// A planar window into what lies behind a surface: a mesh that, just before it is drawn, renders the scene from the
// viewing camera's own place into its own render target, with an oblique near plane at its surface so that only
// what lies beyond the surface shows, and then draws that image projected onto its surface. The water owns one as
// its refraction source and runs the refraction pass itself.
//
// Options: those of the Reflector, with the reflector's overlay shader as the default "shader"; the material is
// transparent. Its own camera carries userData "refractor" = true, and a pass asked for with that camera (from a
// before-render step inside a running pass) does nothing, so passes never nest. The refractor owns its render
// target, camera and material; `dispose` frees the target and the material. A mistyped option throws
// platform::ValueError. UI thread only.
class Refractor : public engine::Mesh {
 public:
  explicit Refractor(std::shared_ptr<engine::BufferGeometry> geometry, const platform::ValueMap& options = {});

  std::shared_ptr<engine::WebGLRenderTarget> getRenderTarget() const { return renderTarget; }
  void dispose() override;

  // The refraction pass: nothing for its own camera or while the camera is not strictly on the front side (local
  // +z), else the view beyond the surface rendered into `renderTarget` with the refractor hidden. The renderer's
  // target, XR flag and shadow auto-update come back as they were (the target with its own viewport).
  void renderRefraction(engine::WebGLRenderer& renderer, const std::shared_ptr<engine::Object3D>& scene,
                        const engine::Camera& camera);

  std::shared_ptr<engine::WebGLRenderTarget> renderTarget;
  std::shared_ptr<engine::PerspectiveCamera> refractionCamera;
  // Projects the refractor's vertices into the refraction image; the material's "textureMatrix".
  std::shared_ptr<engine::Matrix4> textureMatrix = std::make_shared<engine::Matrix4>();
  double clipBias = 0;

 private:
  bool visibleFrom(const engine::Camera& camera);
  void updateRefractorPlane();
  void updateTextureMatrix(const engine::Camera& camera);
  void updateVirtualCamera(const engine::Camera& camera);
  void render(engine::WebGLRenderer& renderer, const std::shared_ptr<engine::Object3D>& scene);

  engine::Plane refractorPlane_;
  engine::Plane clipPlane_;
  engine::Vector4 clipVector_;
  engine::Vector4 q_;
  engine::Vector3 refractorWorldPosition_;
  engine::Vector3 cameraWorldPosition_;
  engine::Matrix4 rotationMatrix_;
  engine::Vector3 view_;
  engine::Vector3 normal_;
  engine::Vector3 position_;
  engine::Quaternion quaternion_;
  engine::Vector3 scale_;
};

}  // namespace terravox
