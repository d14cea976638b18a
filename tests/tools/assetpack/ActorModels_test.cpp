// The people and animals, read with nlohmann-json from their GLB chunks: the structure the actor code walks,
// the shared skeleton naming, the proportions and the clips every caller plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PackFiles.h"

namespace {

using namespace assetpack_test;
using nlohmann::json;

const char* kHumans[] = {"armourer", "bankmanager", "butcher", "child", "citizen", "citizen2", "citizen3", "citizen4", "citizen5",
                         "citizen6", "citizen7", "citizenf", "citizenf2", "citizenf3", "citizenf4", "citizenf5", "knight",
                         "knight2", "knight3", "shopkeeper", "shoveler", "smithy", "storeman", "trixie", "weaponer"};

// The textures that re-skin copies of the humans.
const char* kReskins[] = {"citizen12", "citizen13", "citizen22", "citizen23", "citizen24", "citizen25",  "citizen3h4",
                          "citizen42", "citizen43", "citizen52", "citizen53", "citizen62", "citizenf42", "citizenf43",
                          "knight13",  "knight15",  "knight22",  "knight32",  "sarah",     "shoveler2",  "trixie3"};

// Each file is read and parsed once for all tests of this file.
const Glb& actor(const std::string& name) {
  static std::map<std::string, Glb> cache;
  auto found = cache.find(name);
  if (found == cache.end()) found = cache.emplace(name, Glb(packRoot() / "assets/actors" / (name + ".glb"))).first;
  return found->second;
}

std::set<std::string> clipNames(const Glb& glb) {
  std::set<std::string> names;
  for (const auto& animation : glb.json.value("animations", json::array())) names.insert(animation.value("name", ""));
  return names;
}

std::set<std::string> jointNames(const Glb& glb) {
  std::set<std::string> names;
  for (const auto& joint : glb.json.at("skins").at(0).at("joints")) names.insert(glb.json.at("nodes").at(joint.get<int>()).value("name", ""));
  return names;
}

// Position of a node in the model root's space, from the rest translations of its ancestors.
std::array<double, 3> restPosition(const Glb& glb, int node) {
  std::array<double, 3> p{0, 0, 0};
  for (int n = node; n > 0; n = glb.parentOf(n)) {
    const auto& record = glb.json.at("nodes").at(n);
    EXPECT_FALSE(record.contains("rotation")) << "rest pose bones are unrotated";
    if (record.contains("translation")) {
      for (int i = 0; i < 3; ++i) p[i] += record["translation"][i].get<double>();
    }
  }
  return p;
}

bool isBelow(const Glb& glb, int node, int ancestor) {
  for (int n = glb.parentOf(node); n >= 0; n = glb.parentOf(n)) {
    if (n == ancestor) return true;
  }
  return false;
}

// The structure the actor code walks: scene -> model root -> first child = skinned mesh with one textured
// primitive and no local transform.
void expectActorStructure(const Glb& glb) {
  const auto& nodes = glb.json.at("nodes");
  const int root = glb.json.at("scenes").at(glb.json.value("scene", 0)).at("nodes").at(0);
  const auto& children = nodes.at(root).at("children");
  ASSERT_GE(children.size(), 1u);
  const auto& skinned = nodes.at(children.at(0).get<int>());
  EXPECT_TRUE(skinned.contains("skin"));
  for (const char* transform : {"translation", "rotation", "scale", "matrix"}) EXPECT_FALSE(skinned.contains(transform)) << transform;
  const auto& primitives = glb.json.at("meshes").at(skinned.at("mesh").get<int>()).at("primitives");
  ASSERT_EQ(primitives.size(), 1u);
  EXPECT_TRUE(primitives[0].at("attributes").contains("TEXCOORD_0"));
  const auto& material = glb.json.at("materials").at(primitives[0].at("material").get<int>());
  EXPECT_TRUE(material.at("pbrMetallicRoughness").contains("baseColorTexture"));
  EXPECT_EQ(glb.json.at("materials").size(), 1u);
  for (const auto& joint : glb.json.at("skins").at(0).at("joints")) {
    const auto& bone = nodes.at(joint.get<int>());
    EXPECT_FALSE(bone.contains("scale")) << bone.value("name", "");
    EXPECT_FALSE(bone.contains("matrix")) << bone.value("name", "");
  }
}

// Every clip channel names a node of the model, so clips shared by node name bind.
void expectClipsBindByName(const Glb& clipSource, const Glb& target) {
  for (const auto& animation : clipSource.json.value("animations", json::array())) {
    for (const auto& channel : animation.at("channels")) {
      const std::string node = clipSource.json.at("nodes").at(channel.at("target").at("node").get<int>()).value("name", "");
      EXPECT_GE(target.nodeNamed(node), 0) << animation.value("name", "") << " animates " << node;
    }
  }
}

// One triangle of a model's skinned mesh: the bone its corners follow, the way it faces, the height it spans and the
// rectangle of the texture it shows (u, v from 0 to 1, v down the picture).
struct Patch {
  std::string bone;
  std::array<float, 3> normal{};
  float low = 1e30f, high = -1e30f;
  float u0 = 1e30f, v0 = 1e30f, u1 = -1e30f, v1 = -1e30f;

  bool facesFront() const { return normal[2] > 0.9f; }
  bool upright() const { return std::abs(normal[1]) < 0.1f; }
  std::string describe() const {
    if (facesFront()) return bone + " front";
    if (normal[2] < -0.9f) return bone + " back";
    return bone + (upright() ? " side" : " top or bottom");
  }
  bool overlaps(const Patch& other) const { return u0 < other.u1 && other.u0 < u1 && v0 < other.v1 && other.v0 < v1; }
};

std::vector<Patch> patches(const Glb& glb) {
  const auto& nodes = glb.json.at("nodes");
  const int root = glb.json.at("scenes").at(glb.json.value("scene", 0)).at("nodes").at(0);
  const auto& skinned = nodes.at(nodes.at(root).at("children").at(0).get<int>());
  const auto& primitive = glb.json.at("meshes").at(skinned.at("mesh").get<int>()).at("primitives").at(0);
  const auto& attributes = primitive.at("attributes");
  const auto positions = glb.floats(attributes.at("POSITION"));
  const auto normals = glb.floats(attributes.at("NORMAL"));
  const auto uvs = glb.floats(attributes.at("TEXCOORD_0"));
  // Four unsigned bytes per corner; every corner follows its first joint alone.
  const auto& jointsAccessor = glb.json.at("accessors").at(attributes.at("JOINTS_0").get<int>());
  EXPECT_EQ(jointsAccessor.at("componentType"), 5121);
  const auto joints = glb.viewBytes(jointsAccessor.at("bufferView"));
  const auto& skinJoints = glb.json.at("skins").at(0).at("joints");
  const auto corners = glb.indices(primitive.at("indices"));
  std::vector<Patch> result;
  for (std::size_t i = 0; i + 2 < corners.size(); i += 3) {
    const std::uint32_t first = corners[i];
    Patch patch;
    patch.bone = nodes.at(skinJoints.at(joints.at(first * 4)).get<int>()).value("name", "");
    patch.normal = {normals[first * 3], normals[first * 3 + 1], normals[first * 3 + 2]};
    for (std::size_t k = 0; k < 3; ++k) {
      const std::uint32_t corner = corners[i + k];
      patch.low = std::min(patch.low, positions[corner * 3 + 1]);
      patch.high = std::max(patch.high, positions[corner * 3 + 1]);
      patch.u0 = std::min(patch.u0, uvs[corner * 2]);
      patch.u1 = std::max(patch.u1, uvs[corner * 2]);
      patch.v0 = std::min(patch.v0, uvs[corner * 2 + 1]);
      patch.v1 = std::max(patch.v1, uvs[corner * 2 + 1]);
    }
    result.push_back(patch);
  }
  return result;
}

// How far the darkest pixel of what a patch shows below its top third lies under the middle brightness: deep for
// a face's eyes and mouth, shallow for plain skin. The margins stay clear of the neighbouring cells.
int featureDepth(const Picture& picture, const Patch& patch) {
  const int x0 = static_cast<int>(patch.u0 * picture.width) + 2;
  const int x1 = static_cast<int>(patch.u1 * picture.width) - 2;
  const int y1 = static_cast<int>(patch.v1 * picture.height) - 2;
  const int y0 = static_cast<int>(patch.v0 * picture.height) + (y1 - static_cast<int>(patch.v0 * picture.height)) / 3;
  std::vector<int> brightness;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const auto p = picture.at(x, y);
      brightness.push_back((p[0] * 3 + p[1] * 6 + p[2]) / 10);
    }
  }
  if (brightness.empty()) return 0;
  std::nth_element(brightness.begin(), brightness.begin() + static_cast<std::ptrdiff_t>(brightness.size() / 2),
                   brightness.end());
  const int middle = brightness[brightness.size() / 2];
  return middle - *std::min_element(brightness.begin(), brightness.end());
}

Picture embeddedTexture(const Glb& glb) {
  const int image = glb.json.at("textures").at(0).at("source");
  return decodeJpeg(glb.viewBytes(glb.json.at("images").at(image).at("bufferView")));
}

TEST(ActorModels, everyHumanSharesOneBip01SkeletonAndTheActorStructure) {
  const Glb& armourer = actor("armourer");
  const std::set<std::string> skeleton = jointNames(armourer);
  for (const char* bone : {"Bip01_R_Hand", "Bip01_L_Finger11", "Bip01_R_Finger11", "Bip01_Head", "Bip01_L_Arm"}) {
    EXPECT_TRUE(skeleton.count(bone)) << bone;
  }
  for (const char* name : kHumans) {
    SCOPED_TRACE(name);
    const Glb& human = actor(name);
    expectActorStructure(human);
    EXPECT_EQ(jointNames(human), skeleton);
    EXPECT_TRUE(isBelow(human, human.nodeNamed("Bip01_R_Finger11"), human.nodeNamed("Bip01_R_Hand")));
    EXPECT_TRUE(isBelow(human, human.nodeNamed("Bip01_L_Finger11"), human.nodeNamed("Bip01_L_Hand")));
    EXPECT_TRUE(clipNames(human).count("idle"));
    expectClipsBindByName(armourer, human);
  }
}

TEST(ActorModels, humansStandOnFeet38BelowThePelvisAndAbout68Tall) {
  for (const char* name : kHumans) {
    SCOPED_TRACE(name);
    const Glb& human = actor(name);
    const auto pelvis = restPosition(human, human.nodeNamed("Bip01_Pelvis"));
    EXPECT_NEAR(std::hypot(pelvis[0], pelvis[1], pelvis[2]), 0.0, 1e-6);
    const auto bounds = human.positionBounds();
    EXPECT_NEAR(bounds[1], -38.0, 0.5);
    EXPECT_NEAR(bounds[4] - bounds[1], 68.0, 3.0);
    // The hands hang at the sides, within the body's reach.
    const auto hand = restPosition(human, human.nodeNamed("Bip01_R_Hand"));
    EXPECT_LT(std::abs(hand[0]), 15.0);
    EXPECT_GT(hand[1], -38.0);
  }
}

// The patches of one person that carry the front's pictures: the face (the head's tallest front; the hair above it
// is a thin box of its own) and the chest with its buttons.
struct Front {
  const Patch* face = nullptr;
  const Patch* chest = nullptr;
};

Front frontOf(const std::vector<Patch>& all) {
  Front front;
  for (const Patch& patch : all) {
    if (!patch.facesFront()) continue;
    if (patch.bone == "Bip01_Head" && (!front.face || patch.high - patch.low > front.face->high - front.face->low)) {
      front.face = &patch;
    }
    if (patch.bone == "Bip01_Spine1") front.chest = &patch;
  }
  return front;
}

// The other upright sides of the box the face is on.
std::vector<const Patch*> headSides(const std::vector<Patch>& all, const Patch& face) {
  std::vector<const Patch*> sides;
  for (const Patch& patch : all) {
    if (patch.bone == "Bip01_Head" && patch.upright() && !patch.facesFront() && patch.low == face.low) {
      sides.push_back(&patch);
    }
  }
  return sides;
}

// A box that showed its front picture all round made a person seen from half aside look like two people standing
// in one: two faces side by side, two rows of buttons.
TEST(ActorModels, aPersonShowsItsFaceAndItsButtonsOnTheFrontOnly) {
  for (const char* name : kHumans) {
    SCOPED_TRACE(name);
    const Glb& human = actor(name);
    const std::vector<Patch> all = patches(human);
    const Front front = frontOf(all);
    ASSERT_NE(front.face, nullptr);
    ASSERT_NE(front.chest, nullptr);
    // Which sides show the face and the buttons, named by bone and facing.
    std::set<std::string> faces;
    std::set<std::string> buttons;
    for (const Patch& patch : all) {
      if (patch.overlaps(*front.face)) faces.insert(patch.describe());
      if (patch.overlaps(*front.chest)) buttons.insert(patch.describe());
    }
    EXPECT_EQ(faces, (std::set<std::string>{"Bip01_Head front"}));
    EXPECT_EQ(buttons, (std::set<std::string>{"Bip01_Spine front", "Bip01_Spine1 front"}));
    // The head's sides and back show no eyes or mouth.
    const Picture texture = embeddedTexture(human);
    EXPECT_GT(featureDepth(texture, *front.face), 80);
    const std::vector<const Patch*> sides = headSides(all, *front.face);
    EXPECT_EQ(sides.size(), 6u);  // two triangles on each of three sides
    for (const Patch* side : sides) EXPECT_LT(featureDepth(texture, *side), 50) << side->describe();
  }
}

TEST(ActorModels, aReskinShowsItsFaceOnTheFrontOnly) {
  const std::vector<Patch> all = patches(actor("citizen"));
  const Front front = frontOf(all);
  ASSERT_NE(front.face, nullptr);
  const std::vector<const Patch*> sides = headSides(all, *front.face);
  for (const char* reskin : kReskins) {
    SCOPED_TRACE(reskin);
    const Picture picture = decodePicture(packRoot() / "assets/actors" / (std::string(reskin) + ".jpg"));
    EXPECT_GT(featureDepth(picture, *front.face), 80);
    for (const Patch* side : sides) EXPECT_LT(featureDepth(picture, *side), 50) << side->describe();
  }
}

TEST(ActorModels, armourerCarriesEveryClipThePeoplePlay) {
  const std::set<std::string> clips = clipNames(actor("armourer"));
  for (const char* clip : {"idle", "idle2", "walk", "wave", "hand", "punch", "slash", "die", "dead", "clap", "point", "bow", "nod",
                           "sit", "sitidle", "sittable", "sittableidle", "sittablewrite", "carddeal", "starjump", "jump", "push",
                           "pray", "shackled", "shovel", "sexypose"}) {
    EXPECT_TRUE(clips.count(clip)) << clip;
  }
}

TEST(ActorModels, animalsHaveTheirClipsAndCanDie) {
  struct Row {
    const char* name;
    std::vector<const char*> clips;
  };
  const Row rows[] = {
      {"crab", {"walk", "idle"}},
      {"fish", {}},
      {"dog", {"idle", "walk", "sit", "sitidle", "urinate", "eat", "attack"}},
      {"sheep", {"walk", "idle"}},
      {"wilddog", {"attack", "urinate", "eat", "idle", "walk"}},
      {"rat", {"idle", "walk"}},
      {"cat", {"walk", "idle"}},
      {"horse", {"idle", "walk"}},
  };
  const Glb& dog = actor("dog");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Glb& animal = actor(row.name);
    expectActorStructure(animal);
    const auto clips = clipNames(animal);
    for (const char* clip : row.clips) EXPECT_TRUE(clips.count(clip)) << clip;
    EXPECT_TRUE(clips.count("die"));
    EXPECT_TRUE(clips.count("dead"));
    if (std::string(row.name) == "fish") {
      EXPECT_TRUE(clips.count("idle") || clips.count("swim"));
    }
    // The sheep and the wild dog play the dog's clips.
    if (std::string(row.name) == "sheep" || std::string(row.name) == "wilddog") expectClipsBindByName(dog, animal);
  }
}

TEST(ActorModels, horsesBackCarriesTheSaddleAt22) {
  const Glb& horse = actor("horse");
  const auto& nodes = horse.json.at("nodes");
  const int root = horse.json.at("scenes").at(0).at("nodes").at(0);
  const int meshNode = nodes.at(root).at("children").at(0);
  const auto& primitive = horse.json.at("meshes").at(nodes.at(meshNode).at("mesh").get<int>()).at("primitives").at(0);
  const auto positions = horse.floats(primitive.at("attributes").at("POSITION"));
  const auto corners = horse.indices(primitive.at("indices"));
  // A vertical ray down the middle of the body (x 0, z 0): the highest face it meets is the back.
  double back = -1e9;
  for (std::size_t i = 0; i + 2 < corners.size(); i += 3) {
    const float* a = &positions[corners[i] * 3];
    const float* b = &positions[corners[i + 1] * 3];
    const float* c = &positions[corners[i + 2] * 3];
    const double d = (b[2] - c[2]) * (a[0] - c[0]) + (c[0] - b[0]) * (a[2] - c[2]);
    if (std::abs(d) < 1e-9) continue;
    const double wa = ((b[2] - c[2]) * (0 - c[0]) + (c[0] - b[0]) * (0 - c[2])) / d;
    const double wb = ((c[2] - a[2]) * (0 - c[0]) + (a[0] - c[0]) * (0 - c[2])) / d;
    const double wc = 1 - wa - wb;
    if (wa < 0 || wb < 0 || wc < 0) continue;
    back = std::max(back, wa * a[1] + wb * b[1] + wc * c[1]);
  }
  EXPECT_NEAR(back, 22.0, 1.0);
}

TEST(ActorModels, reskinsMatchTheLayoutOfThePeoplesTextures) {
  // A re-skin replaces the base texture of a copy, so it must have the size of the texture it replaces.
  const Picture original = embeddedTexture(actor("citizen"));
  for (const char* reskin : kReskins) {
    SCOPED_TRACE(reskin);
    const Picture picture = decodePicture(packRoot() / "assets/actors" / (std::string(reskin) + ".jpg"));
    EXPECT_EQ(picture.width, original.width);
    EXPECT_EQ(picture.height, original.height);
  }
}

}  // namespace
