#pragma once

#include <memory>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/animation/AnimationClip.h"
#include "terravox/engine/cameras/Camera.h"
#include "terravox/engine/objects/Group.h"

namespace terravox::addons {

class GLTFParser;

// What every successful glTF load delivers, its entries in the order the loader fills them. The game reads `scene`
// (models and characters) and `animations` (characters). Everything here belongs to the caller; the loader keeps
// no reference. `parser` keeps the document, the caches and the object-to-definition associations alive.
struct GLTFResult {
  // The default scene: the one the document's "scene" names, else the first; null without scenes.
  std::shared_ptr<engine::Group> scene;
  std::vector<std::shared_ptr<engine::Group>> scenes;
  std::vector<std::shared_ptr<engine::AnimationClip>> animations;
  std::vector<std::shared_ptr<engine::Camera>> cameras;
  // The document's "asset" object as decoded.
  platform::Value asset;
  std::shared_ptr<GLTFParser> parser;
  // "gltfExtensions" with the document's unknown top-level extensions, then the entries of its top-level "extras".
  platform::ValueMap userData;
};

}  // namespace terravox::addons
