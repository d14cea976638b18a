/*
 * Deep-copies nothing itself but gathers and orders ray hits: intersectObjects feeds each listed
 * node to intersectObject4, which lets layer-matching nodes append their own hits and descends
 * into children, then sorts the shared list by distance; threshold reads the per-kind tolerances
 * the constructor seeds into params.
 */
#include "terravox/engine/core/Raycaster.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {

// Line and Points start with the integer threshold 1, which threshold() widens to 1.0; the other
// kinds start with empty settings.
Raycaster::Raycaster()
    : params{{"Mesh", platform::ValueMap{}},
             {"Line", platform::ValueMap{{"threshold", 1}}},
             {"LOD", platform::ValueMap{}},
             {"Points", platform::ValueMap{{"threshold", 1}}},
             {"Sprite", platform::ValueMap{}}} {}

void Raycaster::set(const Vector3& origin, const Vector3& direction) {
  ray.set(origin, direction);
}

std::vector<Intersection> Raycaster::intersectObjects(std::span<const std::shared_ptr<Object3D>> objects,
                                                      bool recursive) const {
  std::vector<Intersection> intersects;
  for (const std::shared_ptr<Object3D>& object : objects) {
    // Null entries in the span are skipped.
    if (object) intersectObject4(*object, *this, intersects, recursive);
  }
  // A stable sort with a strict ordering: equal distances keep their order and NaN distances go last, where a
  // comparator that never answers "equal" would break the sort.
  std::stable_sort(intersects.begin(), intersects.end(), [](const Intersection& a, const Intersection& b) {
    const double first = a.distance();
    const double second = b.distance();
    // Trace: a NaN and b 3 gives false, a 3 and b NaN gives true, so NaN hits sink to the end; two
    // NaNs compare false both ways and keep their order.
    if (std::isnan(first)) return false;
    return std::isnan(second) || first < second;
  });
  return intersects;
}

void Raycaster::intersectObject4(Object3D& object, const Raycaster& raycaster, std::vector<Intersection>& intersects,
                                 bool recursive) {
  if (object.layers.test(raycaster.layers)) object.raycast(raycaster, intersects);
  if (!recursive) return;
  const std::vector<Object3D::Pointer>& children = object.children();
  // The size is read again on each pass, so children a test appends are still visited.
  for (size_t i = 0; i < children.size(); ++i) {
    // Held for the visit, in case a kind's test changes the tree.
    const Object3D::Pointer child = children[i];
    intersectObject4(*child, raycaster, intersects, true);
  }
}

int Raycaster::ascSort(const Intersection& a, const Intersection& b) {
  // Trace: distances 2 and 5 give -3, so -1; equal distances give 0, so 1; a NaN difference fails
  // the comparison, so -1.
  return a.distance() - b.distance() >= 0 ? 1 : -1;
}

double Raycaster::threshold(const std::string& kind) const {
  const platform::Value* settings = params.find(kind);
  const platform::Value* value =
      settings != nullptr && settings->isMap() ? settings->asMap().find("threshold") : nullptr;
  if (value == nullptr || !value->isNumber()) {
    throw std::invalid_argument("Raycaster.params[\"" + kind + "\"][\"threshold\"] must be a number");
  }
  return value->isInt() ? static_cast<double>(value->asInt()) : value->asDouble();
}

}  // namespace terravox::engine
