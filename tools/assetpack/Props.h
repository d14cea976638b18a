#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Random.h"

namespace assetpack {

// The still models of the town (assets/models/*.glb), built from boxes, cylinders and ellipsoids. Each is sized
// so that its largest extent times the scale the game places it at gives the size it should have there (world
// units, or the bone or horse units it is held in). The scene holds the model root, whose one child carries the
// mesh: the game poses that child separately for swords, torches and weapons.
struct PropSpec {
  std::string name;
  double placementScale;
  double intendedSize;
};

const std::vector<PropSpec>& propSpecs();
std::vector<std::uint8_t> propModel(const PropSpec& prop, Random& random);

}  // namespace assetpack
