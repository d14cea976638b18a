/*
 * Builds the mirror mesh and runs its mirror pass. The constructor reads the shared planar
 * options, makes the render target and an overlay material wired to that target's texture, the
 * colour and the shared texture matrix, and hooks onBeforeRender so each draw first calls
 * renderMirror. renderMirror mirrors the camera's position and a point ahead of it in the mirror
 * plane and places the mirror camera there. It then sets the texture matrix and an oblique near
 * plane, and renders the scene with the mirror hidden.
 */
#include "terravox/objects/Reflector.h"

#include <string>
#include <utility>

#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/renderers/shaders/UniformEntry.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"
#include "terravox/objects/detail/ObjectShaderTexts.h"
#include "terravox/objects/detail/PlanarPass.h"

namespace terravox {

Reflector::Reflector(std::shared_ptr<engine::BufferGeometry> geometry, const platform::ValueMap& options)
    : engine::Mesh(std::move(geometry)), mirrorCamera(std::make_shared<engine::PerspectiveCamera>()) {
  type = "Reflector";
  const detail::PlanarOptions read = detail::readPlanarOptions(options, reflectorShader());
  clipBias = read.clipBias;
  renderTarget = detail::makePlanarTarget(read);
  auto shaderMaterial = detail::makeEffectMaterial(read.shader);
  shaderMaterial->uniforms->at("tDiffuse").setValue(renderTarget->texture);
  shaderMaterial->uniforms->at("color").setValue(engine::Color(read.color));
  shaderMaterial->uniforms->at("textureMatrix").setValue(textureMatrix);
  material = shaderMaterial;
  // Captures this; the pass runs only when both a renderer and a camera arrive in the
  // before-render values.
  onBeforeRender = [this](const platform::ValueMap& values) {
    const detail::BeforeRenderArguments arguments = detail::beforeRenderArguments(values);
    if (arguments.renderer && arguments.camera) renderMirror(*arguments.renderer, arguments.scene, *arguments.camera);
  };
}

const platform::ValueMap& Reflector::reflectorShader() {
  // Built on the first call as a function-local static; every reflector, and every refractor
  // without a "shader" option, gets this same definition map.
  static const platform::ValueMap shader{
      {"name", "ReflectorShader"},
      {"uniforms", platform::Value(std::make_shared<engine::UniformsMap>(
                       std::initializer_list<std::pair<std::string, engine::UniformEntry>>{
                           {"color", engine::UniformEntry(nullptr)},
                           {"tDiffuse", engine::UniformEntry(nullptr)},
                           {"textureMatrix", engine::UniformEntry(nullptr)}}))},
      {"vertexShader", std::string(detail::objectShaderText("reflector_vert"))},
      {"fragmentShader", std::string(detail::objectShaderText("reflector_frag"))}};
  return shader;
}

void Reflector::dispose() {
  renderTarget->dispose();
  // The geometry is not disposed here; only the render target and a single material are.
  if (const auto& own = material.single()) own->dispose();
}

void Reflector::renderMirror(engine::WebGLRenderer& renderer, const std::shared_ptr<engine::Object3D>& scene,
                             const engine::Camera& camera) {
  reflectorWorldPosition_.setFromMatrixPosition(matrixWorld);
  cameraWorldPosition_.setFromMatrixPosition(camera.matrixWorld);
  rotationMatrix_.extractRotation(matrixWorld);
  // The normal is local +z turned by the world rotation alone, so the mesh's scale does not
  // stretch it.
  normal_.set(0, 0, 1).applyMatrix4(rotationMatrix_);

  view_.subVectors(reflectorWorldPosition_, cameraWorldPosition_);
  // Strictly behind the mirror: a camera in its plane still renders.
  if (view_.dot(normal_) > 0) return;
  // Reflecting mirror-minus-camera and negating it, then adding the mirror position, gives the
  // camera position mirrored in the plane: R - reflect(R - C).
  view_.reflect(normal_).negate();
  view_.add(reflectorWorldPosition_);

  rotationMatrix_.extractRotation(camera.matrixWorld);
  // A point one unit ahead of the camera (its local -z) is mirrored the same way to become the
  // mirror camera's target.
  lookAtPosition_.set(0, 0, -1).applyMatrix4(rotationMatrix_);
  lookAtPosition_.add(cameraWorldPosition_);
  target_.subVectors(reflectorWorldPosition_, lookAtPosition_);
  target_.reflect(normal_).negate();
  target_.add(reflectorWorldPosition_);

  mirrorCamera->position.copy(view_);
  // rotationMatrix_ still holds the viewing camera's rotation here, so its up vector is mirrored
  // like the positions.
  mirrorCamera->up.set(0, 1, 0).applyMatrix4(rotationMatrix_);
  mirrorCamera->up.reflect(normal_);
  mirrorCamera->lookAt(target_);
  mirrorCamera->far = camera.far;
  mirrorCamera->updateMatrixWorld();
  // Copied after updateMatrixWorld and before the oblique change, which then rewrites only the
  // mirror camera's own copy.
  mirrorCamera->projectionMatrix.copy(camera.projectionMatrix);

  // Built from the mirror camera's view and projection, so each surface point samples where it
  // appears in the mirrored image.
  detail::setTextureMatrix(*textureMatrix, mirrorCamera->projectionMatrix, mirrorCamera->matrixWorldInverse,
                           matrixWorld);

  reflectorPlane_.setFromNormalAndCoplanarPoint(normal_, reflectorWorldPosition_);
  // Moved into the mirror camera's view space, the frame in which the projection's near plane is
  // set.
  reflectorPlane_.applyMatrix4(mirrorCamera->matrixWorldInverse);
  detail::makeNearPlaneOblique(mirrorCamera->projectionMatrix, reflectorPlane_, clipBias, clipPlane_, q_);

  // Hidden while its own image is rendered, shown again on every way out.
  struct Hidden {
    Reflector& reflector;
    ~Hidden() { reflector.visible = true; }
  } hidden{*this};
  visible = false;
  detail::renderIntoTarget(renderer, scene, mirrorCamera, renderTarget, true);
}

}  // namespace terravox
