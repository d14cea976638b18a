/*
 * Draws the shadow pass. render sets depth-only state, then for each light with a shadow and a
 * shadow camera it sizes the map, creates its target once and clears it. For each viewport cell it
 * updates the shadow's matrices and walks the scene with renderObject, which culls against the
 * cell's frustum held in shadowFrustum_. getDepthMaterial copies each caster material's drawn
 * properties onto one of two shared materials before its draw. The caller's render target and cube
 * face are restored at the end.
 */
#include "terravox/engine/renderers/webgl/WebGLShadowMap.h"

#include <cmath>

#include "terravox/engine/cameras/Camera.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/lights/Light.h"
#include "terravox/engine/lights/LightShadow.h"
#include "terravox/engine/lights/PointLight.h"
#include "terravox/engine/materials/MeshDepthMaterial.h"
#include "terravox/engine/materials/MeshDistanceMaterial.h"
#include "terravox/engine/math/Frustum.h"
#include "terravox/engine/objects/Line.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/objects/Points.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderTargetOptions.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/renderers/webgl/WebGLCapabilities.h"
#include "terravox/engine/renderers/webgl/WebGLObjects.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {

WebGLShadowMap::WebGLShadowMap(WebGLRenderer& renderer, WebGLObjects& objects, const WebGLCapabilities& capabilities)
    : renderer_(renderer),
      objects_(objects),
      maxTextureSize_(capabilities.maxTextureSize),
      depthMaterial_(std::make_shared<MeshDepthMaterial>()),
      distanceMaterial_(std::make_shared<MeshDistanceMaterial>()) {
  // The depth material packs depth into RGBA, the format of the targets made below.
  depthMaterial_->depthPacking = RGBADepthPacking;
}

WebGLShadowMap::~WebGLShadowMap() = default;

int WebGLShadowMap::shadowSide(int side) {
  if (side == FrontSide) return BackSide;
  if (side == BackSide) return FrontSide;
  return side;
}

void WebGLShadowMap::render(const std::vector<std::shared_ptr<Light>>& lights, Object3D& scene, Camera& camera) {
  if (!enabled || (!autoUpdate && !needsUpdate) || lights.empty()) return;
  // A warm-up pass draws each map's new combinations into a small stand-in: the maps keep what the shown frames
  // drew, and the update flags stay for the next shown frame.
  const bool warming = renderer_.warming();

  // Saved so the final setRenderTarget can put back the caller's target and cube face.
  const std::shared_ptr<RenderTarget> previousTarget = renderer_.getRenderTarget();
  const int previousCubeFace = renderer_.getActiveCubeFace();
  WebGLState& state = renderer_.state;
  // Depth-only setup: no blending, a white clear colour, the depth test on, and the scissor test
  // off so the clear covers the whole target instead of a leftover scissor box.
  state.setBlending(NoBlending);
  state.buffers().color.setClear(1, 1, 1, 1, false);
  state.buffers().depth.setTest(true);
  state.setScissorTest(false);

  for (const std::shared_ptr<Light>& light : lights) {
    if (!light || !light->shadow) continue;
    LightShadow& shadow = *light->shadow;
    if (!shadow.camera) continue;

    // Example: a point light with mapSize 512 x 512 and frameExtents 4 x 2 needs 2048 x 1024. With
    // maxTextureSize 1024 the cells shrink to floor(1024 / 4) = 256 wide and the map to 1024 x
    // 1024, and mapSize.x is written back as 256. The height of 1024 is not above the limit, so it
    // stays.
    shadowMapSize_.copy(shadow.mapSize).multiply(shadow.frameExtents);
    viewportSize_.copy(shadow.mapSize);
    // Shrinking whole cells keeps a point light's 4 x 2 layout intact.
    const double maxSize = maxTextureSize_;
    if (shadowMapSize_.x > maxSize || shadowMapSize_.y > maxSize) {
      if (shadowMapSize_.x > maxSize) {
        viewportSize_.x = std::floor(maxSize / shadow.frameExtents.x);
        shadowMapSize_.x = viewportSize_.x * shadow.frameExtents.x;
        shadow.mapSize.x = viewportSize_.x;
      }
      if (shadowMapSize_.y > maxSize) {
        viewportSize_.y = std::floor(maxSize / shadow.frameExtents.y);
        shadowMapSize_.y = viewportSize_.y * shadow.frameExtents.y;
        shadow.mapSize.y = viewportSize_.y;
      }
    }

    // The target is made only when missing, sized from this pass's shadowMapSize_, and the shadow
    // camera's projection is updated with it.
    if (!shadow.map) {
      auto options = std::make_shared<WebGLRenderTargetOptions>();
      options->minFilter = NearestFilter;
      options->magFilter = NearestFilter;
      options->format = RGBAFormat;
      shadow.map = std::make_shared<WebGLRenderTarget>(static_cast<int>(shadowMapSize_.x),
                                                       static_cast<int>(shadowMapSize_.y), options);
      shadow.map->texture->name = light->name + ".shadowMap";
      shadow.camera->updateProjectionMatrix();
    }

    renderer_.setRenderTarget(renderer_.warmStandIn(shadow.map));
    renderer_.clear();

    // Bounded by both the count and the list, so a count larger than the list never reads past it.
    for (int v = 0; v < shadow.viewportCount && v < static_cast<int>(shadow.viewports.size()); ++v) {
      const Vector4& cell = shadow.viewports[static_cast<size_t>(v)];
      if (warming) {
        // Every cell's draws cover the whole stand-in.
        const RenderTarget& standIn = *renderer_.getRenderTarget();
        viewport_.set(0, 0, standIn.width, standIn.height);
      } else {
        // Cells are given in cell units: with 256-pixel cells, cell (2, 1, 1, 1) becomes the
        // rectangle at 512, 256, sized 256 x 256.
        viewport_.set(viewportSize_.x * cell.x, viewportSize_.y * cell.y, viewportSize_.x * cell.z,
                      viewportSize_.y * cell.w);
      }
      state.viewport(viewport_);
      // Matrices and frustum for face v are set before the walk, which culls against that frustum.
      shadow.updateMatrices(*light, v);
      shadowFrustum_ = &shadow.frustum;
      renderObject(scene, camera, *shadow.camera, *light);
    }
    // The pointer refers into the shadow, so it is cleared once that light's cells are drawn.
    shadowFrustum_ = nullptr;
    if (!warming) shadow.needsUpdate = false;
  }

  if (!warming) needsUpdate = false;
  renderer_.setRenderTarget(previousTarget, previousCubeFace, 0);
}

void WebGLShadowMap::renderObject(Object3D& object, const Camera& camera, Camera& shadowCamera, const Light& light) {
  if (!object.visible) return;

  const bool caster = dynamic_cast<Mesh*>(&object) != nullptr || dynamic_cast<Line*>(&object) != nullptr ||
                      dynamic_cast<Points*>(&object) != nullptr;
  // The layer test uses the render call's camera, but the frustum test uses the current cell's
  // shadow frustum.
  if (caster && object.castShadow && object.layers.test(camera.layers) && shadowFrustum_->intersectsObject(object)) {
    // The model-view is computed against the shadow camera, replacing whatever modelViewMatrix
    // held.
    object.modelViewMatrix.multiplyMatrices(shadowCamera.matrixWorldInverse, object.matrixWorld);
    BufferGeometry& geometry = objects_.update(object);
    // Near and far fall back to 0.1 and 2000 when the shadow camera leaves them unset; only the
    // distance material uses them.
    const double near = shadowCamera.near ? shadowCamera.near->toDouble() : 0.1;
    const double far = shadowCamera.far ? shadowCamera.far->toDouble() : 2000;
    if (object.material.isList()) {
      const auto& list = object.material.list();
      for (const BufferGeometry::DrawGroup& group : geometry.groups) {
        // Groups whose material index falls outside the list, or whose material is null or hidden,
        // are skipped.
        if (group.materialIndex < 0 || static_cast<size_t>(group.materialIndex) >= list.size()) continue;
        const auto& material = list[static_cast<size_t>(group.materialIndex)];
        if (!material || !material->visible) continue;
        Material& depthMaterial = getDepthMaterial(*material, light, near, far);
        renderer_.renderBufferDirect(shadowCamera, nullptr, geometry, depthMaterial, object, group);
      }
    } else if (!object.material.isNull() && object.material.single()->visible) {
      Material& depthMaterial = getDepthMaterial(*object.material.single(), light, near, far);
      renderer_.renderBufferDirect(shadowCamera, nullptr, geometry, depthMaterial, object, std::nullopt);
    }
  }

  for (const auto& child : object.children()) renderObject(*child, camera, shadowCamera, light);
}

Material& WebGLShadowMap::getDepthMaterial(const Material& material, const Light& light, double near, double far) {
  const auto* pointLight = dynamic_cast<const PointLight*>(&light);
  Material& result = pointLight ? static_cast<Material&>(*distanceMaterial_) : *depthMaterial_;
  // Plain value changes: the shared materials keep their programs, only the drawn state follows the caster.
  result.visible = material.visible;
  result.wireframe = material.wireframe;
  // A material's shadowSide wins; without one, a FrontSide material casts with BackSide and a
  // BackSide material with FrontSide.
  result.side = material.shadowSide ? *material.shadowSide : shadowSide(material.side);
  result.clipShadows = material.clipShadows;
  result.clippingPlanes = material.clippingPlanes;
  result.clipIntersection = material.clipIntersection;
  result.wireframeLinewidth = material.wireframeLinewidth;
  result.linewidth = material.linewidth;
  if (pointLight) {
    // Distances are measured from the light's world position, between the near and far passed in.
    distanceMaterial_->referencePosition.setFromMatrixPosition(light.matrixWorld);
    distanceMaterial_->nearDistance = near;
    distanceMaterial_->farDistance = far;
  }
  return result;
}

}  // namespace terravox::engine
