/*
 * Tracks three kinds of trigger kept in each object's `extra`. Distance triggers are also entered
 * in one static list, which `update` walks on each frame: it tests the camera's world position
 * against each listed object's box and fires the trigger only when the player crosses the box
 * edge. Touch triggers fire from `touchup`, which casts rays from the released pointer through the
 * scene. Custom triggers are only stored and looked up. The list, the raycaster and `touchtime`
 * are shared static state that `reset` restores.
 */
#include <algorithm>
#include <stdexcept>

#include "platform/Console.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Space.h"
#include "terravox/System.h"
#include "terravox/engine/cameras/Camera.h"
#include "terravox/engine/core/Intersection.h"

namespace terravox {

namespace {

// Built on first use. Holding shared pointers keeps each listed object alive until it is unlisted.
std::vector<BaseObject::Pointer>& listed() {
  static std::vector<BaseObject::Pointer> list;
  return list;
}

// Matches by address, so an object is found only as the very node that was listed.
bool isListed(const engine::Object3D& object) {
  const auto& list = listed();
  return std::any_of(list.begin(), list.end(), [&](const BaseObject::Pointer& p) { return p.get() == &object; });
}

template <typename T>
std::shared_ptr<T> extraObject(const engine::Object3D& object, const char* key) {
  // A missing key, or a value that holds no object, gives null rather than throwing.
  const platform::Value* value = object.extra.find(key);
  if (!value || !value->isObject()) return nullptr;
  return value->asObject<T>();
}

// The value must be present. Callers reach this only after `number` has accepted that key.
double extent(const std::optional<platform::Value>& value) {
  return value->asDouble();
}

// The event's client position; 0 for a coordinate the record does not carry.
double clientCoordinate(const addons::WebPointerEvent* event, double (addons::WebPointerEvent::*read)() const) {
  // One helper serves both coordinates through the member pointer. A null event, or a read that
  // throws std::logic_error, counts as 0.
  if (event == nullptr) return 0;
  try {
    return (event->*read)();
  } catch (const std::logic_error&) {
    return 0;
  }
}

}  // namespace

void BaseObject::setDistanceTrigger(const Pointer& object, const DistanceTriggerBox& box) {
  auto number = [](const std::optional<platform::Value>& v) { return v && v->isNumber(); };
  // `dist` wins when both forms are given: {dist: 5} sets all four extents to 5.
  const bool byDist = number(box.dist);
  if (!byDist && !(number(box.ndist) && number(box.edist) && number(box.sdist) && number(box.wdist))) {
    throw std::invalid_argument("BaseObject.setDistanceTrigger: give dist or all four of ndist, edist, sdist, wdist");
  }
  // Re-setting a listed object updates its trigger in place. Its `inside` state is kept, and no
  // edge fires. An object that has a trigger but is unlisted falls through: it gets a fresh
  // trigger and is listed again.
  if (isListed(*object)) {
    if (auto trigger = getDistanceTrigger(*object)) {
      if (byDist) {
        trigger->ndist = trigger->edist = trigger->sdist = trigger->wdist = extent(box.dist);
      } else {
        trigger->ndist = extent(box.ndist);
        trigger->sdist = extent(box.sdist);
        trigger->edist = extent(box.edist);
        trigger->wdist = extent(box.wdist);
      }
      trigger->ignoreifhidden = box.ignoreifhidden;
      return;
    }
  }
  std::shared_ptr<DistanceTrigger> trigger;
  if (byDist) {
    const double d = extent(box.dist);
    trigger = std::make_shared<DistanceTrigger>(d, d, d, d, box.ignoreifhidden);
  } else {
    platform::Console::print("ndist" + box.ndist->toString() + " edist" + box.edist->toString() + " sdist" +
                             box.sdist->toString() + " wdist" + box.wdist->toString());
    trigger = std::make_shared<DistanceTrigger>(extent(box.ndist), extent(box.edist), extent(box.sdist),
                                                extent(box.wdist), box.ignoreifhidden);
  }
  // Replaces any trigger stored earlier under this key.
  object->extra[ObjectExtra::trigger] = platform::Value(trigger);
  if (!isListed(*object)) listed().push_back(object);
}

// Relists only an object that still carries a trigger. That trigger keeps whatever `inside` state
// it had when it was unlisted.
void BaseObject::reenableDistanceTrigger(const Pointer& object) {
  if (!object || isListed(*object) || !getDistanceTrigger(*object)) return;
  listed().push_back(object);
}

// Removes every entry at this address. The trigger stays in `extra`, so `reenableDistanceTrigger`
// can bring it back.
void BaseObject::disableDistanceTrigger(const engine::Object3D& object) {
  auto& list = listed();
  std::erase_if(list, [&](const Pointer& p) { return p.get() == &object; });
}

void BaseObject::setTouchTrigger(engine::Object3D& object) {
  const platform::Value trigger(std::make_shared<TouchTrigger>());
  // One TouchTrigger instance is shared by every node in the subtree. A ray hitting any part of a
  // model finds the same trigger.
  object.traverse([&](engine::Object3D& node) { node.extra[ObjectExtra::touchTrigger] = trigger; });
}

void BaseObject::setCustomTrigger(engine::Object3D& object) {
  object.extra[ObjectExtra::customTrigger] = platform::Value(std::make_shared<CustomTrigger>());
}

bool BaseObject::hasCustomTrigger(const engine::Object3D& object, const std::string& type) {
  auto trigger = getCustomTrigger(object);
  return trigger && trigger->hasEventListener(type);
}

std::shared_ptr<DistanceTrigger> BaseObject::getDistanceTrigger(const engine::Object3D& object) {
  return extraObject<DistanceTrigger>(object, ObjectExtra::trigger);
}

std::shared_ptr<CustomTrigger> BaseObject::getCustomTrigger(const engine::Object3D& object) {
  return extraObject<CustomTrigger>(object, ObjectExtra::customTrigger);
}

std::shared_ptr<TouchTrigger> BaseObject::getTouchTrigger(const engine::Object3D& object) {
  return extraObject<TouchTrigger>(object, ObjectExtra::touchTrigger);
}

void BaseObject::update() {
  // Listeners may unlist, relist or add objects during the pass. The pass walks the list as it stood at the start,
  // last first, and tests an object only while it is still listed, so none is skipped, tested twice or read past
  // the end of the list; objects listed meanwhile wait for the next frame.
  const std::vector<Pointer> pass = listed();
  const engine::Vector3 player = Space::localToWorldObj(*Camera::camera());
  for (auto it = pass.rbegin(); it != pass.rend(); ++it) {
    const Pointer& object = *it;
    if (!isListed(*object)) continue;
    auto trigger = getDistanceTrigger(*object);
    if (!trigger) continue;
    // Skipped before any test, so `inside` is left as it was: leaving the box while hidden fires
    // nothing then.
    if (trigger->ignoreifhidden && !object->visible) continue;
    const engine::Vector3 place = Space::localToWorldObj(*object);
    // x must lie in [place.x − wdist, place.x + edist) and y in [place.y − sdist, place.y +
    // ndist]; height is not tested. With the place at (10, 20) and every extent 5, a player at
    // (15, 20) is outside and one at (5, 20) is inside.
    const bool inside = player.x >= place.x - trigger->wdist && player.x < place.x + trigger->edist &&
                        player.y >= place.y - trigger->sdist && player.y <= place.y + trigger->ndist;
    // `inside` is updated before the trigger fires. A listener that reads it therefore already
    // sees the new state.
    if (trigger->inside && !inside) {
      trigger->inside = false;
      trigger->trigger(false);
    } else if (!trigger->inside && inside) {
      trigger->inside = true;
      trigger->trigger(true);
    }
  }
}

const std::vector<BaseObject::Pointer>& BaseObject::triggerList() {
  return listed();
}

bool BaseObject::touchup(int64_t downtime, const std::shared_ptr<addons::WebPointerEvent>& event,
                         const engine::Scene& scene, int64_t spread, double width, double height) {
  // No ray is cast while at most `touchtime` seconds, compared in milliseconds, have passed since
  // `downtime`. At 0.1 that is 100 ms.
  if (System::currentMilliseconds() - downtime <= touchtime * 1000) return false;
  const double x = clientCoordinate(event.get(), &addons::WebPointerEvent::clientX);
  const double y = clientCoordinate(event.get(), &addons::WebPointerEvent::clientY);
  const platform::Value action = event ? platform::Value(event) : platform::Value();
  const std::shared_ptr<engine::Camera>& camera = Camera::camera();
  engine::Raycaster& raycaster = ray();
  // Rays are cast at offsets from −spread/2 up to below +spread/2, one pixel apart, moving x and y
  // together. Spread 4 gives offsets −2, −1, 0 and 1. Spread 0 casts no ray and returns false.
  // Casting stops after the first ray that fired anything.
  const double half = static_cast<double>(spread) / 2;
  bool fired = false;
  for (double offset = -half; offset < half && !fired; offset += 1) {
    // Pixels become normalised device coordinates with y flipped. With a width of 800, x = 400
    // maps to 0.
    const engine::Vector2 point((x + offset) / width * 2 - 1, -((y + offset) / height) * 2 + 1);
    raycaster.setFromCamera(point, camera);
    const std::vector<engine::Intersection> hits = raycaster.intersectObjects(scene.children(), true);
    // A model hit on several meshes by one ray fires its shared trigger only once.
    std::vector<std::shared_ptr<TouchTrigger>> firedOnRay;
    for (const engine::Intersection& hit : hits) {
      // Only the node's own flag counts, so a visible part of a hidden model can still be tapped.
      if (!hit.object() || !hit.object()->visible) continue;
      auto trigger = getTouchTrigger(*hit.object());
      if (!trigger || std::find(firedOnRay.begin(), firedOnRay.end(), trigger) != firedOnRay.end()) continue;
      platform::Console::print("touched trigger in here");
      firedOnRay.push_back(trigger);
      trigger->trigger(action);
      fired = true;
    }
  }
  return fired;
}

// One raycaster serves every call; each ray resets it through setFromCamera.
engine::Raycaster& BaseObject::ray() {
  static engine::Raycaster raycaster;
  return raycaster;
}

// Triggers stay in the objects' `extra`, but no object is listed any more. Highlight state is
// cleared too.
void BaseObject::reset() {
  listed().clear();
  touchtime = 0.1;
  resetHighlights();
}

}  // namespace terravox
