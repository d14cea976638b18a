/*
 * Tests how the glTF parser turns mesh primitives into geometries. It covers the text key under
 * which primitives with equal keys share one geometry, attribute renaming, index and extras, and
 * bounding boxes and spheres from accessor min/max. The bounds cases also include morph-target
 * widening and normalized integer scaling. Further tests cover morph targets that fall back to
 * base attributes, mesh weights and target names, and the normalized component scale table. Each
 * document is built by geometryDocument over one fixed data buffer and parsed with the fixture's
 * parserFor.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GLTFTestSupport.h"
#include "platform/Console.h"
#include "terravox/addons/loaders/gltf/GLTFHelper.h"
#include "terravox/addons/loaders/gltf/GLTFParser.h"
#include "terravox/engine/objects/Mesh.h"

namespace terravox::addons::gltf_test {
namespace {

using ::testing::HasSubstr;
using platform::Value;

// A document whose buffer holds two triangles' worth of data: accessor 0 positions (3 VEC3), 1 normals, 2 uvs,
// 3 indices, 4 and 5 more VEC3 data for morph targets, 6 colours; `extraAccessors` are appended (with their own
// min/max) and `meshes` is the document's mesh list.
std::string geometryDocument(const std::string& meshes, const std::string& extraAccessors = "") {
  // The 36 + 36 + 24 + 8 bytes add up to the 104 declared as byteLength. The fourth index only
  // pads the buffer, since bufferView 3 covers just the first 6 bytes.
  std::vector<uint8_t> buffer;
  append<float>(buffer, {0, 0, 0, 1, 0, 0, 0, 1, 0});  // 0..35 positions
  append<float>(buffer, {0, 0, 1, 0, 0, 1, 0, 0, 1});  // 36..71 normals
  append<float>(buffer, {0, 0, 1, 0, 0, 1});           // 72..95 uvs
  append<uint16_t>(buffer, {0, 1, 2, 0});              // 96..103 indices (3 used)
  // Accessors 4 and 6 reuse bufferView 0 and 5 reuses bufferView 1, so morph and colour data are
  // the same bytes as positions and normals. 5126 is float and 5123 is unsigned short.
  return R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":104,"uri":")" + dataUri(buffer) +
         R"("}],"bufferViews":[{"buffer":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":36},
         {"buffer":0,"byteOffset":72,"byteLength":24},{"buffer":0,"byteOffset":96,"byteLength":6}],
         "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},
           {"bufferView":1,"componentType":5126,"count":3,"type":"VEC3"},
           {"bufferView":2,"componentType":5126,"count":3,"type":"VEC2"},
           {"bufferView":3,"componentType":5123,"count":3,"type":"SCALAR"},
           {"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[-0.5,0,0],"max":[0.2,1,0]},
           {"bufferView":1,"componentType":5126,"count":3,"type":"VEC3"},
           {"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"})" +
         extraAccessors + R"(],"meshes":)" + meshes + "}";
}

class GLTFGeometryTest : public GLTFFixture {
 protected:
  std::vector<std::shared_ptr<engine::BufferGeometry>> geometriesOf(const std::shared_ptr<GLTFParser>& parser,
                                                                    size_t mesh) {
    // Loads every primitive of the given mesh and unwraps the future with valueOf, so a load error
    // fails the test there.
    return valueOf(parser->loadGeometries(parser->json.get("meshes")[mesh].get("primitives")));
  }
};

TEST_F(GLTFGeometryTest, PrimitiveKeys) {
  struct Case {
    const char* primitive;
    const char* key;
  };
  // A key is the indices accessor or null, then each attribute as "NAME:accessor;" sorted by byte
  // order, then ":" and the mode or null, then any targets. Byte order puts "B" before "_a" before
  // "b". A Draco primitive's key comes from the extension's bufferView and attributes, not the
  // primitive's own.
  const Case cases[] = {
      {R"({"indices":3,"attributes":{"POSITION":0,"NORMAL":1,"TEXCOORD_0":2}})", "3:NORMAL:1;POSITION:0;TEXCOORD_0:2;:null"},
      {R"({"attributes":{"POSITION":0},"mode":4})", "null:POSITION:0;:4"},
      {R"({"attributes":{"b":1,"B":2,"_a":0}})", "null:B:2;_a:0;b:1;:null"},
      // Morph targets join the key only when there are any.
      {R"({"attributes":{"POSITION":0},"targets":[{"POSITION":4},{"NORMAL":5}]})",
       "null:POSITION:0;:null:targets[POSITION:4;][NORMAL:5;]"},
      {R"({"attributes":{"POSITION":0},"extensions":{"KHR_draco_mesh_compression":{"bufferView":5,"attributes":{"POSITION":1}}}})",
       "draco:5:null:POSITION:1;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.primitive);
    EXPECT_EQ(GLTFHelper::createPrimitiveKey(Value::fromJson(c.primitive)), c.key);
  }
}

TEST_F(GLTFGeometryTest, PrimitivesWithEqualKeysShareOneGeometry) {
  std::shared_ptr<GLTFParser> parser = parserFor(geometryDocument(R"([
      {"primitives":[{"attributes":{"POSITION":0,"NORMAL":1},"indices":3},{"attributes":{"NORMAL":1,"POSITION":0},"indices":3}]},
      {"primitives":[{"attributes":{"POSITION":0,"NORMAL":1},"indices":3,"material":5}]},
      {"primitives":[{"attributes":{"POSITION":0,"NORMAL":1},"indices":3,"mode":4}]},
      {"primitives":[{"attributes":{"POSITION":0},"targets":[{"POSITION":4}]},{"attributes":{"POSITION":0},"targets":[{"POSITION":6}]}]}])"));
  // The two primitives list the same attributes in different order, which gives the same key.
  const auto first = geometriesOf(parser, 0);
  ASSERT_EQ(first.size(), 2u);
  // Equal keys yield the very same shared geometry object, not an equal copy.
  EXPECT_EQ(first[0], first[1]);
  // The material is not part of the key, so mesh 1 reuses the geometry loaded for mesh 0.
  EXPECT_EQ(geometriesOf(parser, 1)[0], first[0]);
  // An explicit mode 4 makes the key end in ":4" instead of ":null", so a separate geometry is
  // built.
  EXPECT_NE(geometriesOf(parser, 2)[0], first[0]);
  // Other morph targets: a geometry of its own each, with its own targets.
  const auto morphed = geometriesOf(parser, 3);
  ASSERT_EQ(morphed.size(), 2u);
  EXPECT_NE(morphed[0], morphed[1]);
  // Targets 4 and 6 give different keys, and each geometry holds its own morph position attribute.
  EXPECT_NE(morphed[0]->morphAttributes.find("position")->at(0), morphed[1]->morphAttributes.find("position")->at(0));
}

TEST_F(GLTFGeometryTest, AttributesIndexAndExtras) {
  std::shared_ptr<GLTFParser> parser = parserFor(geometryDocument(R"([{"primitives":[
      {"attributes":{"POSITION":0,"TEXCOORD_2":2,"JOINTS_0":6,"COLOR_0":1,"_FOO":2,"TEXCOORD_0":2,"TEXCOORD_1":2,"WEIGHTS_0":6,"TANGENT":6},
       "extras":{"tag":"x"}},
      {"attributes":{"POSITION":0,"NORMAL":1},"indices":3}]}])"));
  const auto geometries = geometriesOf(parser, 0);
  ASSERT_EQ(geometries.size(), 2u);
  std::vector<std::string> names;
  // Names keep the primitive's attribute order. TEXCOORD_0 and _1 become uv and uv2, JOINTS_0
  // becomes skinIndex, WEIGHTS_0 becomes skinWeight and COLOR_0 becomes color. Other names, such
  // as TEXCOORD_2 and _FOO, are only lowercased.
  for (const auto& [name, attribute] : geometries[0]->attributes) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"position", "texcoord_2", "skinIndex", "color", "_foo", "uv", "uv2",
                                             "skinWeight", "tangent"}));
  // A primitive without "indices" leaves the geometry unindexed.
  EXPECT_EQ(geometries[0]->getIndex(), nullptr);
  // The primitive's extras become the geometry's userData.
  EXPECT_EQ(geometries[0]->userData->at("tag"), Value("x"));
  ASSERT_TRUE(geometries[1]->getIndex());
  EXPECT_EQ(geometries[1]->getIndex()->count(), 3u);
}

TEST_F(GLTFGeometryTest, BoundsComeFromMinAndMaxWidenedByMorphTargets) {
  // Accessors 7.. : the base position and morph target positions of each case, all over the same bytes.
  const std::string bounds = R"(,
      {"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[-1,-2,-3],"max":[1,2,3]},
      {"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[-0.5,0,0],"max":[0.2,1,0]},
      {"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[0.5,1,0]},
      {"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[-1,0,0],"max":[0,0.5,0]},
      {"bufferView":3,"componentType":5123,"count":1,"type":"VEC3","normalized":true,"min":[0,0,0],"max":[65535,32767,0]},
      {"bufferView":3,"componentType":5120,"count":1,"type":"VEC3","normalized":true,"min":[-128,0,0],"max":[127,127,127]},
      {"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","max":[1,1,1]},
      {"bufferView":3,"componentType":5121,"count":1,"type":"VEC3","normalized":true,"min":[0,0,0],"max":[255,255,255]})";
  std::shared_ptr<GLTFParser> parser = parserFor(geometryDocument(R"([{"primitives":[
      {"attributes":{"POSITION":7}},
      {"attributes":{"POSITION":7},"targets":[{"POSITION":8}]},
      {"attributes":{"POSITION":7,"NORMAL":1},"targets":[{"POSITION":9},{"POSITION":10},{"NORMAL":1}]},
      {"attributes":{"POSITION":11}},
      {"attributes":{"POSITION":12}},
      {"attributes":{"POSITION":7},"targets":[{"POSITION":14}],"mode":1}]}])",
                                                                  bounds));
  // Captures console output so the test can show that only the accessor without min prints.
  platform::Console::Capture printed;
  const auto geometries = geometriesOf(parser, 0);
  ASSERT_EQ(geometries.size(), 6u);
  struct Case {
    const char* name;
    engine::Vector3 min;
    engine::Vector3 max;
  };
  // Targets widen the box on both sides by their largest absolute offset per axis. For target 8, x
  // widens by max(0.5, 0.2) = 0.5 and y by 1, giving [-1.5, -3, -3] to [1.5, 3, 3]. Targets 9 and
  // 10 give x offsets 0.5 and 1, so x widens by 1, not 1.5. Normalized bounds are scaled by the
  // component factor, so -128 as int8 becomes -128/127. A uint8 target at 255 scales to 1 on every
  // axis.
  const Case cases[] = {
      {"plain box", {-1, -2, -3}, {1, 2, 3}},
      {"one target", {-1.5, -3, -3}, {1.5, 3, 3}},
      {"two targets widen by the largest, not the sum", {-2, -3, -3}, {2, 3, 3}},
      {"normalized unsigned 16-bit", {0, 0, 0}, {1, 32767.0 / 65535, 0}},
      {"normalized signed 8-bit", {-128.0 / 127, 0, 0}, {1, 1, 1}},
      {"normalized target", {-2, -3, -4}, {2, 3, 4}},
  };
  // Case 5 has mode 1, so primitives that are not triangles still get a bounding box.
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_TRUE(geometries[i]->boundingBox);
    const engine::Box3& box = *geometries[i]->boundingBox;
    EXPECT_DOUBLE_EQ(box.min.x, cases[i].min.x);
    EXPECT_DOUBLE_EQ(box.min.y, cases[i].min.y);
    EXPECT_DOUBLE_EQ(box.min.z, cases[i].min.z);
    EXPECT_DOUBLE_EQ(box.max.x, cases[i].max.x);
    EXPECT_DOUBLE_EQ(box.max.y, cases[i].max.y);
    EXPECT_DOUBLE_EQ(box.max.z, cases[i].max.z);
  }
  ASSERT_TRUE(geometries[0]->boundingSphere);
  // The sphere is centred in the plain box and reaches its corners: half of sqrt(2² + 4² + 6²) =
  // sqrt(56)/2.
  EXPECT_DOUBLE_EQ(geometries[0]->boundingSphere->radius, std::sqrt(56.0) / 2);
  EXPECT_EQ(geometries[0]->boundingSphere->center.x, 0);
  EXPECT_EQ(geometries[0]->boundingSphere->center.z, 0);
  EXPECT_EQ(printed.text(), "");

  // A position accessor without "min": one message, neither box nor sphere.
  std::shared_ptr<GLTFParser> missing =
      parserFor(geometryDocument(R"([{"primitives":[{"attributes":{"POSITION":13}}]}])", bounds));
  const auto unbounded = geometriesOf(missing, 0);
  // Accessor 13 has max but no min, and that alone is enough for the message.
  EXPECT_EQ(printed.lines(), std::vector<std::string>{"ENGINE.GLTFLoader: Missing min/max properties for accessor POSITION."});
  EXPECT_FALSE(unbounded[0]->boundingBox);
  EXPECT_FALSE(unbounded[0]->boundingSphere);
}

TEST_F(GLTFGeometryTest, MorphTargetsBorrowTheBaseAttributeForWhatTheyLack) {
  std::shared_ptr<GLTFParser> parser = parserFor(geometryDocument(R"([{"primitives":[
      {"attributes":{"POSITION":0,"NORMAL":1},"targets":[{"POSITION":4},{"NORMAL":5}]},
      {"attributes":{"POSITION":0,"NORMAL":1,"TANGENT":6},"targets":[{"TANGENT":6}]}]},
      {"primitives":[{"attributes":{"POSITION":0},"targets":[{"POSITION":4},{"NORMAL":5}]}]}])"));
  const auto geometries = geometriesOf(parser, 0);
  const engine::BufferGeometry& both = *geometries[0];
  // The targets are loaded as offsets relative to the base attributes.
  EXPECT_TRUE(both.morphTargetsRelative);
  const auto* positions = both.morphAttributes.find("position");
  const auto* normals = both.morphAttributes.find("normal");
  ASSERT_TRUE(positions && normals);
  EXPECT_FALSE(both.morphAttributes.contains("color"));
  ASSERT_EQ(positions->size(), 2u);
  ASSERT_EQ(normals->size(), 2u);
  // Target 0 has POSITION 4 but no NORMAL, so its normal slot holds the base normal attribute
  // itself.
  EXPECT_EQ((*positions)[0], valueOf(parser->getDependency("accessor", 4)).attribute());
  // Target 1 lacks POSITION, so the base position stands in for it.
  EXPECT_EQ((*positions)[1], both.getAttribute("position"));
  EXPECT_EQ((*normals)[0], both.getAttribute("normal"));
  EXPECT_EQ((*normals)[1], valueOf(parser->getDependency("accessor", 5)).attribute());

  // Tangent-only targets give no morph attributes at all.
  EXPECT_TRUE(geometries[1]->morphAttributes.empty());
  EXPECT_FALSE(geometries[1]->morphTargetsRelative);

  // A target kind with no base attribute to stand in for the other targets fails clearly.
  EXPECT_THAT(errorOf(parser->loadGeometries(parser->json.get("meshes")[1].get("primitives"))),
              HasSubstr("morph target 0 has no \"NORMAL\" and the primitive has no \"normal\" attribute"));
}

TEST_F(GLTFGeometryTest, MeshWeightsAndTargetNames) {
  std::shared_ptr<GLTFParser> parser = parserFor(geometryDocument(
      R"([{"primitives":[{"attributes":{"POSITION":0},"targets":[{"POSITION":4},{"POSITION":6}]}]}])"));
  const std::shared_ptr<engine::BufferGeometry> geometry = geometriesOf(parser, 0)[0];
  struct Case {
    const char* name;
    const char* mesh;
    std::vector<double> influences;
    std::map<std::string, int> dictionary;
    const char* printed;
  };
  // Influences default to one 0 per target. Names are used only when they are a list as long as
  // the target count. A list of the wrong length prints and falls back to index names, while a
  // value that is not a list is ignored silently.
  const Case cases[] = {
      {"no weights", R"({})", {0, 0}, {{"0", 0}, {"1", 1}}, ""},
      {"weights", R"({"weights":[0.25,0.5]})", {0.25, 0.5}, {{"0", 0}, {"1", 1}}, ""},
      {"names", R"({"extras":{"targetNames":["smile","blink"]}})", {0, 0}, {{"smile", 0}, {"blink", 1}}, ""},
      {"too many names", R"({"extras":{"targetNames":["a","b","c"]}})", {0, 0}, {{"0", 0}, {"1", 1}},
       "ENGINE.GLTFLoader: Invalid extras.targetNames length. Ignoring names."},
      {"names not a list", R"({"extras":{"targetNames":"smile"}})", {0, 0}, {{"0", 0}, {"1", 1}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Console::Capture printed;
    // Each case uses a fresh mesh so names and influences from an earlier case cannot carry over.
    engine::Mesh mesh(geometry);
    GLTFHelper::updateMorphTargets(mesh, Value::fromJson(c.mesh));
    EXPECT_EQ(mesh.morphTargetInfluences, c.influences);
    EXPECT_EQ(mesh.morphTargetDictionary, c.dictionary);
    EXPECT_EQ(printed.text(), c.printed);
  }
  engine::Mesh mesh(geometry);
  try {
    // Three weights for two targets throws instead of being truncated.
    GLTFHelper::updateMorphTargets(mesh, Value::fromJson(R"({"weights":[0.1,0.2,0.3]})"));
    ADD_FAILURE() << "accepted more weights than targets";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(), HasSubstr("ENGINE.GLTFLoader: mesh has 3 weights for 2 morph targets."));
  }
}

TEST_F(GLTFGeometryTest, NormalizedFactorsAreTheDoubleReciprocals) {
  // Each factor is 1 over the largest value of its type: 127 for int8 (5120), 255 for uint8, 32767
  // for int16 and 65535 for uint16. EXPECT_EQ demands the exact double quotient.
  EXPECT_EQ(GLTFHelper::getNormalizedComponentScale(5120), 1.0 / 127);
  EXPECT_EQ(GLTFHelper::getNormalizedComponentScale(5121), 1.0 / 255);
  EXPECT_EQ(GLTFHelper::getNormalizedComponentScale(5122), 1.0 / 32767);
  EXPECT_EQ(GLTFHelper::getNormalizedComponentScale(5123), 1.0 / 65535);
  EXPECT_THROW(
      {
        try {
          // Float (5126) has no normalized scale. The catch checks the exact message and rethrows
          // so EXPECT_THROW still sees the exception type.
          GLTFHelper::getNormalizedComponentScale(5126);
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "ENGINE.GLTFLoader: Unsupported normalized accessor component type.");
          throw;
        }
      },
      std::runtime_error);
}

}  // namespace
}  // namespace terravox::addons::gltf_test
