#pragma once

#include <memory>

#include "platform/Value.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Plane.h"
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

// A planar mirror: a mesh that, just before it is drawn, renders the scene from the viewing camera mirrored in its
// own plane (its local +z faces the viewer) into its own render target, with an oblique near plane so that nothing
// behind the mirror shows, and then draws that image projected onto its surface, overlaid with its colour. The
// water owns one as its reflection source and runs the mirror pass itself; its shader definition is also the
// refractor's default.
//
// Options (all optional): "color" (0xRRGGBB, 0x7F7F7F), "textureWidth" and "textureHeight" (512), "clipBias" (0),
// "shader" (a definition map, `reflectorShader()`), "multisample" (4). The reflector owns its render target, mirror
// camera and material; `dispose` frees the target and the material. A mistyped option throws platform::ValueError,
// a shader definition without its texts std::invalid_argument. UI thread only.
class Reflector : public engine::Mesh {
 public:
  explicit Reflector(std::shared_ptr<engine::BufferGeometry> geometry, const platform::ValueMap& options = {});

  // "name" "ReflectorShader"; the uniforms "color", "tDiffuse" and "textureMatrix" without values; the vertex and
  // fragment texts of reflector_vert.glsl and reflector_frag.glsl.
  static const platform::ValueMap& reflectorShader();

  std::shared_ptr<engine::WebGLRenderTarget> getRenderTarget() const { return renderTarget; }
  void dispose() override;

  // The mirror pass: nothing while the camera is strictly behind the mirror, else the mirrored view rendered into
  // `renderTarget` with the reflector hidden. The renderer's target, XR flag and shadow auto-update come back as
  // they were (the target with its own viewport).
  void renderMirror(engine::WebGLRenderer& renderer, const std::shared_ptr<engine::Object3D>& scene,
                    const engine::Camera& camera);

  std::shared_ptr<engine::WebGLRenderTarget> renderTarget;
  std::shared_ptr<engine::PerspectiveCamera> mirrorCamera;
  // Projects the mirror's vertices into the mirror image; the material's "textureMatrix".
  std::shared_ptr<engine::Matrix4> textureMatrix = std::make_shared<engine::Matrix4>();
  double clipBias = 0;

 private:
  engine::Plane reflectorPlane_;
  engine::Vector3 normal_;
  engine::Vector3 reflectorWorldPosition_;
  engine::Vector3 cameraWorldPosition_;
  engine::Matrix4 rotationMatrix_;
  engine::Vector3 lookAtPosition_{0, 0, -1};
  engine::Vector4 clipPlane_;
  engine::Vector4 q_;
  engine::Vector3 view_;
  engine::Vector3 target_;
};

}  // namespace terravox
