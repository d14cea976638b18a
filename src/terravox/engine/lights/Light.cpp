/*
 * Implements the light base shared by the kinds: property access by name for colour and intensity,
 * copying and cloning, the JSON record and disposal. Each kind supplies makeOfKind, which clone
 * calls for an empty light of the right kind; clone then copies into it. Every name these methods
 * do not handle falls through to Object3D.
 */
#include "terravox/engine/lights/Light.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "terravox/engine/core/PropertyHandle.h"
#include "terravox/engine/lights/LightShadow.h"

namespace terravox::engine {

Light::Light(ColorArgument argument) : color(std::move(argument.color)) {
  // A ColorArgument built from a null Color pointer ends here, before the type is set.
  if (!color) throw std::invalid_argument("Light init color type is not support null ");
  type = "Light";
}

platform::Value Light::getProperty(const std::string& name) {
  // Returns a handle to the light's own colour object, so changes through it reach the light.
  if (name == "color") return platform::Value(std::make_shared<PropertyHandle<Color>>(color));
  if (name == "intensity") return intensity;
  return Object3D::getProperty(name);
}

Object3D& Light::setProperty(const std::string& name, const platform::Value& value) {
  if (name != "intensity") return Object3D::setProperty(name, value);
  // An integer value is refused too; only a double is taken.
  if (!value.isDouble()) {
    throw std::invalid_argument("Light.setProperty intensity: expected double, got " + value.typeName());
  }
  intensity = value.asDouble();
  return *this;
}

ScalarStorage Light::scalarStorage(const std::string& name) {
  if (name == "intensity") return &intensity;
  return Object3D::scalarStorage(name);
}

Object3D& Light::copy(const Object3D& source, bool) {
  // Checked before anything is copied, so a failed call leaves this light unchanged.
  const auto* light = dynamic_cast<const Light*>(&source);
  if (light == nullptr) throw std::invalid_argument("Light.copy: the source " + source.type + " is not a light");
  // Always without children: clone adds child clones itself and must control their order to map
  // the target.
  Object3D::copy(source, false);
  // The values go into this light's existing colour object, so handles already given out by
  // getProperty stay live.
  color->copy(*light->color);
  intensity = light->intensity;
  return *this;
}

Object3D::Pointer Light::clone(bool recursive) const {
  std::shared_ptr<Light> light = makeOfKind();
  light->copy(*this);
  light->distance = distance;
  light->angle = angle;
  light->decay = decay;
  light->penumbra = penumbra;
  // Both shadows must exist; a kind's constructor makes one, and the copy replaces its camera with
  // a clone of the source's.
  if (shadow && light->shadow) light->shadow->copy(*shadow);
  if (recursive) {
    const std::vector<Pointer> sourceChildren = children();
    for (const Pointer& child : sourceChildren) light->add(child->clone());
  }
  if (target) {
    light->target.reset();
    const std::vector<Pointer>& sourceChildren = children();
    // The child clones were added in source order, so equal positions match: a target that is the
    // source's second child becomes the clone's second child. Without recursion the clone has no
    // children and nothing matches.
    for (size_t i = 0; i < sourceChildren.size() && i < light->children().size(); ++i) {
      if (sourceChildren[i] == target) light->target = light->children()[i];
    }
    // A target that is not a child, or any target when not recursive, is cloned without its
    // children.
    if (!light->target) light->target = target->clone(false);
  }
  return light;
}

platform::ValueMap Light::toJSON(Object3dMeta* meta) const {
  platform::ValueMap json = Object3D::toJSON(meta);
  platform::ValueMap& object = json["object"].asMap();
  object["color"] = color->getHex();
  object["intensity"] = intensity;
  // The optional fields are written only when set, so kinds that leave them empty have no such
  // keys.
  if (distance) object["distance"] = *distance;
  if (angle) object["angle"] = *angle;
  if (decay) object["decay"] = *decay;
  if (penumbra) object["penumbra"] = *penumbra;
  if (shadow) object["shadow"] = shadow->toJSON();
  return json;
}

void Light::dispose() {
  if (shadow) shadow->dispose();
}

}  // namespace terravox::engine
