// The scene side of the glTF loader against the sample files of assimp-testmodels: textures, materials, node trees,
// skins, cameras and morph targets as the files' own numbers give them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "GLTFTestSupport.h"
#include "platform/Console.h"
#include "platform/ImageDecoder.h"
#include "platform/Promise.h"
#include "terravox/addons/loaders/gltf/GLTFMeshStandardSGMaterial.h"
#include "terravox/addons/loaders/gltf/GLTFParser.h"
#include "terravox/engine/cameras/OrthographicCamera.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/materials/MeshPhysicalMaterial.h"
#include "terravox/engine/objects/Bone.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/objects/Skeleton.h"
#include "terravox/engine/objects/SkinnedMesh.h"
#include "terravox/engine/textures/ImageElement.h"
#include "terravox/engine/textures/Source.h"

namespace terravox::addons::gltf_test {
namespace {

using ::testing::HasSubstr;

// Builds on GLTFFixture for the models root, the manager and the parser helpers, and adds
// whole-file loading and mesh collection.
class GLTFSampleModelsTest : public GLTFFixture {
 protected:
  // The whole loader on a sample file.
  platform::Future<GLTFResult> loadSample(const std::string& relative) {
    // The loader uses the fixture's manager, so each sample goes through the same loading path.
    GLTFLoader loader(manager);
    return loader.loadAsync((models / relative).string());
  }

  // The scene's tree without the document's animations (marking first, as a parse does).
  std::shared_ptr<engine::Group> sceneOf(const std::shared_ptr<GLTFParser>& parser, size_t scene = 0) {
    // Runs each extension's markDefs first and skips extensions without one. Without this pass,
    // getNodeRef would find no reference counts when the scene is built.
    valueOf(parser->invokeAll([](GLTFExtension& extension) -> platform::Future<void> {
      if (!extension.markDefs) return platform::makeReadyFuture();
      return extension.markDefs();
    }));
    // The scene index defaults to 0. The result is taken as a Group, which is how scenes are
    // built.
    return valueOf(parser->getDependency("scene", scene)).object<engine::Group>();
  }

  // Collects raw pointers to every Mesh under the root, so they stay valid only while that tree is
  // alive.
  static std::vector<engine::Object3D*> meshesIn(engine::Object3D& root) {
    std::vector<engine::Object3D*> meshes;
    root.traverse([&](engine::Object3D& node) {
      if (dynamic_cast<engine::Mesh*>(&node)) meshes.push_back(&node);
    });
    return meshes;
  }
};

TEST_F(GLTFSampleModelsTest, BoxTexturedInItsThreeContainers) {
  struct Case {
    const char* file;
    int wrapS;
    int wrapT;
  };
  // The same textured box is stored as separate files, as a binary file and as an embedded file.
  // The expected wrap modes differ between these files.
  const Case cases[] = {
      {"glTF2/BoxTextured-glTF/BoxTextured.gltf", 1002, 1001},
      {"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", 1000, 1000},
      {"glTF2/BoxTextured-glTF-Embedded/BoxTextured.gltf", 1000, 1000},
  };
  // The PNG the files embed, decoded independently of the loader.
  std::ifstream png(models / "glTF2/BoxTextured-glTF/CesiumLogoFlat.png", std::ios::binary);
  const std::vector<uint8_t> pngBytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
  // The reference pixels come from the platform decoder alone, without the loader, so a fault in
  // the loader's image path cannot hide in both.
  const platform::DecodedImage reference = platform::ImageDecoder::decode(pngBytes, false);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Output is captured so that a missing map can be explained by what the loader printed.
    platform::Console::Capture printed;
    const GLTFResult result = valueOf(loadSample(c.file));
    ASSERT_TRUE(result.scene);
    const auto meshes = meshesIn(*result.scene);
    ASSERT_EQ(meshes.size(), 1u);
    const auto& material = meshes[0]->material.single();
    ASSERT_TRUE(material);
    ASSERT_TRUE(material->map) << printed.text();
    const engine::Texture& map = *material->map;
    // The texture image is a variant, and this test needs the ImageElement alternative with its
    // decoded data.
    const auto* image = std::get_if<std::shared_ptr<engine::ImageElement>>(&map.image());
    ASSERT_TRUE(image && *image && (*image)->data);
    EXPECT_EQ((*image)->width, 211);
    EXPECT_EQ((*image)->height, 211);
    const auto* bytes = static_cast<const uint8_t*>((*image)->data->data());
    const std::vector<uint8_t> pixels(bytes, bytes + (*image)->data->lengthInBytes());
    const std::span<const uint8_t> expected = reference.pixels();
    // Pixels must match the reference byte for byte in each of the three containers.
    EXPECT_EQ(pixels, std::vector<uint8_t>(expected.begin(), expected.end()));
    EXPECT_FALSE(map.flipY);
    EXPECT_EQ(map.encoding, 3001);
    EXPECT_EQ(map.magFilter, 1006);
    EXPECT_EQ(map.minFilter, 1005);
    EXPECT_EQ(map.wrapS, c.wrapS);
    EXPECT_EQ(map.wrapT, c.wrapT);
  }
}

// Loading specular-glossiness data gives the SG material, while its type string stays the standard
// one.
TEST_F(GLTFSampleModelsTest, SpecularGlossinessBoxKeepsTheStandardType) {
  const GLTFResult result = valueOf(loadSample("glTF2/BoxTextured-glTF-pbrSpecularGlossiness/BoxTextured.gltf"));
  ASSERT_TRUE(result.scene);
  const auto meshes = meshesIn(*result.scene);
  ASSERT_EQ(meshes.size(), 1u);
  auto material = std::dynamic_pointer_cast<GLTFMeshStandardSGMaterial>(meshes[0]->material.single());
  ASSERT_TRUE(material);
  EXPECT_EQ(material->type, "MeshStandardMaterial");
  EXPECT_TRUE(material->fog);
  EXPECT_TRUE(material->map);

  engine::UniformsMap programUniforms;
  // A minimal shader without includes still gets the specular uniform declaration from the patch.
  std::string shader = "uniform float roughness;\nvoid main() {}\n";
  material->patchProgram(programUniforms, shader);
  EXPECT_EQ(programUniforms.get("specular"), material->uniforms->get("specular"));
  EXPECT_THAT(shader, HasSubstr("uniform vec3 specular;"));
}

TEST_F(GLTFSampleModelsTest, MaterialExtensionFilesLoad) {
  // Only checks that files using these material extensions load and give at least one mesh.
  for (const char* file : {"glTF2/ClearCoat-glTF/ClearCoatTest.gltf", "glTF2/textureTransform/TextureTransformTest.gltf"}) {
    SCOPED_TRACE(file);
    const GLTFResult result = valueOf(loadSample(file));
    ASSERT_TRUE(result.scene);
    EXPECT_FALSE(meshesIn(*result.scene).empty());
  }
}

// The clearcoat material is still built, but its clearcoat maps are not set, and the loader prints
// a warning for each kind of map it drops.
TEST_F(GLTFSampleModelsTest, ClearCoatMapsAreDroppedWithAWarningEach) {
  platform::Console::Capture printed;
  const GLTFResult result = valueOf(loadSample("glTF2/ClearCoat-glTF/ClearCoatTest.gltf"));
  ASSERT_TRUE(result.scene);
  bool physical = false;
  for (engine::Object3D* mesh : meshesIn(*result.scene)) {
    if (auto material = std::dynamic_pointer_cast<engine::MeshPhysicalMaterial>(mesh->material.single())) {
      physical = true;
      EXPECT_FALSE(material->clearcoatMap);
    }
  }
  EXPECT_TRUE(physical);
  EXPECT_THAT(printed.text(), HasSubstr("ENGINE.GLTFLoader: clearcoatMap of material "));
  EXPECT_THAT(printed.text(), HasSubstr("ENGINE.GLTFLoader: clearcoatNormalMap of material "));
}

TEST_F(GLTFSampleModelsTest, EngineNodesPlaceSharedMeshesAsInstances) {
  const GLTFResult result = valueOf(loadSample("glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb"));
  ASSERT_TRUE(result.scene);
  // Counted from the file's own node and mesh lists.
  const platform::Value& nodes = result.parser->json.get("nodes");
  size_t placing = 0;
  std::map<int64_t, int> uses;
  for (const platform::Value& node : nodes.asList()) {
    if (node.get("mesh").isInt()) {
      ++placing;
      ++uses[node.get("mesh").asInt()];
    }
  }
  size_t shared = 0;
  // A mesh is shared when more than one node places it. Here 14 of the 29 meshes used are shared.
  for (const auto& [mesh, count] : uses) shared += count > 1 ? 1 : 0;
  EXPECT_EQ(nodes.size(), 82u);
  EXPECT_EQ(uses.size(), 29u);
  EXPECT_EQ(placing, 67u);
  EXPECT_EQ(shared, 14u);

  // Every placing node holds an object of its own: the 14 shared meshes are handed out as clones.
  std::set<engine::Object3D*> placed;
  int clonesNamedAsInstances = 0;
  for (size_t n = 0; n < nodes.size(); ++n) {
    if (!nodes[n].get("mesh").isInt()) continue;
    // Every node that places a mesh is built through the cache, and 67 distinct objects show that
    // no two nodes get the same object.
    const auto node = valueOf(result.parser->getDependency("node", n)).object<engine::Object3D>();
    ASSERT_TRUE(node);
    placed.insert(node.get());
  }
  EXPECT_EQ(placed.size(), 67u);
  for (const auto& [mesh, count] : uses) {
    // For each shared mesh, meshCache.uses counts the clones handed out.
    if (count > 1) clonesNamedAsInstances += result.parser->meshCache.uses.at(static_cast<size_t>(mesh));
  }
  // All 67 placements except those of the 15 meshes used once are clones: 67 - (29 - 14) = 52. So
  // even the first placement of a shared mesh is a clone.
  EXPECT_EQ(clonesNamedAsInstances, 67 - (29 - 14));
  size_t nodesBuilt = 0;
  result.scene->traverse([&](engine::Object3D& node) {
    // An association carrying a "type" key marks an object built from a glTF node, and all 82
    // nodes, with or without meshes, must appear in the scene.
    const auto record = result.parser->associations.find(node.uuid);
    if (record != result.parser->associations.end() && record->second.contains("type")) ++nodesBuilt;
  });
  EXPECT_EQ(nodesBuilt, 82u);
}

TEST_F(GLTFSampleModelsTest, SimpleSkinBindsItsTwoJoints) {
  // Parsed without running the whole loader, so sceneOf builds the scene and the test can then
  // request nodes and accessors directly.
  auto parser = parserForSample("glTF2/simple_skin/simple_skin.gltf");
  const auto scene = sceneOf(parser);
  ASSERT_TRUE(scene);
  engine::SkinnedMesh* skinned = nullptr;
  scene->traverse([&](engine::Object3D& node) {
    if (auto* mesh = dynamic_cast<engine::SkinnedMesh*>(&node)) skinned = mesh;
  });
  ASSERT_NE(skinned, nullptr);
  ASSERT_TRUE(skinned->skeleton);
  const auto& bones = skinned->skeleton->bones();
  ASSERT_EQ(bones.size(), 2u);
  const auto joint1 = valueOf(parser->getDependency("node", 1)).object<engine::Object3D>();
  const auto joint2 = valueOf(parser->getDependency("node", 2)).object<engine::Object3D>();
  // Bones are the very objects built for nodes 1 and 2, in the order the skin lists its joints.
  EXPECT_EQ(bones[0].get(), joint1.get());
  EXPECT_EQ(bones[1].get(), joint2.get());

  const auto inverses = valueOf(parser->getDependency("accessor", 4)).attribute();
  ASSERT_TRUE(inverses);
  for (size_t b = 0; b < 2; ++b) {
    for (size_t k = 0; k < 16; ++k) {
      // Each of the 16 elements of each inverse bind matrix matches accessor 4, compared at float
      // precision.
      EXPECT_FLOAT_EQ((*skinned->skeleton->boneInverses)[b].elements[k],
                      static_cast<float>(inverses->requireComponent(b, k).toDouble()));
    }
  }
}

TEST_F(GLTFSampleModelsTest, AnOutOfRangeJointIsAMissingJoint) {
  auto parser = parserForSample("glTF2/simple_skin/simple_skin.gltf");
  // The second joint is pointed at node 99, which the document does not have.
  parser->json["skins"][size_t{0}]["joints"][size_t{1}] = 99;
  platform::Console::Capture printed;
  const auto scene = sceneOf(parser);
  ASSERT_TRUE(scene);
  // The loader only warns and keeps building, and the message ends with the missing index.
  EXPECT_THAT(printed.text(), HasSubstr("ENGINE.GLTFLoader: Joint \"%s\" could not be found. 99"));
  engine::SkinnedMesh* skinned = nullptr;
  scene->traverse([&](engine::Object3D& node) {
    if (auto* mesh = dynamic_cast<engine::SkinnedMesh*>(&node)) skinned = mesh;
  });
  ASSERT_NE(skinned, nullptr);
  // The skeleton keeps only the joint it found, so one bone remains.
  EXPECT_EQ(skinned->skeleton->boneCount(), 1u);
}

TEST_F(GLTFSampleModelsTest, SceneEdgeFiles) {
  {
    SCOPED_TRACE("RecursiveNodes");
    // A node hierarchy that loops back on itself fails the load with an ancestor error.
    EXPECT_THAT(errorOf(loadSample("glTF2/RecursiveNodes/RecursiveNodes.gltf")),
                HasSubstr("is its own ancestor"));
  }
  {
    SCOPED_TRACE("SceneWithoutNodes");
    // A scene with no nodes still loads, as an empty Group.
    const GLTFResult result = valueOf(loadSample("glTF2/TestNoRootNode/SceneWithoutNodes.gltf"));
    ASSERT_TRUE(result.scene);
    EXPECT_EQ(result.scene->type, "Group");
    EXPECT_TRUE(result.scene->children().empty());
  }
  // A file with no scene and a file whose scene has the wrong type both fail with the loader's
  // message prefix.
  for (const char* file : {"glTF2/TestNoRootNode/NoScene.gltf", "glTF2/SchemaFailures/sceneWrongType.gltf"}) {
    SCOPED_TRACE(file);
    EXPECT_THAT(errorOf(loadSample(file)), HasSubstr("ENGINE.GLTFLoader: "));
  }
}

TEST_F(GLTFSampleModelsTest, CamerasFile) {
  const GLTFResult result = valueOf(loadSample("glTF2/cameras/Cameras.gltf"));
  // The file's two cameras come back in file order, first perspective and then orthographic.
  ASSERT_EQ(result.cameras.size(), 2u);
  auto perspective = std::dynamic_pointer_cast<engine::PerspectiveCamera>(result.cameras[0]);
  auto orthographic = std::dynamic_pointer_cast<engine::OrthographicCamera>(result.cameras[1]);
  ASSERT_TRUE(perspective);
  ASSERT_TRUE(orthographic);
  // These are the values the loader gives after converting the file's numbers, compared to double
  // precision.
  EXPECT_DOUBLE_EQ(perspective->fov->toDouble(), 40.10704565915762);
  EXPECT_DOUBLE_EQ(perspective->aspect->toDouble(), 1);
  EXPECT_DOUBLE_EQ(perspective->near->toDouble(), 0.01);
  EXPECT_DOUBLE_EQ(perspective->far->toDouble(), 100);
  EXPECT_DOUBLE_EQ(orthographic->left->toDouble(), -1);
  EXPECT_DOUBLE_EQ(orthographic->right->toDouble(), 1);
  EXPECT_DOUBLE_EQ(orthographic->top->toDouble(), 1);
  EXPECT_DOUBLE_EQ(orthographic->bottom->toDouble(), -1);
}

TEST_F(GLTFSampleModelsTest, AnimatedMorphCubeMorphs) {
  auto parser = parserForSample("glTF2/glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf");
  const auto scene = sceneOf(parser);
  ASSERT_TRUE(scene);
  const auto meshes = meshesIn(*scene);
  ASSERT_EQ(meshes.size(), 1u);
  const engine::BufferGeometry& geometry = *meshes[0]->geometry;
  // Morph targets exist for position and normal only, two of each, and there are none for
  // tangents.
  ASSERT_TRUE(geometry.morphAttributes.find("position"));
  ASSERT_TRUE(geometry.morphAttributes.find("normal"));
  EXPECT_EQ(geometry.morphAttributes.find("position")->size(), 2u);
  EXPECT_EQ(geometry.morphAttributes.find("normal")->size(), 2u);
  EXPECT_FALSE(geometry.morphAttributes.find("tangent"));
  ASSERT_TRUE(meshes[0]->morphTargetInfluences);
  // The influences start as one zero per target.
  EXPECT_EQ(*meshes[0]->morphTargetInfluences, (std::vector<double>{0, 0}));
}

}  // namespace
}  // namespace terravox::addons::gltf_test
