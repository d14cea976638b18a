/*
 * Turns a ModelSpec into the bytes of one GLB: materials first, then one mesh with a primitive per
 * non-empty slot, then the node tree, and for a model with bones a skin and its clips. Node 0 is
 * the root and node 1 holds the mesh; bone i becomes node 2 + i, the numbering that the skin's
 * joints and every animation channel share. Bone nodes and translation keys use the same rest
 * offsets.
 */
#include "ModelWriter.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "GlbBuilder.h"

namespace assetpack {

namespace {

// Combines the half-angle sines and cosines and returns x, y, z, w, the order glTF stores.
// Example: (90, 0, 0) gives cx = sx = 0.7071, cy = cz = 1 and sy = sz = 0, so x = w = 0.7071 and y
// = z = 0. Dividing by the length only removes rounding drift.
std::array<float, 4> quaternionFromEuler(Vec3 degrees) {
  // Intrinsic x, then y, then z (the "XYZ" order of the engine's Euler), as a unit quaternion in float.
  const double toRadians = std::numbers::pi / 180.0;
  const double cx = std::cos(degrees.x * toRadians / 2), sx = std::sin(degrees.x * toRadians / 2);
  const double cy = std::cos(degrees.y * toRadians / 2), sy = std::sin(degrees.y * toRadians / 2);
  const double cz = std::cos(degrees.z * toRadians / 2), sz = std::sin(degrees.z * toRadians / 2);
  const double x = sx * cy * cz + cx * sy * sz;
  const double y = cx * sy * cz - sx * cy * sz;
  const double z = cx * cy * sz + sx * sy * cz;
  const double w = cx * cy * cz - sx * sy * sz;
  const double length = std::sqrt(x * x + y * y + z * z + w * w);
  return {static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length),
          static_cast<float>(w / length)};
}

Json colourFactor(Rgba colour) { return Json::array({colour.r, colour.g, colour.b, colour.a}); }

// Writes one glTF material per MaterialSpec, in order, so a mesh slot number is also its material
// index. Each picture gets its own image and texture, and all of them share sampler 0, which is
// made on the first textured material. nlohmann's operator[] creates a missing key as null, which
// counts as empty and becomes an array on push_back.
void addMaterials(GlbBuilder& glb, const std::vector<MaterialSpec>& materials) {
  Json list = Json::array();
  for (const MaterialSpec& source : materials) {
    Json pbr = {{"baseColorFactor", colourFactor(source.colour)}, {"metallicFactor", 0.0}, {"roughnessFactor", 0.9}};
    if (!source.image.empty()) {
      const int image = glb.addImage(source.image, source.mimeType);
      Json& samplers = glb.json()["samplers"];
      if (samplers.empty()) samplers.push_back({{"magFilter", 9729}, {"minFilter", 9987}, {"wrapS", 10497}, {"wrapT", 10497}});
      Json& textures = glb.json()["textures"];
      textures.push_back({{"sampler", 0}, {"source", image}});
      pbr["baseColorTexture"] = {{"index", textures.size() - 1}};
    }
    Json material = {{"name", source.name}, {"pbrMetallicRoughness", pbr}};
    if (source.blend) material["alphaMode"] = "BLEND";
    list.push_back(material);
  }
  glb.json()["materials"] = list;
}

// All primitives share one set of vertex accessors and differ only in index list and material.
// Joints and weights are written only when the model is skinned.
void addMesh(GlbBuilder& glb, const ModelSpec& model, bool skinned) {
  const MeshBuilder& mesh = model.mesh;
  Json attributes = {
      {"POSITION", glb.addFloats(mesh.positions, "VEC3", GlbBuilder::kArrayBuffer, true)},
      {"NORMAL", glb.addFloats(mesh.normals, "VEC3", GlbBuilder::kArrayBuffer, false)},
      {"TEXCOORD_0", glb.addFloats(mesh.uvs, "VEC2", GlbBuilder::kArrayBuffer, false)},
  };
  if (skinned) {
    attributes["JOINTS_0"] = glb.addJoints(mesh.joints);
    attributes["WEIGHTS_0"] = glb.addFloats(mesh.weights, "VEC4", GlbBuilder::kArrayBuffer, false);
  }
  Json primitives = Json::array();
  for (std::size_t slot = 0; slot < mesh.slotIndices.size(); ++slot) {
    // Skipping an empty slot keeps the numbers of the later slots, so each primitive still names
    // the material of its own slot.
    if (mesh.slotIndices[slot].empty()) continue;
    primitives.push_back(
        {{"attributes", attributes}, {"indices", glb.addIndices(mesh.slotIndices[slot])}, {"material", slot}});
  }
  glb.json()["meshes"] = Json::array({Json{{"name", model.childName}, {"primitives", primitives}}});
}

// Each track becomes one sampler and one channel. The channel names its sampler by its position in
// this clip and its node as firstBoneNode plus the bone index. Unequal or empty keyframe lists
// throw std::invalid_argument, and a bad bone index throws from at().
void addAnimations(GlbBuilder& glb, const ModelSpec& model, int firstBoneNode) {
  Json animations = Json::array();
  for (const Clip& clip : model.clips) {
    Json samplers = Json::array();
    Json channels = Json::array();
    for (const Track& track : clip.tracks) {
      if (track.times.size() != track.values.size() || track.times.empty()) {
        throw std::invalid_argument("clip " + clip.name + ": keyframe times and values differ in number");
      }
      std::vector<float> times(track.times.begin(), track.times.end());
      std::vector<float> values;
      const Bone& bone = model.bones.at(static_cast<std::size_t>(track.bone));
      // The rest offset is the head relative to the parent's head, the same value writeModel gives
      // the bone node. A translation key replaces the node's translation, so the offset is added
      // back: a child keyed at zero stays put, and the root at (0, 0, 0) keyed at (0, 0.8, 0) gets
      // (0, 0.8, 0).
      const Vec3 rest = bone.parent < 0 ? bone.head
                                        : Vec3{bone.head.x - model.bones[static_cast<std::size_t>(bone.parent)].head.x,
                                               bone.head.y - model.bones[static_cast<std::size_t>(bone.parent)].head.y,
                                               bone.head.z - model.bones[static_cast<std::size_t>(bone.parent)].head.z};
      for (const Vec3& value : track.values) {
        if (track.translation) {
          values.insert(values.end(), {static_cast<float>(rest.x + value.x), static_cast<float>(rest.y + value.y),
                                       static_cast<float>(rest.z + value.z)});
        } else {
          const auto q = quaternionFromEuler(value);
          values.insert(values.end(), q.begin(), q.end());
        }
      }
      const int input = glb.addFloats(times, "SCALAR", 0, true);
      const int output = glb.addFloats(values, track.translation ? "VEC3" : "VEC4", 0, false);
      samplers.push_back({{"input", input}, {"interpolation", "LINEAR"}, {"output", output}});
      channels.push_back({{"sampler", samplers.size() - 1},
                          {"target", {{"node", firstBoneNode + track.bone}, {"path", track.translation ? "translation" : "rotation"}}}});
    }
    animations.push_back({{"name", clip.name}, {"channels", channels}, {"samplers", samplers}});
  }
  if (!animations.empty()) glb.json()["animations"] = animations;
}

}  // namespace

// A model without bones gets no joints, weights, skin or animations, and its clips are ignored.
std::vector<std::uint8_t> writeModel(const ModelSpec& model) {
  GlbBuilder glb;
  addMaterials(glb, model.materials);
  const bool skinned = !model.bones.empty();
  addMesh(glb, model, skinned);
  Json nodes = Json::array();
  if (!skinned) {
    nodes.push_back({{"name", model.rootName}, {"children", {1}}});
    nodes.push_back({{"name", model.childName}, {"mesh", 0}});
  } else {
    const int firstBone = 2;
    // Only bone 0 hangs from the root node; the other bones are reached through their parents'
    // children lists.
    nodes.push_back({{"name", model.rootName}, {"children", {1, firstBone}}});
    nodes.push_back({{"name", model.childName}, {"mesh", 0}, {"skin", 0}});
    std::vector<float> inverseBind;
    Json joints = Json::array();
    for (std::size_t i = 0; i < model.bones.size(); ++i) {
      const Bone& bone = model.bones[i];
      Vec3 local = bone.head;
      if (bone.parent >= 0) {
        const Vec3& parent = model.bones[static_cast<std::size_t>(bone.parent)].head;
        local = {bone.head.x - parent.x, bone.head.y - parent.y, bone.head.z - parent.z};
      }
      Json node = {{"name", bone.name}};
      if (local.x != 0 || local.y != 0 || local.z != 0) node["translation"] = Json::array({local.x, local.y, local.z});
      Json children = Json::array();
      for (std::size_t j = 0; j < model.bones.size(); ++j) {
        if (model.bones[j].parent == static_cast<int>(i)) children.push_back(firstBone + static_cast<int>(j));
      }
      if (!children.empty()) node["children"] = children;
      nodes.push_back(node);
      joints.push_back(firstBone + static_cast<int>(i));
      // Bones carry no rotation or scale at rest, so each inverse bind matrix is a plain translation.
      const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, static_cast<float>(-bone.head.x),
                           static_cast<float>(-bone.head.y), static_cast<float>(-bone.head.z), 1};
      // The matrix is column-major, as glTF stores it, with the translation in elements 12 to 14:
      // a head at (0, 23, 0) gives 0, -23, 0.
      inverseBind.insert(inverseBind.end(), m, m + 16);
    }
    glb.json()["skins"] = Json::array(
        {Json{{"inverseBindMatrices", glb.addFloats(inverseBind, "MAT4", 0, false)}, {"joints", joints}, {"skeleton", firstBone}}});
    addAnimations(glb, model, firstBone);
  }
  glb.json()["nodes"] = nodes;
  glb.json()["scenes"] = Json::array({Json{{"name", model.rootName}, {"nodes", {0}}}});
  return glb.bytes();
}

}  // namespace assetpack
