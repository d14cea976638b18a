#pragma once

#include <array>
#include <memory>
#include <string>

#include "terravox/engine/renderers/shaders/UniformValue.h"

namespace terravox::engine {

// The values of the lights uniform group for one render call, and the light counts that programs are built for.
// Every list is shared by handle: the lit materials' uniform entries hold these very lists (and the per-light
// records in them), so WebGLLights rewrites them in place and never replaces them. `version` changes only when a
// count changes. Owned by WebGLLights.
struct LightState {
  // The counts of the last change, in the order directional, point, spot, rect-area, hemisphere, then directional,
  // point and spot shadows; -1 before the first set-up.
  struct Hash {
    int directionalLength = -1;
    int pointLength = -1;
    int spotLength = -1;
    int rectAreaLength = -1;
    int hemiLength = -1;
    int numDirectionalShadows = -1;
    int numPointShadows = -1;
    int numSpotShadows = -1;
    bool operator==(const Hash&) const = default;
  };

  static std::shared_ptr<UniformList> list() { return std::make_shared<UniformList>(); }

  int64_t version = 0;
  Hash hash;
  // r, g, b of the summed ambient light.
  std::shared_ptr<UniformList> ambient = std::make_shared<UniformList>(UniformList{0.0, 0.0, 0.0});
  // Nine light-probe coefficients; always zero here.
  std::shared_ptr<UniformList> probe = list();
  std::shared_ptr<UniformList> directional = list();
  std::shared_ptr<UniformList> directionalShadow = list();
  std::shared_ptr<UniformList> directionalShadowMap = list();
  std::shared_ptr<UniformList> directionalShadowMatrix = list();
  std::shared_ptr<UniformList> spot = list();
  std::shared_ptr<UniformList> spotShadow = list();
  std::shared_ptr<UniformList> spotShadowMap = list();
  std::shared_ptr<UniformList> spotShadowMatrix = list();
  std::shared_ptr<UniformList> rectArea = list();
  std::shared_ptr<UniformList> point = list();
  std::shared_ptr<UniformList> pointShadow = list();
  std::shared_ptr<UniformList> pointShadowMap = list();
  std::shared_ptr<UniformList> pointShadowMatrix = list();
  std::shared_ptr<UniformList> hemi = list();
  // Area-light tables; no area lights exist, so they stay null.
  UniformValue rectAreaLTC1;
  UniformValue rectAreaLTC2;
};

}  // namespace terravox::engine
