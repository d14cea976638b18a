#pragma once

#include <memory>
#include <vector>

#include "terravox/engine/core/Object3D.h"

namespace terravox {

// Opacity fades of whole objects, distinct from the engine's textures: when hiding by distance shows an object
// again that has a fade-in time, the object fades from transparent to opaque. A fade sets the opacity of every
// single material in the object's subtree and leaves those materials transparent. The frame loop calls `update`
// once per frame. All static; the fade list holds the objects (shared). UI thread only; throws nothing.
class Texture {
 public:
  using Pointer = std::shared_ptr<engine::Object3D>;

  // Fades the object in from its current opacity (0 when hidden) to 1 over `seconds`; restarts a running fade.
  static void opacityLerp(const Pointer& object, double seconds);
  // The opacity of the last single material found depth first, 1.0 when there is none.
  static double getOpacity(engine::Object3D& object);
  // Records the opacity before the first fade, once.
  static void getInitialOpacity(engine::Object3D& object);
  static void update();
  static const std::vector<Pointer>& lerpOpacityObjects();
  static void reset();
};

}  // namespace terravox
