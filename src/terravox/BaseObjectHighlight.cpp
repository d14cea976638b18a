#include <algorithm>
#include <utility>

#include "terravox/BaseObject.h"
#include "terravox/DelayRounding.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Space.h"
#include "terravox/addons/utils/SkeletonUtils.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/objects/Mesh.h"

namespace terravox {

namespace {

// A shown highlight copy and the object whose position it takes. Neither is owned here: a copy or object that
// leaves the world takes its pair with it.
struct FollowPair {
  std::weak_ptr<engine::Object3D> copy;
  std::weak_ptr<engine::Object3D> object;
};

// A highlight copy and whether `highlight` last turned it on: hiding by distance shows only a copy that is on.
// The address only finds the entry; the weak handle tells whether it is still that copy.
struct CopyState {
  const engine::Object3D* address = nullptr;
  std::weak_ptr<engine::Object3D> copy;
  bool on = false;
};

struct HighlightState {
  std::vector<BaseObject::Pointer> objects;
  std::vector<FollowPair> follow;
  std::vector<CopyState> copies;
};

HighlightState& state() {
  static HighlightState highlights;
  return highlights;
}

CopyState* copyState(const engine::Object3D& copy) {
  auto& copies = state().copies;
  const auto found = std::find_if(copies.begin(), copies.end(), [&copy](const CopyState& entry) {
    return entry.address == &copy && !entry.copy.expired();
  });
  return found == copies.end() ? nullptr : &*found;
}

bool hidesByDistance(const BaseObject::Pointer& node) {
  const auto& hidden = Space::hideObjects();
  return std::find(hidden.begin(), hidden.end(), node) != hidden.end();
}

void forEachMesh(engine::Object3D& root, const std::function<void(engine::Object3D&)>& visit) {
  root.traverse([&visit](engine::Object3D& node) {
    if (dynamic_cast<engine::Mesh*>(&node) != nullptr) visit(node);
  });
}

// How far a picture's frame stands in front of the picture, in the copy's parent's units (metres in the scene).
// The strips reach over the picture's edge (by more while the copy is shown smaller than it was built for), and two
// surfaces in one plane would flicker as the depth test picks one or the other from frame to frame.
constexpr double kFrameLift = 0.005;

// Turns a flat picture's copy into a frame: the plane (the copy's first child; a unit plane scaled to width a by
// height h, its width along the copy's z axis) becomes the top strip and three clones of it the bottom and side
// strips, each lying inside the outline along one edge. The strips are held by reference, not found by child
// position: a picture may carry further children (a label), which stay as they are. The side strips run between
// the top and bottom strips, so that no two strips overlap at the corners, and the whole frame is lifted off the
// picture along its facing side. `copyScale` is the copy's scale.
void makeFrame(engine::Object3D& copy, double scale, const engine::Vector3& copyScale) {
  const BaseObject::Pointer top = copy.children().front();
  const double a = top->scale.x;
  const double h = top->scale.y;
  const double s = scale - 1;
  const BaseObject::Pointer bottom = top->clone();
  const BaseObject::Pointer side = top->clone();
  const BaseObject::Pointer otherSide = top->clone();
  for (const BaseObject::Pointer& strip : {bottom, side, otherSide}) copy.add(strip);
  const double strip = h * s / 2;
  const double width = a * s / 2;
  bottom->scale.y = strip;
  bottom->position.y = -h / 2 + strip / 2;
  side->scale.set(width, h - 2 * strip, side->scale.z);
  side->position.z = -a / 2 + width / 2;
  otherSide->scale.set(width, h - 2 * strip, otherSide->scale.z);
  otherSide->position.z = a / 2 - width / 2;
  top->scale.y = strip;
  top->position.y = h / 2 - strip / 2;
  // The plane faces along its own z axis; a step along that direction in the copy is stretched by the copy's scale.
  engine::Vector3 facing(0, 0, 1);
  facing.applyQuaternion(top->quaternion);
  const double stretch =
      engine::Vector3(facing.x * copyScale.x, facing.y * copyScale.y, facing.z * copyScale.z).length();
  if (stretch <= 0) return;
  for (const BaseObject::Pointer& each : {top, bottom, side, otherSide}) {
    each->position.addScaledVector(facing, kFrameLift / stretch);
  }
}

}  // namespace

void BaseObject::setHighlight(const Pointer& object, const Pointer& parent, const std::shared_ptr<engine::Color>& color,
                              double opacity, const HighlightOptions& options) {
  if (!object || !parent) return;
  auto material = std::make_shared<engine::MeshBasicMaterial>();
  if (color) material->color = color;
  material->side = engine::BackSide;
  material->opacity = opacity;
  material->transparent = true;
  object->extra.set(ObjectExtra::deselectOpacity,
                    options.deselectopacity ? platform::Value(*options.deselectopacity) : platform::Value());

  // An animated character's clips ask for a copy with bones of its own.
  const Pointer copy =
      object->extra.contains(ObjectExtra::animations) ? addons::SkeletonUtils::clone(object) : object->clone(true);
  ObjectExtra::setNode(*object, ObjectExtra::select, copy);

  if (object->parent() == parent.get() && hidesByDistance(object)) {
    if (const std::optional<double> distance = ObjectExtra::getNumber(*object, ObjectExtra::cameraDist)) {
      ObjectExtra::setNumber(*copy, ObjectExtra::cameraDist, *distance);
    }
    Space::readdObjFromHide(copy);
  }

  // Scaled first: the frame's lift is measured against the copy's scale.
  setHighLightScale(*object, options.scale);
  if (ObjectExtra::isTrue(*object, ObjectExtra::isPlane) && !copy->children().empty()) {
    material->side = engine::FrontSide;
    makeFrame(*copy, options.scale, copy->scale);
  }
  copy->visible = false;
  forEachMesh(*copy, [&material](engine::Object3D& mesh) { mesh.material = material; });
  parent->add(copy);
  auto& copies = state().copies;
  std::erase_if(copies, [](const CopyState& entry) { return entry.copy.expired(); });
  copies.push_back({copy.get(), copy, false});
  auto& objects = state().objects;
  if (std::find(objects.begin(), objects.end(), object) == objects.end()) objects.push_back(object);
}

void BaseObject::highlight(const Pointer& object, bool on, const ShowHighlightOptions& options) {
  if (!object) return;
  const Pointer copy = ObjectExtra::getNode(*object, ObjectExtra::select);
  if (!copy) return;
  auto& follow = state().follow;
  const auto pair = std::find_if(follow.begin(), follow.end(),
                                 [&copy](const FollowPair& entry) { return entry.copy.lock() == copy; });
  if (pair != follow.end()) {
    pair->object = object;
  } else {
    follow.push_back({copy, object});
  }
  copy->position.copy(object->position);
  if (CopyState* entry = copyState(*copy)) entry->on = on;
  // A copy hiding by distance beside its object waits for the object to come into range.
  copy->visible = on && (object->visible || !hidesByDistance(copy));
  if (!on) return;
  if (options.scale) setHighLightScale(*object, *options.scale);
  if (options.opacity) setHighLightOpacity(*object, *options.opacity);
}

std::optional<bool> BaseObject::highlightOn(const engine::Object3D& node) {
  const CopyState* entry = copyState(node);
  return entry != nullptr ? std::optional<bool>(entry->on) : std::nullopt;
}

void BaseObject::setHighLightScale(engine::Object3D& object, double scale) {
  const Pointer copy = ObjectExtra::getNode(object, ObjectExtra::select);
  if (!copy) return;
  if (!object.extra.contains(ObjectExtra::selectX)) {
    ObjectExtra::setNumber(object, ObjectExtra::selectX, object.scale.x);
    ObjectExtra::setNumber(object, ObjectExtra::selectY, object.scale.y);
    ObjectExtra::setNumber(object, ObjectExtra::selectZ, object.scale.z);
  }
  copy->scale.set(ObjectExtra::getNumber(object, ObjectExtra::selectX).value_or(1) * scale,
                  ObjectExtra::getNumber(object, ObjectExtra::selectY).value_or(1) * scale,
                  ObjectExtra::getNumber(object, ObjectExtra::selectZ).value_or(1) * scale);
}

void BaseObject::setHighLightOpacity(engine::Object3D& object, double opacity) {
  const Pointer copy = ObjectExtra::getNode(object, ObjectExtra::select);
  if (!copy) return;
  forEachMesh(*copy, [opacity](engine::Object3D& mesh) {
    if (const auto& material = mesh.material.single()) material->opacity = opacity;
  });
}

void BaseObject::deselectHighLight(engine::Object3D& object) {
  if (const std::optional<double> opacity = ObjectExtra::getNumber(object, ObjectExtra::deselectOpacity)) {
    setHighLightOpacity(object, *opacity);
  }
}

void BaseObject::deselectHighLights() {
  // A copy: a deselection never changes the list, but keep the walk safe from it all the same.
  const std::vector<Pointer> objects = state().objects;
  for (const Pointer& object : objects) deselectHighLight(*object);
}

const std::vector<BaseObject::Pointer>& BaseObject::highlightObjects() {
  return state().objects;
}

void BaseObject::followPositions() {
  auto& follow = state().follow;
  std::erase_if(follow, [](const FollowPair& pair) { return pair.copy.expired() || pair.object.expired(); });
  for (const FollowPair& pair : follow) pair.copy.lock()->position.copy(pair.object.lock()->position);
}

void BaseObject::setVisible(const Pointer& object, bool visible, std::optional<double> delay) {
  if (!object) return;
  if (!delay) {
    object->visible = visible;
    return;
  }
  auto timer = Timer::oneShot(delayMilliseconds(*delay, DelayRounding::RoundHalfAway),
                              [weak = std::weak_ptr<engine::Object3D>(object), visible] {
                                if (auto alive = weak.lock()) alive->visible = visible;
                              });
  addTimer(*object, timer);
}

void BaseObject::resetHighlights() {
  state().objects.clear();
  state().follow.clear();
  state().copies.clear();
}

}  // namespace terravox
