#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Image.h"
#include "Random.h"

namespace assetpack {

// The people of the town: one biped rig named the Bip01 way, shared by every human so that clips bind by bone
// name across models. The pelvis sits at the model origin, the soles 38 units below it, the crown 30 above it.
// Every human carries the full set of clips; the textures share one layout so re-skins fit every model.
struct Outfit {
  Rgba skin, hair, shirt, trousers, shoes, trim;
};

// The texture of a human in the shared layout (256 x 256).
Image personTexture(const Outfit& outfit, Random& random);
// A complete human GLB named name, wearing the encoded texture (JPEG).
std::vector<std::uint8_t> personModel(const std::string& name, const std::vector<std::uint8_t>& textureJpeg);

}  // namespace assetpack
