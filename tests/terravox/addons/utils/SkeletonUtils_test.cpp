/*
 * Tests SkeletonUtils::clone and parallelTraverse on small hand-built trees. Rig builds a group
 * holding a skinned mesh beside a three-bone chain, binds the mesh to those bones and tags nodes
 * with extra data. The clone tests check which parts a clone shares with its source (geometry,
 * material, bone inverses) and which it owns (skeleton, bones, bone matrices). They also check
 * that extra data is dropped and that posing one clone moves nothing else. Further tests cover a
 * tree without skinned meshes, bones a clone cannot match, a null root and the index pairing of
 * parallelTraverse.
 */
#include "terravox/addons/utils/SkeletonUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/objects/Bone.h"
#include "terravox/engine/objects/Group.h"
#include "terravox/engine/objects/Skeleton.h"
#include "terravox/engine/objects/SkinnedMesh.h"

namespace terravox::addons {
namespace {

using engine::Bone;
using engine::Matrix4;
using engine::Object3D;
using engine::SkinnedMesh;

// y is the height above the parent. In Rig that puts Hips at 1, Spine at 1.3 and Head at 1.7 in
// world space.
std::shared_ptr<Bone> bone(const std::string& name, double y) {
  auto made = std::make_shared<Bone>();
  made->name = name;
  made->position.set(0, y, 0);
  return made;
}

// A character whose bone chain Hips, Spine, Head hangs beside its skinned mesh, as loaded characters have it.
struct Rig {
  std::shared_ptr<Object3D> root = std::make_shared<engine::Group>();
  std::shared_ptr<SkinnedMesh> body = std::make_shared<SkinnedMesh>(std::make_shared<engine::BufferGeometry>(),
                                                                    std::make_shared<engine::MeshBasicMaterial>());
  std::vector<std::shared_ptr<Bone>> bones{bone("Hips", 1), bone("Spine", 0.3), bone("Head", 0.4)};

  // The chain is attached and world matrices are updated before the skeleton is made and bound, so
  // it is built from the posed chain. The bind matrix lifts the mesh by 0.5. The extra values on
  // the root and Spine let the clone test check that clones come without them.
  Rig() {
    root->name = "Character";
    body->name = "Body";
    root->add(body);
    root->add(bones[0]);
    bones[0]->add(bones[1]);
    bones[1]->add(bones[2]);
    root->updateMatrixWorld(true);
    Matrix4 bindMatrix;
    bindMatrix.makeTranslation(0, 0.5, 0);
    body->bind(std::make_shared<engine::Skeleton>(bones), bindMatrix);
    root->extra.set("animations", platform::Value(3.0));
    bones[1]->extra.set("state", platform::Value(1.0));
  }

  // Lists world matrices in traversal order, so two snapshots of the same tree compare index by
  // index.
  std::vector<Matrix4> worldMatrices() const {
    std::vector<Matrix4> result;
    root->traverse([&](Object3D& node) { result.push_back(node.matrixWorld); });
    return result;
  }
};

// Returns null rather than throwing when the first child is not skinned, which is why callers
// assert it is non-null. Rig adds Body before Hips, so the skinned mesh is child 0.
std::shared_ptr<SkinnedMesh> skinnedChild(const Object3D::Pointer& root) {
  return std::dynamic_pointer_cast<SkinnedMesh>(root->children().at(0));
}

TEST(SkeletonUtilsTest, CloneBindsItsOwnBonesAndSharesTheRest) {
  Rig rig;
  const std::vector<Matrix4> sourceWorld = rig.worldMatrices();
  const auto sourceSkeleton = rig.body->skeleton;

  const auto first = SkeletonUtils::clone(rig.root);
  // Two clones of the same source show that each gets its own skeleton rather than a shared one.
  const auto second = SkeletonUtils::clone(rig.root);
  for (const auto& copy : {first, second}) {
    const auto body = skinnedChild(copy);
    ASSERT_NE(body, nullptr);
    const auto& skeleton = body->skeleton;
    ASSERT_NE(skeleton, nullptr);
    EXPECT_NE(skeleton, sourceSkeleton);
    EXPECT_NE(skeleton->uuid, sourceSkeleton->uuid);
    // Bone inverses compare equal by value, while the bone matrices must be separate storage, and
    // the clone starts without a bone texture.
    EXPECT_EQ(skeleton->boneInverses, sourceSkeleton->boneInverses);
    EXPECT_NE(skeleton->boneMatrices, sourceSkeleton->boneMatrices);
    EXPECT_EQ(skeleton->boneTexture, nullptr);
    // Geometry and material are the same pointers as the source's. The bind matrices only have to
    // be equal in value.
    EXPECT_EQ(body->geometry, rig.body->geometry);
    EXPECT_EQ(body->material, rig.body->material);
    EXPECT_EQ(body->bindMatrix->elements, rig.body->bindMatrix->elements);
    EXPECT_EQ(body->bindMatrixInverse.elements, rig.body->bindMatrixInverse.elements);

    // The clone's own Hips, Spine and Head, in the source's order.
    const auto hips = copy->children().at(1);
    const std::vector<Object3D*> expected{hips.get(), hips->children().at(0).get(),
                                          hips->children().at(0)->children().at(0).get()};
    ASSERT_EQ(skeleton->boneCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(skeleton->bone(i).get(), expected[i]);
      EXPECT_EQ(skeleton->bone(i)->name, rig.bones[i]->name);
    }
    // The root and Spine of the source carry extra data, but no node of either clone does.
    copy->traverse([](Object3D& node) { EXPECT_TRUE(node.extra.empty()) << node.name; });
  }
  EXPECT_NE(skinnedChild(first)->skeleton, skinnedChild(second)->skeleton);
  EXPECT_EQ(skinnedChild(first)->skeleton->boneInverses, skinnedChild(second)->skeleton->boneInverses);

  // Bending the first clone's spine moves its head only: not the source's, not the second clone's.
  const auto spineOf = [](const Object3D::Pointer& copy) { return copy->children().at(1)->children().at(0); };
  const auto headOf = [&](const Object3D::Pointer& copy) { return spineOf(copy)->children().at(0); };
  // Bending the first clone's spine, then updating all three trees, tests that no bone or matrix
  // is shared among them.
  spineOf(first)->rotateX(0.8);
  first->updateMatrixWorld(true);
  second->updateMatrixWorld(true);
  rig.root->updateMatrixWorld(true);
  EXPECT_EQ(rig.worldMatrices().size(), sourceWorld.size());
  const auto after = rig.worldMatrices();
  // The source's world matrices after the update match the snapshot taken before any clone
  // existed.
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].elements, sourceWorld[i].elements) << i;
  EXPECT_NE(headOf(first)->matrixWorld.elements, rig.bones[2]->matrixWorld.elements);
  EXPECT_EQ(headOf(second)->matrixWorld.elements, rig.bones[2]->matrixWorld.elements);

  // The skinning matrices follow: only the first clone's head offset differs from the source's.
  Matrix4 source, bent, still;
  // Index 2 is Head. Only the first clone's offset may change, since only its spine was bent.
  ASSERT_TRUE(sourceSkeleton->boneOffset(2, source));
  ASSERT_TRUE(skinnedChild(first)->skeleton->boneOffset(2, bent));
  ASSERT_TRUE(skinnedChild(second)->skeleton->boneOffset(2, still));
  EXPECT_NE(bent.elements, source.elements);
  EXPECT_EQ(still.elements, source.elements);
  // Cloning leaves the source mesh bound to its original skeleton.
  EXPECT_EQ(rig.body->skeleton, sourceSkeleton);
}

TEST(SkeletonUtilsTest, TreeWithoutSkinnedMeshesIsThePlainClone) {
  auto root = std::make_shared<engine::Group>();
  root->name = "Crate";
  auto lid = std::make_shared<engine::Group>();
  lid->name = "Lid";
  lid->position.set(1, 2, 3);
  root->add(lid);
  const auto copy = SkeletonUtils::clone(root);
  ASSERT_EQ(copy->children().size(), 1u);
  // The copy has its own Lid node, with the name and position (1, 2, 3) copied.
  EXPECT_NE(copy->children()[0], lid);
  EXPECT_EQ(copy->children()[0]->name, "Lid");
  EXPECT_EQ(copy->children()[0]->position.y, 2);
  // With no skinned mesh, the result has the same type a plain clone of the root would have.
  EXPECT_EQ(copy->type, root->clone()->type);
}

// A mesh's clone has no children, so bones below a mesh have no counterpart: the clone fails and names the bone,
// or its index when it has none.
TEST(SkeletonUtilsTest, BoneWithoutCounterpartFailsNamingIt) {
  // The empty name checks that the message falls back to the bone's index, 1, when the bone has no
  // name.
  for (const std::string name : {"Spine", ""}) {
    SCOPED_TRACE("bone name \"" + name + "\"");
    Rig rig;
    rig.bones[1]->name = name;
    auto holder = std::make_shared<engine::Mesh>();
    rig.root->add(holder);
    // Spine goes under a Mesh, whose clone has no children, so the cloned tree has no bone to
    // match it.
    holder->add(rig.bones[1]);
    try {
      SkeletonUtils::clone(rig.root);
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& error) {
      const std::string expected = name.empty() ? "bone 1 of skinned mesh \"Body\" has no counterpart in the clone"
                                                : "bone \"Spine\" of skinned mesh \"Body\" has no counterpart";
      EXPECT_NE(std::string(error.what()).find(expected), std::string::npos) << error.what();
    }
  }
  // A null root is refused with the same exception type.
  EXPECT_THROW(SkeletonUtils::clone(nullptr), std::invalid_argument);
}

TEST(SkeletonUtilsTest, ParallelTraversePairsByIndexAndPadsWithNull) {
  auto a = std::make_shared<Object3D>();
  auto b = std::make_shared<Object3D>();
  // a has three children and its third has one of its own, while b has just one child.
  for (int i = 0; i < 3; ++i) a->add(std::make_shared<Object3D>());
  a->children()[2]->add(std::make_shared<Object3D>());
  b->add(std::make_shared<Object3D>());
  std::vector<std::pair<Object3D*, Object3D*>> pairs;
  SkeletonUtils::parallelTraverse(
      a, b, [&](const Object3D::Pointer& x, const Object3D::Pointer& y) { pairs.emplace_back(x.get(), y.get()); });
  // The pairs come in pre-order. Once b runs out of children its side is null, and a's grandchild
  // under an unmatched child is still visited, paired with null.
  const std::vector<std::pair<Object3D*, Object3D*>> expected{{a.get(), b.get()},
                                                              {a->children()[0].get(), b->children()[0].get()},
                                                              {a->children()[1].get(), nullptr},
                                                              {a->children()[2].get(), nullptr},
                                                              {a->children()[2]->children()[0].get(), nullptr}};
  EXPECT_EQ(pairs, expected);
}

}  // namespace
}  // namespace terravox::addons
