#pragma once

#include <string>

namespace assetpack {

// "assets/config.json": the scenery placed from configuration. It defines one object of every part type (sprite,
// plane with a texture, plane with text, model, point light, fire), places some at fixed places and serves others
// from object pools; every file it names is part of the pack.
std::string sceneConfigText();

}  // namespace assetpack
