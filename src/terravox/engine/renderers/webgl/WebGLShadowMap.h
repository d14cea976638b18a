#pragma once

#include <map>
#include <memory>
#include <vector>

#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/math/Vector4.h"

namespace terravox::engine {

class Camera;
class Light;
class MeshDepthMaterial;
class MeshDistanceMaterial;
class Object3D;
class WebGLCapabilities;
class WebGLObjects;

// The renderer's shadow pass, its `shadowMap` field: once per render call it draws, for every shadow-casting light,
// the depth (or, for point lights, the distance) of the casters into the light shadow's own target. The game page
// switches it on once; the reflection and refraction effects turn `autoUpdate` off around their own views. This
// class holds the pass's switches, its scratch sizes and the two shared depth materials, and decides when a pass
// runs; the drawing of the casters is not in it yet. Owned by the renderer. Throws nothing.
class WebGLShadowMap {
 public:
  // The objects manager is for the casters' geometry, which the drawing of the pass will need.
  WebGLShadowMap(WebGLObjects& objects, const WebGLCapabilities& capabilities);
  WebGLShadowMap(const WebGLShadowMap&) = delete;
  WebGLShadowMap& operator=(const WebGLShadowMap&) = delete;
  ~WebGLShadowMap();

  // `lights` are the render call's shadow casters, `scene` its root and `camera` its camera. Does nothing when
  // disabled, when neither `autoUpdate` nor `needsUpdate` asks for a pass, or without lights; `needsUpdate` is
  // cleared by every pass.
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
  int maxTextureSize_;
  Vector2 shadowMapSize_{0, 0};
  Vector2 viewportSize_{0, 0};
  Vector4 viewport_{0, 0, 0, 1};
  std::shared_ptr<MeshDepthMaterial> depthMaterial_;
  std::shared_ptr<MeshDistanceMaterial> distanceMaterial_;
};

}  // namespace terravox::engine
