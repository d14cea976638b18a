#pragma once

#include <memory>

#include "terravox/engine/lights/Light.h"

namespace terravox::engine {

// Parallel light from its position towards its target's, like the sun: the glTF loader makes them from a model's
// light extension. It sits at (0, 1, 0) and points at a target of its own at the origin (not in any tree) until a
// caller moves or replaces the target. Its shadow is drawn from an orthographic camera.
class DirectionalLight : public Light {
 public:
  explicit DirectionalLight(ColorArgument color);

 protected:
  std::shared_ptr<Light> makeOfKind() const override;
};

}  // namespace terravox::engine
