#pragma once

#include <memory>
#include <vector>

#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/MaterialSlot.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/math/Vector2.h"

namespace terravox::engine {

// A unit square that always faces the camera: the game layer's billboards, text bubbles and name labels and the
// lens flares. Every sprite draws the one shared quad geometry; its SpriteMaterial carries texture, colour,
// rotation and whether the sprite shrinks with distance. Picking rebuilds the camera-facing quad, so it needs the
// raycaster's camera. A clone is a plain Object3D: labels hang on props and actors as sprite children tracked by
// the game layer, and cloning those props must not multiply the labels.
class Sprite : public Object3D {
 public:
  // A null material becomes a new SpriteMaterial of its own.
  explicit Sprite(MaterialSlot material = nullptr);

  // The quad every sprite draws: four vertices (x, y, z, u, v interleaved) around the origin, 1 x 1, and two
  // counter-clockwise triangles. Made on first use and kept for the life of the program.
  static const std::shared_ptr<BufferGeometry>& sharedQuad();

  // The point of the quad (in its own 0..1 coordinates) that sits at the sprite's position.
  Vector2 center{0.5, 0.5};

  // Hits on the quad as the raycaster's camera sees it: facing the camera, scaled by the world scale (and, for a
  // perspective camera and a material without size attenuation, by the view depth, so it keeps its size on
  // screen), anchored at `center` and turned by the material's rotation. Writes modelViewMatrix for that camera.
  // Without a camera, or without a single material, nothing is hit.
  void raycast(const Raycaster& raycaster, std::vector<Intersection>& intersects) override;
};

}  // namespace terravox::engine
