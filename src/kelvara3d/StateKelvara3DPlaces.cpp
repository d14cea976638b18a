// Where the player is: the high rock, the walled town, the open country and under the sea. The boxes are in world
// coordinates; the rock's and the town's bounds are excluded, the box that is not open country includes its own.
#include "kelvara3d/StateKelvara3D.h"
#include "terravox/You.h"

namespace kelvara3d {

bool StateKelvara3D::isAcropolis() const {
  const auto p = terravox::You::getWorldPos();
  return p.x > 404 && p.x < 457 && p.y > 253 && p.y < 288;
}

bool StateKelvara3D::isMarenta() const {
  const auto p = terravox::You::getWorldPos();
  return p.x > 357 && p.x < 404 && p.y > 195 && p.y < 311;
}

bool StateKelvara3D::isTerrain() const {
  const auto p = terravox::You::getWorldPos();
  if (p.y > 311) return true;
  return !(p.x >= 357 && p.x <= 425 && p.y >= 195);
}

bool StateKelvara3D::underSea() const {
  return terravox::You::getWorldPos().z < 0;
}

}  // namespace kelvara3d
