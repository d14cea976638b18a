/*
 * Tests bones, skeletons and skinned meshes against glm references. Rig builds random bone trees
 * with parents before children. Skeleton captures inverse world matrices when it is built, and on
 * each update writes world × inverse per bone into boneMatrices. Those floats are sized for a
 * square RGBA texture that computeBoneTexture shares rather than copies. SkinnedMesh::bind
 * attaches a skeleton and a bind matrix, and boneTransform and picking then place vertices through
 * the posed bones. Skeleton only refers to its bones, so their lifetime stays with the tree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Console.h"
#include "support/MathTestSupport.h"
#include "support/PickingTestSupport.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/core/Event.h"
#include "terravox/engine/core/PropertyHandle.h"
#include "terravox/engine/core/Uint16BufferAttribute.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/objects/Bone.h"
#include "terravox/engine/objects/Skeleton.h"
#include "terravox/engine/objects/SkinnedMesh.h"
#include "terravox/engine/textures/DataTexture.h"

namespace terravox::engine {
namespace {

using terravox_gl::Float32Array;
using terravox_gl::Uint16Array;
using terravox_test::expectMatrixNear;
using terravox_test::expectVectorNear;
using terravox_test::RandomSource;
using terravox_test::toGlm;

// A random chain-and-branch rig: bone i hangs below a random earlier bone, all under one root node.
struct Rig {
  // The parent of the whole tree. Bones are owned by their parents, and the bones vector keeps
  // extra references.
  std::shared_ptr<Object3D> root = std::make_shared<Object3D>();
  std::vector<std::shared_ptr<Bone>> bones;

  // Bone i hangs below root when i is 0, and below a random earlier bone otherwise. A parent
  // therefore always precedes its children in bones.
  Rig(RandomSource& random, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      auto bone = std::make_shared<Bone>();
      bone->name = "bone" + std::to_string(i);
      if (i == 0) {
        root->add(bone);
      } else {
        bones[static_cast<size_t>(random.uniform(0, static_cast<double>(i)))]->add(bone);
      }
      bones.push_back(bone);
    }
    pose(random);
  }

  // Random local position, rotation and scale per bone. World matrices are then updated from the
  // root, so matrixWorld is current for any Skeleton built or updated next.
  void pose(RandomSource& random) {
    for (const auto& bone : bones) {
      bone->position = random.vector(-1, 1);
      bone->quaternion.copy(random.unitQuaternion());
      bone->scale = random.vector(0.8, 1.2);
    }
    root->updateMatrixWorld();
  }
};

// Four bone indices and four weights per vertex. Vertex v uses entries 4v to 4v+3 of each flat
// list.
std::shared_ptr<BufferGeometry> skinnedGeometry(const std::vector<Vector3>& points,
                                                const std::vector<uint16_t>& indices,
                                                const std::vector<double>& weights) {
  auto geometry = terravox_test::geometryOf(points);
  geometry->setAttribute("skinIndex", std::make_shared<Uint16BufferAttribute>(Uint16Array::from(indices), 4));
  geometry->setAttribute("skinWeight", std::make_shared<Float32BufferAttribute>(Float32Array::from(weights), 4));
  return geometry;
}

TEST(Bone, CloneKeepsTheKind) {
  const auto bone = std::make_shared<Bone>();
  EXPECT_EQ(bone->type, "Bone");
  bone->add(std::make_shared<Bone>());
  const auto copy = std::dynamic_pointer_cast<Bone>(bone->clone());
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->children().size(), 1u);
  EXPECT_NE(std::dynamic_pointer_cast<Bone>(copy->children()[0]), nullptr);
  EXPECT_TRUE(bone->clone(false)->children().empty());
}

TEST(Skeleton, TextureSizeFollowsTheBoneCount) {
  RandomSource random(1);
  // Each bone needs 16 floats, which is 4 RGBA texels. The side is the smallest power of two, at
  // least 4, whose square holds 4 × bones texels. E.g. 5 bones need 20 texels, more than 16, so
  // the side is 8. 17 bones need 68, more than 64, so the side is 16.
  const std::pair<size_t, int> table[] = {{1, 4}, {4, 4}, {5, 8}, {16, 8}, {17, 16}, {64, 16}, {65, 32}};
  for (const auto& [bones, size] : table) {
    const Rig rig(random, bones);
    const Skeleton skeleton(rig.bones);
    EXPECT_EQ(skeleton.boneTextureSize, size) << bones << " bones";
    EXPECT_EQ(skeleton.boneMatrices->length(), static_cast<size_t>(size * size * 4));
  }
  // An empty bone list and a null bone are both rejected at construction.
  EXPECT_THROW(Skeleton({}), std::invalid_argument);
  EXPECT_THROW(Skeleton({nullptr}), std::invalid_argument);
}

TEST(Skeleton, InverseLists) {
  RandomSource random(2);
  const Rig rig(random, 3);
  // An empty list is filled in place with the inverses of the bones' current world matrices.
  auto inverses = std::make_shared<std::vector<Matrix4>>();
  // The shared list itself is filled, and the skeleton holds the same pointer.
  const Skeleton skeleton(rig.bones, inverses);
  EXPECT_EQ(skeleton.boneInverses, inverses);
  ASSERT_EQ(inverses->size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    expectMatrixNear((*inverses)[i], glm::inverse(toGlm(rig.bones[i]->matrixWorld)), 1e-5);
  }

  // A list of another length is reported and replaced by identities.
  platform::Console::Capture capture;
  const std::vector<std::shared_ptr<Bone>> two(rig.bones.begin(), rig.bones.begin() + 2);
  // Two bones with a one-entry list: a warning is logged, and the list is replaced by two
  // identities, dropping the translation.
  const Skeleton mismatched(two, std::make_shared<std::vector<Matrix4>>(1, Matrix4().makeTranslation(1, 1, 1)));
  EXPECT_EQ(
      capture.lines(),
      (std::vector<std::string>{"ENGINE.Skeleton: Number of inverse bone matrices does not match amount of bones."}));
  ASSERT_EQ(mismatched.boneInverses->size(), 2u);
  for (const Matrix4& inverse : *mismatched.boneInverses) EXPECT_EQ(inverse.elements, Matrix4().elements);
}

TEST(Skeleton, UpdateWritesWorldTimesInversePerBone) {
  RandomSource random(3);
  for (int round = 0; round < 20; ++round) {
    Rig rig(random, 1 + static_cast<size_t>(random.uniform(0, 40)));
    // Inverses are taken at this first pose. After re-posing, each slot is the new world matrix
    // times the old inverse.
    Skeleton skeleton(rig.bones);
    rig.pose(random);
    skeleton.update();
    const std::span<const float> matrices = skeleton.boneMatrices->span();
    for (size_t i = 0; i < rig.bones.size(); ++i) {
      SCOPED_TRACE("round " + std::to_string(round) + " bone " + std::to_string(i));
      const glm::dmat4 expected = toGlm(rig.bones[i]->matrixWorld) * toGlm((*skeleton.boneInverses)[i]);
      terravox_test::expectMatrixNear<4>(matrices.data() + 16 * i, expected, 1e-5);
    }
    // Floats after the last bone's 16 stay zero.
    for (size_t e = 16 * rig.bones.size(); e < matrices.size(); ++e) ASSERT_EQ(matrices[e], 0) << e;
  }

  // Bones at the identity with identity inverses give identity slots.
  Rig still(random, 2);
  for (const auto& bone : still.bones) {
    bone->position.set(0, 0, 0);
    bone->quaternion.copy(Quaternion());
    bone->scale.set(1, 1, 1);
  }
  still.root->updateMatrixWorld();
  // Two default Matrix4 values match the bone count, so they are kept. They are the identity, as
  // the check at the end of this test shows.
  Skeleton identity(still.bones, std::make_shared<std::vector<Matrix4>>(2));
  identity.update();
  for (size_t i = 0; i < 2; ++i) {
    for (size_t e = 0; e < 16; ++e) EXPECT_EQ(identity.boneMatrices->span()[16 * i + e], Matrix4().elements[e]);
  }
}

TEST(Skeleton, BoneTextureSharesTheMatricesAndDisposeIsFinal) {
  RandomSource random(4);
  Rig rig(random, 5);
  Skeleton skeleton(rig.bones);
  skeleton.computeBoneTexture();
  const std::shared_ptr<DataTexture> texture = skeleton.boneTexture;
  ASSERT_NE(texture, nullptr);
  // The image variant holds an ImageElement whose data is the skeleton's own boneMatrices, so
  // updates reach the texture without a copy.
  EXPECT_EQ(texture->image().index(), 1u);
  const auto& image = std::get<std::shared_ptr<ImageElement>>(texture->image());
  EXPECT_EQ(image->data, skeleton.boneMatrices);
  EXPECT_EQ(image->width, 8);
  EXPECT_EQ(image->height, 8);
  EXPECT_EQ(texture->format, RGBAFormat);
  EXPECT_EQ(texture->type, FloatType);
  EXPECT_EQ(texture->magFilter, NearestFilter);
  EXPECT_EQ(texture->minFilter, NearestFilter);
  EXPECT_EQ(texture->name, "DataTexture from Skeleton.computeBoneTexture");
  EXPECT_EQ(texture->version, 1);
  // Update raises the texture version from 1 to 2.
  skeleton.update();
  EXPECT_EQ(texture->version, 2);

  int disposals = 0;
  texture->addEventListener("dispose", [&](Event&) { ++disposals; });
  // The first dispose fires the texture's dispose event once, clears boneTexture and disposes the
  // matrices. The second dispose fires nothing.
  skeleton.dispose();
  EXPECT_EQ(disposals, 1);
  EXPECT_EQ(skeleton.boneTexture, nullptr);
  EXPECT_TRUE(skeleton.boneMatrices->disposed());
  // The matrices are gone: an update or a new texture is refused instead of writing where they were.
  EXPECT_THROW(skeleton.update(), std::runtime_error);
  EXPECT_THROW(skeleton.computeBoneTexture(), std::runtime_error);
  skeleton.dispose();
  EXPECT_EQ(disposals, 1);

  // Without a texture there is nothing to release and updates go on.
  Skeleton plain(rig.bones);
  // Without a texture, dispose leaves the matrices usable.
  plain.dispose();
  EXPECT_NO_THROW(plain.update());
}

TEST(Skeleton, NamesClonesAndJson) {
  RandomSource random(5);
  Rig rig(random, 3);
  // Bones 1 and 2 now share the name bone1, and the lookup returns the earlier one.
  rig.bones[2]->name = "bone1";
  Skeleton skeleton(rig.bones);
  EXPECT_EQ(skeleton.getBoneByName("bone1"), rig.bones[1]);
  EXPECT_EQ(skeleton.getBoneByName("hand"), nullptr);

  skeleton.computeBoneTexture();
  // The clone shares the bone list and inverses, but gets a new uuid, its own matrices and no
  // texture.
  const std::shared_ptr<Skeleton> copy = skeleton.clone();
  EXPECT_EQ(copy->bones(), skeleton.bones());
  EXPECT_EQ(copy->boneInverses, skeleton.boneInverses);
  EXPECT_NE(copy->uuid, skeleton.uuid);
  EXPECT_NE(copy->boneMatrices, skeleton.boneMatrices);
  EXPECT_EQ(copy->boneTexture, nullptr);

  const platform::ValueMap json = skeleton.toJSON();
  // The keys come back in this order.
  EXPECT_EQ(json.keys(), (std::vector<std::string>{"metadata", "bones", "boneInverses", "uuid"}));
  EXPECT_EQ(platform::Value(json.at("metadata")).toJson(),
            R"({"version":4.5,"type":"Skeleton","generator":"Skeleton.toJSON"})");
  EXPECT_EQ(json.at("bones")[1], platform::Value(rig.bones[1]->uuid));
  EXPECT_EQ(json.at("boneInverses")[2].size(), 16u);
  EXPECT_EQ(json.at("uuid"), platform::Value(skeleton.uuid));
}

// Bones belong to their tree: a skeleton only refers to them, so a skinned mesh hanging below its own bone does
// not keep the model alive, and a skeleton whose bone is gone refuses to update.
TEST(Skeleton, DoesNotOwnItsBones) {
  // Observes the root after its scope ends. The chain bone → mesh → skeleton → bone must not keep
  // it alive.
  std::weak_ptr<Object3D> watched;
  {
    auto root = std::make_shared<Object3D>();
    auto bone = std::make_shared<Bone>();
    root->add(bone);
    root->updateMatrixWorld();
    auto mesh = std::make_shared<SkinnedMesh>();
    bone->add(mesh);
    mesh->bind(std::make_shared<Skeleton>(std::vector<std::shared_ptr<Bone>>{bone}), Matrix4());
    watched = root;
  }
  EXPECT_TRUE(watched.expired());

  auto bone = std::make_shared<Bone>();
  // After the only bone is released, bone(0) is null and update throws. Index 1 is past the single
  // bone.
  Skeleton skeleton({bone});
  bone.reset();
  EXPECT_EQ(skeleton.bone(0), nullptr);
  EXPECT_THROW(skeleton.update(), std::runtime_error);
  EXPECT_THROW(skeleton.bone(1), std::out_of_range);
}

TEST(SkinnedMesh, ConstructionBindAndAccess) {
  auto mesh = std::make_shared<SkinnedMesh>();
  EXPECT_EQ(mesh->type, "SkinnedMesh");
  // Defaults: attached mode, identity bind and inverse, and no skeleton.
  EXPECT_EQ(mesh->bindMode, "attached");
  ASSERT_TRUE(mesh->bindMatrix.has_value());
  EXPECT_EQ(mesh->bindMatrix->elements, Matrix4().elements);
  EXPECT_EQ(mesh->bindMatrixInverse.elements, Matrix4().elements);
  EXPECT_EQ(mesh->skeleton, nullptr);

  auto bone = std::make_shared<Bone>();
  auto skeleton = std::make_shared<Skeleton>(std::vector<std::shared_ptr<Bone>>{bone});
  Matrix4 bind;
  bind.makeTranslation(1, 2, 3);
  mesh->bind(skeleton, bind);
  EXPECT_EQ(mesh->skeleton, skeleton);
  EXPECT_EQ(mesh->bindMatrix->elements, bind.elements);
  // The inverse of translation (1, 2, 3) holds -2 at element 13 and -3 at element 14.
  EXPECT_FLOAT_EQ(mesh->bindMatrixInverse.elements[13], -2);
  EXPECT_THROW(mesh->bind(nullptr, bind), std::invalid_argument);

  EXPECT_EQ(PropertyHandle<Matrix4>::in(mesh->getValue("bindMatrixInverse"))->elements[14], -3);
  EXPECT_EQ(PropertyHandle<Matrix4>::in(mesh->getValue("bindMatrix"))->elements[14], 3);
  // getValue on skeleton is refused with invalid_argument.
  EXPECT_THROW(mesh->getValue("skeleton"), std::invalid_argument);

  mesh->add(std::make_shared<Object3D>());
  const auto copy = std::dynamic_pointer_cast<SkinnedMesh>(mesh->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->skeleton, skeleton);
  EXPECT_EQ(copy->geometry, mesh->geometry);
  EXPECT_TRUE(copy->children().empty());
  EXPECT_EQ(copy->bindMatrixInverse.elements, mesh->bindMatrixInverse.elements);
  // Copying from a plain Object3D is refused.
  EXPECT_THROW(copy->copy(Object3D()), std::invalid_argument);
}

TEST(SkinnedMesh, NormalizeSkinWeights) {
  auto mesh = std::make_shared<SkinnedMesh>(skinnedGeometry(
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, std::vector<uint16_t>(12, 0), {2, 2, 0, 0, 0, 0, 0, 0, -1, 1, 0, 0}));
  // Each vertex's weights are divided by the sum of their absolute values. (2, 2) gives 0.5 each,
  // and (-1, 1) gives (-0.5, 0.5). An all-zero vertex becomes (1, 0, 0, 0).
  mesh->normalizeSkinWeights();
  const auto weights = mesh->geometry->getAttribute("skinWeight");
  const double expected[3][4] = {{0.5, 0.5, 0, 0}, {1, 0, 0, 0}, {-0.5, 0.5, 0, 0}};
  for (size_t i = 0; i < 3; ++i) {
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(weights->getComponent(i, k)->toDouble(), expected[i][k]);
  }
  // A default SkinnedMesh has no skinWeight attribute to normalize.
  EXPECT_THROW(SkinnedMesh().normalizeSkinWeights(), std::invalid_argument);
}

TEST(SkinnedMesh, BoneTransformKnownCases) {
  auto bone = std::make_shared<Bone>();
  auto mesh = std::make_shared<SkinnedMesh>(
      skinnedGeometry({{1, 2, 3}, {1, 2, 3}}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0.25, 0.5, 0, 0}));
  Vector3 position(1, 2, 3);
  // Before bind there is no skeleton, so boneTransform throws.
  EXPECT_THROW(mesh->boneTransform(0, position), std::runtime_error);
  mesh->bind(
      std::make_shared<Skeleton>(std::vector<std::shared_ptr<Bone>>{bone}, std::make_shared<std::vector<Matrix4>>(1)),
      Matrix4());
  // Every matrix the identity: the position times the sum of the weights.
  expectVectorNear(mesh->boneTransform(1, position), 0.75, 1.5, 2.25, 1e-12);
  // No weights: the origin through the inverse bind matrix.
  mesh->bind(mesh->skeleton, Matrix4().makeTranslation(4, 5, 6));
  position.set(1, 2, 3);
  // Vertex 0 has all weights zero, so the weighted sum is the origin. The inverse of translation
  // (4, 5, 6) maps it to (-4, -5, -6).
  expectVectorNear(mesh->boneTransform(0, position), -4, -5, -6, 1e-12);

  // A bone the skeleton lacks, or a vertex without skin data, is an error.
  auto broken = std::make_shared<SkinnedMesh>(skinnedGeometry({{0, 0, 0}}, {3, 0, 0, 0}, {1, 0, 0, 0}));
  broken->bind(mesh->skeleton, Matrix4());
  // Index 3 names no bone of the one-bone skeleton. Vertex 1 does not exist in a one-vertex
  // geometry.
  EXPECT_THROW(broken->boneTransform(0, position), std::out_of_range);
  EXPECT_THROW(broken->boneTransform(1, position), std::out_of_range);
}

TEST(SkinnedMesh, BoneTransformMatchesReferenceSkinning) {
  RandomSource random(6);
  for (int round = 0; round < 20; ++round) {
    Rig rig(random, 2 + static_cast<size_t>(random.uniform(0, 10)));
    // Built before the pose, so the inverses come from the Rig's first pose.
    auto skeleton = std::make_shared<Skeleton>(rig.bones);
    rig.pose(random);
    const size_t vertices = 30;
    std::vector<Vector3> points;
    std::vector<uint16_t> indices;
    std::vector<double> weights;
    for (size_t v = 0; v < vertices; ++v) {
      points.push_back(random.vector(-2, 2));
      for (int k = 0; k < 4; ++k) {
        indices.push_back(static_cast<uint16_t>(random.uniform(0, static_cast<double>(rig.bones.size()))));
        weights.push_back(k == 3 ? 0.0 : random.uniform(0, 1));
      }
    }
    auto mesh = std::make_shared<SkinnedMesh>(skinnedGeometry(points, indices, weights));
    Matrix4 bind;
    bind.compose(random.vector(-1, 1), random.unitQuaternion(), random.vector(0.5, 2));
    mesh->bind(skeleton, bind);

    // Positions and weights are read back from the attributes, so the float rounding matches what
    // boneTransform reads.
    const auto position = mesh->geometry->getAttribute("position");
    const auto weight = mesh->geometry->getAttribute("skinWeight");
    for (size_t v = 0; v < vertices; ++v) {
      SCOPED_TRACE("round " + std::to_string(round) + " vertex " + std::to_string(v));
      Vector3 stored;
      stored.fromBufferAttribute(*position, v);
      const glm::dvec4 inBind = toGlm(bind) * glm::dvec4(toGlm(stored), 1);
      glm::dvec4 sum(0);
      for (size_t k = 0; k < 4; ++k) {
        const size_t j = indices[4 * v + k];
        const glm::dmat4 offset = toGlm(rig.bones[j]->matrixWorld) * toGlm((*skeleton->boneInverses)[j]);
        sum += weight->getComponent(v, k)->toDouble() * (offset * inBind);
      }
      // The reference: the stored position through bind, each of the four weighted bone offsets
      // (world × inverse) applied and summed, then bindMatrixInverse.
      const glm::dvec3 expected(toGlm(mesh->bindMatrixInverse) * glm::dvec4(glm::dvec3(sum), 1));
      Vector3 moved = stored;
      mesh->boneTransform(v, moved);
      expectVectorNear(moved, expected.x, expected.y, expected.z, 1e-5);
    }
  }
}

// The skeleton is bound with the bone at the origin, so its inverse is the identity. Moving the
// bone to z = 3 then lifts the triangle by 3. The ray from z = 10 meets it at distance 7.
TEST(SkinnedMesh, PickedWhereTheBonesPutIt) {
  // One triangle in z = 0 bound fully to one bone; the bone moves it 3 units up in z.
  auto root = std::make_shared<Object3D>();
  auto bone = std::make_shared<Bone>();
  root->add(bone);
  root->updateMatrixWorld();
  auto mesh =
      std::make_shared<SkinnedMesh>(skinnedGeometry({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::vector<uint16_t>(12, 0),
                                                    {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}),
                                    std::make_shared<MeshBasicMaterial>());
  root->add(mesh);
  mesh->bind(std::make_shared<Skeleton>(std::vector<std::shared_ptr<Bone>>{bone}), Matrix4());
  bone->position.set(0, 0, 3);
  root->updateMatrixWorld();
  const std::vector<Intersection> hits = terravox_test::pick(mesh, Vector3(0.25, 0.25, 10), Vector3(0, 0, -1));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].distance(), 7, 1e-6);
  expectVectorNear(*hits[0].face()->normal, 0, 0, 1, 1e-12);

  // Without a skeleton the vertices cannot be placed, and nothing is hit.
  mesh->skeleton = nullptr;
  // Without a skeleton the skinned positions cannot be computed, and picking returns nothing.
  EXPECT_TRUE(terravox_test::pick(mesh, Vector3(0.25, 0.25, 10), Vector3(0, 0, -1)).empty());
}

}  // namespace
}  // namespace terravox::engine
