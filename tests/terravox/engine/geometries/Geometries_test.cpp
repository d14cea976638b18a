/*
 * Tests for the plane, box and sphere geometries: their parameters, attribute contents, index
 * type, groups and the winding of each triangle. The helpers read buffer attributes into doubles
 * and pick xyz triples. They also rebuild each indexed triangle's edge cross product and centroid,
 * so the way a triangle faces is checked by the sign of dot products rather than by exact
 * vertices. The sphere tests trace how segment counts are floored and raised, how a negative
 * radius turns triangles inward, and what a zero radius does to normals.
 */
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "platform/Value.h"
#include "terravox/engine/geometries/BoxGeometry.h"
#include "terravox/engine/geometries/PlaneGeometry.h"
#include "terravox/engine/geometries/SphereGeometry.h"

namespace terravox::engine {
namespace {

using platform::Value;
using platform::ValueMap;

// Every element of a named attribute (or the index) as doubles.
std::vector<double> elements(const BaseBufferAttribute& attribute) {
  // Reads every element through numberAt, so Float32 and Uint16 arrays both come back as doubles.
  const auto& array = attribute.array();
  std::vector<double> values(array.length());
  for (size_t i = 0; i < values.size(); ++i) values[i] = array.numberAt(i);
  return values;
}

std::vector<double> attribute(const BufferGeometry& geometry, const std::string& name) {
  return elements(*geometry.getAttribute(name));
}

// Takes the triple at an item index, which assumes an item size of 3.
glm::dvec3 item(const std::vector<double>& values, size_t index) {
  return {values[3 * index], values[3 * index + 1], values[3 * index + 2]};
}

// For each triangle, the cross product of its edges (its front face's direction by winding) and its centroid.
struct Triangle {
  glm::dvec3 facing;
  glm::dvec3 centroid;
};

// Takes the index three entries at a time; a trailing group of fewer than three is ignored. The
// facing vector (b - a) × (c - a) points to the side from which a, b, c run counter-clockwise.
std::vector<Triangle> triangles(const BufferGeometry& geometry) {
  const auto positions = attribute(geometry, "position");
  const auto index = elements(*geometry.getIndex());
  std::vector<Triangle> result;
  for (size_t i = 0; i + 2 < index.size(); i += 3) {
    const glm::dvec3 a = item(positions, static_cast<size_t>(index[i]));
    const glm::dvec3 b = item(positions, static_cast<size_t>(index[i + 1]));
    const glm::dvec3 c = item(positions, static_cast<size_t>(index[i + 2]));
    result.push_back({glm::cross(b - a, c - a), (a + b + c) / 3.0});
  }
  return result;
}

TEST(PlaneGeometry, TheWorldsGroundPlane) {
  PlaneGeometry plane(2000, 2000);
  EXPECT_EQ(plane.type, "PlaneGeometry");
  EXPECT_EQ(*plane.parameters,
            (ValueMap{{"width", 2000.0}, {"height", 2000.0}, {"widthSegments", 1}, {"heightSegments", 1}}));
  // The 2000 plane spans ±1000 in x and y at z = 0, with rows running from top left.
  EXPECT_EQ(attribute(plane, "position"),
            (std::vector<double>{-1000, 1000, 0, 1000, 1000, 0, -1000, -1000, 0, 1000, -1000, 0}));
  EXPECT_EQ(attribute(plane, "normal"), (std::vector<double>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
  EXPECT_EQ(attribute(plane, "uv"), (std::vector<double>{0, 1, 1, 1, 0, 0, 1, 0}));
  // For triangle 0, 2, 1: b - a = (0, -2000, 0) and c - a = (2000, 0, 0), whose cross product has
  // z = +4e6, so it faces +z.
  EXPECT_EQ(elements(*plane.getIndex()), (std::vector<double>{0, 2, 1, 2, 3, 1}));
  EXPECT_EQ(plane.getIndex()->type, "Uint16BufferAttribute");
  EXPECT_EQ(plane.getAttribute("position")->type, "Float32BufferAttribute");
  EXPECT_EQ(plane.getAttribute("uv")->itemSize(), 2);
  EXPECT_TRUE(plane.groups.empty());
  for (const Triangle& triangle : triangles(plane)) EXPECT_GT(triangle.facing.z, 0);
}

TEST(BoxGeometry, SixFacesWithTheirGroupsAndOutwardNormals) {
  BoxGeometry box(5, 5, 5);
  EXPECT_EQ(box.type, "BoxGeometry");
  EXPECT_EQ(*box.parameters, (ValueMap{{"width", 5.0},
                                       {"height", 5.0},
                                       {"depth", 5.0},
                                       {"widthSegments", 1},
                                       {"heightSegments", 1},
                                       {"depthSegments", 1}}));
  const auto positions = attribute(box, "position");
  const auto normals = attribute(box, "normal");
  const auto uvs = attribute(box, "uv");
  // 24 vertices are 6 faces of 4 corners each; 36 indices are 6 faces × 2 triangles × 3.
  ASSERT_EQ(positions.size(), 24u * 3);
  ASSERT_EQ(box.getIndex()->count(), 36u);
  EXPECT_EQ(box.getIndex()->type, "Uint16BufferAttribute");
  // After building, groupStart and numberOfVertices hold the totals of 36 indices and 24 vertices.
  EXPECT_EQ(box.groupStart, 36);
  EXPECT_EQ(box.numberOfVertices, 24);

  ASSERT_EQ(box.groups.size(), 6u);
  for (int64_t face = 0; face < 6; ++face) {
    EXPECT_EQ(box.groups[static_cast<size_t>(face)].start, 6 * face);
    EXPECT_EQ(box.groups[static_cast<size_t>(face)].count, 6);
    EXPECT_EQ(box.groups[static_cast<size_t>(face)].materialIndex, face);
  }

  // The first vertex is the (+2.5, +2.5, +2.5) corner, half of size 5, with uv (0, 1).
  EXPECT_EQ(item(positions, 0), glm::dvec3(2.5, 2.5, 2.5));
  EXPECT_EQ(uvs[0], 0);
  EXPECT_EQ(uvs[1], 1);

  // Faces in the order +x, -x, +y, -y, +z, -z: four vertices each on the face's plane with the face's axis as normal.
  const glm::dvec3 axes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (size_t face = 0; face < 6; ++face) {
    for (size_t corner = 0; corner < 4; ++corner) {
      const size_t vertex = 4 * face + corner;
      EXPECT_EQ(item(normals, vertex), axes[face]) << face;
      EXPECT_EQ(glm::dot(item(positions, vertex), axes[face]), 2.5) << face;
    }
  }
  // Every triangle's front faces out of the box.
  const auto faces = triangles(box);
  for (size_t i = 0; i < faces.size(); ++i) {
    // Triangles come two per face in face order, so i / 2 is the face. A positive dot of the
    // facing vector with the centroid means it points away from the box's centre.
    EXPECT_GT(glm::dot(faces[i].facing, axes[i / 2]), 0) << i;
    EXPECT_GT(glm::dot(faces[i].facing, faces[i].centroid), 0) << i;
  }
}

TEST(SphereGeometry, TheSkyDomeSphere) {
  SphereGeometry sphere(-1000, 32, 15);
  EXPECT_EQ(sphere.type, "SphereGeometry");
  // The segment counts are stored as doubles; phiLength is 2π and thetaLength is π.
  EXPECT_EQ(*sphere.parameters, (ValueMap{{"radius", -1000.0},
                                          {"widthSegments", 32.0},
                                          {"heightSegments", 15.0},
                                          {"phiStart", 0},
                                          {"phiLength", 6.283185307179586},
                                          {"thetaStart", 0},
                                          {"thetaLength", 3.141592653589793}}));
  // 528 = (32 + 1) × (15 + 1) vertices, and 896 = 2 × 32 × (15 − 1) triangles, since the pole rows
  // give one triangle per segment.
  EXPECT_EQ(sphere.getAttribute("position")->count(), 528u);
  EXPECT_EQ(sphere.getIndex()->count(), 896u * 3);
  EXPECT_EQ(sphere.getIndex()->type, "Uint16BufferAttribute");
  EXPECT_TRUE(sphere.groups.empty());

  // A negative radius mirrors the positions, so the triangles face the centre while the normals face away from it.
  const auto positions = attribute(sphere, "position");
  const auto normals = attribute(sphere, "normal");
  for (size_t i = 0; i < 528; ++i) {
    const glm::dvec3 normal = item(normals, i);
    EXPECT_NEAR(glm::length(normal), 1, 1e-6) << i;
    // For a unit normal, a dot above 999 with a position of length 1000 means the normal runs
    // nearly along that position.
    EXPECT_GT(glm::dot(normal, item(positions, i)), 999) << i;
  }
  for (const Triangle& triangle : triangles(sphere)) EXPECT_LT(glm::dot(triangle.facing, triangle.centroid), 0);
}

TEST(SphereGeometry, PoleRowsAndOutwardTriangles) {
  const double radius = 7;
  SphereGeometry sphere(radius, 32, 15);
  const auto positions = attribute(sphere, "position");
  const auto uvs = attribute(sphere, "uv");
  // There are 32 segments plus 1, so the seam column appears twice in each row.
  const size_t rowLength = 33;
  for (size_t ix = 0; ix < rowLength; ++ix) {
    const glm::dvec3 top = item(positions, ix);
    EXPECT_NEAR(top.x, 0, 1e-12);
    EXPECT_EQ(top.y, radius);
    EXPECT_NEAR(top.z, 0, 1e-12);
    // The top row's u is shifted by half a segment, so ix 0 gives 0.5/32 = 0.015625; the bottom
    // row is shifted by minus half. v is 1 on top and 0 at the bottom.
    EXPECT_FLOAT_EQ(uvs[2 * ix], static_cast<float>(ix / 32.0 + 0.5 / 32));
    EXPECT_EQ(uvs[2 * ix + 1], 1);

    const size_t last = 15 * rowLength + ix;
    const glm::dvec3 bottom = item(positions, last);
    EXPECT_NEAR(bottom.x, 0, 1e-5);
    EXPECT_EQ(bottom.y, -radius);
    EXPECT_NEAR(bottom.z, 0, 1e-5);
    EXPECT_FLOAT_EQ(uvs[2 * last], static_cast<float>(ix / 32.0 - 0.5 / 32));
    EXPECT_EQ(uvs[2 * last + 1], 0);
  }
  const auto normals = attribute(sphere, "normal");
  // 6.99 sits just under the radius of 7, so each normal must point outward along its position.
  for (size_t i = 0; i < 528; ++i) EXPECT_GT(glm::dot(item(normals, i), item(positions, i)), 6.99) << i;
  for (const Triangle& triangle : triangles(sphere)) EXPECT_GT(glm::dot(triangle.facing, triangle.centroid), 0);
}

TEST(SphereGeometry, SegmentCountsAreFlooredAndRaised) {
  struct Case {
    double widthSegments, heightSegments;
    size_t vertices, triangles;
  };
  // Width 2 and height 1 are raised to 3 × 2, giving 4 × 3 = 12 vertices and 2 × 3 × 1 = 6
  // triangles; width 32.9 is floored to 32, giving 33 × 16 vertices.
  const Case cases[] = {
      {2, 1, 4 * 3, 2 * 3 * 1},          // raised to 3 x 2
      {32.9, 15, 33 * 16, 2 * 32 * 14},  // floored to 32
      {16, 8, 17 * 9, 2 * 16 * 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widthSegments);
    SphereGeometry sphere(20000, c.widthSegments, c.heightSegments);
    EXPECT_EQ(sphere.getAttribute("position")->count(), c.vertices);
    EXPECT_EQ(sphere.getIndex()->count(), 3 * c.triangles);
    // Parameters keep the counts as passed, such as 32.9 or 2, not the floored or raised ones.
    EXPECT_EQ(sphere.parameters->at("widthSegments"), Value(c.widthSegments));
    EXPECT_EQ(sphere.parameters->at("heightSegments"), Value(c.heightSegments));
    EXPECT_EQ(sphere.getIndex()->type, "Uint16BufferAttribute");
  }
}

TEST(SphereGeometry, AZeroRadiusGivesNormalsThatAreNotNumbers) {
  // With radius 0 every position is at the origin, and the first normal comes out as NaN.
  SphereGeometry sphere(0, 3, 2);
  const auto normals = attribute(sphere, "normal");
  EXPECT_TRUE(std::isnan(normals[0]));
}

}  // namespace
}  // namespace terravox::engine
