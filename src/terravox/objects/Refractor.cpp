/*
 * Builds the refraction mesh and runs its refraction pass. The constructor sets up its own camera,
 * whose matrices are copied in rather than derived, marks it with userData "refractor", and reads
 * the shared planar options with the reflector's shader as default. It then wires the transparent
 * material to the target texture, colour and texture matrix, and hooks onBeforeRender to
 * renderRefraction. The pass runs visibleFrom, updateRefractorPlane, updateTextureMatrix and
 * updateVirtualCamera in that order and then renders; the virtual camera step needs the plane made
 * just before it.
 */
#include "terravox/objects/Refractor.h"

#include <utility>

#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/renderers/shaders/UniformEntry.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"
#include "terravox/objects/Reflector.h"
#include "terravox/objects/detail/PlanarPass.h"

namespace terravox {

Refractor::Refractor(std::shared_ptr<engine::BufferGeometry> geometry, const platform::ValueMap& options)
    : engine::Mesh(std::move(geometry)), refractionCamera(std::make_shared<engine::PerspectiveCamera>()) {
  type = "Refractor";
  // Its world matrix and inverse are set directly by updateVirtualCamera instead of being derived
  // from position and rotation.
  refractionCamera->matrixAutoUpdate = false;
  refractionCamera->userData["refractor"] = true;
  const detail::PlanarOptions read = detail::readPlanarOptions(options, Reflector::reflectorShader());
  clipBias = read.clipBias;
  renderTarget = detail::makePlanarTarget(read);
  auto shaderMaterial = detail::makeEffectMaterial(read.shader);
  shaderMaterial->transparent = true;
  shaderMaterial->uniforms->at("color").setValue(engine::Color(read.color));
  shaderMaterial->uniforms->at("tDiffuse").setValue(renderTarget->texture);
  shaderMaterial->uniforms->at("textureMatrix").setValue(textureMatrix);
  material = shaderMaterial;
  onBeforeRender = [this](const platform::ValueMap& values) {
    const detail::BeforeRenderArguments arguments = detail::beforeRenderArguments(values);
    if (arguments.renderer && arguments.camera) {
      renderRefraction(*arguments.renderer, arguments.scene, *arguments.camera);
    }
  };
}

void Refractor::dispose() {
  renderTarget->dispose();
  if (const auto& own = material.single()) own->dispose();
}

void Refractor::renderRefraction(engine::WebGLRenderer& renderer, const std::shared_ptr<engine::Object3D>& scene,
                                 const engine::Camera& camera) {
  // Only a boolean true mark stops the pass; a missing or non-boolean "refractor" entry lets it
  // run.
  if (const platform::Value* mark = camera.userData.find("refractor"); mark && mark->isBool() && mark->asBool()) {
    return;
  }
  if (!visibleFrom(camera)) return;
  updateRefractorPlane();
  updateTextureMatrix(camera);
  updateVirtualCamera(camera);
  render(renderer, scene);
}

bool Refractor::visibleFrom(const engine::Camera& camera) {
  refractorWorldPosition_.setFromMatrixPosition(matrixWorld);
  cameraWorldPosition_.setFromMatrixPosition(camera.matrixWorld);
  view_.subVectors(refractorWorldPosition_, cameraWorldPosition_);
  rotationMatrix_.extractRotation(matrixWorld);
  // World rotation only, so the mesh's scale does not stretch the normal.
  normal_.set(0, 0, 1).applyMatrix4(rotationMatrix_);
  // Strictly in front: a camera in the surface's plane sees nothing through it.
  return view_.dot(normal_) < 0;
}

void Refractor::updateRefractorPlane() {
  // decompose yields the world position, which lies on the plane, and the rotation that turns
  // local +z into the surface normal.
  matrixWorld.decompose(position_, quaternion_, scale_);
  normal_.set(0, 0, 1).applyQuaternion(quaternion_).normalize();
  // Facing away from the viewer, so the clipping keeps what lies beyond the surface.
  normal_.negate();
  refractorPlane_.setFromNormalAndCoplanarPoint(normal_, position_);
}

void Refractor::updateTextureMatrix(const engine::Camera& camera) {
  // Uses the viewing camera itself: the image is taken from the same place, so each surface point
  // samples where it appears on screen.
  detail::setTextureMatrix(*textureMatrix, camera.projectionMatrix, camera.matrixWorldInverse, matrixWorld);
}

void Refractor::updateVirtualCamera(const engine::Camera& camera) {
  // The virtual camera matches the viewing camera exactly; only its projection differs, after the
  // oblique change below.
  refractionCamera->matrixWorld.copy(camera.matrixWorld);
  // The inverse is recomputed from the copied matrix, since the camera never updates it itself.
  refractionCamera->matrixWorldInverse.copy(refractionCamera->matrixWorld).invert();
  refractionCamera->projectionMatrix.copy(camera.projectionMatrix);
  refractionCamera->far = camera.far;
  // A copy, so refractorPlane_ stays in world space; the copy moves to camera view space, where
  // the near plane is set.
  clipPlane_.copy(refractorPlane_);
  clipPlane_.applyMatrix4(refractionCamera->matrixWorldInverse);
  // Rewrites refractionCamera's own projection copy in place; the viewing camera's projection is
  // left untouched.
  detail::makeNearPlaneOblique(refractionCamera->projectionMatrix, clipPlane_, clipBias, clipVector_, q_);
}

void Refractor::render(engine::WebGLRenderer& renderer, const std::shared_ptr<engine::Object3D>& scene) {
  // Hidden while its own image is rendered, shown again on every way out.
  struct Hidden {
    Refractor& refractor;
    ~Hidden() { refractor.visible = true; }
  } hidden{*this};
  visible = false;
  // Unlike the mirror pass, the depth mask is left as it is.
  detail::renderIntoTarget(renderer, scene, refractionCamera, renderTarget, false);
}

}  // namespace terravox
