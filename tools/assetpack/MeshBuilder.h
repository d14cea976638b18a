#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace assetpack {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

// A rectangle of texture space (u0, v0) .. (u1, v1) that a shape's faces are mapped onto.
struct UvRect {
  double u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// Low-poly geometry for the pack's models: boxes, tapered cylinders and ellipsoids, each vertex bound to one
// joint with weight 1 and drawn with one of several material slots (one glTF primitive per slot).
class MeshBuilder {
 public:
  enum class Axis { x, y, z };

  // The pictures of a box's six sides, in the order front (+z, where the models look), back (-z), left (+x),
  // right (-x), top (+y) and bottom (-y).
  using BoxSides = std::array<UvRect, 6>;

  explicit MeshBuilder(int slots = 1);

  // A box with the same picture on every side.
  void box(Vec3 low, Vec3 high, int slot = 0, UvRect uv = {}, int joint = 0);
  void box(Vec3 low, Vec3 high, int slot, const BoxSides& sides, int joint = 0);
  // A cylinder (or a cone or frustum) along the axis, from base to base + length along it.
  void cylinder(Vec3 base, Axis axis, double length, double radiusBottom, double radiusTop, int segments, int slot = 0,
                UvRect uv = {}, int joint = 0);
  void ellipsoid(Vec3 centre, Vec3 radii, int slot = 0, UvRect uv = {}, int joint = 0);
  // A flat rectangle facing +z (both sides), for cut-out pictures such as leaves and flags.
  void card(Vec3 low, Vec3 high, int slot = 0, UvRect uv = {}, int joint = 0);

  bool empty() const { return positions.empty(); }
  std::size_t vertexCount() const { return positions.size() / 3; }

  std::vector<float> positions;
  std::vector<float> normals;
  std::vector<float> uvs;
  std::vector<std::uint8_t> joints;
  std::vector<float> weights;
  std::vector<std::vector<std::uint16_t>> slotIndices;

 private:
  std::uint16_t vertex(Vec3 position, Vec3 normal, double u, double v, int joint);
  void triangle(int slot, std::uint16_t a, std::uint16_t b, std::uint16_t c);
};

}  // namespace assetpack
