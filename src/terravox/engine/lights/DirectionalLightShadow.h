#pragma once

#include <memory>

#include "terravox/engine/lights/LightShadow.h"

namespace terravox::engine {

// The shadow of a directional light: one orthographic view (a 10 x 10 box, depth 0.5 to 500) from the light
// towards its target.
class DirectionalLightShadow : public LightShadow {
 public:
  DirectionalLightShadow();

  std::shared_ptr<LightShadow> clone() const override;
};

}  // namespace terravox::engine
