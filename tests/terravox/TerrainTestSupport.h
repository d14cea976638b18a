#pragma once

// Small generated terrains for the game layer's tests: flat pieces, walls and bumpy indexed grids, under one group
// as the world assembly's terrain would be, with the brute-force answers of the ground, roof and wall probes
// computed by the engine's own ray caster over the pieces.

#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/PickingTestSupport.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/core/Raycaster.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/objects/Group.h"
#include "terravox/engine/objects/Mesh.h"

namespace terravox_test {

namespace engine = terravox::engine;

inline std::shared_ptr<engine::Material> materialWithSide(int side) {
  auto material = std::make_shared<engine::MeshBasicMaterial>();
  material->side = side;
  return material;
}

// A horizontal rectangle at height y facing up, from (x0, z0) to (x1, z1).
inline std::shared_ptr<engine::Mesh> flatPiece(const std::string& name, double y, double x0, double x1, double z0,
                                              double z1) {
  auto mesh = std::make_shared<engine::Mesh>(
      geometryOf({{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}}, {0, 1, 2, 0, 2, 3}),
      materialWithSide(engine::FrontSide));
  mesh->name = name;
  return mesh;
}

// A vertical rectangle in the plane x = x, seen from both sides.
inline std::shared_ptr<engine::Mesh> wallPiece(const std::string& name, double x, double y0, double y1, double z0,
                                              double z1) {
  auto mesh = std::make_shared<engine::Mesh>(
      geometryOf({{x, y0, z0}, {x, y1, z0}, {x, y1, z1}, {x, y0, z1}}, {0, 1, 2, 0, 2, 3}),
      materialWithSide(engine::DoubleSide));
  mesh->name = name;
  return mesh;
}

// An indexed grid of cells x cells quads over [0, size]^2 with random heights in [0, bump].
inline std::shared_ptr<engine::Mesh> bumpyPiece(const std::string& name, int cells, double size, double bump,
                                               int side, std::mt19937& random) {
  std::uniform_real_distribution<double> height(0, bump);
  std::vector<engine::Vector3> points;
  for (int i = 0; i <= cells; ++i) {
    for (int j = 0; j <= cells; ++j) points.emplace_back(size * j / cells, height(random), size * i / cells);
  }
  std::vector<double> index;
  const auto at = [cells](int i, int j) { return static_cast<double>(i * (cells + 1) + j); };
  for (int i = 0; i < cells; ++i) {
    for (int j = 0; j < cells; ++j) {
      index.insert(index.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  auto mesh = std::make_shared<engine::Mesh>(geometryOf(points, index), materialWithSide(side));
  mesh->name = name;
  return mesh;
}

// The first hit of the ray caster on the direct children of `group`, ray as given (not normalised).
inline std::optional<engine::Intersection> firstHit(const engine::Object3D& group, const engine::Vector3& origin,
                                                    const engine::Vector3& direction) {
  engine::Raycaster raycaster;
  raycaster.set(origin, direction);
  const auto hits = raycaster.intersectObjects(group.children(), false);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

// The ground height by three downward rays from 0.3, 10.3 and 20.3 above the camera's height, or 0.
inline double bruteForceGround(const engine::Object3D& group, double x, double z, double cameraHeight) {
  for (int i = 0; i < 3; ++i) {
    if (auto hit = firstHit(group, engine::Vector3(x, cameraHeight + 0.3 + 10 * i, z), engine::Vector3(0, -1, 0))) {
      return hit->point().y;
    }
  }
  return 0;
}

}  // namespace terravox_test
