#pragma once

#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/core/Intersection.h"
#include "terravox/engine/core/Layers.h"
#include "terravox/engine/math/Ray.h"

namespace terravox::engine {

class Camera;
class Object3D;
class Vector2;
class Vector3;

// Finds what a ray hits. It holds a ray in world space, walks a list of nodes (optionally with all their
// descendants), lets each node whose layers it shares test itself (`Object3D::raycast`) and returns the hits
// sorted by distance. The game layer keeps one per use: for taps it aims it from the camera through the tapped
// point and tests the scene; for ground, wall and roof probes it sets an origin and a direction and tests the
// children of one group, using the first hit.
class Raycaster {
 public:
  Raycaster();

  // The ray in world space: unit length after setFromCamera, as given after set.
  Ray ray;
  // Hits nearer or farther than these are dropped by the node tests.
  double near = 0;
  double far = std::numeric_limits<double>::infinity();
  // Only nodes whose layers share a bit with these test themselves.
  Layers layers;
  // Per-kind settings of the node tests: {"Mesh": {}, "Line": {"threshold": 1}, "LOD": {}, "Points":
  // {"threshold": 1}, "Sprite": {}}. The thresholds are distances in world units.
  platform::ValueMap params;
  // The camera of the last setFromCamera, which sprites turn towards; null until then (sprites are then skipped).
  std::shared_ptr<Camera> camera;

  // Copies both into the ray; the direction is not normalised.
  void set(const Vector3& origin, const Vector3& direction);
  // The ray from the camera's world position through `coords` (normalised device coordinates, -1..1, y up),
  // unprojected at depth 0.5; remembers the camera. The camera's matrices must be current.
  // Defined in cameras/Camera.cpp.
  void setFromCamera(const Vector2& coords, std::shared_ptr<Camera> camera);

  // The hits on the listed nodes (and, when recursive, on all their descendants), nearest first. Hits at equal
  // distance keep the order in which they were found; a NaN distance sorts last. A new list on every call.
  std::vector<Intersection> intersectObjects(std::span<const std::shared_ptr<Object3D>> objects, bool recursive) const;
  // One step of intersectObjects: tests `object` when its layers share a bit with the raycaster's, then, when
  // recursive, its children in order, whether or not the node itself was tested. Visibility is not looked at.
  static void intersectObject4(Object3D& object, const Raycaster& raycaster, std::vector<Intersection>& intersects,
                               bool recursive);
  // 1 when a is at least as far as b, else -1 (never 0).
  static int ascSort(const Intersection& a, const Intersection& b);

  // params[kind]["threshold"] as a number. Throws std::invalid_argument when it is missing or not a number.
  double threshold(const std::string& kind) const;
};

}  // namespace terravox::engine
