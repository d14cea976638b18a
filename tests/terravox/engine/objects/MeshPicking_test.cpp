// Mesh picking against a brute-force reference: every triangle the mesh's rules select, moved to world space and
// tested with a separately written ray/triangle test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "support/MathTestSupport.h"
#include "support/PickingTestSupport.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/objects/Mesh.h"

namespace terravox::engine {
namespace {

using terravox_test::RandomSource;
using terravox_test::toGlm;

// The largest int64_t, used as the end of a range when a start plus a count would overflow.
constexpr int64_t noLimit = std::numeric_limits<int64_t>::max();

// One brute-force hit: the distance along the ray, and the triangle's three vertex numbers after
// the index lookup, so they can be compared with the reported face.
struct ReferenceHit {
  double distance;
  size_t a, b, c;
};

// Saturating start + count: a count of noLimit from start 3 gives noLimit rather than wrapping to
// a negative end.
int64_t endOf(int64_t start, int64_t count) {
  return count > noLimit - start ? noLimit : start + count;
}

// One random mesh with everything the reference needs to know about it.
struct RandomMesh {
  std::shared_ptr<Mesh> mesh;
  // Read back through the position attribute, so the reference uses the same float-rounded values
  // that the mesh reads.
  std::vector<Vector3> base;                  // local positions, as stored (float)
  std::vector<std::vector<Vector3>> targets;  // morph target values, as stored
  // Copied from the mesh's morphTargetInfluences; empty when the mesh has no morph targets.
  std::vector<double> influences;
  bool relative = false;
  std::vector<size_t> index;  // empty: not indexed
  // In the single-material case this list is cut to one entry, so materials[0] is the mesh's own
  // material.
  std::vector<std::shared_ptr<Material>> materials;
  // True when the mesh got a material list, so that geometry groups pick the triangles and their
  // sides.
  bool materialList = false;

  // World position of a vertex in double precision. Absolute targets add weight * (target - base),
  // relative ones add weight * target; e.g. base z 0, absolute target z 2 and weight 0.5 give z 1.
  // Targets with weight 0 are not read. The world matrix is applied with a divide by w.
  glm::dvec3 placed(size_t vertex) const {
    glm::dvec3 p = toGlm(base[vertex]);
    glm::dvec3 offset(0);
    for (size_t t = 0; t < targets.size(); ++t) {
      if (influences[t] == 0) continue;
      const glm::dvec3 value = toGlm(targets[t][vertex]);
      offset += influences[t] * (relative ? value : value - p);
    }
    const glm::dvec4 world = toGlm(mesh->matrixWorld) * glm::dvec4(p + offset, 1);
    return glm::dvec3(world) / world.w;
  }

  // Tests every whole triangle of consecutive corners in [start, end), clamped to [0, count); e.g.
  // start 0, end 5 tests corners 0..2 only. Back-side materials pass the corners reversed, and the
  // last argument is false only for double-sided materials. Hits are returned nearest first.
  std::vector<ReferenceHit> reference(const glm::dvec3& origin, const glm::dvec3& direction) const {
    std::vector<ReferenceHit> hits;
    const BufferGeometry& geometry = *mesh->geometry;
    const size_t count = index.empty() ? base.size() : index.size();
    // Maps a corner to its vertex: through the index when there is one, otherwise the corner
    // itself.
    const auto vertexOf = [&](size_t j) { return index.empty() ? j : index[j]; };
    const auto range = [&](int64_t start, int64_t end, int side) {
      start = std::max<int64_t>(0, start);
      end = std::min<int64_t>(end, static_cast<int64_t>(count));
      for (int64_t j = start; j + 2 < end; j += 3) {
        const size_t a = vertexOf(j), b = vertexOf(j + 1), c = vertexOf(j + 2);
        const glm::dvec3 pa = placed(a), pb = placed(b), pc = placed(c);
        const std::optional<double> t =
            side == BackSide ? terravox_test::rayTriangle(origin, direction, pc, pb, pa, true)
                             : terravox_test::rayTriangle(origin, direction, pa, pb, pc, side != DoubleSide);
        if (t) hits.push_back(ReferenceHit{*t, a, b, c});
      }
    };
    const BufferGeometry::DrawRange& drawRange = geometry.drawRange;
    // Each group whose material index names an entry is cut to the draw range and uses that
    // entry's side. Overlapping groups test a triangle once per group, so it can be hit more than
    // once.
    if (materialList) {
      for (const BufferGeometry::DrawGroup& group : geometry.groups) {
        if (group.materialIndex < 0 || group.materialIndex >= static_cast<int64_t>(materials.size())) continue;
        range(std::max(group.start, drawRange.start),
              std::min(endOf(group.start, group.count), endOf(drawRange.start, drawRange.count)),
              materials[group.materialIndex]->side);
      }
    } else {
      // Without a list the whole draw range is tested with the single material's side.
      range(drawRange.start, endOf(drawRange.start, drawRange.count), materials[0]->side);
    }
    // The picking result is compared entry by entry, so both lists must be in distance order.
    std::sort(hits.begin(), hits.end(), [](const auto& x, const auto& y) { return x.distance < y.distance; });
    return hits;
  }
};

// The round number chooses the features. Even rounds are indexed. Multiples of 3 get two morph
// targets, relative on odd rounds (3, 9, ...). round % 4 == 1 moves the draw start, and round % 8
// == 1 also sets a count. round % 3 == 1 uses a material list. Since round % 3 is 0 or 1, morphs
// and lists never occur together.
RandomMesh makeMesh(RandomSource& random, int round) {
  RandomMesh made;
  const bool indexed = round % 2 == 0;
  const size_t triangles = 4 + static_cast<size_t>(random.uniform(0, 20));
  // Indexed meshes share random vertices, so corners can repeat. Unindexed meshes get three fresh
  // vertices per triangle.
  const size_t vertices = indexed ? 6 + static_cast<size_t>(random.uniform(0, 20)) : 3 * triangles;
  std::vector<Vector3> points;
  for (size_t i = 0; i < vertices; ++i) points.push_back(random.vector(-2, 2));
  auto geometry = std::make_shared<BufferGeometry>();
  geometry->setAttribute("position", terravox_test::pointAttribute(points));
  for (size_t i = 0; i < vertices; ++i)
    made.base.push_back(Vector3().fromBufferAttribute(*geometry->getAttribute("position"), i));
  if (indexed) {
    std::vector<double> list;
    for (size_t i = 0; i < 3 * triangles; ++i) {
      made.index.push_back(static_cast<size_t>(random.uniform(0, static_cast<double>(vertices))));
      list.push_back(static_cast<double>(made.index.back()));
    }
    geometry->setIndex(list);
  }
  // The number of corners the geometry can draw, which bounds the draw range and the groups.
  const size_t count = indexed ? made.index.size() : vertices;

  if (round % 3 == 0) {
    made.relative = round % 2 == 1;
    std::vector<BufferGeometry::AttributePointer> morphs;
    for (int t = 0; t < 2; ++t) {
      std::vector<Vector3> values;
      for (size_t i = 0; i < vertices; ++i) {
        // Relative targets are small offsets. Absolute targets are positions near the base.
        values.push_back(made.relative ? random.vector(-0.5, 0.5)
                                       : Vector3(made.base[i]).add(random.vector(-0.5, 0.5)));
      }
      auto attribute = terravox_test::pointAttribute(values);
      std::vector<Vector3> stored;
      for (size_t i = 0; i < vertices; ++i) stored.push_back(Vector3().fromBufferAttribute(*attribute, i));
      made.targets.push_back(stored);
      morphs.push_back(attribute);
    }
    geometry->morphAttributes.set("position", morphs);
    geometry->morphTargetsRelative = made.relative;
  }
  if (round % 4 == 1) {
    geometry->drawRange.start = static_cast<int64_t>(random.uniform(0, static_cast<double>(count) / 2));
    if (round % 8 == 1) geometry->drawRange.count = static_cast<int64_t>(random.uniform(0, static_cast<double>(count)));
  }
  // Only some rounds compute the bounding box, so picking runs both with one already present and
  // without.
  if (round % 5 == 2) geometry->computeBoundingBox();

  for (int m = 0; m < 3; ++m) {
    auto material = std::make_shared<MeshBasicMaterial>();
    material->side = static_cast<int>(random.uniform(0, 3));
    made.materials.push_back(material);
  }
  made.materialList = round % 3 == 1;
  if (made.materialList) {
    // Groups of any length, some past the end, some naming a material the list lacks.
    for (int g = 0; g < 3; ++g) {
      const int64_t start = static_cast<int64_t>(random.uniform(0, static_cast<double>(count)));
      // The material index can go past the list's last entry (2), which exercises the skip in
      // reference.
      geometry->addGroup(start, static_cast<int64_t>(random.uniform(0, static_cast<double>(count))),
                         static_cast<int64_t>(random.uniform(0, 4)));
    }
    made.mesh = std::make_shared<Mesh>(geometry, MaterialSlot::List(made.materials.begin(), made.materials.end()));
  } else {
    made.materials.resize(1);
    made.mesh = std::make_shared<Mesh>(geometry, made.materials[0]);
  }
  if (!made.targets.empty())
    made.mesh->morphTargetInfluences = std::vector<double>{random.uniform(-1, 1), round % 2 ? 0.0 : 0.7};
  made.influences = made.mesh->morphTargetInfluences.value_or(std::vector<double>());

  made.mesh->position = random.vector(-5, 5);
  made.mesh->quaternion.copy(random.unitQuaternion());
  made.mesh->scale = random.vector(0.5, 2);
  // The world matrix must be current before placed() reads matrixWorld.
  made.mesh->updateMatrixWorld();
  return made;
}

TEST(MeshPicking, MatchesBruteForceOnRandomMeshesAndRays) {
  RandomSource random(7);
  int hitRays = 0;
  for (int round = 0; round < 300; ++round) {
    const RandomMesh made = makeMesh(random, round);
    for (int r = 0; r < 40; ++r) {
      SCOPED_TRACE("round " + std::to_string(round) + " ray " + std::to_string(r));
      // Each ray starts 15 units from the mesh position and aims at a random point within 2 units
      // of it.
      Vector3 origin = random.vector(-1, 1).normalize().multiplyScalar(15).add(made.mesh->position);
      Vector3 direction = Vector3(made.mesh->position).add(random.vector(-2, 2)).sub(origin).normalize();
      const std::vector<Intersection> hits = terravox_test::pick(made.mesh, origin, direction);
      const std::vector<ReferenceHit> expected = made.reference(toGlm(origin), toGlm(direction));
      ASSERT_EQ(hits.size(), expected.size());
      for (size_t i = 0; i < hits.size(); ++i) EXPECT_NEAR(hits[i].distance(), expected[i].distance, 1e-5);
      if (hits.empty()) continue;
      ++hitRays;
      // The nearest triangle, when no other lies at the same distance.
      if (expected.size() == 1 || expected[1].distance - expected[0].distance > 1e-4) {
        const Face& face = *hits[0].face();
        EXPECT_EQ(face.a, static_cast<int64_t>(expected[0].a));
        EXPECT_EQ(face.b, static_cast<int64_t>(expected[0].b));
        EXPECT_EQ(face.c, static_cast<int64_t>(expected[0].c));
        EXPECT_EQ(face.materialIndex, 0);
        const glm::dvec3 point = toGlm(origin) + expected[0].distance * toGlm(direction);
        terravox_test::expectVectorNear(hits[0].point(), point.x, point.y, point.z, 1e-5);
        EXPECT_EQ(hits[0].object(), made.mesh);
      }
    }
  }
  // The rays are aimed at the meshes: most rounds must have tested real hits.
  EXPECT_GT(hitRays, 3000);
}

}  // namespace
}  // namespace terravox::engine
