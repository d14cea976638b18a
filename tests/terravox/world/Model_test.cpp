// Static models from the asset pack: the console line, transparency of picture materials and re-texturing.

#include "terravox/Model.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "platform/Console.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"
#include "terravox/engine/objects/Mesh.h"

namespace terravox {
namespace {

using terravox_test::WorldTest;
using ModelTest = WorldTest;

// Gathers the nodes under the given node that are meshes, in traversal order, so `front()` later
// means the first mesh found.
std::vector<engine::Object3D*> meshesOf(engine::Object3D& node) {
  std::vector<engine::Object3D*> meshes;
  node.traverse([&meshes](engine::Object3D& child) {
    if (dynamic_cast<engine::Mesh*>(&child)) meshes.push_back(&child);
  });
  return meshes;
}

TEST_F(ModelTest, PictureMaterialsAreTransparentUnlessTheModelIsRetextured) {
  platform::Console::Capture lines;
  // The first console line has the path glued straight after "model path", with no space.
  const auto banner = valueOf(Model::createModel("assets/models/banner.glb"));
  EXPECT_EQ(lines.lines().front(), "model pathassets/models/banner.glb");

  // Meshes are split by their material's transparent flag and keyed by material name, so meshes
  // sharing a name count once.
  std::set<std::string> transparent;
  std::set<std::string> opaque;
  for (engine::Object3D* mesh : meshesOf(*banner)) {
    const auto& material = mesh->material.single();
    ASSERT_TRUE(material);
    (material->transparent ? transparent : opaque).insert(material->name);
  }
  EXPECT_EQ(transparent, (std::set<std::string>{"banner.png"}));
  EXPECT_EQ(opaque, (std::set<std::string>{"pole"}));

  // With a replacement picture, every mesh is expected to get one standard material that has a
  // map, an empty name, no transparency and version 1.
  const auto reskinned = valueOf(Model::createModel("assets/models/banner.glb", "assets/textures/wood.jpg"));
  const auto meshes = meshesOf(*reskinned);
  ASSERT_GE(meshes.size(), 2u);
  const auto shared = meshes.front()->material.single();
  const auto* standard = dynamic_cast<engine::MeshStandardMaterial*>(shared.get());
  ASSERT_NE(standard, nullptr);
  EXPECT_TRUE(standard->map);
  EXPECT_EQ(standard->name, "");
  EXPECT_FALSE(standard->transparent);
  EXPECT_EQ(standard->version, 1);
  // The comparison is by pointer: each mesh must hold the very material found on the first mesh.
  for (engine::Object3D* mesh : meshes) EXPECT_EQ(mesh->material.single(), shared) << "one material for all meshes";
}

// Both a missing model file and a missing replacement image must settle the future with an error
// rather than a value.
TEST_F(ModelTest, AMissingFileOrImageFailsTheFuture) {
  platform::Console::Capture quiet;
  EXPECT_TRUE(settled(Model::createModel("assets/models/nothing.glb")).hasError());
  EXPECT_TRUE(settled(Model::createModel("assets/models/banner.glb", "assets/textures/nothing.png")).hasError());
}

}  // namespace
}  // namespace terravox
