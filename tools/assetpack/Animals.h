#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Random.h"

namespace assetpack {

// The town's animals: one four-legged rig (Root at the ground under the body, Spine in the body, Head, Tail and
// four legs) shared by all of them, so that clips of one (the dog's) bind to another (the sheep, the wild dog).
// Sizes are in model units and suit each animal's placement scale.
struct AnimalSpec {
  std::string name;
  double length, width, height, legLength, headSize, tailLength;
  double r, g, b;  // coat colour
  std::vector<std::string> clips;
};

const std::vector<AnimalSpec>& animalSpecs();
std::vector<std::uint8_t> animalModel(const AnimalSpec& animal, Random& random);

}  // namespace assetpack
