#pragma once

#include <map>
#include <memory>
#include <vector>

#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/math/Vector4.h"

namespace terravox::engine {

class Camera;
class Frustum;
class Light;
class Material;
class MeshDepthMaterial;
class MeshDistanceMaterial;
class Object3D;
class WebGLCapabilities;
class WebGLObjects;
class WebGLRenderer;

// The renderer's shadow pass, its `shadowMap` field: once per render call it draws, for every shadow-casting light,
// the depth (or, for point lights, the distance) of the casters into the light shadow's own target. The game page
// switches it on once; the reflection and refraction effects turn `autoUpdate` off around their own views.
//
// A light shadow's target is made on the first pass that renders it (RGBA, nearest filtering) and kept; a map
// larger than the GPU allows is shrunk, and the shadow's `mapSize` is written back to match. A point light's six
// faces share one target of 4 x 2 cells, one viewport each, every face culled with its own frustum. Casters are
// meshes, lines and points (never sprites) that the render call's camera sees by layers; they are drawn with two
// shared materials (depth, RGBA-packed, and distance) whose side follows the caster material's shadow side, or its
// side with front and back swapped; only the per-draw properties are copied onto them, so the pass allocates
// nothing per object. Owned by the renderer, whose drawing and state cache it uses. Throws what the drawing throws.
class WebGLShadowMap {
 public:
  WebGLShadowMap(WebGLRenderer& renderer, WebGLObjects& objects, const WebGLCapabilities& capabilities);
  WebGLShadowMap(const WebGLShadowMap&) = delete;
  WebGLShadowMap& operator=(const WebGLShadowMap&) = delete;
  ~WebGLShadowMap();

  // `lights` are the render call's shadow casters, `scene` its root and `camera` its camera. Does nothing (not even
  // a GL call) when disabled, when neither `autoUpdate` nor `needsUpdate` asks for a pass, or without lights;
  // `needsUpdate` (the renderer's and each light shadow's) is cleared by every pass but a warm-up pass's, which draws
  // into the renderer's small stand-ins and leaves the maps as they were (see WebGLRenderer::warmStandIn). Leaves
  // the renderer's render target as it found it.
  void render(const std::vector<std::shared_ptr<Light>>& lights, Object3D& scene, Camera& camera);

  bool enabled = false;
  bool autoUpdate = true;
  bool needsUpdate = false;
  // Percentage-closer filtering, the only kind drawn.
  int type = 1;

  int maxTextureSize() const { return maxTextureSize_; }
  const MeshDepthMaterial& depthMaterial() const { return *depthMaterial_; }
  const MeshDistanceMaterial& distanceMaterial() const { return *distanceMaterial_; }
  // The side a depth material takes from an object material without a shadow side: front and back swap.
  static int shadowSide(int side);

 private:
  void renderObject(Object3D& object, const Camera& camera, Camera& shadowCamera, const Light& light);
  Material& getDepthMaterial(const Material& material, const Light& light, double near, double far);

  WebGLRenderer& renderer_;
  WebGLObjects& objects_;
  int maxTextureSize_;
  const Frustum* shadowFrustum_ = nullptr;
  Vector2 shadowMapSize_{0, 0};
  Vector2 viewportSize_{0, 0};
  Vector4 viewport_{0, 0, 0, 1};
  std::shared_ptr<MeshDepthMaterial> depthMaterial_;
  std::shared_ptr<MeshDistanceMaterial> distanceMaterial_;
};

}  // namespace terravox::engine
