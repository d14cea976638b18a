#pragma once

#include "terravox/engine/cameras/Camera.h"
#include "terravox/engine/core/Object3dMeta.h"
#include "terravox/engine/math/Number.h"

namespace terravox::engine {

// The camera with a centred perspective frustum: the game's view camera, the reflection and refraction cameras,
// the shadow cameras of point and spot lights and the six cameras of the cube camera. A caller that changes fov,
// aspect, near or far calls `updateProjectionMatrix` again.
class PerspectiveCamera : public Camera {
 public:
  // Builds the projection from the four values.
  explicit PerspectiveCamera(Number fov = 50, Number aspect = 1, Number near = 0.1, Number far = 2000);

  // The camera copy, then fov, near, far and aspect (the matrices come with the camera copy; nothing is
  // recomputed). Throws std::invalid_argument, changing nothing, when the source is not a PerspectiveCamera.
  Object3D& copy(const Object3D& source, bool recursive = true) override;
  Pointer clone(bool recursive = true) const override;
  // Vertical field of view `fov` (degrees) at `near`, width by `aspect`, in double precision.
  void updateProjectionMatrix() override;
  // The node's record with "fov", "zoom", "near", "far", "focus", "aspect", "filmGauge" and "filmOffset" added.
  platform::ValueMap toJSON(Object3dMeta* meta = nullptr) const override;
};

}  // namespace terravox::engine
