#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Future.h"
#include "terravox/engine/core/Object3D.h"

namespace terravox {

// Static props from glTF files: furniture, weapons, food, signs, the scenery of the scene configuration. A model
// is the scene group of the loaded file; it keeps nothing in `extra` and is in no list. Materials whose name says
// ".png" are drawn transparent (their pictures carry alpha). `setTexture` re-skins a model or an actor copy with one
// new material that all its meshes share.
//
// All static; the caller owns what it gets. A file or image that cannot be loaded fails the returned future with
// the loader's error. UI thread only.
class Model {
 public:
  using Pointer = std::shared_ptr<engine::Object3D>;

  // Prints "model path" + path, loads the file, re-textures it when asked, then marks the ".png" materials.
  static platform::Future<Pointer> createModel(std::string path, std::optional<std::string> texture = std::nullopt);
  // One new standard material over the loaded image for every mesh under the node.
  static platform::Future<void> setTexture(Pointer node, std::string path);
};

}  // namespace terravox
