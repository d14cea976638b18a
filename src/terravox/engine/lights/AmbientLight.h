#pragma once

#include <memory>

#include "terravox/engine/lights/Light.h"

namespace terravox::engine {

// Light without direction that brightens every surface alike: the world assembly places one, of colour 0x666666.
// It has no shadow and no target; the renderer sums all ambient lights.
class AmbientLight : public Light {
 public:
  explicit AmbientLight(ColorArgument color);

 protected:
  std::shared_ptr<Light> makeOfKind() const override;
};

}  // namespace terravox::engine
