#pragma once

namespace terravox::engine {

class Vector2;
class Vector3;

// Operations on three corner points that ray picking uses for its hit records: the face normal, barycentric
// weights and the texture coordinate at a hit. No Triangle value is ever made. Every operation reads its inputs
// before it writes the target, so the target may also be one of the inputs.
class Triangle {
 public:
  Triangle() = delete;

  // The unit normal (c - b) x (a - b), towards the viewer of a counter-clockwise triangle; (0, 0, 0) for a
  // degenerate triangle.
  static Vector3& getNormal(const Vector3& a, const Vector3& b, const Vector3& c, Vector3& target);
  // Weights of a, b and c as (x, y, z) for point projected into the triangle's plane; (-2, -1, -1) when the
  // triangle is degenerate.
  static Vector3& getBarycoord(const Vector3& point, const Vector3& a, const Vector3& b, const Vector3& c,
                               Vector3& target);
  // The texture coordinate at point: uv1, uv2 and uv3 blended by the barycentric weights of point in p1, p2, p3.
  static Vector2& getUV(const Vector3& point, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                        const Vector2& uv1, const Vector2& uv2, const Vector2& uv3, Vector2& target);
};

}  // namespace terravox::engine
