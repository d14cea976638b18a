/*
 * Clones a scene tree and gives every cloned skinned mesh a fresh skeleton made of cloned bones.
 * parallelTraverse walks the source and the clone together by child index and fills two maps
 * between their nodes. A traversal of the clone then finds each skinned mesh's source and
 * translates its bones through those maps. Binding happens only after every mesh has succeeded.
 */
#include "terravox/addons/utils/SkeletonUtils.h"

#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "terravox/engine/objects/Bone.h"
#include "terravox/engine/objects/Skeleton.h"
#include "terravox/engine/objects/SkinnedMesh.h"

namespace terravox::addons {

using engine::Object3D;

namespace {

std::string describeBone(const std::shared_ptr<engine::Bone>& bone, size_t index, const Object3D& mesh) {
  // Example: an unnamed bone at index 3 of an unnamed mesh gives "SkeletonUtils.clone: bone 3 of
  // an unnamed skinned mesh has no counterpart in the clone".
  const std::string which =
      bone && !bone->name.empty() ? "bone \"" + bone->name + "\"" : "bone " + std::to_string(index);
  const std::string meshName = mesh.name.empty() ? "an unnamed skinned mesh" : "skinned mesh \"" + mesh.name + "\"";
  return "SkeletonUtils.clone: " + which + " of " + meshName + " has no counterpart in the clone";
}

}  // namespace

Object3D::Pointer SkeletonUtils::clone(const Object3D::Pointer& source) {
  if (!source) throw std::invalid_argument("SkeletonUtils.clone: the source is null");
  Object3D::Pointer cloned = source->clone();

  std::unordered_map<const Object3D*, Object3D::Pointer> sourceLookup;
  std::unordered_map<const Object3D*, Object3D::Pointer> cloneLookup;
  // Pairing by child index relies on the scene graph's clone keeping child order; where the clone
  // lacks a subtree, those source nodes map to null in cloneLookup and get no entry in
  // sourceLookup.
  parallelTraverse(source, cloned, [&](const Object3D::Pointer& a, const Object3D::Pointer& b) {
    if (b) sourceLookup[b.get()] = a;
    cloneLookup[a.get()] = b;
  });

  // Rebinding is collected first and applied after the walk, so that a failure leaves nothing half-bound.
  struct Rebinding {
    engine::SkinnedMesh* mesh;
    std::shared_ptr<engine::Skeleton> skeleton;
    engine::Matrix4 bindMatrix;
  };
  std::vector<Rebinding> rebindings;
  cloned->traverse([&](Object3D& node) {
    auto* mesh = dynamic_cast<engine::SkinnedMesh*>(&node);
    if (!mesh) return;
    const auto found = sourceLookup.find(mesh);
    // Cloned skinned meshes with no source, or whose source has no skeleton, stay as the clone
    // made them.
    if (found == sourceLookup.end() || !found->second->skeleton) return;
    const Object3D& sourceMesh = *found->second;
    const engine::Skeleton& sourceSkeleton = *sourceMesh.skeleton;

    std::vector<std::shared_ptr<engine::Bone>> bones;
    bones.reserve(sourceSkeleton.boneCount());
    for (size_t i = 0; i < sourceSkeleton.boneCount(); ++i) {
      const std::shared_ptr<engine::Bone> bone = sourceSkeleton.bone(i);
      // A null bone, a bone outside the source tree, a bone paired with null, or a partner that is
      // not a Bone all end in the throw below.
      const auto partner = bone ? cloneLookup.find(bone.get()) : cloneLookup.end();
      auto clonedBone =
          partner == cloneLookup.end() ? nullptr : std::dynamic_pointer_cast<engine::Bone>(partner->second);
      if (!clonedBone) throw std::invalid_argument(describeBone(bone, i, sourceMesh));
      bones.push_back(std::move(clonedBone));
    }
    // The inverse bind matrices come from the source skeleton; a source mesh without a bind matrix
    // gives a default-constructed Matrix4.
    rebindings.push_back({mesh, std::make_shared<engine::Skeleton>(bones, sourceSkeleton.boneInverses),
                          sourceMesh.bindMatrix.value_or(engine::Matrix4())});
  });

  for (Rebinding& rebinding : rebindings) rebinding.mesh->bind(std::move(rebinding.skeleton), rebinding.bindMatrix);
  return cloned;
}

void SkeletonUtils::parallelTraverse(const Object3D::Pointer& a, const Object3D::Pointer& b,
                                     const PairCallback& callback) {
  if (!a) throw std::invalid_argument("SkeletonUtils.parallelTraverse: the first tree is null");
  callback(a, b);
  const std::vector<Object3D::Pointer>& children = a->children();
  for (size_t i = 0; i < children.size(); ++i) {
    // Recursion depth follows the depth of tree a, and a null child of a throws like a null root.
    const Object3D::Pointer partner = b && i < b->children().size() ? b->children()[i] : nullptr;
    parallelTraverse(children[i], partner, callback);
  }
}

}  // namespace terravox::addons
