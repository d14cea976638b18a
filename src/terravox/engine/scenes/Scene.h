#pragma once

#include <memory>

#include "platform/Value.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/core/Object3dMeta.h"
#include "terravox/engine/scenes/Fog.h"

namespace terravox::engine {

// The root of a drawable tree. The renderer is given a scene and a camera: it updates the scene's world matrices
// first when `autoUpdate` is set, clears to the scene's `background` colour (a node field only scenes use), fogs
// the materials with `fog` and draws what it finds under the scene. Its clone is a plain Object3D, as for every
// kind without a clone of its own.
class Scene : public Object3D {
 public:
  Scene();

  // The node's record with "fog" added when there is a fog.
  platform::ValueMap toJSON(Object3dMeta* meta = nullptr) const override;

  std::shared_ptr<Fog> fog;
  bool autoUpdate = true;
};

}  // namespace terravox::engine
