#pragma once

#include <functional>
#include <memory>

#include "terravox/engine/core/Object3D.h"

namespace terravox::addons {

// Copies of skinned models that can be posed on their own. The scene graph's clone leaves a cloned skinned mesh
// bound to the source's skeleton, so the copy would move with the source's bones; `clone` rebinds every cloned
// skinned mesh to a new skeleton made of the cloned bones. The game uses it to place further instances of a loaded
// character and for the highlight copy of an animated one.
//
// The clone owns its nodes and skeletons; it shares geometries, materials and the skeletons' inverse bind
// matrices with the source, which is left unchanged. Static operations only.
class SkeletonUtils {
 public:
  SkeletonUtils() = delete;

  using PairCallback = std::function<void(const engine::Object3D::Pointer& a, const engine::Object3D::Pointer& b)>;

  // The scene graph's clone of `source` with each skinned mesh bound to a skeleton of its own: the cloned bones in
  // the source skeleton's order, the source's inverse bind matrices, a copy of the source mesh's bind matrix.
  // Throws std::invalid_argument for a null source, and when a bone of a source skeleton has no counterpart in the
  // clone (it lies outside the source tree, or below a node whose clone does not copy children, such as a mesh);
  // the message names the bone, or gives its index in the skeleton when it has no name.
  static engine::Object3D::Pointer clone(const engine::Object3D::Pointer& source);

  // Calls `callback` with a and b, then walks both trees alike, pairing the i-th child of a with the i-th child of
  // b; where b is null or has fewer children, a's remaining nodes are paired with null.
  static void parallelTraverse(const engine::Object3D::Pointer& a, const engine::Object3D::Pointer& b,
                               const PairCallback& callback);
};

}  // namespace terravox::addons
