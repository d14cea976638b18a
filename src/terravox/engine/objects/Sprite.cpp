/*
 * Builds the one quad geometry that every sprite shares and picks sprites by rebuilding that quad
 * in world space as the raycaster's camera sees it. makeQuad interleaves position and uv in one
 * buffer, and sharedQuad keeps a single instance in a function-local static. raycast takes the
 * sprite's view-space position, scale and material rotation and hands them to CornerPlacer to
 * place the corners. It then tests the quad's two triangles and records at most one hit per
 * sprite, within the raycaster's near and far range.
 */
#include "terravox/engine/objects/Sprite.h"

#include <cmath>
#include <utility>

#include "terravox/engine/cameras/Camera.h"
#include "terravox/engine/core/InterleavedBuffer.h"
#include "terravox/engine/core/InterleavedBufferAttribute.h"
#include "terravox/engine/core/Intersection.h"
#include "terravox/engine/core/Raycaster.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/materials/SpriteMaterial.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox_gl/native_array/Float32Array.h"

namespace terravox::engine {

namespace {

std::shared_ptr<BufferGeometry> makeQuad() {
  auto quad = std::make_shared<BufferGeometry>();
  // Each row is one corner as x, y, z, u, v, so the buffer's stride is 5 floats.
  auto vertices = terravox_gl::Float32Array::from({-0.5, -0.5, 0, 0, 0,  //
                                                   0.5,  -0.5, 0, 1, 0,  //
                                                   0.5,  0.5,  0, 1, 1,  //
                                                   -0.5, 0.5,  0, 0, 1});
  auto buffer = std::make_shared<InterleavedBuffer>(std::move(vertices), 5);
  quad->setIndex(std::vector<double>{0, 1, 2, 0, 2, 3});
  // Position reads 3 floats from offset 0 of each row and uv reads 2 floats from offset 3, both
  // out of the same buffer.
  quad->setAttribute("position", std::make_shared<InterleavedBufferAttribute>(buffer, 3, 0));
  quad->setAttribute("uv", std::make_shared<InterleavedBufferAttribute>(buffer, 2, 3));
  return quad;
}

// Where the quad corner (x, y) lies in world space: offset from the sprite's view position by the corner's place
// relative to the anchor, scaled and turned in the view plane, then taken back out of view space.
struct CornerPlacer {
  const Vector3& viewPosition;
  const Vector2& center;
  const Vector3& scale;
  const Matrix4& viewToWorld;
  bool rotated;
  double cosine;
  double sine;

  // Worked example: with center (0.5, 0.5) and x = -0.5, alignedX = -0.5 x scale.x, so the quad is
  // centred on the position. With center (0, 0), x runs from 0 to scale.x, so the position sits at
  // the quad's lower-left corner.
  Vector3& place(double x, double y, Vector3& corner) const {
    const double alignedX = (x - center.x + 0.5) * scale.x;
    const double alignedY = (y - center.y + 0.5) * scale.y;
    const double turnedX = rotated ? cosine * alignedX - sine * alignedY : alignedX;
    const double turnedY = rotated ? sine * alignedX + cosine * alignedY : alignedY;
    corner.set(viewPosition.x + turnedX, viewPosition.y + turnedY, viewPosition.z);
    return corner.applyMatrix4(viewToWorld);
  }
};

}  // namespace

const std::shared_ptr<BufferGeometry>& Sprite::sharedQuad() {
  // A function-local static is built once, on the first call, and lives until the program ends.
  static const std::shared_ptr<BufferGeometry> quad = makeQuad();
  return quad;
}

Sprite::Sprite(MaterialSlot material) {
  type = "Sprite";
  geometry = sharedQuad();
  this->material = material.isNull() ? MaterialSlot(std::make_shared<SpriteMaterial>()) : std::move(material);
}

void Sprite::raycast(const Raycaster& raycaster, std::vector<Intersection>& intersects) {
  const std::shared_ptr<Camera>& camera = raycaster.camera;
  const MaterialSlot::Pointer& spriteMaterial = material.single();
  if (!camera || !spriteMaterial) return;

  Vector3 worldScale;
  worldScale.setFromMatrixScale(matrixWorld);
  // The camera's world matrix takes view-space points back to world space for CornerPlacer.
  const Matrix4 viewWorld = camera->matrixWorld;
  modelViewMatrix.multiplyMatrices(camera->matrixWorldInverse, matrixWorld);
  Vector3 viewPosition;
  viewPosition.setFromMatrixPosition(modelViewMatrix);
  // A view depth of -10 multiplies the scale by 10, so the sprite covers the same screen size at
  // any distance.
  if (camera->type == "PerspectiveCamera" && !spriteMaterial->sizeAttenuation) {
    worldScale.multiplyScalar(-viewPosition.z);
  }
  const double rotation = spriteMaterial->rotation;
  const CornerPlacer placer{viewPosition,      center, worldScale, viewWorld, rotation != 0, std::cos(rotation),
                            std::sin(rotation)};

  Vector3 cornerA, cornerB, cornerD, hit;
  placer.place(-0.5, -0.5, cornerA);
  placer.place(0.5, -0.5, cornerB);
  placer.place(0.5, 0.5, cornerD);
  // The first triangle is (-0.5, -0.5), (0.5, -0.5), (0.5, 0.5). On a miss, cornerB is reused for
  // (-0.5, 0.5) to test the other half. Back faces count, since culling is off.
  if (raycaster.ray.intersectTriangle(cornerA, cornerB, cornerD, false, hit) == nullptr) {
    placer.place(-0.5, 0.5, cornerB);
    if (raycaster.ray.intersectTriangle(cornerA, cornerD, cornerB, false, hit) == nullptr) return;
  }
  const double distance = raycaster.ray.origin.distanceTo(hit);
  // The distance is measured from the ray's origin, so hits nearer than near or beyond far are
  // dropped.
  if (distance < raycaster.near || distance > raycaster.far) return;
  intersects.emplace_back(distance, hit, weak_from_this().lock());
}

}  // namespace terravox::engine
