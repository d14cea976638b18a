#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/renderers/shaders/UniformRecord.h"
#include "terravox/engine/renderers/webgl/LightState.h"

namespace terravox::engine {

class Camera;
class Light;
class WebGLCapabilities;

// Turns the lights that one render call collected into the lights uniform group (LightState) and the light counts
// that programs are built for. Colours reach the shaders scaled by pi. Per-light uniform records are made once per
// light id and rewritten in place every frame, so a steady frame allocates nothing; the state's `version` takes a
// new value of one process-wide counter whenever a count changes, which sends lit materials back to the program
// cache. Each WebGLRenderState owns one. `setup` throws std::runtime_error for a light of an unknown type.
class WebGLLights {
 public:
  explicit WebGLLights(WebGLCapabilities* capabilities = nullptr);
  WebGLLights(const WebGLLights&) = delete;
  WebGLLights& operator=(const WebGLLights&) = delete;

  // Puts shadow casters first (a stable partition, so each kind's shadow lists line up with the first entries of
  // its list) and fills the state from the lights' colours, intensities, ranges, cones and shadows.
  void setup(std::vector<std::shared_ptr<Light>>& lights);
  // Rewrites the view-space positions and directions for `camera`; `lights` in the order `setup` left them.
  void setupView(const std::vector<std::shared_ptr<Light>>& lights, const Camera& camera);

  // The light's uniform record and shadow uniform record, made on first request for its id.
  std::shared_ptr<UniformRecord> uniformsFor(const Light& light);
  std::shared_ptr<UniformRecord> shadowUniformsFor(const Light& light);

  LightState state;

 private:
  std::unordered_map<int64_t, std::shared_ptr<UniformRecord>> cache_;
  std::unordered_map<int64_t, std::shared_ptr<UniformRecord>> shadowCache_;
  Vector3 scratch_;
};

}  // namespace terravox::engine
