/*
 * Holds a skinned model's bones, their bind-pose inverse matrices and a float array sized for a
 * square RGBA float texture. update writes each bone's current world matrix times its inverse into
 * the array, and computeBoneTexture wraps that array in a texture for the renderer. Bones are held
 * weakly, so calls that need a bone throw or return false once it is gone; clones share the
 * inverse list.
 */
#include "terravox/engine/objects/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "platform/Console.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/math/MathUtils.h"
#include "terravox/engine/objects/Bone.h"
#include "terravox/engine/textures/DataTexture.h"

namespace terravox::engine {

namespace {

void requireLiveMatrices(const terravox_gl::Float32Array& matrices, const char* operation) {
  if (matrices.disposed()) {
    throw std::runtime_error(std::string("Skeleton.") + operation +
                             ": the skeleton was disposed, its bone matrices are released");
  }
}

}  // namespace

// A null inverse list becomes a new empty one, which init fills from the bones' current world
// matrices.
Skeleton::Skeleton(const std::vector<std::shared_ptr<Bone>>& bones, std::shared_ptr<std::vector<Matrix4>> inverses)
    : uuid(MathUtils::generateUUID()),
      boneInverses(inverses ? std::move(inverses) : std::make_shared<std::vector<Matrix4>>()) {
  if (bones.empty()) throw std::invalid_argument("Skeleton: a skeleton needs at least one bone");
  for (const std::shared_ptr<Bone>& bone : bones) {
    if (!bone) throw std::invalid_argument("Skeleton: bone " + std::to_string(bones_.size()) + " is null");
    // Stored as weak references: the skeleton does not keep its bones alive.
    bones_.push_back(bone);
  }
  init();
}

std::shared_ptr<Bone> Skeleton::bone(size_t i) const {
  if (i >= bones_.size()) {
    throw std::out_of_range("Skeleton.bone: " + std::to_string(i) + " is past the " + std::to_string(bones_.size()) +
                            " bones");
  }
  return bones_[i].lock();
}

std::vector<std::shared_ptr<Bone>> Skeleton::bones() const {
  std::vector<std::shared_ptr<Bone>> result;
  result.reserve(bones_.size());
  for (const std::weak_ptr<Bone>& bone : bones_) result.push_back(bone.lock());
  return result;
}

void Skeleton::init() {
  // Side is the next power of two of sqrt(4 × bones), at least 4, so side² × 4 floats hold side²/4
  // matrices. Example: 10 bones give sqrt(40) ≈ 6.3, side 8, 256 floats, room for 16 matrices.
  const double side = std::max(MathUtils::ceilPowerOfTwo(std::sqrt(4.0 * static_cast<double>(bones_.size()))), 4.0);
  boneTextureSize = static_cast<int>(side);
  boneMatrices = std::make_shared<terravox_gl::Float32Array>(static_cast<size_t>(boneTextureSize) *
                                                             static_cast<size_t>(boneTextureSize) * 4);
  if (boneInverses->empty()) {
    // Computed from the bones' world matrices now, so the bind pose is whatever pose the bones
    // hold at construction.
    calculateInverses();
  } else if (boneInverses->size() != bones_.size()) {
    platform::Console::print("ENGINE.Skeleton: Number of inverse bone matrices does not match amount of bones.");
    // The list is replaced by a new one of default matrices, which also detaches it from any
    // skeleton that shared it.
    boneInverses = std::make_shared<std::vector<Matrix4>>(bones_.size());
  }
}

void Skeleton::calculateInverses() {
  std::vector<Matrix4> inverses;
  inverses.reserve(bones_.size());
  for (size_t i = 0; i < bones_.size(); ++i) {
    const std::shared_ptr<Bone> joint = bones_[i].lock();
    if (!joint) {
      throw std::runtime_error("Skeleton.calculateInverses: bone " + std::to_string(i) + " no longer exists");
    }
    inverses.push_back(joint->matrixWorld);
    inverses.back().invert();
  }
  // Assigned into the list object itself: clones of this skeleton share it.
  *boneInverses = std::move(inverses);
}

bool Skeleton::boneOffset(size_t j, Matrix4& target) const {
  if (j >= bones_.size() || j >= boneInverses->size()) return false;
  const std::shared_ptr<Bone> joint = bones_[j].lock();
  if (!joint) return false;
  // World matrix times bind inverse: the bone's movement away from its bind pose.
  target.multiplyMatrices(joint->matrixWorld, (*boneInverses)[j]);
  return true;
}

void Skeleton::update() {
  requireLiveMatrices(*boneMatrices, "update");
  const std::span<float> elements = boneMatrices->span();
  Matrix4 offset;
  for (size_t i = 0; i < bones_.size(); ++i) {
    if (!boneOffset(i, offset)) {
      throw std::runtime_error("Skeleton.update: bone " + std::to_string(i) + " no longer exists or has no inverse");
    }
    // Bone i occupies floats 16i to 16i + 15.
    offset.toArray(elements, 16 * i);
  }
  // Flagged so a texture made earlier re-uploads the new matrices.
  if (boneTexture) boneTexture->setNeedsUpdate(true);
}

Skeleton& Skeleton::computeBoneTexture() {
  requireLiveMatrices(*boneMatrices, "computeBoneTexture");
  // The texture is given boneMatrices as its data; nearest filtering keeps each texel's floats
  // exact rather than blended with neighbours.
  boneTexture = std::make_shared<DataTexture>(boneMatrices, boneTextureSize, boneTextureSize, RGBAFormat, FloatType);
  boneTexture->name = "DataTexture from Skeleton.computeBoneTexture";
  boneTexture->setNeedsUpdate(true);
  boneTexture->magFilter = NearestFilter;
  boneTexture->minFilter = NearestFilter;
  return *this;
}

std::shared_ptr<Bone> Skeleton::getBoneByName(const std::string& name) const {
  for (const std::weak_ptr<Bone>& entry : bones_) {
    std::shared_ptr<Bone> joint = entry.lock();
    if (joint && joint->name == name) return joint;
  }
  return nullptr;
}

std::shared_ptr<Skeleton> Skeleton::clone() const {
  // The clone gets a new uuid and matrix array but the same inverse list; a bone that no longer
  // exists makes the constructor throw.
  return std::make_shared<Skeleton>(bones(), boneInverses);
}

void Skeleton::dispose() {
  // Releases only the texture; without one it does nothing.
  if (!boneTexture) return;
  boneTexture->dispose();
  boneTexture = nullptr;
}

platform::ValueMap Skeleton::toJSON() const {
  platform::ValueList boneIds;
  for (const std::weak_ptr<Bone>& entry : bones_) {
    const std::shared_ptr<Bone> joint = entry.lock();
    // A bone that no longer exists is written as an empty value.
    boneIds.push_back(joint ? platform::Value(joint->uuid) : platform::Value());
  }
  platform::ValueList inverses;
  for (const Matrix4& inverse : *boneInverses) {
    const std::vector<double> elements = inverse.toJSON();
    inverses.push_back(platform::ValueList(elements.begin(), elements.end()));
  }
  return platform::ValueMap{
      {"metadata", platform::ValueMap{{"version", 4.5}, {"type", "Skeleton"}, {"generator", "Skeleton.toJSON"}}},
      {"bones", std::move(boneIds)},
      {"boneInverses", std::move(inverses)},
      {"uuid", uuid}};
}

}  // namespace terravox::engine
