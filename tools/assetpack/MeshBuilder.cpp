/*
 * Accumulates one skinned triangle mesh as parallel vertex arrays (position, normal, UV, joints,
 * weights) plus one index list per slot, with the slot count fixed at construction. vertex appends
 * one vertex bound wholly to one joint and returns its 16-bit index, and triangle files an index
 * triple under a slot. box, cylinder, ellipsoid and card build shapes from just these two and
 * never share vertices with earlier shapes. Each shape takes the UV rectangle it maps into and the
 * joint its vertices follow.
 */
#include "MeshBuilder.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace assetpack {

namespace {

// A zero vector comes back as straight up instead of dividing by zero.
Vec3 normalised(Vec3 v) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length == 0) return {0, 1, 0};
  return {v.x / length, v.y / length, v.z / length};
}

}  // namespace

// The slot count is fixed here; triangle with a slot outside 0..slots-1 throws std::out_of_range
// through at().
MeshBuilder::MeshBuilder(int slots) : slotIndices(static_cast<std::size_t>(slots)) {}

std::uint16_t MeshBuilder::vertex(Vec3 position, Vec3 normal, double u, double v, int joint) {
  const std::size_t index = vertexCount();
  // Indices stay at or below 65534 so they fit in 16 bits; the vertex that would take index 65535
  // throws.
  if (index >= 65535) throw std::length_error("MeshBuilder: more vertices than 16-bit indices reach");
  normal = normalised(normal);
  // Normals are stored as floats; renormalise in float so a glTF validator sees unit length.
  float n[3] = {static_cast<float>(normal.x), static_cast<float>(normal.y), static_cast<float>(normal.z)};
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  positions.insert(positions.end(),
                   {static_cast<float>(position.x), static_cast<float>(position.y), static_cast<float>(position.z)});
  normals.insert(normals.end(), {n[0] / length, n[1] / length, n[2] / length});
  uvs.insert(uvs.end(), {static_cast<float>(u), static_cast<float>(v)});
  // Weight 1 on the first influence and 0 on the rest, so each vertex follows exactly one joint.
  // The joint is cast to a byte, so values above 255 wrap.
  joints.insert(joints.end(), {static_cast<std::uint8_t>(joint), 0, 0, 0});
  weights.insert(weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
  return static_cast<std::uint16_t>(index);
}

void MeshBuilder::triangle(int slot, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  auto& list = slotIndices.at(static_cast<std::size_t>(slot));
  list.insert(list.end(), {a, b, c});
}

void MeshBuilder::box(Vec3 low, Vec3 high, int slot, UvRect uv, int joint) {
  box(low, high, slot, BoxSides{uv, uv, uv, uv, uv, uv}, joint);
}

// The faces run +z, -z, +x, -x, +y, -y, which is the order sides is read in. Each box adds 24
// vertices and 12 triangles.
void MeshBuilder::box(Vec3 low, Vec3 high, int slot, const BoxSides& sides, int joint) {
  // Six faces, each with its own four corners so that normals stay flat; corners listed counter-clockwise seen
  // from outside.
  const Vec3 c[8] = {{low.x, low.y, low.z},  {high.x, low.y, low.z},  {high.x, high.y, low.z},  {low.x, high.y, low.z},
                     {low.x, low.y, high.z}, {high.x, low.y, high.z}, {high.x, high.y, high.z}, {low.x, high.y, high.z}};
  struct Face {
    int a, b, c, d;
    Vec3 normal;
  };
  const Face faces[6] = {{4, 5, 6, 7, {0, 0, 1}},  {1, 0, 3, 2, {0, 0, -1}}, {5, 1, 2, 6, {1, 0, 0}},
                         {0, 4, 7, 3, {-1, 0, 0}}, {7, 6, 2, 3, {0, 1, 0}},  {0, 1, 5, 4, {0, -1, 0}}};
  for (std::size_t side = 0; side < 6; ++side) {
    const Face& f = faces[side];
    const UvRect& uv = sides[side];
    // The first corner takes (u0, v1) and the third (u1, v0), so on the side faces v0 lands on the
    // higher-y edge.
    const std::uint16_t a = vertex(c[f.a], f.normal, uv.u0, uv.v1, joint);
    const std::uint16_t b = vertex(c[f.b], f.normal, uv.u1, uv.v1, joint);
    const std::uint16_t d = vertex(c[f.c], f.normal, uv.u1, uv.v0, joint);
    const std::uint16_t e = vertex(c[f.d], f.normal, uv.u0, uv.v0, joint);
    triangle(slot, a, b, d);
    triangle(slot, a, d, e);
  }
}

void MeshBuilder::cylinder(Vec3 base, Axis axis, double length, double radiusBottom, double radiusTop, int segments,
                           int slot, UvRect uv, int joint) {
  // Local frame: along = the axis, (side1, side2) span the cross-section, chosen so that side1 x side2 = along.
  auto place = [&](double along, double s1, double s2) -> Vec3 {
    switch (axis) {
      case Axis::x: return {base.x + along, base.y + s1, base.z + s2};
      case Axis::y: return {base.x + s2, base.y + along, base.z + s1};
      case Axis::z: return {base.x + s1, base.y + s2, base.z + along};
    }
    return base;
  };
  auto direction = [&](double along, double s1, double s2) -> Vec3 {
    switch (axis) {
      case Axis::x: return {along, s1, s2};
      case Axis::y: return {s2, along, s1};
      case Axis::z: return {s1, s2, along};
    }
    return {0, 1, 0};
  };
  // The side normal leans along the axis by the taper per unit length. Example: radiusBottom 1,
  // radiusTop 0 and length 1 give slope 1 and normals at 45 degrees, as the cone's surface has.
  const double slope = (radiusBottom - radiusTop) / length;
  for (int i = 0; i < segments; ++i) {
    const double a0 = 2 * std::numbers::pi * i / segments;
    const double a1 = 2 * std::numbers::pi * (i + 1) / segments;
    const double u0 = uv.u0 + (uv.u1 - uv.u0) * i / segments;
    const double u1 = uv.u0 + (uv.u1 - uv.u0) * (i + 1) / segments;
    const Vec3 n0 = direction(slope, std::cos(a0), std::sin(a0));
    const Vec3 n1 = direction(slope, std::cos(a1), std::sin(a1));
    // Each segment has its own four vertices, so the seam gets both its u values. With 8 segments
    // that costs 32 side vertices plus 9 per cap.
    const std::uint16_t b0 = vertex(place(0, radiusBottom * std::cos(a0), radiusBottom * std::sin(a0)), n0, u0, uv.v1, joint);
    const std::uint16_t b1 = vertex(place(0, radiusBottom * std::cos(a1), radiusBottom * std::sin(a1)), n1, u1, uv.v1, joint);
    const std::uint16_t t1 = vertex(place(length, radiusTop * std::cos(a1), radiusTop * std::sin(a1)), n1, u1, uv.v0, joint);
    const std::uint16_t t0 = vertex(place(length, radiusTop * std::cos(a0), radiusTop * std::sin(a0)), n0, u0, uv.v0, joint);
    triangle(slot, b0, t0, t1);
    triangle(slot, b0, t1, b1);
  }
  // Caps, fans around their centres.
  for (int end = 0; end < 2; ++end) {
    const double radius = end == 0 ? radiusBottom : radiusTop;
    // A zero-radius end, such as a cone's tip, gets no cap.
    if (radius <= 0) continue;
    const double along = end == 0 ? 0 : length;
    const Vec3 normal = direction(end == 0 ? -1 : 1, 0, 0);
    const std::uint16_t centre = vertex(place(along, 0, 0), normal, (uv.u0 + uv.u1) / 2, (uv.v0 + uv.v1) / 2, joint);
    std::vector<std::uint16_t> rim;
    for (int i = 0; i < segments; ++i) {
      const double a = 2 * std::numbers::pi * i / segments;
      rim.push_back(vertex(place(along, radius * std::cos(a), radius * std::sin(a)), normal,
                           uv.u0 + (uv.u1 - uv.u0) * (0.5 + 0.5 * std::cos(a)),
                           uv.v0 + (uv.v1 - uv.v0) * (0.5 + 0.5 * std::sin(a)), joint));
    }
    for (int i = 0; i < segments; ++i) {
      const std::uint16_t a = rim[static_cast<std::size_t>(i)];
      const std::uint16_t b = rim[static_cast<std::size_t>((i + 1) % segments)];
      // The bottom fan is wound the other way so both caps face outward.
      if (end == 0) {
        triangle(slot, centre, b, a);
      } else {
        triangle(slot, centre, a, b);
      }
    }
  }
}

void MeshBuilder::ellipsoid(Vec3 centre, Vec3 radii, int slot, UvRect uv, int joint) {
  const int rings = 6;
  const int segments = 8;
  std::vector<std::uint16_t> grid;
  for (int r = 0; r <= rings; ++r) {
    // polar runs from the top (y = +radius) to the bottom. The seam column s = segments repeats s
    // = 0 with u1 in place of u0.
    const double polar = std::numbers::pi * r / rings;
    for (int s = 0; s <= segments; ++s) {
      const double azimuth = 2 * std::numbers::pi * s / segments;
      const Vec3 unit = {std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth)};
      const Vec3 position = {centre.x + radii.x * unit.x, centre.y + radii.y * unit.y, centre.z + radii.z * unit.z};
      // Dividing by the radii gives the surface normal of the stretched sphere; vertex then
      // normalises it.
      const Vec3 normal = {unit.x / radii.x, unit.y / radii.y, unit.z / radii.z};
      grid.push_back(vertex(position, normal, uv.u0 + (uv.u1 - uv.u0) * s / segments,
                            uv.v0 + (uv.v1 - uv.v0) * r / rings, joint));
    }
  }
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const auto at = [&](int rr, int ss) { return grid[static_cast<std::size_t>(rr * (segments + 1) + ss)]; };
      // At the poles all vertices of a ring coincide, so the triangle that would be degenerate
      // there is skipped. That leaves 8 triangles in each pole ring and 16 in each of the four
      // middle rings, 80 in all.
      if (r != 0) triangle(slot, at(r, s), at(r, s + 1), at(r + 1, s));
      if (r != rings - 1) triangle(slot, at(r, s + 1), at(r + 1, s + 1), at(r + 1, s));
    }
  }
}

// Two one-sided quads back to back, each with its own vertices, opposite winding and opposite
// normal, so both faces are front faces. Positions run from low to high in x and z together, and
// the normals are plus and minus z.
void MeshBuilder::card(Vec3 low, Vec3 high, int slot, UvRect uv, int joint) {
  for (int side = 0; side < 2; ++side) {
    const Vec3 normal = {0, 0, side == 0 ? 1.0 : -1.0};
    const std::uint16_t a = vertex({low.x, low.y, low.z}, normal, uv.u0, uv.v1, joint);
    const std::uint16_t b = vertex({high.x, low.y, high.z}, normal, uv.u1, uv.v1, joint);
    const std::uint16_t c = vertex({high.x, high.y, high.z}, normal, uv.u1, uv.v0, joint);
    const std::uint16_t d = vertex({low.x, high.y, low.z}, normal, uv.u0, uv.v0, joint);
    if (side == 0) {
      triangle(slot, a, b, c);
      triangle(slot, a, c, d);
    } else {
      triangle(slot, a, c, b);
      triangle(slot, a, d, c);
    }
  }
}

}  // namespace assetpack
