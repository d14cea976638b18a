// The town's terrain model from the asset pack, loaded the way the world assembly loads it: the material library
// through its own loading manager and the model's folder as path, preloaded, then handed to the OBJ loader. The
// pack is written into bin/ beside this executable by the asset_pack target before the test is built.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ObjTestSupport.h"
#include "platform/AssetBundle.h"
#include "platform/Console.h"
#include "terravox/addons/loaders/MTLLoader.h"
#include "terravox/addons/loaders/OBJLoader.h"
#include "terravox/engine/loaders/LoadingManager.h"
#include "terravox/engine/materials/MeshPhongMaterial.h"

namespace terravox::addons {
namespace {

using KelvaraModelTest = ObjLoaderFixture;

TEST_F(KelvaraModelTest, TerrainLoadsAsPhongMeshesWithTheReferenceTriangles) {
  const auto packRoot = platform::AssetBundle::findRoot();
  ASSERT_TRUE(packRoot) << "no asset pack beside the test executable (the asset_pack target writes it)";
  const std::string model = "assets/models/kelvara/kelvara.obj";
  platform::Console::Capture quiet;

  MTLLoader materialLoader(std::make_shared<engine::LoadingManager>());
  materialLoader.setPath("assets/models/kelvara/");
  auto library = settled(materialLoader.loadAsync("kelvara.mtl"));
  ASSERT_FALSE(library.hasError()) << errorOf(library);
  const auto creator = library.get();
  auto preloaded = settled(creator->preload());
  ASSERT_FALSE(preloaded.hasError()) << errorOf(preloaded);

  OBJLoader loader;
  loader.setMaterials(creator);
  auto future = settled(loader.loadAsync(model));
  ASSERT_FALSE(future.hasError()) << errorOf(future);

  size_t triangles = 0;
  std::set<std::string> names;
  for (const auto& child : future.get()->children()) {
    SCOPED_TRACE(child->name);
    names.insert(child->name);
    ASSERT_EQ(child->type, "Mesh");
    ASSERT_FALSE(child->material.isList());
    const auto material = std::dynamic_pointer_cast<engine::MeshPhongMaterial>(child->material.single());
    ASSERT_TRUE(material) << child->material.single()->type;
    // The preloaded material, with the texture its library names read from the model's folder.
    const auto preloadedMaterial = creator->materials.find(material->name);
    ASSERT_NE(preloadedMaterial, creator->materials.end()) << material->name;
    EXPECT_EQ(material, preloadedMaterial->second);
    EXPECT_TRUE(material->map);
    triangles += valuesOf(*child, "position").size() / 9;
  }
  for (const char* part : {"surface", "wall", "roof", "acropolis", "beach"}) {
    SCOPED_TRACE(part);
    EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                            [&](const std::string& name) { return name.find(part) != std::string::npos; }));
  }
  const size_t expected = referenceTriangles(platform::AssetBundle::shared()->resolve(model));
  EXPECT_GT(expected, 0u);
  EXPECT_EQ(triangles, expected);
  EXPECT_TRUE(quiet.text().empty()) << quiet.text();
}

}  // namespace
}  // namespace terravox::addons
