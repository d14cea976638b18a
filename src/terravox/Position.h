#pragma once

#include <memory>

#include "platform/Value.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox {

// One place of an object pool (one per place entry and copy count): where it is, which of the pool's copies stands
// there now, and the entry of the configuration file whose scale and heading keys a copy takes when it moves here.
class Position {
 public:
  Position(const engine::Vector3& position, platform::ValueMap positionjson)
      : position(position), positionjson(std::move(positionjson)) {}

  // World x, y and height, jitter applied.
  engine::Vector3 position;
  // The copy standing here, or null.
  std::shared_ptr<engine::Object3D> object;
  platform::ValueMap positionjson;
};

}  // namespace terravox
