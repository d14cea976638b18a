// The glTF loader's meshes, textures, materials, nodes, cameras and lights on small generated documents.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "GLTFTestSupport.h"
#include "platform/Console.h"
#include "platform/Promise.h"
#include "terravox/addons/loaders/gltf/GLTFParser.h"
#include "terravox/engine/cameras/OrthographicCamera.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/lights/Light.h"
#include "terravox/engine/materials/MeshPhysicalMaterial.h"
#include "terravox/engine/objects/Bone.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/objects/SkinnedMesh.h"

namespace terravox::addons::gltf_test {
namespace {

using ::testing::HasSubstr;
using platform::Value;

// Counts the printed lines that contain `fragment`.
int linesWith(const std::string& printed, const std::string& fragment) {
  // Counts every occurrence rather than every line: each search restarts one character past the
  // last match, so two matches on one line count twice and overlapping matches each count.
  int count = 0;
  for (size_t at = printed.find(fragment); at != std::string::npos; at = printed.find(fragment, at + 1)) ++count;
  return count;
}

// Compares only r, g and b with exact floating-point equality, so it fits values written directly
// into the document or defaults, not computed ones.
bool sameColor(const engine::Color& a, const engine::Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Builds documents over one fixed buffer, parses them with the extensions' definition-marking step
// already done, and awaits single dependencies by type and index.
class GLTFScenePartsTest : public GLTFFixture {
 protected:
  // A document over one buffer: accessor 0 positions of a quad (4 VEC3), 1 normals, 2 uvs, 3 indices 0..3 (u16),
  // 4 float skin weights (sums 2, 0, 1, 1), 5 joints (u8), 6 an inverse bind matrix (the identity); image 0 is the
  // sample PNG as a data: address. `rest` holds the document's other top-level entries.
  std::string document(const std::string& rest) {
    // The appends below must stay in this order: the bufferView offsets in the JSON (0, 48, 96,
    // 128, 136, 200, 216) and the buffer's byteLength of 280 are the running byte totals of these
    // blocks.
    std::vector<uint8_t> buffer;
    // Four VEC3 corners (0,0,0), (1,0,0), (1,1,0), (0,1,0), which agree with the accessor's min
    // [0,0,0] and max [1,1,0].
    append<float>(buffer, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});      // 0..47
    // Every normal is (0,0,1).
    append<float>(buffer, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});      // 48..95
    append<float>(buffer, {0, 0, 1, 0, 1, 1, 0, 1});                  // 96..127
    append<uint16_t>(buffer, {0, 1, 2, 3});                           // 128..135
    // Per-vertex weights (1,1,0,0), (0,0,0,0), (0.5,0.5,0,0) and (1,0,0,0), so the sums are 2, 0,
    // 1 and 1, covering an over-full row and an all-zero row.
    append<float>(buffer, {1, 1, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0});  // 136..199
    // Four unsigned bytes per vertex: joints (0,1,0,0), (0,0,0,0), (0,1,0,0), (0,0,0,0).
    append<uint8_t>(buffer, {0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0});        // 200..215
    append<float>(buffer, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});           // 216..279
    // The image is read from the sample models folder that the fixture resolves.
    std::ifstream file(models / "glTF2/BoxTextured-glTF/CesiumLogoFlat.png", std::ios::binary);
    // The istreambuf_iterator pair reads the whole file unformatted into memory.
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // `rest` is spliced after the images entry's trailing comma, so it must be one or more
    // complete top-level entries with no leading or trailing comma, or the JSON is invalid.
    return R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":280,"uri":")" + dataUri(buffer) +
           R"("}],"bufferViews":[{"buffer":0,"byteLength":48},{"buffer":0,"byteOffset":48,"byteLength":48},
           {"buffer":0,"byteOffset":96,"byteLength":32},{"buffer":0,"byteOffset":128,"byteLength":8},
           {"buffer":0,"byteOffset":136,"byteLength":64},{"buffer":0,"byteOffset":200,"byteLength":16},
           {"buffer":0,"byteOffset":216,"byteLength":64}],
           "accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},
             {"bufferView":1,"componentType":5126,"count":4,"type":"VEC3"},
             {"bufferView":2,"componentType":5126,"count":4,"type":"VEC2"},
             {"bufferView":3,"componentType":5123,"count":4,"type":"SCALAR"},
             {"bufferView":4,"componentType":5126,"count":4,"type":"VEC4"},
             {"bufferView":5,"componentType":5121,"count":4,"type":"VEC4"},
             {"bufferView":6,"componentType":5126,"count":1,"type":"MAT4"}],
           "images":[{"uri":"data:image/png;base64,)" +
           base64(png) + R"("}],)" + rest + "}";
  }

  // Parses the document built from `rest` and runs the definition-marking hooks, so tests can
  // request dependencies straight away.
  std::shared_ptr<GLTFParser> parse(const std::string& rest) {
    auto parser = parserFor(document(rest));
    // Runs the hook on each extension and waits until all of them finish; valueOf fails the test
    // if any hook's future fails.
    valueOf(parser->invokeAll([](GLTFExtension& extension) -> platform::Future<void> {
      // Extensions with no markDefs hook add an already-ready future, so invokeAll always has one
      // future per extension.
      if (!extension.markDefs) return platform::makeReadyFuture();
      return extension.markDefs();
    }));
    return parser;
  }

  template <typename T>
  std::shared_ptr<T> dependency(const std::shared_ptr<GLTFParser>& parser, const std::string& type, size_t index) {
    // Awaits the parser's cached dependency of that type and index and casts it to T; a failed
    // load is reported through valueOf instead of a throw.
    return valueOf(parser->getDependency(type, index)).object<T>();
  }

  // The index list of a geometry as numbers.
  static std::vector<double> indicesOf(const engine::BufferGeometry& geometry) {
    std::vector<double> indices;
    // Dereferences getIndex() with no check, so it is only for non-indexed-free geometries, as in
    // the triangle cases below.
    for (size_t i = 0; i < geometry.getIndex()->count(); ++i) {
      // Reads component 0 of each index entry as a double, whatever its stored integer type.
      indices.push_back(geometry.getIndex()->requireComponent(i, 0).toDouble());
    }
    return indices;
  }
};

// Each draw mode must produce its object type; strips and fans are unrolled into plain triangle
// lists over the same four indices.
TEST_F(GLTFScenePartsTest, DrawModesGiveTheirObjectKinds) {
  struct Case {
    const char* mode;  // the primitive's "mode" entry, or empty
    const char* type;
    std::vector<double> indices;  // empty: not checked
  };
  // Mode 5 (strip) over 0,1,2,3 gives the triangles 0,1,2 and 3,2,1; mode 6 (fan) gives 0,1,2 and
  // 0,2,3; no mode and mode 4 keep the list unchanged.
  const Case cases[] = {
      {"", "Mesh", {0, 1, 2, 3}},
      {R"(,"mode":0)", "Points", {}},
      {R"(,"mode":1)", "LineSegments", {}},
      {R"(,"mode":2)", "LineLoop", {}},
      {R"(,"mode":3)", "Line", {}},
      {R"(,"mode":4)", "Mesh", {0, 1, 2, 3}},
      {R"(,"mode":5)", "Mesh", {0, 1, 2, 3, 2, 1}},
      {R"(,"mode":6)", "Mesh", {0, 1, 2, 0, 2, 3}},
  };
  for (const Case& c : cases) {
    // The label is the type followed by the mode text; the first case has an empty mode, so its
    // label is just "Mesh".
    SCOPED_TRACE(c.type + std::string(c.mode));
    // The mode text starts with its own comma and is placed right after "indices":3 inside the
    // primitive object.
    auto parser = parse(R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1},"indices":3)" +
                        std::string(c.mode) + "}]}]");
    const auto object = dependency<engine::Object3D>(parser, "mesh", 0);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->type, c.type);
    // Only the triangle cases list indices; points and lines use an empty list to skip the check.
    if (!c.indices.empty()) {
      EXPECT_EQ(indicesOf(*object->geometry), c.indices);
    }
  }
  // Mode 7 is rejected by failing the mesh's future, not by throwing from getDependency.
  auto parser = parse(R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"mode":7}]}])");
  EXPECT_EQ(errorOf(parser->getDependency("mesh", 0)), "ENGINE.GLTFLoader: Primitive mode unsupported: 7");
}

// Meshes 0–3 have no primitives, so mesh 4's unnamed base name comes from its own index, not its
// position among non-empty meshes.
TEST_F(GLTFScenePartsTest, PrimitivesOfAnUnnamedMeshShareItsBaseName) {
  auto parser = parse(R"("meshes":[{"primitives":[]},{"primitives":[]},{"primitives":[]},{"primitives":[]},
      {"primitives":[{"attributes":{"POSITION":0}},{"attributes":{"POSITION":0},"mode":0},
                     {"attributes":{"POSITION":0,"NORMAL":1}}],"extras":{"tag":7}}])");
  const auto group = dependency<engine::Object3D>(parser, "mesh", 4);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->type, "Group");
  // Three primitives produce a Group with one child per primitive, in document order.
  ASSERT_EQ(group->children().size(), 3u);
  // The first primitive takes the bare base name; later ones get "_1" and "_2" added, even with
  // mixed modes (a Points child in the middle).
  const char* names[] = {"mesh_4", "mesh_4_1", "mesh_4_2"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(group->children()[i]->name, names[i]);
    // The mesh's extras are copied into each primitive's userData, not only onto the group.
    EXPECT_EQ(group->children()[i]->userData.at("tag").asInt(), 7);
  }
  // A mesh with an empty primitive list still resolves to an object, just with no children.
  EXPECT_TRUE(dependency<engine::Object3D>(parser, "mesh", 0)->children().empty());
}

TEST_F(GLTFScenePartsTest, FinalMaterialsOfTangentLessPrimitives) {
  // Material 0 has a normal map with scale 1 and an occlusion map; one, two or three primitives use it.
  for (int primitives = 1; primitives <= 3; ++primitives) {
    // Running with one, two and three primitives checks that the shared material's final state is
    // the same whether the mesh is a single object or a group.
    SCOPED_TRACE(primitives);
    std::string list;
    for (int p = 0; p < primitives; ++p) {
      // A comma is added before every primitive except the first.
      list += std::string(p ? "," : "") + R"({"attributes":{"POSITION":0,"NORMAL":1,"TEXCOORD_0":2},"material":0})";
    }
    auto parser = parse(R"("textures":[{"source":0}],"materials":[{"normalTexture":{"index":0,"scale":1},
        "occlusionTexture":{"index":0}}],"meshes":[{"primitives":[)" + list + "]}]");
    const auto object = dependency<engine::Object3D>(parser, "mesh", 0);
    ASSERT_TRUE(object);
    // One primitive resolves to the object itself; several resolve to a group, so the first child
    // is checked.
    engine::Object3D& first = object->children().empty() ? *object : *object->children()[0];
    const auto& material = first.material.single();
    // A material is expected on the first object, with a normal scale set because of
    // normalTexture.
    ASSERT_TRUE(material && material->normalScale);
    EXPECT_EQ(material->normalScale->x, 1);
    // The document's scale of 1 ends as (1, -1): y is negated for these primitives, which have no
    // TANGENT attribute.
    EXPECT_EQ(material->normalScale->y, -1);
    // The occlusion map reads a second UV set, and the geometry gets one by reusing the same uv
    // attribute object, which this pointer comparison checks.
    EXPECT_EQ(first.geometry->getAttribute("uv2"), first.geometry->getAttribute("uv"));
  }
}

// Node 0 joins mesh 0 and skin 0, so the mesh dependency becomes a SkinnedMesh; the skin's single
// joint is the empty node 1.
TEST_F(GLTFScenePartsTest, SkinnedFloatWeightsAreNormalized) {
  auto parser = parse(R"("nodes":[{"mesh":0,"skin":0},{}],"skins":[{"joints":[1]}],
      "meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1,"WEIGHTS_0":4,"JOINTS_0":5}}]}])");
  const auto mesh = dependency<engine::SkinnedMesh>(parser, "mesh", 0);
  ASSERT_TRUE(mesh);
  const auto weights = mesh->geometry->getAttribute("skinWeight");
  // The fixture's weights traced: (1,1,0,0) sums to 2 and is halved; the all-zero row becomes
  // (1,0,0,0), giving full weight to the first slot; the rows summing to 1 are left unchanged.
  const std::vector<std::vector<double>> expected = {{0.5, 0.5, 0, 0}, {1, 0, 0, 0}, {0.5, 0.5, 0, 0}, {1, 0, 0, 0}};
  for (size_t v = 0; v < 4; ++v) {
    for (size_t k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(weights->requireComponent(v, k).toDouble(), expected[v][k]);
  }
}

// Textures are cached by their (source, sampler) pair: textures 0 and 1 share one object, texture
// 2 differs only in sampler and gets its own object over the same image, and texture 3 uses
// defaults.
TEST_F(GLTFScenePartsTest, TexturesAreSharedBySourceAndSampler) {
  auto parser = parse(R"("samplers":[{"magFilter":9728,"wrapS":33071},{"minFilter":0}],
      "textures":[{"source":0,"sampler":0},{"source":0,"sampler":0},{"source":0,"sampler":1},{"source":0}])");
  const auto first = dependency<engine::Texture>(parser, "texture", 0);
  const auto same = dependency<engine::Texture>(parser, "texture", 1);
  const auto other = dependency<engine::Texture>(parser, "texture", 2);
  const auto plain = dependency<engine::Texture>(parser, "texture", 3);
  ASSERT_TRUE(first && same && other && plain);
  EXPECT_EQ(first, same);
  EXPECT_NE(first, other);
  EXPECT_EQ(first->source(), other->source());
  // A version above zero shows the texture was marked as updated once its image arrived.
  EXPECT_GT(first->version, 0);
  EXPECT_GT(other->version, 0);
  EXPECT_EQ(first->magFilter, 1003);
  EXPECT_EQ(first->wrapS, 1001);
  // Sampler 1's minFilter of 0 ends as the same value the sampler-less texture gets below, so an
  // unrecognized filter falls back to the default.
  EXPECT_EQ(other->minFilter, 1008);
  EXPECT_EQ(plain->magFilter, 1006);
  EXPECT_EQ(plain->minFilter, 1008);
  EXPECT_EQ(plain->wrapS, 1000);
  EXPECT_EQ(plain->wrapT, 1000);
}

// The document lists KHR_texture_transform in extensionsUsed; the transform goes onto a clone used
// by the material, and the cached texture is left unchanged.
TEST_F(GLTFScenePartsTest, TextureTransformLandsOnACopy) {
  auto parser = parse(R"("extensionsUsed":["KHR_texture_transform"],"textures":[{"source":0}],
      "materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0,"extensions":{"KHR_texture_transform":
        {"offset":[0.5,0],"rotation":0.25,"scale":[2,3]}}}}}])");
  const auto material = dependency<engine::Material>(parser, "material", 0);
  ASSERT_TRUE(material && material->map);
  const auto cached = dependency<engine::Texture>(parser, "texture", 0);
  // The material's map and the cached texture are different objects, so the transform cannot leak
  // to other users of texture 0.
  EXPECT_NE(material->map, cached);
  EXPECT_EQ(material->map->offset.x, 0.5);
  EXPECT_EQ(material->map->rotation, 0.25);
  // The scale [2,3] becomes repeat, so repeat.y is 3.
  EXPECT_EQ(material->map->repeat.y, 3);
  EXPECT_GT(material->map->version, 0);
  EXPECT_EQ(cached->offset.x, 0);
  EXPECT_EQ(cached->repeat.y, 1);
}

TEST_F(GLTFScenePartsTest, AnImageThatCannotBeHadLeavesItsMapUnset) {
  // Three images that cannot be loaded: a file that does not exist, a path outside the folders the
  // fixture lets LocalFiles read, and an inline data: image whose payload is not used.
  for (const char* uri : {"missing.png", "../outside.png", "data:image/png;base64,bm90IGEgcG5n"}) {
    SCOPED_TRACE(uri);
    const std::string doc = R"({"asset":{"version":"2.0"},"images":[{"uri":")" + std::string(uri) +
                            R"("}],"textures":[{"source":0}],"materials":[{"pbrMetallicRoughness":{"baseColorTexture":
        {"index":0}},"emissiveTexture":{"index":0}}],"meshes":[{"primitives":[]}],"nodes":[{"mesh":0}],
        "scenes":[{"nodes":[0]}]})";
    // Written into the temporary root, so the relative URI resolves against it during a full load.
    root.write("broken.gltf", doc);
    platform::Console::Capture printed;
    GLTFLoader loader(manager);
    // A full loader run, unlike parse, so the scene build itself must survive the broken image.
    const GLTFResult result = valueOf(loader.loadAsync((root.path() / "broken.gltf").string()));
    // The failed image does not fail the load: the scene is still produced.
    ASSERT_TRUE(result.scene);
    const auto material = dependency<engine::Material>(result.parser, "material", 0);
    ASSERT_TRUE(material);
    // Both maps point at texture 0 and both end up unset instead of holding an empty texture.
    EXPECT_FALSE(material->map);
    EXPECT_FALSE(material->emissiveMap);
    // One image used by two maps gives exactly one message.
    EXPECT_EQ(linesWith(printed.text(), "ENGINE.GLTFLoader: Image 0"), 1) << printed.text();
    // Failed sources and textures are not kept in the caches, so a later request does not reuse a
    // broken entry.
    EXPECT_TRUE(result.parser->sourceCache.empty());
    EXPECT_TRUE(result.parser->textureCache.empty());
  }
}

TEST_F(GLTFScenePartsTest, CustomUvSetsAreReported) {
  platform::Console::Capture printed;
  // Both maps use texCoord 1; they are still loaded, and the output is checked below.
  auto parser = parse(R"("textures":[{"source":0}],"materials":[{"pbrMetallicRoughness":{"baseColorTexture":
      {"index":0,"texCoord":1}},"occlusionTexture":{"index":0,"texCoord":1}}])");
  const auto material = dependency<engine::Material>(parser, "material", 0);
  ASSERT_TRUE(material);
  EXPECT_TRUE(material->map);
  EXPECT_TRUE(material->aoMap);
  // The whole captured output must equal exactly this one line.
  EXPECT_EQ(printed.text(), "ENGINE.GLTFLoader: Custom UV set 1 for texture map not yet supported.");
}

// Each case is one material entry, its expected engine type, and checks of the values that the
// document sets or leaves at default.
TEST_F(GLTFScenePartsTest, MaterialParameters) {
  struct Case {
    const char* material;
    const char* type;
    std::function<void(const engine::Material&)> check;
  };
  const Case cases[] = {
      {"{}", "MeshStandardMaterial",
       [](const engine::Material& m) {
         // An empty material gets a white color, opacity 1, metalness 1 and roughness 1.
         EXPECT_TRUE(sameColor(*m.color, engine::Color(1, 1, 1)));
         EXPECT_EQ(m.opacity, 1);
         EXPECT_EQ(m.metalness, 1);
         EXPECT_EQ(m.roughness, 1);
         EXPECT_FALSE(m.transparent);
         EXPECT_FALSE(m.map);
       }},
      {R"({"pbrMetallicRoughness":{"baseColorFactor":[1,0,0,0.5]}})", "MeshStandardMaterial",
       [](const engine::Material& m) {
         EXPECT_TRUE(sameColor(*m.color, engine::Color(1, 0, 0)));
         // An alpha of 0.5 in baseColorFactor becomes the opacity, but the material stays
         // non-transparent because the alpha mode defaults to opaque.
         EXPECT_EQ(m.opacity, 0.5);
         EXPECT_FALSE(m.transparent);
       }},
      {R"({"alphaMode":"MASK"})", "MeshStandardMaterial", [](const engine::Material& m) { EXPECT_EQ(m.alphaTest(), 0.5); }},
      {R"({"alphaMode":"BLEND","doubleSided":true})", "MeshStandardMaterial",
       [](const engine::Material& m) {
         EXPECT_TRUE(m.transparent);
         // BLEND turns transparency on and depth writes off with no alpha test; doubleSided gives
         // side 2.
         EXPECT_FALSE(m.depthWrite);
         EXPECT_EQ(m.alphaTest(), 0);
         EXPECT_EQ(m.side, 2);
       }},
      {R"({"occlusionTexture":{"index":0,"strength":0.5}})", "MeshStandardMaterial",
       [](const engine::Material& m) {
         EXPECT_TRUE(m.aoMap);
         // The occlusion strength becomes aoMapIntensity.
         EXPECT_EQ(m.aoMapIntensity, 0.5);
       }},
      {R"({"extensions":{"KHR_materials_emissive_strength":{"emissiveStrength":2}}})", "MeshStandardMaterial",
       [](const engine::Material&) {}},
      {R"({"extensions":{"KHR_materials_clearcoat":{}}})", "MeshPhysicalMaterial",
       [](const engine::Material& m) { EXPECT_EQ(m.clearcoat(), 0); }},
      {R"({"extensions":{"KHR_materials_clearcoat":{"clearcoatFactor":1,"clearcoatRoughnessFactor":0.5}}})",
       "MeshPhysicalMaterial",
       [](const engine::Material& m) {
         EXPECT_EQ(m.clearcoat(), 1);
         EXPECT_EQ(m.clearcoatRoughness, 0.5);
       }},
      {R"({"extensions":{"KHR_materials_sheen":{}}})", "MeshPhysicalMaterial",
       [](const engine::Material& m) {
         // An empty sheen block gives sheen 1, a black sheenColor and sheenRoughness 0.
         EXPECT_EQ(m.sheen, 1);
         ASSERT_TRUE(m.sheenColor);
         EXPECT_TRUE(sameColor(*m.sheenColor, engine::Color(0, 0, 0)));
         EXPECT_EQ(m.sheenRoughness, 0);
       }},
      {R"({"extensions":{"KHR_materials_ior":{}}})", "MeshPhysicalMaterial",
       [](const engine::Material& m) { EXPECT_EQ(m.ior, 1.5); }},
      {R"({"extensions":{"KHR_materials_transmission":{"transmissionFactor":0.25},
           "KHR_materials_volume":{"thicknessFactor":2,"attenuationColor":[1,0.5,0]},
           "KHR_materials_specular":{"specularFactor":0.75,"specularColorFactor":[0,1,0]}}})",
       "MeshPhysicalMaterial",
       [](const engine::Material& m) {
         // Three extensions in one material each set their own fields on one physical material.
         EXPECT_EQ(m.transmission(), 0.25);
         EXPECT_EQ(m.thickness, 2);
         ASSERT_TRUE(m.attenuationColor);
         EXPECT_TRUE(sameColor(*m.attenuationColor, engine::Color(1, 0.5, 0)));
         EXPECT_EQ(m.specularIntensity, 0.75);
         ASSERT_TRUE(m.specularColor);
         EXPECT_TRUE(sameColor(*m.specularColor, engine::Color(0, 1, 0)));
       }},
      {R"({"extensions":{"KHR_materials_unlit":{}},"pbrMetallicRoughness":{"baseColorTexture":{"index":0}},
          "normalTexture":{"index":0},"emissiveFactor":[1,1,1]})",
       "MeshBasicMaterial",
       [](const engine::Material& m) {
         // Unlit gives a basic material: the color map is kept with encoding 3000, while the
         // normal map and the emissive color are dropped.
         ASSERT_TRUE(m.map);
         EXPECT_EQ(m.map->encoding, 3000);
         EXPECT_FALSE(m.normalMap);
         EXPECT_FALSE(m.emissive);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.material);
    // Every case's document lists KHR_materials_unlit and texture 0, but only the last case uses
    // them.
    auto parser = parse(R"("extensionsUsed":["KHR_materials_unlit"],"textures":[{"source":0}],"materials":[)" +
                        std::string(c.material) + "]");
    const auto material = dependency<engine::Material>(parser, "material", 0);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->type, c.type);
    c.check(*material);
  }
}

// Sheen color and transmission maps are reported as unsupported once each, and their texture is
// never loaded.
TEST_F(GLTFScenePartsTest, PluginMapsWithoutAFieldAreDroppedUnloaded) {
  platform::Console::Capture printed;
  auto parser = parse(R"("textures":[{"source":0}],"materials":[{"extensions":{
      "KHR_materials_sheen":{"sheenColorTexture":{"index":0}},"KHR_materials_transmission":{"transmissionTexture":{"index":0}}}}])");
  ASSERT_TRUE(dependency<engine::Material>(parser, "material", 0));
  EXPECT_EQ(linesWith(printed.text(), "sheenColorMap of material 0 is not supported"), 1);
  EXPECT_EQ(linesWith(printed.text(), "transmissionMap of material 0 is not supported"), 1);
  // An empty source cache shows that image 0 was never requested.
  EXPECT_TRUE(parser->sourceCache.empty());
}

// When KHR_texture_basisu is only used, the texture falls back to its own source 0; when it is
// also required, the texture fails because no KTX2 loader was set.
TEST_F(GLTFScenePartsTest, BasisUTextures) {
  const std::string textures =
      R"("textures":[{"source":0,"extensions":{"KHR_texture_basisu":{"source":0}}}])";
  auto optional = parse(R"("extensionsUsed":["KHR_texture_basisu"],)" + textures);
  EXPECT_TRUE(dependency<engine::Texture>(optional, "texture", 0));
  auto required = parse(R"("extensionsUsed":["KHR_texture_basisu"],"extensionsRequired":["KHR_texture_basisu"],)" +
                        textures);
  EXPECT_EQ(errorOf(required->getDependency("texture", 0)),
            "ENGINE.GLTFLoader: setKTX2Loader must be called before loading KTX2 textures");
}

TEST_F(GLTFScenePartsTest, WebPTexturesLoadTheirOwnSource) {
  // Image 1 would be the WebP one; it is never read.
  const std::string textures = R"("textures":[{"source":0,"extensions":{"EXT_texture_webp":{"source":1}}}])";
  auto parser = parse(R"("extensionsUsed":["EXT_texture_webp"],)" + textures);
  const auto texture = dependency<engine::Texture>(parser, "texture", 0);
  ASSERT_TRUE(texture);
  // Source 0 ends in the cache, so the fallback image really was loaded.
  EXPECT_TRUE(parser->sourceCache.contains(0));
  auto required = parse(R"("extensionsUsed":["EXT_texture_webp"],"extensionsRequired":["EXT_texture_webp"],)" + textures);
  // Once the extension is required, the fallback is no longer allowed and the texture fails.
  EXPECT_THAT(errorOf(required->getDependency("texture", 0)), HasSubstr("ENGINE.GLTFLoader: textures[0] needs EXT_texture_webp"));
}

// Node 0 holds a mesh, node 1 a mesh and a camera, node 2 a matrix and a translation, node 3 is a
// skin joint with a mesh, and node 4 holds only name, extras and scale.
TEST_F(GLTFScenePartsTest, NodeObjectsAndTransforms) {
  auto parser = parse(R"("cameras":[{"type":"perspective","perspective":{"yfov":1}}],
      "meshes":[{"name":"quad","primitives":[{"attributes":{"POSITION":0,"NORMAL":1}}]},
                {"primitives":[{"attributes":{"POSITION":0,"NORMAL":1}}]}],
      "skins":[{"joints":[3]}],
      "nodes":[{"name":"a b","mesh":0},
               {"mesh":1,"camera":0},
               {"matrix":[1,0,0,0, 0,1,0,0, 0,0,1,0, 5,6,7,1],"translation":[1,1,1]},
               {"mesh":1,"rotation":[0,0.7071068,0,0.7071068]},
               {"name":"empty","extras":{"k":1},"scale":[2,2,2]}],
      "scenes":[{"name":"a b","nodes":[0,1,2,3,4]}])");
  const auto scene = dependency<engine::Group>(parser, "scene", 0);
  ASSERT_TRUE(scene);
  // The scene takes its name before its nodes are built.
  EXPECT_EQ(scene->name, "a_b");
  const auto& nodes = scene->children();
  ASSERT_EQ(nodes.size(), 5u);

  EXPECT_EQ(nodes[0]->type, "Mesh");
  // Names are sanitized ("a b" to "a_b") and kept unique; the scene already took "a_b", so node 0
  // becomes "a_b_1".
  EXPECT_EQ(nodes[0]->name, "a_b_1");
  // The node's original, unsanitized name stays in userData.
  EXPECT_EQ(nodes[0]->userData.at("name").asString(), "a b");

  EXPECT_EQ(nodes[1]->type, "Group");
  // A node with both a mesh and a camera becomes a Group holding the mesh first and then the
  // camera.
  ASSERT_EQ(nodes[1]->children().size(), 2u);
  EXPECT_EQ(nodes[1]->children()[0]->type, "Mesh");
  EXPECT_EQ(nodes[1]->children()[1]->type, "PerspectiveCamera");

  // With both matrix and translation present, the matrix wins: position is taken from its last
  // column, (5,6,7), not from (1,1,1).
  EXPECT_EQ(nodes[2]->position.x, 5);
  EXPECT_EQ(nodes[2]->position.z, 7);

  // Skin 0 names node 3 as a joint, so node 3 becomes a Bone and its mesh becomes its child.
  EXPECT_EQ(nodes[3]->type, "Bone");
  ASSERT_EQ(nodes[3]->children().size(), 1u);
  EXPECT_EQ(nodes[3]->children()[0]->type, "Mesh");
  // The quaternion (0, 0.7071068, 0, 0.7071068) is a half-turn of 90° about y, so the Euler y is
  // π/2.
  EXPECT_NEAR(nodes[3]->rotation.y(), M_PI / 2, 1e-6);

  // A node with nothing to show becomes a plain Object3D.
  EXPECT_EQ(nodes[4]->type, "Object3D");
  EXPECT_EQ(nodes[4]->name, "empty");
  EXPECT_EQ(nodes[4]->userData.at("k").asInt(), 1);
  EXPECT_EQ(nodes[4]->scale.x, 2);
  // associations maps each built object's uuid back to its node index.
  EXPECT_EQ(parser->associations.at(nodes[4]->uuid).at("index").asInt(), 4);
}

TEST_F(GLTFScenePartsTest, SkinsAndNodeChecks) {
  struct Case {
    const char* rest;
    const char* error;  // null: loads
  };
  // A null error means the scene must load; otherwise the failure message must contain the text.
  const Case cases[] = {
      // One node under two parents is one object and ends under the later one.
      {R"("nodes":[{"children":[2]},{"children":[2]},{}],"scenes":[{"nodes":[0,1]}])", nullptr},
      {R"("nodes":[{"children":[1]},{"children":[0]}],"scenes":[{"nodes":[0]}])", "Node 0 is its own ancestor (0 -> 1 -> 0)"},
      {R"("nodes":[{"children":[7]}],"scenes":[{"nodes":[0]}])", "out of range"},
      {R"("nodes":[{}],"scenes":[{"nodes":[3]}])", "out of range"},
      {R"("nodes":[{"mesh":0,"skin":0},{},{}],"skins":[{"joints":[1,2],"inverseBindMatrices":6}],
          "meshes":[{"primitives":[{"attributes":{"POSITION":0,"WEIGHTS_0":4,"JOINTS_0":5}}]}],"scenes":[{"nodes":[0]}])",
       "\"inverseBindMatrices\" must hold 16 numbers for each of its 2 joints"},
      {R"("nodes":[{"mesh":0,"weights":[0.5]}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],
          "scenes":[{"nodes":[0]}])",
       "1 weights for 0 morph targets"},
      {R"("nodes":[{"matrix":[1,2,3]}],"scenes":[{"nodes":[0]}])", "\"matrix\" must be a list of 16 numbers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest);
    auto parser = parse(c.rest);
    // Node checks happen while the scene builds, so its future carries each error.
    platform::Future<GLTFValue> loading = parser->getDependency("scene", 0);
    if (c.error) {
      EXPECT_THAT(errorOf(loading), HasSubstr(c.error));
      continue;
    }
    const auto scene = valueOf(loading).object<engine::Group>();
    ASSERT_TRUE(scene);
    // Only the first case gets here; nodes come from the same cache the scene used, so node 2 must
    // end under node 1.
    const auto shared = dependency<engine::Object3D>(parser, "node", 2);
    EXPECT_EQ(shared->parent(), dependency<engine::Object3D>(parser, "node", 1).get());
    EXPECT_TRUE(dependency<engine::Object3D>(parser, "node", 0)->children().empty());
  }
}

TEST_F(GLTFScenePartsTest, Cameras) {
  auto parser = parse(R"("cameras":[{"type":"perspective","perspective":{"yfov":0.8}},
      {"type":"perspective","perspective":{"yfov":1,"znear":0}},
      {"type":"orthographic","orthographic":{"xmag":2,"ymag":1,"znear":0.01,"zfar":100}},
      {"type":"fisheye","fisheye":{}},{"type":"perspective"},{"type":"orthographic","orthographic":{"xmag":1}}])");
  auto first = dependency<engine::PerspectiveCamera>(parser, "camera", 0);
  ASSERT_TRUE(first);
  // yfov is in radians and fov in degrees: 0.8 × 180/π = 45.8366….
  EXPECT_DOUBLE_EQ(first->fov->toDouble(), 45.836623610465864);
  EXPECT_EQ(first->aspect->toDouble(), 1);
  // A missing znear becomes 1 and a missing zfar becomes 2000000; aspect defaults to 1.
  EXPECT_EQ(first->near->toDouble(), 1);
  EXPECT_EQ(first->far->toDouble(), 2000000);
  // An explicit znear of 0 is kept and not replaced by the default.
  EXPECT_EQ(dependency<engine::PerspectiveCamera>(parser, "camera", 1)->near->toDouble(), 0);
  auto ortho = dependency<engine::OrthographicCamera>(parser, "camera", 2);
  ASSERT_TRUE(ortho);
  // Orthographic bounds are ± the magnifications: xmag 2 gives left -2, ymag 1 gives bottom -1.
  EXPECT_EQ(ortho->left->toDouble(), -2);
  EXPECT_EQ(ortho->bottom->toDouble(), -1);
  EXPECT_EQ(ortho->far->toDouble(), 100);
  {
    // The capture lives only for this block, so its checks see only these two cameras' output.
    platform::Console::Capture printed;
    // An unknown camera type resolves to null and prints nothing.
    EXPECT_FALSE(dependency<engine::Camera>(parser, "camera", 3));
    EXPECT_EQ(printed.text(), "");
    // A perspective camera with no parameter block resolves to null and prints a message.
    EXPECT_FALSE(dependency<engine::Camera>(parser, "camera", 4));
    EXPECT_EQ(printed.text(), "ENGINE.GLTFLoader: Missing camera parameters.");
  }
  // An orthographic camera without ymag fails its future, and the message names the missing field.
  EXPECT_THAT(errorOf(parser->getDependency("camera", 5)), HasSubstr("\"ymag\""));
}

TEST_F(GLTFScenePartsTest, PunctualLights) {
  // Light 1's color mixes a numeric string and a non-numeric string; light 2 is shared by two
  // nodes; light 4's type is not supported.
  const std::string lights = R"("extensions":{"KHR_lights_punctual":{"lights":[
      {"type":"point","color":[1,0.5,0],"intensity":3,"range":10},
      {"type":"spot","color":["0.5","red",1],"spot":{"innerConeAngle":0.25,"outerConeAngle":0.5}},
      {"type":"directional","name":"sun"},{"type":"spot"},{"type":"area"}]}},)";
  auto node = [](int light) {
    // Builds a node whose only content is a reference to a light index.
    return R"({"extensions":{"KHR_lights_punctual":{"light":)" + std::to_string(light) + "}}}";
  };
  platform::Console::Capture printed;
  // Six nodes; nodes 2 and 3 both use light 2.
  auto parser = parse(lights + R"("nodes":[)" + node(0) + "," + node(1) + "," + node(2) + "," + node(2) + "," +
                      node(3) + "," + node(4) + "]");
  auto point = std::dynamic_pointer_cast<engine::Light>(dependency<engine::Object3D>(parser, "node", 0));
  ASSERT_TRUE(point);
  EXPECT_EQ(point->type, "PointLight");
  // The light has no name, so it is named after its index.
  EXPECT_EQ(point->name, "light_0");
  EXPECT_EQ(point->intensity, 3);
  // range becomes distance; decay is 2.
  EXPECT_EQ(point->distance, 10);
  EXPECT_EQ(point->decay, 2);
  EXPECT_TRUE(point->children().empty());
  // The color list is echoed in the captured output in this exact format.
  EXPECT_THAT(printed.text(), HasSubstr("[1, 0.5, 0]"));

  auto spot = std::dynamic_pointer_cast<engine::Light>(dependency<engine::Object3D>(parser, "node", 1));
  ASSERT_TRUE(spot);
  // "0.5" is read as 0.5, while "red" falls back to 1.
  EXPECT_TRUE(sameColor(*spot->color, engine::Color(0.5, 1, 1)));
  EXPECT_EQ(spot->angle, 0.5);
  // The outer cone gives angle 0.5; penumbra 0.5 matches 1 − inner/outer = 1 − 0.25/0.5.
  EXPECT_EQ(spot->penumbra, 0.5);

  const auto sun0 = dependency<engine::Object3D>(parser, "node", 2);
  const auto sun1 = dependency<engine::Object3D>(parser, "node", 3);
  // A light shared by several nodes gives each instance its own numbered name.
  EXPECT_EQ(sun0->name, "sun_instance_0");
  EXPECT_EQ(sun1->name, "sun_instance_1");
  ASSERT_EQ(sun0->children().size(), 1u);
  // The directional light's first child sits at z = -1, one unit along -z.
  EXPECT_EQ(sun0->children()[0]->position.z, -1);

  auto bareSpot = std::dynamic_pointer_cast<engine::Light>(dependency<engine::Object3D>(parser, "node", 4));
  ASSERT_TRUE(bareSpot);
  // With no spot block, the outer cone defaults to π/4 and inner to 0, so penumbra is 1 − 0 = 1.
  EXPECT_DOUBLE_EQ(*bareSpot->angle, M_PI / 4);
  EXPECT_EQ(bareSpot->penumbra, 1);
  // An unsupported light type fails its node's future.
  EXPECT_EQ(errorOf(parser->getDependency("node", 5)), "ENGINE.GLTFLoader: Unexpected light type: area");
}

}  // namespace
}  // namespace terravox::addons::gltf_test
