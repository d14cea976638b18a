#pragma once

#include <memory>

#include "terravox/engine/lights/LightShadow.h"

namespace terravox::engine {

// The shadow of a point light: six 90-degree perspective views, one per cube face, packed into a map of 4 x 2
// views. Top row (y = 1), left to right: -x, -z, +x, +z; bottom row: -y at x = 1, +y at x = 3. The shaders turn a
// world position into its offset from the light and look that direction up in the packed map themselves.
class PointLightShadow : public LightShadow {
 public:
  PointLightShadow();

  // Places the camera at the light looking along face `viewportIndex` (0..5: +x, -x, +z, -z, +y, -y) with that
  // face's up direction; the far plane follows the light's range (rebuilding the projection only when it changes).
  // `matrix` becomes the translation by minus the light's position. Throws std::out_of_range for another index.
  void updateMatrices(const Light& light, int viewportIndex = 0) override;
  std::shared_ptr<LightShadow> clone() const override;
};

}  // namespace terravox::engine
