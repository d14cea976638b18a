/*
 * Tests the glTF loader end to end. Documents are written under the fixture's temporary root and
 * loaded with loadAsync, whose future is unwrapped by valueOf or errorOf. The cases cover version
 * checks, printing of errors and the loading manager's item counts on every outcome, GLB files,
 * extension lists, plug-in registration order and precedence, plug-in marking order, relative
 * URIs, top-level extras and the default scene index.
 */
#include "terravox/addons/loaders/gltf/GLTFLoader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLTFTestSupport.h"
#include "platform/Console.h"
#include "platform/Promise.h"

namespace terravox::addons::gltf_test {
namespace {

using ::testing::HasSubstr;

class GLTFLoaderTest : public GLTFFixture {
 protected:
  // Writes the document under the temporary root and loads it through the whole loader.
  platform::Future<GLTFResult> load(const std::string& relative, const std::string& document) {
    // Writes the file first, then clears resourcePath before each load.
    root.write(relative, document);
    loader.resourcePath.clear();
    return loader.loadAsync((root.path() / relative).string());
  }

  // The loader shares the fixture's manager, so tests can compare itemsLoaded with itemsTotal
  // after each load.
  GLTFLoader loader{manager};
};

TEST_F(GLTFLoaderTest, AcceptsVersionTwoAndLaterAndEndsEveryLoad) {
  struct Case {
    const char* name;
    std::string document;
    const char* error;  // null: loads
  };
  // The version must be text that reads as a number of at least 2, so "2.1" loads. A missing asset
  // or a top-level list gives the unsupported-asset message. Bad JSON and bad UTF-8 only check the
  // loader's prefix.
  const Case cases[] = {
      {"2.0", R"({"asset":{"version":"2.0"}})", nullptr},
      {"2.1", R"({"asset":{"version":"2.1","generator":"test"}})", nullptr},
      {"1.0", R"({"asset":{"version":"1.0"}})", "ENGINE.GLTFLoader: Unsupported asset. glTF versions >= 2.0 are supported."},
      {"no asset", R"({"scenes":[]})", "ENGINE.GLTFLoader: Unsupported asset. glTF versions >= 2.0 are supported."},
      {"no version", R"({"asset":{}})", "ENGINE.GLTFLoader: asset.version is missing"},
      {"numeric version", R"({"asset":{"version":2.0}})", "ENGINE.GLTFLoader: asset.version is missing or is not a text"},
      {"version not a number", R"({"asset":{"version":"two"}})", "ENGINE.GLTFLoader: asset.version \"two\" is not a number"},
      {"not JSON", "{asset", "ENGINE.GLTFLoader: "},
      {"a list", "[1, 2]", "ENGINE.GLTFLoader: Unsupported asset."},
      {"malformed UTF-8", std::string("{\"asset\":{\"version\":\"2.0\"}}\xff"), "ENGINE.GLTFLoader: "},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Console::Capture printed;
    // A new file name per case keeps cases from reading each other's files.
    platform::Future<GLTFResult> loading = load("versions/" + std::to_string(index++) + ".gltf", c.document);
    if (c.error == nullptr) {
      const GLTFResult result = valueOf(loading);
      EXPECT_EQ(result.asset.get("version").asString(), c.name);
      EXPECT_TRUE(result.scenes.empty());
      // A document without scenes yields an empty list and no default scene.
      EXPECT_EQ(result.scene, nullptr);
      EXPECT_TRUE(result.parser);
      EXPECT_EQ(printed.text(), "");
    } else {
      const std::string error = errorOf(loading);
      EXPECT_THAT(error, HasSubstr(c.error));
      // The failure is printed once, as the loader's error handler does.
      EXPECT_EQ(printed.lines(), std::vector<std::string>{error});
    }
    // The manager's item ends whether the load succeeds or fails.
    EXPECT_EQ(manager->itemsLoaded, manager->itemsTotal);
    EXPECT_FALSE(manager->isLoading);
  }
}

TEST_F(GLTFLoaderTest, AMissingFileFailsAndEndsItsItem) {
  // The error for a missing file names the file.
  const std::string error = errorOf(loader.loadAsync((root.path() / "nothing.glb").string()));
  EXPECT_THAT(error, HasSubstr("ENGINE.GLTFLoader: "));
  EXPECT_THAT(error, HasSubstr("nothing.glb"));
  EXPECT_EQ(manager->itemsLoaded, manager->itemsTotal);
}

TEST_F(GLTFLoaderTest, ALoaderMayGoBeforeItsLoadEnds) {
  root.write("gone.gltf", R"({"asset":{"version":"2.0"},"extras":{"done":true}})");
  // The loader is a temporary gone once this statement ends, yet its future still resolves with
  // the document's extras.
  platform::Future<GLTFResult> loading = GLTFLoader(manager).loadAsync((root.path() / "gone.gltf").string());
  EXPECT_EQ(valueOf(loading).userData.at("done"), platform::Value(true));
}

TEST_F(GLTFLoaderTest, AGlbFileLoadsThroughTheWholeLoader) {
  root.write("models/empty.glb", [] {
    const std::vector<uint8_t> file = glb({jsonChunk(R"({"asset":{"version":"2.0"},"extras":{"by":"test"}})")});
    return std::string(file.begin(), file.end());
  }());
  const GLTFResult result = valueOf(loader.loadAsync((root.path() / "models/empty.glb").string()));
  EXPECT_EQ(result.userData.at("by").asString(), "test");
  ASSERT_TRUE(result.parser);
  // Loading from a GLB container records KHR_binary_glTF among the parser's extensions.
  EXPECT_TRUE(result.parser->extensions.contains("KHR_binary_glTF"));
}

TEST_F(GLTFLoaderTest, ExtensionsUsedAndRequired) {
  struct Case {
    const char* name;
    std::string extensions;
    const char* printed;  // the exact line, or "" for none
    const char* error;    // null: loads
  };
  // An unknown extension prints a warning only when it is required, and loading continues.
  // Registered plug-ins and built-in handlers are silent. Listing DDS textures or Draco meshes as
  // used fails, because no loader for them is present.
  const Case cases[] = {
      {"unknown in both lists", R"("extensionsUsed":["EXT_unknown"],"extensionsRequired":["EXT_unknown"])",
       "ENGINE.GLTFLoader: Unknown extension EXT_unknown.", nullptr},
      {"unknown only used", R"("extensionsUsed":["EXT_unknown"])", "", nullptr},
      {"plug-in in both lists",
       R"("extensionsUsed":["KHR_materials_clearcoat"],"extensionsRequired":["KHR_materials_clearcoat"])", "", nullptr},
      {"built-in handlers", R"("extensionsUsed":["KHR_materials_unlit","KHR_texture_transform","KHR_mesh_quantization","KHR_materials_pbrSpecularGlossiness"],"extensionsRequired":["KHR_mesh_quantization"])",
       "", nullptr},
      {"DDS textures", R"("extensionsUsed":["MSFT_texture_dds"])", nullptr,
       "ENGINE.GLTFLoader: Attempting to load .dds texture without importing DDSLoader"},
      {"Draco meshes", R"("extensionsUsed":["KHR_draco_mesh_compression"])", nullptr,
       "ENGINE.GLTFLoader: No DRACOLoader instance provided."},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Console::Capture printed;
    platform::Future<GLTFResult> loading =
        load("extensions/" + std::to_string(index++) + ".gltf", R"({"asset":{"version":"2.0"},)" + c.extensions + "}");
    if (c.error == nullptr) {
      valueOf(loading);
      EXPECT_EQ(printed.text(), c.printed);
    } else {
      EXPECT_THAT(errorOf(loading), HasSubstr(c.error));
    }
  }
}

TEST_F(GLTFLoaderTest, TheDracoSampleFailsWithItsMessage) {
  // The Draco sample fails, and the manager's counts still balance.
  const std::string error = errorOf(loader.loadAsync((models / "glTF2/draco/2CylinderEngine.gltf").string()));
  EXPECT_THAT(error, HasSubstr("ENGINE.GLTFLoader: No DRACOLoader instance provided."));
  EXPECT_EQ(manager->itemsLoaded, manager->itemsTotal);
}

// Builds a plug-in whose loadBufferView returns one byte set to `answer`, so the loaded view shows
// which plug-in served it.
std::shared_ptr<GLTFExtension> answeringPlugin(GLTFParser& parser, const char* name, uint8_t answer) {
  auto plugin = std::make_shared<GLTFExtension>(name, &parser);
  plugin->loadBufferView = [answer](size_t) {
    return platform::makeReadyFuture(GLTFByteBuffer(std::make_shared<const std::vector<uint8_t>>(1, answer)));
  };
  return plugin;
}
std::shared_ptr<GLTFExtension> firstPlugin(GLTFParser& parser) { return answeringPlugin(parser, "EXT_first", 1); }
std::shared_ptr<GLTFExtension> secondPlugin(GLTFParser& parser) { return answeringPlugin(parser, "EXT_second", 2); }

TEST_F(GLTFLoaderTest, PluginsAreRegisteredOnceInOrderAndTheFirstAnswerWins) {
  const std::vector<std::string> builtIn = {
      "KHR_materials_clearcoat", "KHR_texture_basisu",   "EXT_texture_webp",     "KHR_materials_sheen",
      "KHR_materials_transmission", "KHR_materials_volume", "KHR_materials_ior", "KHR_materials_specular",
      "KHR_lights_punctual",     "EXT_meshopt_compression"};
  // firstPlugin is registered twice, yet the count grows by only 2, so a repeated callback is
  // dropped and keeps its first position.
  loader.registerPlugin(&firstPlugin).registerPlugin(&secondPlugin).registerPlugin(&firstPlugin);
  ASSERT_EQ(loader.pluginCallbacks.size(), builtIn.size() + 2);

  const std::string document = R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":1,"uri":")" +
                               dataUri({0}) + R"("}],"bufferViews":[{"buffer":0,"byteLength":1}]})";
  // Builds a parser straight from the document with an empty path, skipping the file load.
  std::shared_ptr<GLTFParser> parser = loader.createParser(document, "");
  std::vector<std::string> names;
  for (const auto& plugin : parser->plugins) names.push_back(plugin->name);
  std::vector<std::string> expected = builtIn;
  expected.push_back("EXT_first");
  expected.push_back("EXT_second");
  EXPECT_EQ(names, expected);

  // The plug-ins are asked before the parser's own loader, in registration order.
  const GLTFByteBuffer view = valueOf(parser->getDependency("bufferView", 0)).bytes();
  ASSERT_EQ(view.size(), 1u);
  EXPECT_EQ(view.bytes()[0], 1);
}

// Builds a plug-in whose markDefs copies the parser's marking results into the JSON under
// "observed".
std::shared_ptr<GLTFExtension> markingObserver(GLTFParser& parser) {
  auto plugin = std::make_shared<GLTFExtension>("EXT_observer", &parser);
  GLTFParser* observed = &parser;
  plugin->markDefs = [observed] {
    // Runs after the parser's own marking: the joint is a bone and the mesh's placements are counted.
    observed->json.asMap()["observed"] = platform::Value(platform::ValueMap{
        {"isBone", observed->json.get("nodes")[1].get("isBone")},
        {"meshRefs", static_cast<int64_t>(observed->meshCache.refs[0])},
    });
    return platform::makeReadyFuture();
  };
  return plugin;
}

TEST_F(GLTFLoaderTest, MarkingRunsTheParserBeforeThePlugins) {
  loader.registerPlugin(&markingObserver);
  // Nodes 0 and 2 both place mesh 0, so its reference count is 2. Node 1 is skin 0's joint, so it
  // is marked a bone. Node 0 has a skin, so mesh 0 is marked skinned.
  const GLTFResult result = valueOf(load("marking.gltf", R"({"asset":{"version":"2.0"},
      "nodes":[{"mesh":0,"skin":0},{"name":"joint"},{"mesh":0}],"skins":[{"joints":[1]}],"meshes":[{"primitives":[]}]})"));
  ASSERT_TRUE(result.parser);
  const platform::Value& observed = result.parser->json.get("observed");
  EXPECT_EQ(observed.get("isBone"), platform::Value(true));
  EXPECT_EQ(observed.get("meshRefs"), platform::Value(2));
  EXPECT_EQ(result.parser->json.get("meshes")[0].get("isSkinnedMesh"), platform::Value(true));
}

TEST_F(GLTFLoaderTest, RelativeUrisResolveAgainstTheModelsFolder) {
  root.write("assets/models/parts/box.bin", std::string("\x01\x02\x03", 3));
  root.write("assets/models/box.gltf",
             R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":3,"uri":"parts/box.bin"}]})");
  // The URL is relative, so options.path becomes its folder with a trailing slash, and the buffer
  // URI "parts/box.bin" is read against it.
  const GLTFResult result = valueOf(loader.loadAsync("assets/models/box.gltf"));
  ASSERT_TRUE(result.parser);
  EXPECT_EQ(result.parser->options.path, "assets/models/");
  const GLTFByteBuffer bytes = valueOf(result.parser->getDependency("buffer", 0)).bytes();
  EXPECT_EQ(std::vector<uint8_t>(bytes.bytes().begin(), bytes.bytes().end()), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(GLTFLoaderTest, ResultCarriesTopLevelExtrasAndUnknownExtensions) {
  const GLTFResult result = valueOf(load("extras.gltf", R"({"asset":{"version":"2.0"},
      "extensions":{"EXT_unknown":{"a":1},"KHR_materials_clearcoat":{}},"extras":{"level":3}})"));
  // Top-level extras become userData. Under gltfExtensions, only EXT_unknown is kept, and the
  // clearcoat entry, handled by a registered plug-in, is left out.
  EXPECT_EQ(result.userData.at("level"), platform::Value(3));
  const platform::Value& unknown = result.userData.at("gltfExtensions");
  ASSERT_TRUE(unknown.isMap());
  EXPECT_EQ(unknown.size(), 1u);
  EXPECT_EQ(unknown.get("EXT_unknown").get("a"), platform::Value(1));
}

TEST_F(GLTFLoaderTest, ADefaultSceneOutsideTheListFails) {
  // "scene" 0 fails when the document has no scenes list at all.
  EXPECT_THAT(errorOf(load("scene.gltf", R"({"asset":{"version":"2.0"},"scene":0})")),
              HasSubstr("ENGINE.GLTFLoader: \"scene\" 0 is out of range"));
}

}  // namespace
}  // namespace terravox::addons::gltf_test
