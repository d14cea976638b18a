#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox_gl/native_array/Float32Array.h"

namespace terravox::engine {

class Bone;
class DataTexture;

// The joints of one skinned model: its bones in skin order, their inverse bind matrices and the per-bone offset
// matrices (bone world matrix x inverse bind matrix) that skinning applies, kept in one float array that the
// renderer uploads as a float RGBA texture (four texels per matrix). The glTF loader builds skeletons, the skeleton
// clone utility rebinds them, skinned meshes share them, and the renderer updates each once per render call.
//
// Bones are scene nodes owned by the tree they sit in. A skeleton only refers to them weakly: a skinned mesh may
// hang below one of its own bones (a wielded model), and owning references would then keep the whole model alive
// in a cycle. Using a skeleton whose bone has been destroyed is an error, never a read of a dead node.
//
// The bone texture is made over `boneMatrices` itself, so the two share one block of native memory; disposing the
// skeleton (through its texture) releases that memory, and a later update or texture request throws
// std::runtime_error instead of writing where the matrices were.
class Skeleton {
 public:
  // Keeps the bones in order and the inverse list object itself (a new empty list when null), then runs init().
  // Throws std::invalid_argument for an empty bone list or a null bone.
  explicit Skeleton(const std::vector<std::shared_ptr<Bone>>& bones,
                    std::shared_ptr<std::vector<Matrix4>> boneInverses = nullptr);
  Skeleton(const Skeleton&) = delete;
  Skeleton& operator=(const Skeleton&) = delete;

  std::string uuid;
  // Inverse bind matrix of each bone, in bone order; shared with the skeleton's clones.
  std::shared_ptr<std::vector<Matrix4>> boneInverses;
  // Bone i's offset matrix in elements 16 i .. 16 i + 15, column-major; boneTextureSize² x 4 floats.
  std::shared_ptr<terravox_gl::Float32Array> boneMatrices;
  std::shared_ptr<DataTexture> boneTexture;
  // Width and height of the bone texture in texels.
  int boneTextureSize = 0;
  // The renderer's frame number at the last update; written by the renderer.
  int64_t frame = -1;

  size_t boneCount() const { return bones_.size(); }
  // Bone i; null when it has been destroyed. Throws std::out_of_range past the end.
  std::shared_ptr<Bone> bone(size_t i) const;
  // The bones in order (null for destroyed ones).
  std::vector<std::shared_ptr<Bone>> bones() const;

  // Sizes the texture and the matrix array for the bones: size = max(ceilPowerOfTwo(sqrt(4 x bones)), 4). An
  // empty inverse list gets the inverses of the bones' current world matrices; one of another length than the
  // bone list prints a message and is replaced by identities.
  void init();
  // Empties the inverse list in place and fills it with the inverses of the bones' world matrices.
  void calculateInverses();
  // Writes each bone's offset matrix into boneMatrices and marks the texture for upload. The bones' world matrices
  // must be current. Throws std::runtime_error after dispose or when a bone has been destroyed.
  void update();
  // Bone j's offset matrix (its world matrix x its inverse bind matrix) into `target`; false when there is no bone
  // j, it has been destroyed or it has no inverse.
  bool boneOffset(size_t j, Matrix4& target) const;
  // The float RGBA texture over boneMatrices, nearest filtering, marked for upload. Throws std::runtime_error after
  // dispose.
  Skeleton& computeBoneTexture();
  // The first bone of that name; null when none has it.
  std::shared_ptr<Bone> getBoneByName(const std::string& name) const;
  // A skeleton over the same bones and the same inverse list object, with its own uuid and matrices and no texture.
  std::shared_ptr<Skeleton> clone() const;
  // Disposes the bone texture, which releases boneMatrices; does nothing without a texture.
  void dispose();
  // {"metadata", "bones" (the bones' uuids), "boneInverses" (16 numbers each), "uuid"}.
  platform::ValueMap toJSON() const;

 private:
  std::vector<std::weak_ptr<Bone>> bones_;
};

}  // namespace terravox::engine
