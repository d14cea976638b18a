#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Image.h"
#include "MeshBuilder.h"

namespace assetpack {

// A glTF material: a colour, optionally multiplied by an image stored in the file. Materials whose picture needs
// its alpha carry ".png" in their name, which is how the game knows to draw them transparent.
struct MaterialSpec {
  std::string name;
  Rgba colour{1, 1, 1, 1};
  std::vector<std::uint8_t> image;  // encoded PNG or JPEG, or empty
  std::string mimeType;
  bool blend = false;
};

// A bone of a skinned model: its head position in model space (rest pose, no rotation, no scale).
struct Bone {
  std::string name;
  int parent = -1;
  Vec3 head;
};

// Keyframes of one bone: rotations as Euler angles in degrees (applied x, then y, then z), or translations added
// to the bone's rest offset.
struct Track {
  int bone = 0;
  bool translation = false;
  std::vector<double> times;
  std::vector<Vec3> values;
};

struct Clip {
  std::string name;
  std::vector<Track> tracks;
};

// Everything one GLB holds. The scene's only top node is the model root (named rootName); its first child is
// the drawable: for a static model a node named childName holding the mesh, for a skinned model the skinned
// mesh node (no local transform), followed by the skeleton's root bone.
struct ModelSpec {
  std::string rootName;
  std::string childName;
  MeshBuilder mesh;
  std::vector<MaterialSpec> materials;
  std::vector<Bone> bones;
  std::vector<Clip> clips;
};

std::vector<std::uint8_t> writeModel(const ModelSpec& model);

}  // namespace assetpack
