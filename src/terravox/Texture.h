#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Future.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/math/Color.h"
#include "terravox/engine/textures/DataTexture.h"

namespace terravox {

// A laid-out text drawn into an engine texture: `width` and `height` are the text's size in logical pixels,
// unrounded; the texture is trunc(width) x trunc(height) pixels (1 x 1 and transparent for an empty text). The
// caller owns the texture.
struct TextTexture {
  std::shared_ptr<engine::DataTexture> texture;
  double width = 0;
  double height = 0;
};

// The game layer's texture work, distinct from the engine's textures. Text textures for speech bubbles, name
// labels and text boards (rasterised by the platform's text renderer in `fontfamily`); mirroring a picture and
// setting emissive colours over a subtree; and opacity fades of whole objects: when hiding by distance shows an
// object again that has a fade-in time, the object fades from transparent to opaque. A fade sets the opacity of
// every single material in the object's subtree and leaves those materials transparent. The frame loop calls
// `update` once per frame. All static; the fade list holds the objects (shared). UI thread only; `makeText`'s
// future fails as the text renderer's does (malformed UTF-8, a font size that is not positive, an absent font
// family); nothing else throws.
class Texture {
 public:
  using Pointer = std::shared_ptr<engine::Object3D>;

  // Font family of text textures; "" takes fontconfig's default. The world assembly sets it before any text.
  static inline std::string fontfamily;

  // Lays the text out in lines no wider than `width` pixels and draws it: `color` is ARGB, the background (opaque
  // black and the like, its alpha replaced by `backgroundOpacity` in 0..1) lies behind each line's text only.
  // Weight 700 when bold. The texture's rows run top first, so it repeats vertically with repeat -1 to stand
  // upright on what it is mapped on.
  static platform::Future<TextTexture> makeText(std::string text, uint32_t color, uint32_t backgroundColor,
                                                double backgroundOpacity, bool bold, double fontSize, double width);
  // Mirrors (flip) or unmirrors the picture of a group: the map of its first child's material. A group without
  // children, a list of materials or a material without a map is left alone.
  static void flipx(engine::Object3D& object, bool flip);
  // Every node of the subtree with a single material gets this colour object as emissive colour.
  static void setEmissive(engine::Object3D& object, const std::shared_ptr<engine::Color>& color);

  // Fades the object in from its current opacity (0 when hidden) to 1 over `seconds`; restarts a running fade.
  static void opacityLerp(const Pointer& object, double seconds);
  // The opacity of the last single material found depth first, 1.0 when there is none.
  static double getOpacity(engine::Object3D& object);
  // Records the opacity before the first fade, once.
  static void getInitialOpacity(engine::Object3D& object);
  static void update();
  static const std::vector<Pointer>& lerpOpacityObjects();
  // Empties the fade list and restores the default font family.
  static void reset();
};

}  // namespace terravox
