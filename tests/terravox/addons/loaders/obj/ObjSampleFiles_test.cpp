// The loaders on the OBJ/ sample files of Debian's assimp-testmodels package. Triangle counts are compared with
// tinyobjloader, or, for polygons it splits differently, with n - 2 per face line counted here from the text.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ObjTestSupport.h"
#include "platform/Console.h"
#include "terravox/addons/loaders/MTLLoader.h"
#include "terravox/addons/loaders/OBJLoader.h"
#include "terravox/engine/materials/LineBasicMaterial.h"
#include "terravox/engine/materials/PointsMaterial.h"

namespace terravox::addons {
namespace {

std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The sum of n - 2 over the face lines of the text: a fan of n - 2 triangles per polygon of n corners.
size_t fanTriangles(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  size_t triangles = 0;
  while (std::getline(lines, line)) {
    std::istringstream tokens(line);
    std::string keyword, token;
    tokens >> keyword;
    if (keyword != "f") continue;
    size_t corners = 0;
    while (tokens >> token) ++corners;
    // Example: "f 1 2 3 4 5" has 5 corners, so it adds 3 triangles. Lines with fewer than 3
    // corners add nothing, which also keeps the unsigned corners - 2 from wrapping.
    if (corners >= 3) triangles += corners - 2;
  }
  return triangles;
}

// A Mesh's position attribute holds 3 floats per vertex and 3 vertices per triangle, so 9 floats
// make one triangle: box.obj's 36 vertices give 108 floats, which is 12 triangles. Children of
// other types, such as lines or points, add nothing.
size_t meshTriangles(const engine::Group& group) {
  size_t triangles = 0;
  for (const auto& child : group.children()) {
    if (child->type == "Mesh") triangles += valuesOf(*child, "position").size() / 9;
  }
  return triangles;
}

class ObjSampleFilesTest : public ObjLoaderFixture {
 protected:
  // Stops the test when the package is not installed. It then replaces the read permissions set up
  // by the fixture constructor with ones that also cover the sample folder, so loads from there
  // are allowed.
  void SetUp() override {
    ASSERT_FALSE(sampleFolder().empty())
        << "the OBJ samples come from Debian's assimp-testmodels package (scripts/deps installs it)";
    allowReadsFrom({root.path(), sampleFolder()});
  }

  std::string sample(const std::string& name) const { return (sampleFolder() / name).string(); }

  // Uses a fresh loader for each call and returns the settled future, so callers can check
  // hasError at once without running the loop themselves.
  platform::Future<OBJLoader::Result> loaded(const std::string& name,
                                             std::shared_ptr<MaterialCreator> creator = nullptr) {
    OBJLoader loader;
    loader.setMaterials(std::move(creator));
    return settled(loader.loadAsync(sample(name)));
  }

  // On failure it records a non-fatal test failure and returns null, so the caller's
  // ASSERT_TRUE(creator) ends the test.
  std::shared_ptr<MaterialCreator> library(const std::string& name) {
    auto future = settled(MTLLoader().loadAsync(sample(name)));
    if (future.hasError()) {
      ADD_FAILURE() << errorOf(future);
      return nullptr;
    }
    return future.get();
  }
};

TEST_F(ObjSampleFilesTest, BoxIsOneMeshOfThirtySixVertices) {
  auto future = loaded("box.obj");
  ASSERT_FALSE(future.hasError()) << errorOf(future);
  const auto& group = *future.get();
  ASSERT_EQ(group.children().size(), 1u);
  EXPECT_EQ(group.children()[0]->type, "Mesh");
  EXPECT_EQ(group.children()[0]->name, "1");
  // 36 corners are 12 triangles, each corner with its own position and normal: 108 floats apiece.
  EXPECT_EQ(valuesOf(*group.children()[0], "position").size(), 36u * 3);
  EXPECT_EQ(valuesOf(*group.children()[0], "normal").size(), 36u * 3);
}

TEST_F(ObjSampleFilesTest, TrianglesMatchTheReference) {
  const std::vector<std::string> triangleAndQuadFiles = {
      "box.obj",          "box_mat_with_spaces.obj",    "box_without_lineending.obj",
      "cube_mtllib_after_g.obj", "cube_usemtl.obj",      "cube_with_vertexcolors.obj",
      "cube_with_vertexcolors_uni.obj", "empty_mat.obj", "multiple_spaces.obj",
      "regr_3429812.obj", "spider.obj",                 "WusonOBJ.obj"};
  // These files hold polygons that tinyobjloader splits differently, so their expected count comes
  // from the fan rule counted directly from the text.
  const std::vector<std::string> longPolygonFiles = {"box_longline.obj", "concave_polygon.obj",
                                                     "space_in_material_name.obj"};
  // Collects what the loaders write to the console while these files load.
  platform::Console::Capture quiet;
  for (const std::string& name : triangleAndQuadFiles) {
    SCOPED_TRACE(name);
    auto future = loaded(name);
    ASSERT_FALSE(future.hasError()) << errorOf(future);
    const size_t expected = referenceTriangles(sample(name));
    // Guards against 0 == 0 passing when a file has no faces or the reference failed;
    // referenceTriangles returns 0 after reporting such a failure.
    EXPECT_GT(expected, 0u);
    EXPECT_EQ(meshTriangles(*future.get()), expected);
  }
  for (const std::string& name : longPolygonFiles) {
    SCOPED_TRACE(name);
    auto future = loaded(name);
    ASSERT_FALSE(future.hasError()) << errorOf(future);
    const size_t expected = fanTriangles(fileText(sample(name)));
    EXPECT_GT(expected, 0u);
    EXPECT_EQ(meshTriangles(*future.get()), expected);
  }
}

TEST_F(ObjSampleFilesTest, SpiderPreloadsFiveTexturesAndItsMeshesUseFour) {
  platform::Console::Capture quiet;
  // The library is loaded from its own file and its textures are preloaded before any OBJ uses it.
  const auto creator = library("spider.mtl");
  ASSERT_TRUE(creator);
  auto preloaded = settled(creator->preload());
  ASSERT_FALSE(preloaded.hasError()) << errorOf(preloaded);
  std::set<engine::Texture*> loadedTextures;
  for (const auto& [name, material] : creator->materials) {
    EXPECT_TRUE(material->map) << name;
    loadedTextures.insert(material->map.get());
  }
  // The set holds distinct texture pointers, so 5 means five separate texture objects, not five
  // materials.
  EXPECT_EQ(loadedTextures.size(), 5u);
  // Preloading must have written nothing to the console.
  EXPECT_TRUE(quiet.text().empty()) << quiet.text();

  auto future = loaded("spider.obj", creator);
  ASSERT_FALSE(future.hasError()) << errorOf(future);
  std::set<engine::Texture*> usedTextures;
  for (const auto& child : future.get()->children()) {
    ASSERT_EQ(child->type, "Mesh");
    ASSERT_FALSE(child->material.isList()) << child->name;
    usedTextures.insert(child->material.single()->map.get());
  }
  // The meshes use only four of the five textures, and the test requires the one missing from them
  // to be Brusttex's.
  EXPECT_EQ(usedTextures.size(), 4u);
  EXPECT_FALSE(usedTextures.contains(creator->materials.at("Brusttex")->map.get()));
}

TEST_F(ObjSampleFilesTest, LinesAndPointsTakeLibraryMaterialsIntoTheirOwnKind) {
  // A library parsed from text: one material named Default with colour (0.25, 0.5, 1). The test's
  // color->b check reads the 1.
  const auto creator = MTLLoader().parse("newmtl Default\nKd 0.25 0.5 1\n", "");
  struct Case {
    const char* file;
    const char* type;
  };
  // testmixed.obj ends its points and lines with "p" lines, so the whole object is drawn as points.
  const std::vector<Case> cases = {{"testline.obj", "LineSegments"}, {"testmixed.obj", "Points"},
                                   {"testpoints.obj", "Points"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto future = loaded(c.file, creator);
    ASSERT_FALSE(future.hasError()) << errorOf(future);
    ASSERT_EQ(future.get()->children().size(), 1u);
    const auto& drawable = *future.get()->children()[0];
    EXPECT_EQ(drawable.type, c.type);
    // A single material is wrapped into a one-element list, so both slot forms are checked the
    // same way.
    const auto materials = drawable.material.isList() ? drawable.material.list()
                                                      : engine::MaterialSlot::List{drawable.material.single()};
    for (const auto& material : materials) {
      const bool ofItsKind = drawable.type == "Points"
                                 ? std::dynamic_pointer_cast<engine::PointsMaterial>(material) != nullptr
                                 : std::dynamic_pointer_cast<engine::LineBasicMaterial>(material) != nullptr;
      EXPECT_TRUE(ofItsKind) << material->type;
      EXPECT_EQ(material->name, "Default");
      EXPECT_EQ(material->color->b, 1);
      // A pointer comparison: each drawable must get a material of its own kind, not the library's
      // object itself.
      EXPECT_NE(material, creator->materials.at("Default"));
    }
  }
}

TEST_F(ObjSampleFilesTest, AMaterialMissingFromTheLibraryHasOnlyNameAndSide) {
  const auto creator = library("cube_usemtl.mtl");
  ASSERT_TRUE(creator);
  auto future = loaded("cube_usemtl.obj", creator);
  ASSERT_FALSE(future.hasError()) << errorOf(future);
  // mtl3 is used in the OBJ but not defined in the library. It exists in the creator's map only
  // after this load, and materials.at throws if it is absent.
  const auto missing = creator->materials.at("mtl3");
  EXPECT_EQ(missing->name, "mtl3");
  EXPECT_EQ(missing->side, engine::FrontSide);
  // mtl3 keeps the default shininess of 30, while mtl2 has the 16 read from the library file.
  EXPECT_EQ(missing->shininess, 30) << "the Phong default";
  EXPECT_EQ(creator->materials.at("mtl2")->shininess, 16);
  const auto& mesh = *future.get()->children().at(0);
  ASSERT_TRUE(mesh.material.isList());
  // The mesh's material is a list, and its first slot is the same object the creator now holds for
  // mtl3.
  EXPECT_EQ(mesh.material.list().front(), missing);
}

TEST_F(ObjSampleFilesTest, FilesThatCannotBeReadFailWithTheirReason) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"number_formats.obj", "line 11: \"3.1+e2\" is not a number"},
      {"box_UTF16BE.obj", "Malformed UTF-8"},
      {"regr01.obj", "Malformed UTF-8"},
      {"regr01.mtl", "Malformed UTF-8"},
      {"box_spaces.mtl", "Malformed UTF-8"},
  };
  for (const auto& [name, reason] : cases) {
    SCOPED_TRACE(name);
    // Files ending in .mtl go to MTLLoader and the rest to OBJLoader. errorOf settles each future
    // itself and returns "" when loading succeeded, so a file that loads fails both find checks
    // below.
    const std::string message = name.ends_with(".mtl") ? errorOf(MTLLoader().loadAsync(sample(name)))
                                                       : errorOf(OBJLoader().loadAsync(sample(name)));
    // Every message must start its reason with the file's full path and ": ".
    EXPECT_NE(message.find(sample(name) + ": "), std::string::npos) << message;
    EXPECT_NE(message.find(reason), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace terravox::addons
