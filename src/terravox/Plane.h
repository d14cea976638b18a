#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Future.h"
#include "terravox/engine/objects/Group.h"

namespace terravox {

struct PlaneLoadOptions {
  // Drawn from both sides.
  bool doublesided = false;
};

struct TextPlaneOptions {
  // ARGB; its alpha is replaced by the background opacity.
  uint32_t backgroundcolor = 0xFF000000u;
  double fontSize = 20;
  // Line width in pixels.
  double width = 200;
};

// Flat pictures of the game world, distinct from the engine's math plane: painted signs, shop boards and notes
// loaded from the asset pack, and text boards. Each is a unit plane mesh under a standard material, turned to
// heading -90 inside a new group, so callers place, turn and scale the group. Planes loaded from images mark their
// group "isplane" (their highlight is a frame) and, with `ambient`, "ambient", taking the ambient light's colour
// object. The caller owns what it gets. All static; UI thread only. The futures fail when the image cannot be
// read or decoded, or the text cannot be drawn (see `Texture::makeText`).
class Plane {
 public:
  // The picture at the asset path, `width` x `height` units.
  static platform::Future<std::shared_ptr<engine::Group>> loadPlane(std::string path, double width, double height,
                                                                    bool ambient, const PlaneLoadOptions& options = {});
  // The text (ARGB colour, not bold) on its background, as a board one unit wide keeping the text's proportions;
  // an empty text gives a board of no height.
  static platform::Future<std::shared_ptr<engine::Group>> makeTextPlane(std::string text, uint32_t color,
                                                                        double backgroundOpacity,
                                                                        const TextPlaneOptions& options = {});
};

}  // namespace terravox
