#pragma once

#include "terravox/engine/cameras/Camera.h"
#include "terravox/engine/core/Object3dMeta.h"
#include "terravox/engine/math/Number.h"

namespace terravox::engine {

// The camera with an orthographic view box: directional-light shadows and the prefiltered environment-map
// generator use it, and the glTF loader makes one for orthographic model cameras. Its clone is an
// OrthographicCamera with the same view box. A caller that changes the box calls `updateProjectionMatrix` again.
class OrthographicCamera : public Camera {
 public:
  // Builds the projection from the six values.
  explicit OrthographicCamera(Number left = -1, Number right = 1, Number top = 1, Number bottom = -1, Number near = 0.1,
                              Number far = 2000);

  // The camera copy, then the view box, near and far. Throws std::invalid_argument, changing nothing, when the
  // source is not an OrthographicCamera.
  Object3D& copy(const Object3D& source, bool recursive = true) override;
  Pointer clone(bool recursive = true) const override;
  // The box centred on the middle of left..right and bottom..top, in double precision.
  void updateProjectionMatrix() override;
  // The node's record with "zoom", "left", "right", "top", "bottom", "near" and "far" added.
  platform::ValueMap toJSON(Object3dMeta* meta = nullptr) const override;
};

}  // namespace terravox::engine
