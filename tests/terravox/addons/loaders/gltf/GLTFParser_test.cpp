/*
 * Tests parts of GLTFParser and GLTFHelper one at a time, each on a small inline glTF document
 * that the fixture's parserFor turns into a parser. The tests cover unique node naming, dependency
 * caching under "type:index" keys and per-type lists, the numbered copies getNodeRef hands out for
 * definitions placed more than once after markDefs, and how extras and unknown extensions are
 * copied into userData.
 */
#include "terravox/addons/loaders/gltf/GLTFParser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLTFTestSupport.h"
#include "platform/Console.h"
#include "terravox/addons/loaders/gltf/GLTFHelper.h"
#include "terravox/engine/objects/Group.h"

namespace terravox::addons::gltf_test {
namespace {

using ::testing::HasSubstr;
using platform::Value;

class GLTFParserTest : public GLTFFixture {};

// Spaces and tabs become underscores, while characters such as ".", ":", "[", "]" and "/" are
// removed. A name already handed out gets the next free "_N" suffix.
TEST_F(GLTFParserTest, UniqueNamesAreSanitisedAndNumberedAcrossTheModel) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> unique;
  };
  // In the first case the second "Arm" takes "Arm_1", so a later request for "Arm_1" collides and
  // becomes "Arm_1_1". An empty name stays empty once and then becomes "_1".
  const Case cases[] = {
      {{"Arm", "Arm", "Arm_1"}, {"Arm", "Arm_1", "Arm_1_1"}},
      {{"left hand", "left\thand"}, {"left_hand", "left_hand_1"}},
      {{"a.b:c", "[x]/y"}, {"abc", "xy"}},
      {{"", ""}, {"", "_1"}},
      {{"Arm", "Arm", "Arm", "Arm_2"}, {"Arm", "Arm_1", "Arm_2", "Arm_2_1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.front());
    // Each case gets a fresh parser, because taken names are remembered per parser and would leak
    // between cases.
    std::shared_ptr<GLTFParser> parser = parserFor(R"({"asset":{"version":"2.0"}})");
    std::vector<std::string> unique;
    for (const std::string& name : c.names) unique.push_back(parser->createUniqueName(name));
    EXPECT_EQ(unique, c.unique);
  }
}

TEST_F(GLTFParserTest, DependenciesAreLoadedOnceAndListsByType) {
  // One four-byte buffer is read by two accessors over the same view, as four scalars and as two
  // VEC2 values.
  std::shared_ptr<GLTFParser> parser = parserFor(R"({"asset":{"version":"2.0"},
      "buffers":[{"byteLength":4,"uri":")" + dataUri({1, 2, 3, 4}) + R"("}],
      "bufferViews":[{"buffer":0,"byteLength":4}],
      "accessors":[{"bufferView":0,"componentType":5121,"count":4,"type":"SCALAR"},
                   {"bufferView":0,"componentType":5121,"count":2,"type":"VEC2"}]})");
  const auto first = valueOf(parser->getDependency("accessor", 1)).attribute();
  // The second request returns the same attribute object, because the first result was cached
  // under "accessor:1".
  EXPECT_EQ(valueOf(parser->getDependency("accessor", 1)).attribute(), first);
  EXPECT_EQ(parser->cache.get("accessor:1").attribute(), first);

  // "accessor" lists read "accessors"; a kind the document lacks gives an empty list, kept under the bare type.
  const GLTFValue::List accessors = valueOf(parser->getDependencies("accessor"));
  ASSERT_EQ(accessors.size(), 2u);
  EXPECT_EQ(accessors[1].attribute(), first);
  EXPECT_TRUE(valueOf(parser->getDependencies("camera")).empty());
  ASSERT_TRUE(parser->cache.get("camera").list());
  EXPECT_TRUE(parser->cache.get("camera").list()->empty());

  // An unknown type comes back as an error in the future, not as a thrown exception.
  EXPECT_THAT(errorOf(parser->getDependency("sausage", 0)), HasSubstr("GLTFParser getDependency Unknown type: sausage"));
}

TEST_F(GLTFParserTest, ADefinitionPlacedSeveralTimesIsPlacedAsNumberedCopies) {
  std::shared_ptr<GLTFParser> parser = parserFor(R"({"asset":{"version":"2.0"},
      "nodes":[{"mesh":0},{"mesh":1},{"mesh":1},{"mesh":1},{"camera":0}],"meshes":[{},{}],"cameras":[{}]})");
  // markDefs must run first, because getNodeRef relies on the reference counts it records from the
  // nodes.
  valueOf(parser->markDefs());
  auto single = std::make_shared<engine::Group>();
  single->name = "Single";
  // Mesh 0 is placed by one node only, so the object itself is returned and not a copy.
  EXPECT_EQ(parser->getNodeRef(parser->meshCache, 0, single), single);

  auto shared = std::make_shared<engine::Group>();
  shared->name = "Wheel";
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    // Mesh 1 is placed by three nodes, so each call returns a new clone named after the original
    // with "_instance_" and a running count from 0.
    std::shared_ptr<engine::Object3D> placed = parser->getNodeRef(parser->meshCache, 1, shared);
    EXPECT_NE(placed, shared);
    names.push_back(placed->name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Wheel_instance_0", "Wheel_instance_1", "Wheel_instance_2"}));
  // Naming the clones leaves the shared original's name unchanged.
  EXPECT_EQ(shared->name, "Wheel");
  // Camera references are counted by the same marking pass, here from the single node that places
  // camera 0.
  EXPECT_EQ(parser->cameraCache.refs[0], 1);
  // An index that markDefs never counted throws.
  EXPECT_THROW(parser->getNodeRef(parser->meshCache, 7, shared), std::runtime_error);
}

TEST_F(GLTFParserTest, ExtrasAndUnknownExtensionsGoToUserData) {
  std::shared_ptr<GLTFParser> parser = parserFor(R"({"asset":{"version":"2.0"}})");
  platform::Console::Capture printed;
  platform::ValueMap userData{{"keep", 1}, {"replace", 1}};
  // Object extras are merged key by key: "replace" is overwritten, "added" is inserted and "keep"
  // stays.
  GLTFHelper::assignExtrasToUserData(userData, Value::fromJson(R"({"extras":{"replace":2,"added":"x"}})"));
  EXPECT_EQ(userData, (platform::ValueMap{{"keep", 1}, {"replace", 2}, {"added", "x"}}));
  // Extras that are not objects are logged with their value and change nothing, so userData keeps
  // its three keys.
  GLTFHelper::assignExtrasToUserData(userData, Value::fromJson(R"({"extras":5})"));
  GLTFHelper::assignExtrasToUserData(userData, Value::fromJson(R"({"extras":0.5})"));
  EXPECT_EQ(printed.lines(), (std::vector<std::string>{"ENGINE.GLTFLoader: Ignoring primitive type .extras, 5",
                                                       "ENGINE.GLTFLoader: Ignoring primitive type .extras, 0.5"}));
  EXPECT_EQ(userData.size(), 3u);

  platform::ValueMap nodeData;
  // KHR_lights_punctual is left out because the parser's extensions include it. EXT_nobody is
  // nested under "gltfExtensions" with its value.
  GLTFHelper::addUnknownExtensionsToUserData(
      parser->extensions, nodeData,
      Value::fromJson(R"({"extensions":{"KHR_lights_punctual":{"light":0},"EXT_nobody":{"x":1}}})"));
  EXPECT_EQ(nodeData, (platform::ValueMap{{"gltfExtensions", platform::ValueMap{{"EXT_nobody", platform::ValueMap{{"x", 1}}}}}}));
}

}  // namespace
}  // namespace terravox::addons::gltf_test
