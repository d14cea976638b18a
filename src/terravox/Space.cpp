/*
 * Space's static methods all work on one shared SpaceState. `init` clones the terrain three times
 * into probe groups that keep only the "surface", "wall" or "roof" children. Meshes that never
 * move are prepared once, so `cast` can test them without going through the ray caster. The lerp
 * starters write a start time, a duration and the endpoints into the object's extras and list the
 * object. `update` then reads those extras each frame, moves or turns the object, and drops it
 * from its list once progress reaches 1. Delayed variants rerun themselves later, without a delay,
 * through a weak pointer, so an object that is gone by then is skipped.
 */
#include "terravox/Space.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/DelayRounding.h"
#include "terravox/Math.h"
#include "terravox/ObjectExtra.h"
#include "terravox/PlainDelays.h"
#include "terravox/System.h"
#include "terravox/Texture.h"
#include "terravox/Time.h"
#include "terravox/Timer.h"
#include "terravox/detail/ProbeMesh.h"
#include "terravox/engine/cameras/Camera.h"
#include "terravox/engine/core/Intersection.h"
#include "terravox/engine/core/Raycaster.h"
#include "terravox/engine/lights/Light.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/math/Euler.h"

namespace terravox {

namespace {

using Pointer = Space::Pointer;
using engine::Vector3;

// Multiplies degrees into radians, e.g. 90 * degrees = pi / 2.
constexpr double degrees = std::numbers::pi / 180;

// One direct child of a probe group: ready for many rays when it is a mesh whose vertices stay put, otherwise
// left to its own pick.
struct ProbeChild {
  Pointer node;
  // Holds a value only for a mesh whose ProbeMesh reports no movement; `cast` then queries it
  // directly.
  std::optional<detail::ProbeMesh> mesh;
};

struct ProbeGroup {
  Pointer group;
  // The clone's kept direct children, in the clone's order; `cast` walks these and never the group
  // itself.
  std::vector<ProbeChild> children;
};

// Everything Space remembers between calls, reached only through `state()`.
struct SpaceState {
  std::shared_ptr<engine::Scene> scene;
  // Empty before init: ground queries then answer 0.
  std::vector<ProbeGroup> surfaces;
  std::optional<ProbeGroup> walls;
  std::optional<ProbeGroup> roof;
  // Shared by every `cast`, which re-aims it per call; `init` replaces it with a fresh one and
  // `reset` leaves it alone.
  engine::Raycaster raycaster;
  // Each list holds an object at most once when filled through `addOnce`; entries keep their
  // objects alive until removed.
  std::vector<Pointer> lerpObjects;
  std::vector<Pointer> lerpObjectsSurface;
  std::vector<Pointer> lerpTurnObjects;
  std::vector<Pointer> hideObjects;
  // Pairs of (object, target); `faceObjectAlways` keeps one pair per object.
  std::vector<std::pair<Pointer, Pointer>> faceObjects;
};

// A function-local static, so the state is built on first use and every Space call shares the same
// instance.
SpaceState& state() {
  static SpaceState space;
  return space;
}

// Lets the group getters return a const reference even when no group exists.
const Pointer& nullPointer() {
  static const Pointer none;
  return none;
}

// Matches by address, so two different shared pointers to the same object count as one.
bool contains(const std::vector<Pointer>& list, const engine::Object3D& object) {
  return std::any_of(list.begin(), list.end(), [&](const Pointer& entry) { return entry.get() == &object; });
}

// Ignores null and already-listed objects, so a repeated lerp start keeps a single entry.
void addOnce(std::vector<Pointer>& list, const Pointer& object) {
  if (object && !contains(list, *object)) list.push_back(object);
}

// Removes every entry pointing at the object; does nothing if it is absent.
void removeFrom(std::vector<Pointer>& list, const engine::Object3D& object) {
  std::erase_if(list, [&](const Pointer& entry) { return entry.get() == &object; });
}

// A clone of the terrain keeping only the direct children whose name contains `part`.
ProbeGroup makeProbeGroup(const Pointer& group, const std::string& part) {
  ProbeGroup probes;
  // Only the clone is pruned, so the terrain in the scene keeps all its children.
  probes.group = group->clone(true);
  // A copy of the child list, so removing children from the group does not disturb this loop.
  const std::vector<Pointer> children = probes.group->children();
  for (size_t i = children.size(); i-- > 0;) {
    // A substring test on direct children only: any name containing `part` is kept, along with
    // everything beneath it.
    if (children[i]->name.find(part) == std::string::npos) probes.group->remove(children[i]);
  }
  for (const Pointer& child : probes.group->children()) {
    ProbeChild entry{child, std::nullopt};
    // Non-mesh children and moving meshes keep an empty `mesh` and go through the ray caster
    // instead.
    if (auto mesh = std::dynamic_pointer_cast<engine::Mesh>(child)) {
      detail::ProbeMesh ready(mesh);
      if (!ready.moves()) entry.mesh = std::move(ready);
    }
    probes.children.push_back(std::move(entry));
  }
  return probes;
}

// The nearest hit of the ray on the group's direct children, as the ray caster's first hit would be.
std::optional<detail::ProbeHit> cast(const ProbeGroup& probes, const Vector3& origin, const Vector3& direction) {
  engine::Raycaster& raycaster = state().raycaster;
  raycaster.set(origin, direction);
  std::optional<detail::ProbeHit> best;
  // A real distance beats a NaN one, and NaN never replaces a real one: with best 3, a NaN hit
  // keeps 3; with best NaN, a hit at 5 wins.
  const auto better = [&best](double distance) {
    return !best || distance < best->distance || (std::isnan(best->distance) && !std::isnan(distance));
  };
  std::vector<engine::Intersection> hits;
  for (const ProbeChild& child : probes.children) {
    if (child.mesh) {
      // A prepared mesh bypasses the ray caster, so its layer filter is applied here instead.
      if (!child.node->layers.test(raycaster.layers)) continue;
      auto hit = child.mesh->nearest(raycaster.ray, raycaster.near, raycaster.far);
      if (hit && better(hit->distance)) best = hit;
      continue;
    }
    hits.clear();
    // Every hit the ray caster reports on this child is compared, not only its first one.
    engine::Raycaster::intersectObject4(*child.node, raycaster, hits, false);
    for (const engine::Intersection& hit : hits) {
      if (better(hit.distance())) best = detail::ProbeHit{hit.distance(), hit.point()};
    }
  }
  return best;
}

// Elapsed fraction of a lerp, left unclamped so callers treat anything at or above 1 as finished.
// E.g. from = 1000 ms, duration 2 s, now 2000 ms gives (2000 - 1000) / 2000 = 0.5. A missing start
// time reads as 0.
double lerpProgress(const engine::Object3D& object, const char* fromKey, const char* toKey) {
  const double seconds = ObjectExtra::getNumber(object, toKey).value_or(0);
  // A lerp of no time (or a negative one) ends at its first update instead of computing 0 / 0.
  if (!(seconds > 0)) return 1;
  const double from = ObjectExtra::getNumber(object, fromKey).value_or(0);
  return (static_cast<double>(System::currentMilliseconds()) - from) / (seconds * 1000);
}

// Cameras are turned through Camera's heading rather than their own rotation, so several methods
// branch on this.
bool isCamera(const engine::Object3D& object) { return dynamic_cast<const engine::Camera*>(&object) != nullptr; }

// Runs `action` with the object later on a plain delay, if the object still exists then.
template <typename Action>
void later(int64_t milliseconds, const Pointer& object, Action action) {
  // Holding only a weak pointer means the pending delay does not keep the object alive.
  PlainDelays::start(milliseconds, [weak = std::weak_ptr<engine::Object3D>(object), action] {
    if (auto alive = weak.lock()) action(alive);
  });
}

// The same on a one-shot timer listed on the object, so clearing the object's timers cancels it.
template <typename Action>
void laterOnObject(int64_t milliseconds, const Pointer& object, Action action) {
  auto timer = Timer::oneShot(milliseconds, [weak = std::weak_ptr<engine::Object3D>(object), action] {
    if (auto alive = weak.lock()) action(alive);
  });
  // Registering the timer on the object is what lets clearing the object's timers cancel the call.
  BaseObject::addTimer(*object, timer);
}

}  // namespace

// `group` is dereferenced, so it must not be null. Calling this again drops every running lerp,
// hide and facing entry along with the old probes.
void Space::init(const Pointer& group, const std::shared_ptr<engine::Scene>& scene) {
  SpaceState& space = state();
  space.scene = scene;
  space.lerpObjects.clear();
  space.lerpObjectsSurface.clear();
  space.lerpTurnObjects.clear();
  space.hideObjects.clear();
  space.faceObjects.clear();
  space.surfaces.clear();
  space.surfaces.push_back(makeProbeGroup(group, "surface"));
  space.walls = makeProbeGroup(group, "wall");
  space.roof = makeProbeGroup(group, "roof");
  space.raycaster = engine::Raycaster();
}

// Unlike `init`, this leaves the ray caster as it is, along with `walloffset` and `framecount`.
void Space::reset() {
  SpaceState& space = state();
  space.scene.reset();
  space.surfaces.clear();
  space.walls.reset();
  space.roof.reset();
  space.lerpObjects.clear();
  space.lerpObjectsSurface.clear();
  space.lerpTurnObjects.clear();
  space.hideObjects.clear();
  space.faceObjects.clear();
}

// Scene (2, 5, 3) becomes world (2, -3, 5): world y is the negated scene z, and the height is
// scene y.
Vector3 Space::localToWorld(double x, double y, double z) { return Vector3(x, -z, y); }

Vector3 Space::localToWorldObj(const engine::Object3D& object) {
  return localToWorld(object.position.x, object.position.y, object.position.z);
}

// Casts straight down from 0.3, 10.3 and then 20.3 above the camera's height, returning the first
// hit's scene y. The higher starts catch ground above the camera; with no hit at all the answer is
// 0. The x and z here are scene coordinates.
double Space::localIntersectSurface(double x, double z) {
  SpaceState& space = state();
  if (space.surfaces.empty()) return 0;
  const double cameraHeight = Camera::camera()->position.y;
  const Vector3 down(0, -1, 0);
  for (int i = 0; i < 3; ++i) {
    const auto hit = cast(space.surfaces.front(), Vector3(x, cameraHeight + 0.3 + 10 * i, z), down);
    if (hit) return hit->point.y;
  }
  return 0;
}

// World y maps to scene z as -y, e.g. world (4, 7) probes scene (4, -7).
double Space::worldIntersectSurface(double x, double y) { return localIntersectSurface(x, -y); }

// Here z is the height above the ground: world (4, 7, 1.5) over ground at 2 gives scene (4, 3.5,
// -7).
Vector3 Space::worldToLocalSurface(double x, double y, double z) {
  return Vector3(x, worldIntersectSurface(x, y) + z, -y);
}

void Space::worldToLocalSurfaceObj(const Pointer& object, double x, double y, double z, std::optional<int64_t> delay) {
  if (!object) return;
  // An integer delay goes through whole-seconds rounding; the delayed call passes no delay, so it
  // runs only once.
  if (delay) {
    later(delayMilliseconds(static_cast<double>(*delay), DelayRounding::WholeSeconds), object,
          [x, y, z](const Pointer& alive) { worldToLocalSurfaceObj(alive, x, y, z); });
    return;
  }
  // Dropping the object from the position lerps keeps `update` from pulling it back toward an old
  // target.
  removeFrom(state().lerpObjects, *object);
  object->position.copy(worldToLocalSurface(x, y, z));
}

// Returns the scene y of the roof hit, not a distance. It casts up from the point first, then down
// from 1.5 above it, and returns -1 when there are no roof probes or no hit.
double Space::roofInteresectDistance(double x, double y, double z) {
  const SpaceState& space = state();
  if (!space.roof) return -1;
  if (auto hit = cast(*space.roof, Vector3(x, y, z), Vector3(0, 1, 0))) return hit->point.y;
  if (auto hit = cast(*space.roof, Vector3(x, y + 1.5, z), Vector3(0, -1, 0))) return hit->point.y;
  return -1;
}

double Space::wallIntersectDistance(double ox, double oy, double oz, double px, double py, double pz) {
  const SpaceState& space = state();
  if (!space.walls) return -1;
  // The ray starts at o with direction (o - p) and returns the hit's distance; -1 when there is no
  // wall group or no hit.
  if (auto hit = cast(*space.walls, Vector3(ox, oy, oz), Vector3(ox - px, oy - py, oz - pz))) return hit->distance;
  return -1;
}

double Space::distanceWall(double px, double py, double pz) {
  const Vector3& camera = Camera::camera()->position;
  // The probe starts at the camera's x and z, `walloffset` below its height.
  return wallIntersectDistance(camera.x, camera.y - walloffset, camera.z, px, py, pz);
}

double Space::getDistanceBetweenObjs(const engine::Object3D& a, const engine::Object3D& b) {
  return localToWorldObj(a).distanceTo(localToWorldObj(b));
}

double Space::getDistanceBetweenObjs2D(const engine::Object3D& a, const engine::Object3D& b) {
  return Math::vectorDistance(localToWorldObj(a), localToWorldObj(b));
}

double Space::getAngleBetweensObjs(const engine::Object3D& a, const engine::Object3D& b) {
  return Math::getAngleBetweenPoints(localToWorldObj(a), localToWorldObj(b));
}

void Space::objForward(const Pointer& object, double distance, std::optional<double> delay) {
  if (!object) return;
  // The delay is given in seconds and truncated to milliseconds; the delayed call moves without a
  // delay.
  if (delay) {
    later(delayMilliseconds(*delay, DelayRounding::Truncate), object,
          [distance](const Pointer& alive) { objForward(alive, distance); });
    return;
  }
  // Moves along the object's own z axis, so the result follows its current rotation.
  object->translateZ(distance);
}

void Space::objTurn(engine::Object3D& object, double heading) {
  // Cancels any running turn lerp, which would otherwise overwrite this heading on the next
  // `update`.
  removeFrom(state().lerpTurnObjects, object);
  const double h = Math::standardAngle(heading);
  if (isCamera(object)) {
    Camera::setTurn(h);
  } else {
    // A normalized heading of 90 gives rotation.y = (-90 - 180) * degrees, i.e. -270 in radians.
    object.rotation.setY((-h - 180) * degrees);
  }
}

double Space::getObjTurn(const engine::Object3D& object) {
  if (isCamera(object)) return Camera::turn;
  // Inverts `objTurn`'s formula: rotation.y of -270 degrees gives -(-270 + 180) = 90. The result
  // is not normalized.
  return -(object.rotation.y() * 180 / std::numbers::pi + 180);
}

void Space::objPitch(engine::Object3D& object, double value) { object.rotation.setX(-value * degrees); }

void Space::objRoll(engine::Object3D& object, double value) { object.rotation.setZ(-value * degrees); }

void Space::setTurnPitchRoll(engine::Object3D& object, double turn, double pitch, double roll) {
  // Sets the whole rotation in one step with order "YXZ", taking y from 180 - turn.
  object.setRotationFromEuler(engine::Euler(-roll * degrees, (180 - turn) * degrees, -pitch * degrees, "YXZ"));
}

void Space::objMoveAngleSurface(const Pointer& object, double heading, double z) {
  if (!object) return;
  const Vector3 w = localToWorldObj(*object);
  // Always steps 2 units toward the heading; `z` is the height above the ground at the new spot.
  const engine::Vector2 p = Math::vectorMoveFoward(w.x, w.y, heading, 2);
  worldToLocalSurfaceObj(object, p.x, p.y, z);
}

void Space::objForwardSurface(engine::Object3D& object, double distance, double height) {
  object.translateZ(distance);
  // After the move, the height is snapped to the ground under the new x and z plus `height`.
  object.position.y = localIntersectSurface(object.position.x, object.position.z) + height;
}

void Space::objLeftRightSurface(engine::Object3D& object, double distance, double height) {
  object.translateX(distance);
  // The same as `objForwardSurface`, but along the object's own x axis.
  object.position.y = localIntersectSurface(object.position.x, object.position.z) + height;
}

engine::Vector2 Space::getPlaceBeforeCameraPos(double distance, std::optional<double> offset) {
  const double t = Camera::turn;
  const Vector3 c = localToWorldObj(*Camera::camera());
  // A point `distance` ahead along the camera's heading, then `offset` sideways along heading +
  // 90, in world x and y.
  engine::Vector2 p = Math::vectorMoveFoward(c.x, c.y, t, distance);
  if (offset) p = Math::vectorMoveFoward(p.x, p.y, t + 90, *offset);
  return p;
}

void Space::placeBeforeCamera(const Pointer& object, double distance, std::optional<double> offset,
                              std::optional<double> time) {
  if (!object) return;
  const engine::Vector2 p = getPlaceBeforeCameraPos(distance, offset);
  // With a time the object glides there at ground height 0 over `time` seconds; without one it is
  // placed at once.
  if (time) {
    worldToLocalSurfaceObjLerp(object, p.x, p.y, 0.0, *time);
  } else {
    worldToLocalSurfaceObj(object, p.x, p.y, 0);
  }
}

void Space::worldToLocalSurfaceObjLerp(const Pointer& object, double x, double y, double z, double seconds,
                                       std::optional<double> delay) {
  if (!object) return;
  if (delay) {
    later(delayMilliseconds(*delay, DelayRounding::Truncate), object,
          [x, y, z, seconds](const Pointer& alive) { worldToLocalSurfaceObjLerp(alive, x, y, z, seconds); });
    return;
  }
  // The ground height is sampled once, here; the lerp moves in a straight line to it and does not
  // follow the terrain on the way.
  const Vector3 end = worldToLocalSurface(x, y, z);
  ObjectExtra::setInt(*object, ObjectExtra::lerpFromTime, System::currentMilliseconds());
  ObjectExtra::setNumber(*object, ObjectExtra::lerpToTime, seconds);
  // The start is the current scene position. Restarting a lerp on a listed object overwrites these
  // extras, and `addOnce` keeps a single entry.
  ObjectExtra::setVector(*object, ObjectExtra::lerpInitialPos, object->position);
  ObjectExtra::setVector(*object, ObjectExtra::lerpFinalPos, end);
  addOnce(state().lerpObjects, object);
}

void Space::worldToLocalSurfaceOnlyObjLerp(const Pointer& object, double x, double y, double z, double seconds) {
  if (!object) return;
  // Stores world points instead of scene ones. `update` re-grounds the interpolated point every
  // frame, so the object follows the terrain.
  ObjectExtra::setInt(*object, ObjectExtra::lerpSurfaceFromTime, System::currentMilliseconds());
  ObjectExtra::setNumber(*object, ObjectExtra::lerpSurfaceToTime, seconds);
  Vector3 start = localToWorldObj(*object);
  // The start keeps the current world x and y but takes the target height `z`, so only the ground
  // position is interpolated.
  start.z = z;
  ObjectExtra::setVector(*object, ObjectExtra::lerpSurfaceInitialPos, start);
  ObjectExtra::setVector(*object, ObjectExtra::lerpSurfaceFinalPos, Vector3(x, y, z));
  // Leaving the position lerp prevents the two lerps from fighting over the same object.
  removeFrom(state().lerpObjects, *object);
  addOnce(state().lerpObjectsSurface, object);
}

void Space::objForwardLerp(const Pointer& object, double seconds, double distance, std::optional<double> delay,
                           double z) {
  if (!object) return;
  if (delay) {
    // The delay rounds half away from zero and runs on an object timer.
    laterOnObject(delayMilliseconds(*delay, DelayRounding::RoundHalfAway), object,
                  [seconds, distance, z](const Pointer& alive) {
                    objForwardLerp(alive, seconds, distance, std::nullopt, z);
                  });
    return;
  }
  const Vector3 w = localToWorldObj(*object);
  // The heading is read when the move starts, after any delay.
  const engine::Vector2 p = Math::vectorMoveFoward(w.x, w.y, getObjTurn(*object), distance);
  worldToLocalSurfaceObjLerp(object, p.x, p.y, z, seconds);
}

void Space::objMoveAngleSurfaceLerp(const Pointer& object, double heading, double distance,
                                    std::optional<double> delay) {
  if (!object) return;
  if (delay) {
    laterOnObject(delayMilliseconds(*delay, DelayRounding::RoundHalfAway), object,
                  [heading, distance](const Pointer& alive) { objMoveAngleSurfaceLerp(alive, heading, distance); });
    return;
  }
  const Vector3 w = localToWorldObj(*object);
  const engine::Vector2 p = Math::vectorMoveFoward(w.x, w.y, heading, distance);
  // Always a 0.1-second glide at ground height 0.
  worldToLocalSurfaceObjLerp(object, p.x, p.y, 0.0, 0.1);
}

void Space::objTurnLerp(const Pointer& object, double heading, double seconds, std::optional<double> delay) {
  // The delayed call comes back through this check, so death during the delay also stops the turn.
  if (!object || Actor::isDead(*object)) return;
  if (delay) {
    later(delayMilliseconds(*delay, DelayRounding::Truncate), object,
          [heading, seconds](const Pointer& alive) { objTurnLerp(alive, heading, seconds); });
    return;
  }
  ObjectExtra::setInt(*object, ObjectExtra::lerpFromTimeTurn, System::currentMilliseconds());
  ObjectExtra::setNumber(*object, ObjectExtra::lerpToTimeTurn, seconds);
  const double c = getObjTurn(*object);
  const double d = Math::standardAngle(heading);
  // Chooses the shorter way round. For c = 10, d = 350: a = 340, b = 20, so the end becomes -10
  // (20 degrees back). For c = 350, d = 10: a = 340, b = 700, and |(350 - 360) - 10| = 20 < 340,
  // so the start becomes -10.
  const double a = std::abs(c - d);
  const double b = std::abs(c - (d - 360));
  double start = c;
  double end = d;
  if (a > b) {
    end = d - 360;
  } else if (std::abs((c - 360) - d) < a) {
    start = c - 360;
  }
  ObjectExtra::setNumber(*object, ObjectExtra::lerpInitialTurn, start);
  ObjectExtra::setNumber(*object, ObjectExtra::lerpFinalTurn, end);
  addOnce(state().lerpTurnObjects, object);
}

void Space::facePointLerp(const Pointer& object, double x, double y) {
  if (!object) return;
  // Flattens the object's world position, so the angle depends only on world x and y.
  Vector3 from = localToWorldObj(*object);
  from.z = 0;
  objTurnLerp(object, Math::getAngleBetweenPoints(from, Vector3(x, y, 0)), 1.0);
}

void Space::faceObjectLerp(const Pointer& object, const Pointer& target, double seconds,
                           std::optional<int64_t> delay) {
  if (!object || !target) return;
  if (delay) {
    // The target is held weakly during the delay; if it is gone when the delay ends, nothing
    // happens.
    laterOnObject(delayMilliseconds(static_cast<double>(*delay), DelayRounding::WholeSeconds), object,
                  [weakTarget = std::weak_ptr<engine::Object3D>(target), seconds](const Pointer& alive) {
                    if (auto aliveTarget = weakTarget.lock()) faceObjectLerp(alive, aliveTarget, seconds);
                  });
    return;
  }
  objTurnLerp(object, getAngleBetweensObjs(*object, *target), seconds);
}

void Space::faceObjectAlways(const Pointer& object, const Pointer& target, std::optional<double> delay) {
  if (!object || !target || Actor::isDead(*object)) return;
  if (delay) {
    laterOnObject(delayMilliseconds(*delay, DelayRounding::RoundHalfAway), object,
                  [weakTarget = std::weak_ptr<engine::Object3D>(target)](const Pointer& alive) {
                    if (auto aliveTarget = weakTarget.lock()) faceObjectAlways(alive, aliveTarget);
                  });
    return;
  }
  // Starts a one-second turn now; `update` then re-aims the object directly every 10th frame.
  faceObjectLerp(object, target, 1);
  auto& faces = state().faceObjects;
  for (auto& entry : faces) {
    // An object already facing something switches to the new target instead of gaining a second
    // entry.
    if (entry.first == object) {
      entry.second = target;
      return;
    }
  }
  faces.emplace_back(object, target);
}

// Stops only the future re-aiming; a turn lerp already running continues.
void Space::faceObjectAlwaysRemove(const engine::Object3D& object) {
  std::erase_if(state().faceObjects, [&](const auto& entry) { return entry.first.get() == &object; });
}

void Space::removeObjectFromLerp(const engine::Object3D& object) { removeFrom(state().lerpObjects, object); }

void Space::worldToLocalSurfaceObjHide(const Pointer& object, double x, double y, double z, double cameradist,
                                       std::optional<double> lerpopacity) {
  if (!object) return;
  // Stores the show distance and optional fade seconds that `updateHiding` reads, then places the
  // object at once.
  ObjectExtra::setNumber(*object, ObjectExtra::cameraDist, cameradist);
  if (lerpopacity) ObjectExtra::setNumber(*object, ObjectExtra::lerpOpacity, *lerpopacity);
  addOnce(state().hideObjects, object);
  worldToLocalSurfaceObj(object, x, y, z);
}

void Space::readdObjFromHide(const Pointer& object) { addOnce(state().hideObjects, object); }

void Space::removeObjFromHide(const engine::Object3D& object) { removeFrom(state().hideObjects, object); }

void Space::updateHiding() {
  auto& hidden = state().hideObjects;
  if (hidden.empty()) return;
  const Vector3 player = localToWorldObj(*Camera::camera());
  for (size_t i = hidden.size(); i-- > 0;) {
    // The list can shrink during the loop (entries removed by calls made from it), so stale
    // indices are skipped.
    if (i >= hidden.size()) continue;
    // A copy of the pointer keeps the object alive even if its entry is erased.
    const Pointer object = hidden[i];
    if (!object) {
      hidden.erase(hidden.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    const Vector3 place = localToWorldObj(*object);
    // A square test, not a circle: with distance 5, the player at (3, 4) from the object is near.
    // A missing distance reads 0, which means near only at the exact spot.
    const double distance = ObjectExtra::getNumber(*object, ObjectExtra::cameraDist).value_or(0);
    const bool near = std::abs(player.x - place.x) <= distance && std::abs(player.y - place.y) <= distance;
    // A highlight copy shows only while its highlight is on; everything else whenever it is near.
    const bool show = near && BaseObject::highlightOn(*object).value_or(true);
    if (object->visible && !show) {
      object->visible = false;
    } else if (!object->visible && show) {
      const double fade = ObjectExtra::getNumber(*object, ObjectExtra::lerpOpacity).value_or(0);
      // Without a positive fade time the object appears at once; otherwise the Texture opacity
      // lerp fades it in.
      if (!(fade > 0)) {
        object->visible = true;
      } else {
        Texture::getInitialOpacity(*object);
        Texture::opacityLerp(object, fade);
      }
    }
  }
}

void Space::update() {
  SpaceState& space = state();

  auto& positions = space.lerpObjects;
  for (size_t i = positions.size(); i-- > 0;) {
    if (i >= positions.size()) continue;
    const Pointer object = positions[i];
    if (!object) {
      positions.erase(positions.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    const double t = lerpProgress(*object, ObjectExtra::lerpFromTime, ObjectExtra::lerpToTime);
    // Missing endpoints fall back to the current position, which leaves the object where it is.
    const Vector3 start = ObjectExtra::getVector(*object, ObjectExtra::lerpInitialPos).value_or(object->position);
    const Vector3 end = ObjectExtra::getVector(*object, ObjectExtra::lerpFinalPos).value_or(object->position);
    if (t < 1) {
      // E.g. start y 0, end y 10, t = 0.25 places y at 2.5.
      object->position.set(start.x + t * (end.x - start.x), start.y + t * (end.y - start.y),
                           start.z + t * (end.z - start.z));
    } else {
      // Snaps exactly to the end, because t can pass 1 between frames.
      object->position.copy(end);
      positions.erase(positions.begin() + static_cast<ptrdiff_t>(i));
    }
  }

  auto& surfaces = space.lerpObjectsSurface;
  for (size_t i = surfaces.size(); i-- > 0;) {
    if (i >= surfaces.size()) continue;
    const Pointer object = surfaces[i];
    if (!object) {
      surfaces.erase(surfaces.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    const double t = lerpProgress(*object, ObjectExtra::lerpSurfaceFromTime, ObjectExtra::lerpSurfaceToTime);
    const Vector3 start = ObjectExtra::getVector(*object, ObjectExtra::lerpSurfaceInitialPos).value_or(Vector3());
    const Vector3 end = ObjectExtra::getVector(*object, ObjectExtra::lerpSurfaceFinalPos).value_or(start);
    // Completion also goes through `worldToLocalSurfaceObj`, so the final height is taken from the
    // ground under the end point.
    if (t >= 1) {
      surfaces.erase(surfaces.begin() + static_cast<ptrdiff_t>(i));
      worldToLocalSurfaceObj(object, end.x, end.y, end.z);
    } else {
      worldToLocalSurfaceObj(object, start.x + t * (end.x - start.x), start.y + t * (end.y - start.y),
                             start.z + t * (end.z - start.z));
    }
  }

  auto& turns = space.lerpTurnObjects;
  for (size_t i = turns.size(); i-- > 0;) {
    if (i >= turns.size()) continue;
    const Pointer object = turns[i];
    if (!object) {
      turns.erase(turns.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    const double t = lerpProgress(*object, ObjectExtra::lerpFromTimeTurn, ObjectExtra::lerpToTimeTurn);
    const double start = ObjectExtra::getNumber(*object, ObjectExtra::lerpInitialTurn).value_or(0);
    const double end = ObjectExtra::getNumber(*object, ObjectExtra::lerpFinalTurn).value_or(start);
    if (t >= 1) {
      turns.erase(turns.begin() + static_cast<ptrdiff_t>(i));
      // `objTurn` sets the final heading and normalizes it.
      objTurn(*object, end);
    } else {
      const double v = start + t * (end - start);
      // Cameras get their heading set directly and refreshed mid-lerp, matching the camera branch
      // of `objTurn`.
      if (isCamera(*object)) {
        Camera::turn = v;
        Camera::updateCamera();
      } else {
        object->rotation.setY((-v - 180) * degrees);
      }
    }
  }

  // Highlight copies take their objects' new places before anything is hidden by distance.
  BaseObject::followPositions();

  // Checked before the count rises, so frame 0 runs this and the ambient step too.
  if (framecount % 10 == 0) {
    updateHiding();
    // A copy: a turn below never changes the map, but a listener of a future kind might.
    const auto faces = space.faceObjects;
    for (const auto& [object, target] : faces) {
      // Skips invisible objects and objects still turning by lerp, which this snap would otherwise
      // override.
      if (!object || !target || !object->visible || contains(space.lerpTurnObjects, *object)) continue;
      objTurn(*object, getAngleBetweensObjs(*object, *target));
    }
  }

  if (framecount % 100 == 0 && Time::ambient && space.scene) {
    const std::shared_ptr<engine::Color> colour = Time::ambient->color;
    space.scene->traverse([&colour](engine::Object3D& node) {
      // Only nodes carrying the ambient extra are touched, and only through their first child's
      // single material; list materials are skipped.
      if (!node.extra.contains(ObjectExtra::ambient) || node.children().empty()) return;
      const engine::Object3D& first = *node.children().front();
      if (first.material.isNull() || first.material.isList()) return;
      // Assigns the shared colour pointer, so the material shares the light's Color object rather
      // than copying its value.
      first.material.single()->color = colour;
    });
  }

  ++framecount;
}

const std::vector<Pointer>& Space::lerpObjects() { return state().lerpObjects; }
const std::vector<Pointer>& Space::lerpObjectsSurface() { return state().lerpObjectsSurface; }
const std::vector<Pointer>& Space::lerpTurnObjects() { return state().lerpTurnObjects; }
const std::vector<Pointer>& Space::hideObjects() { return state().hideObjects; }
const std::vector<std::pair<Pointer, Pointer>>& Space::faceObjects() { return state().faceObjects; }
const std::shared_ptr<engine::Scene>& Space::scene() { return state().scene; }
const Pointer& Space::surfaceGroup() {
  // Returns the shared null pointer before `init` or after `reset`.
  return state().surfaces.empty() ? nullPointer() : state().surfaces.front().group;
}
const Pointer& Space::wallGroup() { return state().walls ? state().walls->group : nullPointer(); }
const Pointer& Space::roofGroup() { return state().roof ? state().roof->group : nullPointer(); }

}  // namespace terravox
