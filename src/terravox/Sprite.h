#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Future.h"
#include "terravox/engine/objects/Group.h"
#include "terravox/engine/objects/Sprite.h"

namespace terravox {

struct TextSpriteOptions {
  bool bold = false;
  // Local height of the sprite.
  double z = 0;
};

struct SpriteLoadOptions {
  // Mirrored left to right.
  bool flipx = false;
};

// Camera-facing pictures of the game world, distinct from the engine's sprite node, which they create: text
// labels (speech bubbles, name labels) and pictures loaded from the asset pack (candles, parrots, grass). Pictures
// come wrapped in a group, so callers place, turn and scale the group while the picture's own offset and flip stay
// inside it; text sprites come bare, as the character they hang on is their group. The caller owns what it gets;
// a text sprite's texture and material are its own, a cloned picture shares material and texture with its source.
// All static; UI thread only. The futures fail when the text cannot be drawn (see `Texture::makeText`) or the
// image cannot be read or decoded.
class Sprite {
 public:
  using Node = std::shared_ptr<engine::Object3D>;

  // The text (ARGB colour, font size 20, on black at `backgroundOpacity`, lines no wider than `width` pixels) as a
  // sprite as many units wide and high as the text has pixels, standing at height z.
  static platform::Future<std::shared_ptr<engine::Sprite>> makeTextSprite(std::string text, uint32_t color,
                                                                          double backgroundOpacity, double width,
                                                                          const TextSpriteOptions& options = {});
  // The picture at the asset path, `width` x `height` units with its lower edge on the group's origin. With
  // `ambient` (and the ambient light recorded), its colour is the ambient light's colour object and the group is
  // marked "ambient".
  static platform::Future<std::shared_ptr<engine::Group>> loadSprite(std::string path, double width, double height,
                                                                     bool ambient,
                                                                     const SpriteLoadOptions& options = {});
  // A new group with a new sprite sharing the first child's material (and texture), size and height; null for a
  // group without a sprite as first child.
  static std::shared_ptr<engine::Group> cloneSprite(const engine::Object3D& group);
};

}  // namespace terravox
