#pragma once

#include <optional>

#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Number.h"

namespace terravox::engine {

// A scene node that carries a view matrix (`matrixWorldInverse`, refreshed by both world-matrix updates) and a
// projection matrix (written by the kinds' `updateProjectionMatrix`). The renderer reads both for every draw, the
// raycaster unprojects through the inverse projection and the world matrix, light shadows keep a camera each and
// the cube camera holds six. The plain kind has no projection of its own; the number fields that only a kind
// gives a value (fov, aspect, near, far, the view box) stay empty on it.
class Camera : public Object3D {
 public:
  Camera();

  // The node copy, then the three camera matrices element by element. Throws std::invalid_argument, changing
  // nothing, when the source is not a camera.
  Object3D& copy(const Object3D& source, bool recursive = true) override;
  // A new plain Camera copied from this one; children are always cloned, whatever the argument.
  Pointer clone(bool recursive = true) const override;
  // The node versions, then the view matrix from the new world matrix.
  void updateMatrixWorld(bool force = false) override;
  void updateWorldMatrix(bool updateParents, bool updateChildren) override;
  // The plain camera has no projection: it prints a line and changes nothing.
  virtual void updateProjectionMatrix();

  Matrix4 matrixWorldInverse;
  Matrix4 projectionMatrix;
  Matrix4 projectionMatrixInverse;
  // Vertical field of view in degrees (perspective).
  std::optional<Number> fov;
  double zoom = 1.0;
  std::optional<Number> near;
  std::optional<Number> far;
  Number focus = 10;
  // Width / height of the view (perspective).
  std::optional<Number> aspect;
  Number filmGauge = 35;
  Number filmOffset = 0;
  // The view box (orthographic).
  std::optional<Number> left;
  std::optional<Number> right;
  std::optional<Number> top;
  std::optional<Number> bottom;

 protected:
  // Copies the camera matrices from a source already known to be a camera.
  void copyCameraMatrices(const Camera& source);
};

}  // namespace terravox::engine
