#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/math/Frustum.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Number.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/math/Vector4.h"

namespace terravox::engine {

class Camera;
class Light;
class RenderTarget;

// The shadow settings and per-pass state of one shadow-casting light: the camera the shadow map is drawn from,
// the map's size and render target (made by the renderer's shadow pass on first use), and what that pass computes
// before it draws: the shadow matrix the shaders use to look fragments up in the map and the frustum that culls
// the casters. Directional, spot and point lights own one each (DirectionalLightShadow, SpotLightShadow,
// PointLightShadow); a point light's map packs six cube-face views.
class LightShadow {
 public:
  explicit LightShadow(std::shared_ptr<Camera> camera = nullptr);
  LightShadow(const LightShadow&) = delete;
  LightShadow& operator=(const LightShadow&) = delete;
  virtual ~LightShadow();

  std::shared_ptr<Camera> camera;
  // Depth and normal-offset biases, blur radius and samples: nothing changes them.
  double bias = 0;
  double normalBias = 0;
  int radius = 1;
  int blurSamples = 8;
  // One view of the map, in texels.
  Vector2 mapSize{512, 512};
  // The map, made by the shadow pass; mapPass is never made here.
  std::shared_ptr<RenderTarget> map;
  std::shared_ptr<RenderTarget> mapPass;
  // World positions to map coordinates (0..1) and depth, written by updateMatrices.
  Matrix4 matrix;
  bool autoUpdate = true;
  bool needsUpdate = false;
  Frustum frustum;
  // The map's size in units of mapSize, and each view's x, y, width, height in those units.
  Vector2 frameExtents{1, 1};
  int viewportCount = 1;
  std::vector<Vector4> viewports{Vector4(0, 0, 1, 1)};
  // Scratch values of updateMatrices.
  Matrix4 viewProjectionMatrix;
  Vector3 lightWorldPosition;
  Vector3 aimPoint;
  // Set by spot shadows only; it does not change the projection.
  std::optional<int> focus;

  // Places the camera for the given view and refreshes `matrix` and `frustum`. The base (directional) form puts
  // the camera at the light, looking at its target, and maps through the projection with a half-scale,
  // half-offset bias. Throws std::invalid_argument when there is no camera or the light has no target.
  virtual void updateMatrices(const Light& light, int viewportIndex = 0);

  // A clone of the source's camera (a perspective camera stays one), bias 0, radius 1 and its map size.
  LightShadow& copy(const LightShadow& source);
  // A new shadow of this kind with this one's settings copied.
  virtual std::shared_ptr<LightShadow> clone() const;
  // "mapSize" [width, height] when it is not 512 x 512, then "camera", the camera's record (its root toJSON,
  // which prints as every root call does).
  platform::ValueMap toJSON() const;
  // Disposes the map and then mapPass, each when made; the fields keep the disposed targets.
  // Defined in renderers/RenderTarget.cpp.
  void dispose();

 protected:
  // The camera, after checking there is one.
  Camera& requireCamera() const;
  // The far plane for the light's range: its distance, or the camera's own far plane when it has none (a range of
  // 0 means none too, as it does for lighting).
  double farPlaneFor(const Light& light) const;
  // Whether a camera setting must change to become `wanted` (an unset one always must).
  static bool differs(const std::optional<Number>& current, double wanted) {
    return !current || !(*current == Number(wanted));
  }
  // Steps 3 to 5 of the base update, once the camera sits at lightWorldPosition and aimPoint is known: the
  // camera looks at aimPoint and the view-projection and frustum follow.
  void aimCamera();
};

}  // namespace terravox::engine
