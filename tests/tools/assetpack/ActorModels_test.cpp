// The people and animals, read with nlohmann-json from their GLB chunks: the structure the actor code walks,
// the shared skeleton naming, the proportions and the clips every caller plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "PackFiles.h"

namespace {

using namespace assetpack_test;
using nlohmann::json;

const char* kHumans[] = {"armourer", "bankmanager", "butcher", "child", "citizen", "citizen2", "citizen3", "citizen4", "citizen5",
                         "citizen6", "citizen7", "citizenf", "citizenf2", "citizenf3", "citizenf4", "citizenf5", "knight",
                         "knight2", "knight3", "shopkeeper", "shoveler", "smithy", "storeman", "trixie", "weaponer"};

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
  const Glb& citizen = actor("citizen");
  const int image = citizen.json.at("textures").at(0).at("source");
  const Picture original = decodeJpeg(citizen.viewBytes(citizen.json.at("images").at(image).at("bufferView")));
  for (const char* reskin : {"citizen12", "citizen13", "citizen22", "citizen23", "citizen24", "citizen25", "citizen3h4", "citizen42",
                             "citizen43", "citizen52", "citizen53", "citizen62", "citizenf42", "citizenf43", "knight13", "knight15",
                             "knight22", "knight32", "sarah", "shoveler2", "trixie3"}) {
    SCOPED_TRACE(reskin);
    const Picture picture = decodePicture(packRoot() / "assets/actors" / (std::string(reskin) + ".jpg"));
    EXPECT_EQ(picture.width, original.width);
    EXPECT_EQ(picture.height, original.height);
  }
}

}  // namespace
