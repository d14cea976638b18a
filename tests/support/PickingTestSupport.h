/*
 * Builds geometry and rays for picking tests. Points become a three-component float attribute set
 * as "position", optionally indexed. `pick` casts one normalized ray at a single node through the
 * engine's Raycaster, and `rayTriangle` gives a double-precision reference distance to compare
 * with the engine's hits.
 */
#pragma once

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Float32BufferAttribute.h"
#include "terravox/engine/core/Intersection.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/core/Raycaster.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox_test {

namespace engine = terravox::engine;

// A float "position" attribute (or any three-component attribute) over the points.
inline std::shared_ptr<engine::Float32BufferAttribute> pointAttribute(const std::vector<engine::Vector3>& points) {
  // Interleaved x, y, z: point i fills elements 3i to 3i+2, so point 1 fills elements 3 to 5.
  terravox_gl::Float32Array array(points.size() * 3);
  for (size_t i = 0; i < points.size(); ++i) {
    array[3 * i] = points[i].x;
    array[3 * i + 1] = points[i].y;
    array[3 * i + 2] = points[i].z;
  }
  return std::make_shared<engine::Float32BufferAttribute>(std::move(array), 3);
}

inline std::shared_ptr<engine::BufferGeometry> geometryOf(const std::vector<engine::Vector3>& points,
                                                          const std::vector<double>& index = {}) {
  auto geometry = std::make_shared<engine::BufferGeometry>();
  geometry->setAttribute("position", pointAttribute(points));
  // An empty index leaves the geometry non-indexed.
  if (!index.empty()) geometry->setIndex(index);
  return geometry;
}

inline std::vector<engine::Intersection> pick(const engine::Object3D::Pointer& node, const engine::Vector3& origin,
                                              const engine::Vector3& direction,
                                              engine::Raycaster raycaster = engine::Raycaster()) {
  // Normalizes a copy, so the caller's direction is left unchanged; the Raycaster is taken by
  // value, so a configured one can be passed in without being altered.
  raycaster.set(origin, engine::Vector3(direction).normalize());
  return raycaster.intersectObjects(std::vector<engine::Object3D::Pointer>{node}, false);
}

// Moller-Trumbore in double, edges included: the distance along the unit direction, or nothing. With `cull`, a
// triangle whose counter-clockwise side faces away from the ray is missed.
inline std::optional<double> rayTriangle(const glm::dvec3& origin, const glm::dvec3& direction, const glm::dvec3& a,
                                         const glm::dvec3& b, const glm::dvec3& c, bool cull) {
  const glm::dvec3 edge1 = b - a;
  const glm::dvec3 edge2 = c - a;
  const glm::dvec3 p = glm::cross(direction, edge2);
  const double det = glm::dot(edge1, p);
  // det is negative when the ray runs along the triangle's counter-clockwise normal. Culling
  // rejects that case and the parallel det of 0; without culling, only parallel rays miss.
  // Example: origin (0.25, 0.25, -1), direction (0, 0, 1), a (0,0,0), b (1,0,0), c (0,1,0) give
  // det -1, so the triangle is culled; without cull, u = 0.25, v = 0.25 and t = 1.
  if (cull ? det <= 0 : det == 0) return std::nullopt;
  const double inverse = 1 / det;
  const glm::dvec3 s = origin - a;
  const double u = glm::dot(s, p) * inverse;
  // Strict comparisons keep u = 0, u = 1 and u + v = 1, so edges and corners count as hits.
  if (u < 0 || u > 1) return std::nullopt;
  const glm::dvec3 q = glm::cross(s, edge1);
  const double v = glm::dot(direction, q) * inverse;
  if (v < 0 || u + v > 1) return std::nullopt;
  const double t = glm::dot(edge2, q) * inverse;
  // A hit at the origin itself (t = 0) is kept; only hits behind the origin are dropped.
  if (t < 0) return std::nullopt;
  return t;
}

}  // namespace terravox_test
