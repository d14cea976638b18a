/*
 * Rasterises text into data textures and runs opacity fades for game objects. makeText styles the
 * text and hands it to the shared text renderer; textureOf turns the image into a texture.
 * opacityLerp stores a fade's start time, length and opacities in the object's extra data and
 * lists the object. update, called each frame, reads those values back, sets the interpolated
 * opacity over the subtree and drops finished fades.
 */
#include "terravox/Texture.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Console.h"
#include "platform/TextRenderer.h"
#include "terravox/ObjectExtra.h"
#include "terravox/System.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/materials/Material.h"
#include "terravox_gl/native_array/Uint8Array.h"

namespace terravox {

namespace {

// The fading objects, held shared until their fade ends or reset clears the list.
std::vector<Texture::Pointer>& fading() {
  static std::vector<Texture::Pointer> list;
  return list;
}

void setOpacity(engine::Object3D& object, double opacity) {
  object.traverse([opacity](engine::Object3D& node) {
    // Nodes without a material or with a list of materials are skipped, so only single materials
    // change.
    if (node.material.isNull() || node.material.isList()) return;
    node.material.single()->opacity = opacity;
    node.material.single()->transparent = true;
  });
}

// The background's alpha from an opacity in 0..1 (clamped; NaN counts as 0).
uint32_t withOpacity(uint32_t color, double opacity) {
  // Example: opacity 0.5 gives 127.5, rounded to 128, so black 0xFF000000 becomes 0x80000000; the
  // input colour's own alpha is dropped.
  const double clamped = opacity > 0 ? std::min(opacity, 1.0) : 0.0;
  const auto alpha = static_cast<uint32_t>(std::lround(clamped * 255));
  return (color & 0x00FFFFFFu) | (alpha << 24);
}

// A free coroutine over the renderer's future, so the arguments it needs live in its own frame.
platform::Future<TextTexture> textureOf(platform::Future<platform::TextImage> rendering) {
  const platform::TextImage image = co_await rendering;
  auto pixels = std::make_shared<terravox_gl::Uint8Array>(image.rgba.size());
  std::ranges::copy(image.rgba, pixels->span().begin());
  auto texture = std::make_shared<engine::DataTexture>(std::move(pixels), image.pixelWidth, image.pixelHeight);
  texture->setNeedsUpdate(true);
  texture->wrapT = engine::RepeatWrapping;
  texture->repeat.y = -1;
  co_return TextTexture{std::move(texture), image.width, image.height};
}

}  // namespace

platform::Future<TextTexture> Texture::makeText(std::string text, uint32_t color, uint32_t backgroundColor,
                                                double backgroundOpacity, bool bold, double fontSize, double width) {
  platform::TextStyle style;
  style.fontFamily = fontfamily;
  style.weight = bold ? 700 : 400;
  style.fontSize = fontSize;
  style.color = color;
  style.backgroundColor = withOpacity(backgroundColor, backgroundOpacity);
  return textureOf(platform::TextRenderer::shared().render(std::move(text), std::move(style), width));
}

void Texture::flipx(engine::Object3D& object, bool flip) {
  if (object.children().empty()) return;
  const auto& material = object.children().front()->material.single();
  if (!material || !material->map) return;
  if (flip) {
    material->map->wrapS = engine::RepeatWrapping;
    material->map->repeat.x = -1;
  } else {
    // Unmirroring resets only repeat.x; wrapS stays as it was.
    material->map->repeat.x = 1;
  }
}

void Texture::setEmissive(engine::Object3D& object, const std::shared_ptr<engine::Color>& color) {
  object.traverse([&color](engine::Object3D& node) {
    if (const auto& material = node.material.single()) material->emissive = color;
  });
}

void Texture::opacityLerp(const Pointer& object, double seconds) {
  if (!object) return;
  ObjectExtra::setInt(*object, ObjectExtra::lerpFromTimeOpacity, System::currentMilliseconds());
  ObjectExtra::setNumber(*object, ObjectExtra::lerpToTimeOpacity, seconds);
  // A hidden object starts from 0, so it fades in from transparent rather than from its stale
  // opacity.
  ObjectExtra::setNumber(*object, ObjectExtra::lerpInitialOpacity, object->visible ? getOpacity(*object) : 0.0);
  ObjectExtra::setNumber(*object, ObjectExtra::lerpFinalOpacity, 1.0);
  auto& list = fading();
  // An object already fading keeps its one list entry; the values stored above restart its fade.
  if (std::find(list.begin(), list.end(), object) == list.end()) list.push_back(object);
}

double Texture::getOpacity(engine::Object3D& object) {
  double opacity = 1.0;
  object.traverse([&opacity](engine::Object3D& node) {
    // Each later single material overwrites the value, so the last one visited wins.
    if (!node.material.isNull() && !node.material.isList()) opacity = node.material.single()->opacity;
  });
  return opacity;
}

void Texture::getInitialOpacity(engine::Object3D& object) {
  // Once recorded, the first opacity is never overwritten.
  if (object.extra.contains(ObjectExtra::lerpInitialOpacityFirst)) return;
  if (ObjectExtra::getString(object, ObjectExtra::configName) == "table") platform::Console::print("get init");
  ObjectExtra::setNumber(object, ObjectExtra::lerpInitialOpacityFirst, getOpacity(object));
}

void Texture::update() {
  auto& list = fading();
  // Walks backwards so erasing entry i leaves the unvisited lower indices in place.
  for (size_t i = list.size(); i-- > 0;) {
    if (i >= list.size()) continue;
    const Pointer object = list[i];
    const double seconds = ObjectExtra::getNumber(*object, ObjectExtra::lerpToTimeOpacity).value_or(0);
    const double from = ObjectExtra::getNumber(*object, ObjectExtra::lerpFromTimeOpacity).value_or(0);
    // A fade of no time ends at its first update instead of computing 0 / 0.
    const double t =
        seconds > 0 ? (static_cast<double>(System::currentMilliseconds()) - from) / (seconds * 1000) : 1.0;
    const double start = ObjectExtra::getNumber(*object, ObjectExtra::lerpInitialOpacity).value_or(0);
    const double end = ObjectExtra::getNumber(*object, ObjectExtra::lerpFinalOpacity).value_or(1);
    if (t >= 1) {
      // A finished fade leaves the list and gets its exact final opacity, not the overshoot a late
      // t would give.
      list.erase(list.begin() + static_cast<ptrdiff_t>(i));
      setOpacity(*object, end);
      object->visible = end > 0;
    } else {
      const double o = start + t * (end - start);
      object->visible = o > 0;
      setOpacity(*object, o);
    }
  }
}

// The live list, not a copy; it changes as fades start and end.
const std::vector<Texture::Pointer>& Texture::lerpOpacityObjects() { return fading(); }

void Texture::reset() {
  fading().clear();
  fontfamily.clear();
}

}  // namespace terravox
