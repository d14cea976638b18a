#pragma once

#include <memory>

#include "platform/Future.h"
#include "terravox/engine/objects/Group.h"

namespace terravox {

// The halo of the resurrection prayer: a static cluster of additively blended glow sprites, white ones in front and
// red ones behind, mirrored left and right. The game page places, scales and animates the group it gets; every
// call builds a new group of 20 sprites, each with a material of its own, and loads both flare images again. UI
// thread only. `createFlares` fails when an image cannot be loaded; the error names its path.
class Flares {
 public:
  static constexpr const char* glowPath = "assets/textures/flares/lensflare2.jpg";
  static constexpr const char* haloPath = "assets/textures/flares/lensflare0.png";

  Flares() = default;

  platform::Future<std::shared_ptr<engine::Group>> createFlares();
};

}  // namespace terravox
