#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/Value.h"
#include "terravox/engine/core/Face.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {

class Object3D;

// One hit of ray picking: the distance from the ray's origin in world units, the hit point in world space, the
// node that was hit and, as the kind gives them, the vertex or segment index (lines and points) and the triangle
// (meshes). The raycaster returns these sorted by distance; the game layer reads the first hit's point, distance
// and object for taps and for ground, wall and roof probes. Each record owns its point and keeps its node alive.
//
// Distance, point, index and object have no default: reading one the record was not given throws
// std::runtime_error. `face` is simply empty when not given.
class Intersection {
 public:
  Intersection(double distance, const Vector3& point, std::shared_ptr<Object3D> object,
               std::optional<int64_t> index = std::nullopt, std::optional<Face> face = std::nullopt);
  // A record from the keys "instanceId", "distance", "distanceToRay", "point", "index", "face", "faceIndex",
  // "object", "uv" and "uv2", in that order; missing and null keys are skipped. Each present value must be of its
  // key's kind (numbers; a Vector3 handle for "point"; a Face handle for "face"; a node for "object"; Vector2
  // handles for "uv" and "uv2"), else std::invalid_argument names the key. Only distance, point, index, face and
  // object are kept. Index numbers that are doubles are truncated.
  explicit Intersection(const platform::ValueMap& map);

  double distance() const;
  const Vector3& point() const;
  int64_t index() const;
  const std::optional<Face>& face() const { return face_; }
  const std::shared_ptr<Object3D>& object() const;

  bool hasIndex() const { return index_.has_value(); }

 private:
  std::optional<double> distance_;
  std::optional<Vector3> point_;
  std::optional<int64_t> index_;
  std::optional<Face> face_;
  std::shared_ptr<Object3D> object_;
};

}  // namespace terravox::engine
