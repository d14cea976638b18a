// Every glTF file of assimp-testmodels through the whole loader, images decoded for real: each either loads with
// the meshes, clips and skins the file holds, or fails with a message of the loader's own. No file may crash, trip
// the sanitizers or leave its load unsettled. The table names every file of the package's glTF2 folder and the glTF
// 1.0 files of its glTF folder; a file the table does not know, or a row whose file is gone, fails the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "GLTFTestSupport.h"
#include "platform/Console.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/objects/Skeleton.h"
#include "terravox/engine/objects/SkinnedMesh.h"

namespace terravox::addons::gltf_test {
namespace {

// What a successful load is checked for: factsOf fills it from the result, and a table row holds
// the expected values.
struct Loads {
  size_t meshes;  // distinct drawable objects (meshes, lines, points) in all scenes
  // Counted as the result's animations, one per clip.
  size_t clips;
  size_t skins;  // distinct skeletons bound to skinned meshes
};

// One entry of the table; the loads and fails helpers below set exactly one of loads and error.
struct Row {
  const char* file;
  std::optional<Loads> loads;  // none: the load fails
  const char* error;           // a fragment of the failure's message, after "ENGINE.GLTFLoader: "
};

// Clips and skins default to 0, so most rows give only the mesh count.
Row loads(const char* file, size_t meshes, size_t clips = 0, size_t skins = 0) {
  return {file, Loads{meshes, clips, skins}, nullptr};
}
Row fails(const char* file, const char* error) {
  return {file, std::nullopt, error};
}

// Every failure message must begin with this, which marks it as raised by the loader itself.
const std::string prefix = "ENGINE.GLTFLoader: ";

// clang-format off
const std::vector<Row> rows{
    // glTF 1.0
    fails("glTF/BoxTextured-glTF-Binary/BoxTextured.glb", "Legacy binary file detected."),
    fails("glTF/BoxTextured-glTF-Embedded/BoxTextured.gltf", "Unsupported asset. glTF versions >= 2.0 are supported."),
    fails("glTF/BoxTextured-glTF-MaterialsCommon/BoxTextured.gltf", "Unsupported asset. glTF versions >= 2.0 are supported."),
    fails("glTF/BoxTextured-glTF/BoxTextured.gltf", "Unsupported asset. glTF versions >= 2.0 are supported."),
    fails("glTF/CesiumMilkTruck/CesiumMilkTruck.gltf", "asset.version is missing or is not a text."),
    fails("glTF/IncorrectVertexArrays/Cube_v1.gltf", "Unsupported asset. glTF versions >= 2.0 are supported."),
    fails("glTF/TwoBoxes/TwoBoxes.gltf", "Unsupported asset. glTF versions >= 2.0 are supported."),
    // glTF 2.0
    loads("glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb", 115),
    loads("glTF2/BoxBadNormals-glTF-Binary/BoxBadNormals.glb", 1),
    loads("glTF2/BoxTexcoords-glTF/boxTexcoords.gltf", 1),
    loads("glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", 1),
    loads("glTF2/BoxTextured-glTF-Embedded/BoxTextured.gltf", 1),
    loads("glTF2/BoxTextured-glTF-pbrSpecularGlossiness/BoxTextured.gltf", 1),
    loads("glTF2/BoxTextured-glTF-techniqueWebGL/BoxTextured.gltf", 1),
    loads("glTF2/BoxTextured-glTF/BoxTextured.gltf", 1),
    loads("glTF2/BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb", 1),
    loads("glTF2/ClearCoat-glTF/ClearCoatTest.gltf", 27),
    loads("glTF2/IncorrectVertexArrays/Cube.gltf", 8),
    fails("glTF2/IndexOutOfRange/AllIndicesOutOfRange.gltf", "index 65535 of accessor 0 is out of range"),
    fails("glTF2/IndexOutOfRange/IndexOutOfRange.gltf", "index 255 of accessor 0 is out of range"),
    fails("glTF2/MissingBin/BoxTextured.gltf", "Failed to load buffer \"BoxTextured0.bin\""),
    fails("glTF2/RecursiveNodes/RecursiveNodes.gltf", "Node 0 is its own ancestor (0 -> 1 -> 0)."),
    fails("glTF2/SchemaFailures/sceneWrongType.gltf", "\"scene\" must be a whole number of at least 0, not hello."),
    fails("glTF2/TestNoRootNode/NoScene.gltf", "\"scene\" 0 is out of range (0 scenes)."),
    loads("glTF2/TestNoRootNode/SceneWithoutNodes.gltf", 0),
    loads("glTF2/cameras/Cameras.gltf", 1),
    fails("glTF2/draco/2CylinderEngine.gltf", "No DRACOLoader instance provided."),
    loads("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_00.gltf", 1),
    loads("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_01.gltf", 1),
    loads("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_02.gltf", 1),
    loads("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_03.gltf", 1),
    loads("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_04.gltf", 1),
    loads("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_05.gltf", 1),
    loads("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_06.gltf", 1),
    loads("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_07.gltf", 1),
    loads("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_08.gltf", 1),
    loads("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_09.gltf", 1),
    loads("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_10.gltf", 1),
    loads("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_11.gltf", 1),
    loads("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_12.gltf", 1),
    loads("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_13.gltf", 1),
    loads("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_14.gltf", 1),
    loads("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_15.gltf", 1),
    loads("glTF2/glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf", 1, 1),
    loads("glTF2/issue_3269/texcoord_crash.gltf", 5),
    loads("glTF2/simple_skin/simple_skin.gltf", 1, 1, 1),
    loads("glTF2/textureTransform/TextureTransformTest.gltf", 12),
    fails("glTF2/wrongTypes/badArray.gltf", "meshes[0] has no \"primitives\" list."),
    // An extension entry that is no object is left out.
    loads("glTF2/wrongTypes/badExtension.gltf", 1),
    fails("glTF2/wrongTypes/badNumber.gltf", "texture info of normalMap has no \"index\"."),
    // So is a "pbrMetallicRoughness" that is no object.
    loads("glTF2/wrongTypes/badObject.gltf", 1),
    fails("glTF2/wrongTypes/badString.gltf", "scenes[0] \"name\" must be a text, not 42."),
    fails("glTF2/wrongTypes/badUint.gltf", "texture info of map \"index\" must be a whole number of at least 0, not -1."),
};
// clang-format on

Loads factsOf(const GLTFResult& result) {
  // Pointers are gathered in sets, so a node reached from more than one scene counts once. Any
  // node with geometry counts as drawable, whatever its type.
  std::set<const engine::Object3D*> drawables;
  std::set<const engine::Skeleton*> skeletons;
  for (const auto& scene : result.scenes) {
    scene->traverse([&](engine::Object3D& node) {
      if (node.geometry) drawables.insert(&node);
      // A skeleton shared by several skinned meshes is inserted once; skinned meshes without a
      // skeleton add nothing.
      if (const auto* skinned = dynamic_cast<const engine::SkinnedMesh*>(&node); skinned && skinned->skeleton) {
        skeletons.insert(skinned->skeleton.get());
      }
    });
  }
  // Clips are taken straight from the animation list and are not deduplicated.
  return {drawables.size(), result.animations.size(), skeletons.size()};
}

// Prints the outcome in the form a table row takes, so the report for an unknown file shows which
// row to add.
std::string describe(const std::optional<Loads>& facts, const std::string& error) {
  if (!facts) return "fails: " + error;
  return "loads(" + std::to_string(facts->meshes) + ", " + std::to_string(facts->clips) + ", " +
         std::to_string(facts->skins) + ")";
}

// The sample files: every .gltf and .glb below glTF2/, and those below glTF/ (glTF 1.0), relative to the models
// folder.
std::set<std::string> sampleFiles(const std::filesystem::path& models) {
  std::set<std::string> files;
  // A missing folder is skipped here; an empty result is caught by the test itself.
  for (const char* folder : {"glTF2", "glTF"}) {
    if (!std::filesystem::is_directory(models / folder)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(models / folder)) {
      const std::string extension = entry.path().extension().string();
      if (entry.is_regular_file() && (extension == ".gltf" || extension == ".glb")) {
        // Paths are stored relative to the models folder with forward slashes, so they match the
        // table's strings on every platform.
        files.insert(entry.path().lexically_relative(models).generic_string());
      }
    }
  }
  return files;
}

class GLTFConformanceTest : public GLTFFixture {};

TEST_F(GLTFConformanceTest, EverySampleFileLoadsOrFailsClearly) {
  const std::set<std::string> files = sampleFiles(models);
  // Stops at once when no sample file is found, rather than reporting every row as having no file.
  ASSERT_FALSE(files.empty());
  std::map<std::string, const Row*> byFile;
  for (const Row& row : rows) {
    // emplace returns false for a path already present, which flags a duplicate row.
    EXPECT_TRUE(byFile.emplace(row.file, &row).second) << "two rows for " << row.file;
    // A row whose file no longer exists is reported, so the table cannot keep rows for removed
    // files.
    EXPECT_TRUE(files.contains(row.file)) << "no file for the row " << row.file;
  }

  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    platform::Console::Capture printed;
    // A fresh loader for each file, so no state carries over from one load to the next.
    GLTFLoader loader(manager);
    // The load only advances while the loop runs; the completion callback is what sets settled,
    // whether the load succeeds or fails.
    platform::Future<GLTFResult> loading = loader.loadAsync((models / file).string());
    bool settled = false;
    loading.onComplete([&](const platform::Future<GLTFResult>&) { settled = true; });
    // Runs the loop for at most 2 seconds; a file that has not settled by then is reported and the
    // rest of the checks are skipped.
    if (!terravox_test::runLoopUntil(
            loop, [&] { return settled; }, std::chrono::seconds(2))) {
      ADD_FAILURE() << "still loading after 2 s of loop";
      continue;
    }
    std::optional<Loads> facts;
    std::string error;
    try {
      // get rethrows a failed load's exception, so error holds its text and facts stays empty.
      facts = factsOf(loading.get());
    } catch (const std::exception& e) {
      error = e.what();
    }
    const auto row = byFile.find(file);
    // An untabled file is reported with its actual outcome instead of being checked.
    if (row == byFile.end()) {
      ADD_FAILURE() << "no row; the file " << describe(facts, error);
      continue;
    }
    const Row& expected = *row->second;
    if (expected.loads) {
      // An ASSERT failure returns from the test, so the first file that fails unexpectedly ends
      // the run for all files after it.
      ASSERT_TRUE(facts) << "failed: " << error;
      EXPECT_EQ(facts->meshes, expected.loads->meshes);
      EXPECT_EQ(facts->clips, expected.loads->clips);
      EXPECT_EQ(facts->skins, expected.loads->skins);
    } else {
      ASSERT_FALSE(facts) << "loaded: " << describe(facts, error);
      // rfind with position 0 only matches at the start, so this checks that the message begins
      // with the loader's prefix.
      EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
      EXPECT_NE(error.find(expected.error), std::string::npos) << error;
    }
    // After each file, success or failure, the manager must count every item it started as loaded,
    // so no load leaves an item open.
    EXPECT_EQ(manager->itemsLoaded, manager->itemsTotal);
  }
}

}  // namespace
}  // namespace terravox::addons::gltf_test
