// The still models: sizes that suit the scale they are placed at, a child node under the root, and ".png" in the
// name of every material whose picture needs its alpha.

#include <gtest/gtest.h>

#include <algorithm>

#include "PackFiles.h"

namespace {

using namespace assetpack_test;

struct Row {
  const char* name;
  double scale;     // as the game places it
  double intended;  // size there: world units, or bone units for held things, horse units for the saddle
};

// A person is about 0.41 tall, a table top about 0.2; held things are sized in the hand's bone units (a person is
// 68 of them), the saddle in the horse's model units.
const Row kProps[] = {
    {"applepie", 0.003, 0.06}, {"bag", 0.015, 0.08},     {"banner", 0.005, 0.35},   {"barrel", 0.005, 0.12},
    {"battleaxe", 0.01, 0.15}, {"bed", 0.0017, 0.35},    {"board", 0.005, 0.25},    {"boat2", 0.03, 0.6},
    {"book", 0.004, 0.04},     {"bottle", 0.04, 0.05},   {"bread", 0.003, 0.05},    {"broom", 0.01, 0.35},
    {"bucket", 0.005, 0.08},   {"cannon", 0.005, 0.3},   {"cannonballs", 0.01, 0.08}, {"card", 0.007, 0.03},
    {"cheese", 0.005, 0.04},   {"clothes", 0.005, 0.15}, {"corpse", 0.005, 0.4},    {"flamingbrand", 0.012, 0.1},
    {"flute", 0.01, 0.08},     {"guide", 0.015, 0.15},   {"hammer", 0.2, 12},       {"hat", 0.3, 9},
    {"hauberk", 0.009, 0.2},   {"helmet", 0.005, 0.08},  {"kindling", 0.04, 0.15},  {"knife", 0.01, 0.05},
    {"lolly", 0.0015, 0.03},   {"meat", 0.04, 0.06},     {"meat3", 0.2, 0.3},       {"money", 0.004, 0.03},
    {"newspapers", 0.005, 0.08}, {"opium", 0.002, 0.03}, {"rock", 0.007, 0.3},      {"saddle", 0.65, 14},
    {"sign", 0.015, 0.3},      {"soupbowl", 0.005, 0.04}, {"sword", 0.002, 0.2},    {"torch", 0.007, 0.13},
    {"tree2", 0.015, 2.0},
};

TEST(PropModels, eachPropIsSizedForItsPlacementScale) {
  ASSERT_EQ(std::size(kProps), 41u);
  for (const Row& row : kProps) {
    SCOPED_TRACE(row.name);
    const Glb glb(packRoot() / "assets/models" / (std::string(row.name) + ".glb"));
    const auto b = glb.positionBounds();
    const double extent = std::max({b[3] - b[0], b[4] - b[1], b[5] - b[2]});
    EXPECT_NEAR(extent * row.scale, row.intended, row.intended * 0.25);
  }
}

TEST(PropModels, theRootHoldsAChildThatCanBePosedAndTransparencyIsNamed) {
  for (const Row& row : kProps) {
    SCOPED_TRACE(row.name);
    const Glb glb(packRoot() / "assets/models" / (std::string(row.name) + ".glb"));
    const auto& nodes = glb.json.at("nodes");
    const int root = glb.json.at("scenes").at(glb.json.value("scene", 0)).at("nodes").at(0);
    ASSERT_TRUE(nodes.at(root).contains("children"));
    EXPECT_GE(nodes.at(root).at("children").size(), 1u);
    for (const auto& material : glb.json.at("materials")) {
      const std::string name = material.value("name", "");
      bool usesAlpha = false;
      const auto& pbr = material.at("pbrMetallicRoughness");
      if (pbr.contains("baseColorTexture")) {
        const int texture = pbr["baseColorTexture"]["index"];
        const auto& image = glb.json.at("images").at(glb.json.at("textures").at(texture).at("source").get<int>());
        if (image.at("mimeType") == "image/png") {
          const Picture picture = decodePng(glb.viewBytes(image.at("bufferView")));
          for (std::size_t i = 3; i < picture.rgba.size() && !usesAlpha; i += 4) usesAlpha = picture.rgba[i] < 255;
        }
      }
      EXPECT_EQ(usesAlpha, name.find(".png") != std::string::npos) << name;
    }
  }
}

}  // namespace
