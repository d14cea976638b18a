#include "terravox/Texture.h"

#include <algorithm>

#include "platform/Console.h"
#include "terravox/ObjectExtra.h"
#include "terravox/System.h"
#include "terravox/engine/materials/Material.h"

namespace terravox {

namespace {

std::vector<Texture::Pointer>& fading() {
  static std::vector<Texture::Pointer> list;
  return list;
}

void setOpacity(engine::Object3D& object, double opacity) {
  object.traverse([opacity](engine::Object3D& node) {
    if (node.material.isNull() || node.material.isList()) return;
    node.material.single()->opacity = opacity;
    node.material.single()->transparent = true;
  });
}

}  // namespace

void Texture::opacityLerp(const Pointer& object, double seconds) {
  if (!object) return;
  ObjectExtra::setInt(*object, ObjectExtra::lerpFromTimeOpacity, System::currentMilliseconds());
  ObjectExtra::setNumber(*object, ObjectExtra::lerpToTimeOpacity, seconds);
  ObjectExtra::setNumber(*object, ObjectExtra::lerpInitialOpacity, object->visible ? getOpacity(*object) : 0.0);
  ObjectExtra::setNumber(*object, ObjectExtra::lerpFinalOpacity, 1.0);
  auto& list = fading();
  if (std::find(list.begin(), list.end(), object) == list.end()) list.push_back(object);
}

double Texture::getOpacity(engine::Object3D& object) {
  double opacity = 1.0;
  object.traverse([&opacity](engine::Object3D& node) {
    if (!node.material.isNull() && !node.material.isList()) opacity = node.material.single()->opacity;
  });
  return opacity;
}

void Texture::getInitialOpacity(engine::Object3D& object) {
  if (object.extra.contains(ObjectExtra::lerpInitialOpacityFirst)) return;
  if (ObjectExtra::getString(object, ObjectExtra::configName) == "table") platform::Console::print("get init");
  ObjectExtra::setNumber(object, ObjectExtra::lerpInitialOpacityFirst, getOpacity(object));
}

void Texture::update() {
  auto& list = fading();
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

const std::vector<Texture::Pointer>& Texture::lerpOpacityObjects() { return fading(); }

void Texture::reset() { fading().clear(); }

}  // namespace terravox
