// Every pair of the shader library that the materials select is assembled, compiled and linked on the headless
// context over a table of features, and the same sources are checked by glslangValidator as GLSL 4.10 core (Mesa
// accepts newer GLSL than the project may rely on).
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "GeometryManagers.h"
#include "GlslValidator.h"
#include "ProgramsGLTest.h"
#include "support/GLTest.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshDepthMaterial.h"
#include "terravox/engine/materials/MeshDistanceMaterial.h"
#include "terravox/engine/materials/MeshPhongMaterial.h"
#include "terravox/engine/materials/MeshPhysicalMaterial.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"
#include "terravox/engine/materials/PointsMaterial.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox/engine/materials/SpriteMaterial.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/Renderer.h"
#include "terravox/engine/renderers/webgl/WebGLCapabilities.h"
#include "terravox/engine/renderers/webgl/WebGLClipping.h"
#include "terravox/engine/renderers/webgl/WebGLCubeMaps.h"
#include "terravox/engine/renderers/webgl/WebGLCubeUVMaps.h"
#include "terravox/engine/renderers/webgl/WebGLExtensions.h"
#include "terravox/engine/renderers/webgl/WebGLParameters.h"
#include "terravox/engine/renderers/webgl/WebGLProgram.h"
#include "terravox/engine/renderers/webgl/WebGLPrograms.h"
#include "terravox/engine/renderers/webgl/WebGLProperties.h"
#include "terravox/engine/scenes/Fog.h"
#include "terravox/engine/scenes/Scene.h"
#include "terravox/engine/textures/CubeTexture.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {
namespace {

class ShaderLibraryGLTest : public webgl_test::ProgramsGLTest {};

// Crosses the six unlit kinds with the eleven feature rows, giving 66 parameter sets. Each set is
// acquired and its sources are added to one list, and the whole list is validated once after both
// loops.
TEST_F(ShaderLibraryGLTest, EverySelectedPairLinksOverItsFeatures) {
  // An ASSERT ends the test here, before any program is acquired, when the tool is absent.
  ASSERT_TRUE(webgl_test::haveGlslangValidator()) << "glslangValidator is missing";

  using MaterialMaker = std::function<std::shared_ptr<Material>()>;
  // Each kind is a factory, not a shared instance, because every feature row changes its material
  // and each case needs a fresh one. The two depth rows differ only in the depthPacking value they
  // write.
  const std::vector<std::pair<std::string, MaterialMaker>> kinds = {
      {"basic", [] { return std::make_shared<MeshBasicMaterial>(); }},
      {"points", [] { return std::make_shared<PointsMaterial>(); }},
      {"sprite", [] { return std::make_shared<SpriteMaterial>(); }},
      {"depth 3200",
       [] {
         auto m = std::make_shared<MeshDepthMaterial>();
         m->depthPacking = 3200;
         return m;
       }},
      {"depth 3201",
       [] {
         auto m = std::make_shared<MeshDepthMaterial>();
         m->depthPacking = 3201;
         return m;
       }},
      {"distance", [] { return std::make_shared<MeshDistanceMaterial>(); }},
  };
  // A row changes the material through its callback, and the mesh and scene through the defaulted
  // fields. colorItemSize adds a colour attribute of that width, fog gives the scene a Fog, and
  // clippingPlanes is written over the parameters after getParameters.
  struct Feature {
    const char* name;
    std::function<void(Material&)> material;
    // Zero means no colour attribute is added. 3 or 4 gives that many components per vertex.
    int colorItemSize = 0;
    bool fog = false;
    int clippingPlanes = 0;
  };
  // Rows use aggregate initialisation, so omitted trailing fields keep their defaults and most
  // rows set only the name and callback.
  const std::vector<Feature> features = {
      {"plain", [](Material&) {}},
      {"map", [](Material& m) { m.map = std::make_shared<Texture>(); }},
      {"alpha map", [](Material& m) { m.alphaMap = std::make_shared<Texture>(); }},
      {"alpha test", [](Material& m) { m.setAlphaTest(0.5); }},
      {"vertex colours 3", [](Material& m) { m.vertexColors = true; }, 3},
      {"vertex colours 4", [](Material& m) { m.vertexColors = true; }, 4},
      {"fog", [](Material& m) { m.fog = true; }, 0, true},
      {"back side", [](Material& m) { m.side = BackSide; }},
      {"double side", [](Material& m) { m.side = DoubleSide; }},
      {"two clipping planes", [](Material&) {}, 0, false, 2},
      {"everything",
       [](Material& m) {
         // Combines the material changes of the single rows with four-component colours, fog and
         // two clipping planes, so the code paths of those features must coexist in one pair.
         m.map = std::make_shared<Texture>();
         m.alphaMap = std::make_shared<Texture>();
         m.setAlphaTest(0.5);
         m.vertexColors = true;
         m.fog = true;
         m.side = DoubleSide;
       },
       4, true, 2},
  };

  // acquireAndCollect appends to this across all 66 cases, and it is validated in a single call at
  // the end.
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& [kindName, make] : kinds) {
    for (const Feature& feature : features) {
      // Tags any failure raised inside this iteration with kind and feature, for example "depth
      // 3201, fog", including failures raised while acquiring the program.
      SCOPED_TRACE(kindName + ", " + feature.name);
      // A fresh material per case, so one row's changes never carry into the next row.
      auto material = make();
      feature.material(*material);
      auto geometry = std::make_shared<BufferGeometry>();
      // One triangle: three vertices of three floats, with three uv pairs to match.
      geometry->setAttribute("position", webgl_test::floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3));
      geometry->setAttribute("uv", webgl_test::floats({0, 0, 1, 0, 0, 1}, 2));
      if (feature.colorItemSize > 0) {
        // Three vertices of colorItemSize ones, so item size 4 gives twelve values.
        geometry->setAttribute(
            "color", webgl_test::floats(std::vector<double>(3 * feature.colorItemSize, 1.0), feature.colorItemSize));
      }
      Mesh mesh(geometry, material);
      Scene scene;
      // Only rows with feature.fog give the scene a Fog. The same rows also set the material's fog
      // flag, so the two always appear together.
      if (feature.fog) scene.fog = std::make_shared<Fog>(0x808080, 1, 10);
      // The empty braces value-initialise the light counts, so these kinds are built with no
      // lights.
      auto parameters = programs->getParameters(*material, {}, 0, &scene, mesh);
      // Written after getParameters, overriding whatever count it produced, so the pair is built
      // for two clipping planes without any clipping being configured.
      parameters->numClippingPlanes = feature.clippingPlanes;
      acquireAndCollect(parameters, files);
    }
  }
  // Runs once over everything collected by both loops, so a failing source is reported alongside
  // all the others rather than stopping the loops.
  EXPECT_EQ(webgl_test::validateGlsl(files), 0);
}

// The lit pairs over their surface features and light counts. A case names the material kinds it applies to
// ("p" Phong, "s" standard, "x" physical).
TEST_F(ShaderLibraryGLTest, TheLitPairsLinkOverSurfacesAndLightCounts) {
  ASSERT_TRUE(webgl_test::haveGlslangValidator()) << "glslangValidator is missing";

  using MaterialMaker = std::function<std::shared_ptr<Material>()>;
  // A kind's char is looked up in a row's kinds string. For example, 's' is found in "sx", so the
  // transmission row runs for standard and physical but not for Phong.
  const std::vector<std::tuple<char, std::string, MaterialMaker>> kinds = {
      {'p', "phong", [] { return std::make_shared<MeshPhongMaterial>(); }},
      {'s', "standard", [] { return std::make_shared<MeshStandardMaterial>(); }},
      {'x', "physical", [] { return std::make_shared<MeshPhysicalMaterial>(); }},
  };
  // tangents adds a four-component tangent attribute, and lights is passed to getParameters
  // unchanged.
  struct Feature {
    const char* name;
    const char* kinds;
    std::function<void(Material&)> material;
    bool tangents = false;
    // Braced values fill the leading members in order, so {1, 0, 0} and {0, 0, 0, 1, 2} set
    // different counts. The default {} leaves every count at zero.
    WebGLPrograms::LightCounts lights{};
  };
  // The row lambdas capture this by reference. That holds because every callback is invoked inside
  // this test while texture is alive.
  const auto texture = [] { return std::make_shared<Texture>(); };
  // Seventeen rows are "psx", one is "sx" and three are "x", so Phong builds 17 pairs, standard 18
  // and physical 21.
  const std::vector<Feature> features = {
      {"no light", "psx", [](Material&) {}},
      {"normal map, tangents", "psx", [&](Material& m) { m.normalMap = texture(); }, true, {1, 0, 0}},
      {"normal map, no tangents", "psx", [&](Material& m) { m.normalMap = texture(); }, false, {1, 0, 0}},
      {"object-space normal map", "psx",
       [&](Material& m) {
         m.normalMap = texture();
         m.normalMapType = ObjectSpaceNormalMap;
       },
       false, {1, 0, 0}},
      {"flat shading", "psx", [](Material& m) { m.flatShading = true; }, false, {1, 1, 1}},
      {"flat shading, normal map, tangents", "psx",
       [&](Material& m) {
         m.flatShading = true;
         m.normalMap = texture();
       },
       true, {1, 0, 0}},
      {"double sided, back side", "psx", [](Material& m) { m.side = DoubleSide; }, false, {0, 1, 0}},
      {"back side", "psx", [](Material& m) { m.side = BackSide; }, false, {0, 0, 1}},
      {"one of each light", "psx", [](Material&) {}, false, {1, 1, 1}},
      {"three of each light", "psx", [](Material&) {}, false, {3, 3, 3}},
      {"three directional", "psx", [](Material&) {}, false, {3, 0, 0}},
      {"three point", "psx", [](Material&) {}, false, {0, 3, 0}},
      {"three spot", "psx", [](Material&) {}, false, {0, 0, 3}},
      {"hemisphere and area records", "psx", [](Material&) {}, false, {0, 0, 0, 1, 2}},
      {"maps",
       "psx",
       [&](Material& m) {
         m.map = texture();
         m.aoMap = texture();
         m.emissiveMap = texture();
         m.roughnessMap = texture();
         m.metalnessMap = texture();
         m.alphaMap = texture();
       },
       false, {1, 1, 1}},
      {"cube environment, multiply", "psx",
       [](Material& m) {
         m.setEnvMap(std::make_shared<CubeTexture>());
         m.combine = 0;
       },
       false, {1, 0, 0}},
      {"cube environment, refraction", "psx",
       [](Material& m) {
         // A fresh cube per case, with its mapping changed before it is attached to the material.
         auto cube = std::make_shared<CubeTexture>();
         cube->mapping = 302;
         m.setEnvMap(cube);
         m.combine = 2;
       },
       false, {1, 0, 0}},
      {"clear coat", "x", [](Material& m) { m.setClearcoat(1); }, false, {1, 1, 1}},
      {"sheen", "x", [](Material& m) { m.sheen = 1; }, false, {1, 1, 1}},
      {"transmission", "sx", [](Material& m) { m.setTransmission(1); }, false, {1, 1, 1}},
      {"everything", "x",
       [&](Material& m) {
         // The only row that combines tangents, three of each light and a cube environment.
         m.map = texture();
         m.aoMap = texture();
         m.normalMap = texture();
         m.setClearcoat(1);
         m.sheen = 1;
         m.setTransmission(1);
         m.side = DoubleSide;
         m.setEnvMap(std::make_shared<CubeTexture>());
       },
       true, {3, 3, 3}},
  };

  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& [kindCode, kindName, make] : kinds) {
    for (const Feature& feature : features) {
      // Skips a row whose kinds string lacks this kind's char. npos is what find returns when the
      // char is absent.
      if (std::string(feature.kinds).find(kindCode) == std::string::npos) continue;
      SCOPED_TRACE(kindName + ", " + feature.name);
      auto material = make();
      feature.material(*material);
      auto geometry = std::make_shared<BufferGeometry>();
      geometry->setAttribute("position", webgl_test::floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3));
      // Unlike the unlit test, normals and a second uv set are always present. Only the tangent
      // attribute varies, and it is what separates the two tangent-space normal-map rows.
      geometry->setAttribute("normal", webgl_test::floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, 3));
      geometry->setAttribute("uv", webgl_test::floats({0, 0, 1, 0, 0, 1}, 2));
      geometry->setAttribute("uv2", webgl_test::floats({0, 0, 1, 0, 0, 1}, 2));
      // Twelve ones: three vertices of four components.
      if (feature.tangents) geometry->setAttribute("tangent", webgl_test::floats(std::vector<double>(12, 1.0), 4));
      Mesh mesh(geometry, material);
      Scene scene;
      // The row's light counts go straight in, and the scene here never has fog.
      auto parameters = programs->getParameters(*material, feature.lights, 0, &scene, mesh);
      acquireAndCollect(parameters, files);
    }
  }
  EXPECT_EQ(webgl_test::validateGlsl(files), 0);
}

// The physical pair does not declare the specular map itself: a material that brings one (the glTF
// specular-glossiness kind) declares it in its compile patch, and the program then links.
TEST_F(ShaderLibraryGLTest, ThePhysicalPairWithASpecularMapLinksWhenThePatchDeclaresTheSampler) {
  // Overrides only the specularMap accessor, so getParameters finds a specular map on an otherwise
  // standard material. The texture is made once per instance and returned on every call.
  struct SpecularMapped : MeshStandardMaterial {
    std::shared_ptr<Texture> specularMap() const override { return texture; }
    std::shared_ptr<Texture> texture = std::make_shared<Texture>();
  };
  auto material = std::make_shared<SpecularMapped>();
  auto geometry = std::make_shared<BufferGeometry>();
  geometry->setAttribute("position", webgl_test::floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3));
  geometry->setAttribute("normal", webgl_test::floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, 3));
  geometry->setAttribute("uv", webgl_test::floats({0, 0, 1, 0, 0, 1}, 2));
  Mesh mesh(geometry, material);
  // No scene, and light counts of {1, 0, 0}.
  auto parameters = programs->getParameters(*material, {1, 0, 0}, 0, nullptr, mesh);
  ASSERT_TRUE(parameters->specularMap);
  // The anchor must occur exactly once, which find and rfind agreeing proves, so the declaration
  // is inserted at one known place.
  const std::string anchor = "uniform float roughness;";
  auto& fragment = parameters->fragmentShader;
  ASSERT_NE(fragment.find(anchor), std::string::npos);
  EXPECT_EQ(fragment.find(anchor), fragment.rfind(anchor));
  // Adds the sampler declaration directly after the roughness uniform.
  fragment.replace(fragment.find(anchor), anchor.size(), anchor + "\nuniform sampler2D specularMap;");
  const std::string use = "#include <roughnessmap_fragment>";
  ASSERT_NE(fragment.find(use), std::string::npos);
  // Reads the sampler after the roughness-map include, so the inserted uniform is actually used by
  // the fragment code, not only declared.
  fragment.replace(fragment.find(use), use.size(), use + "\ndiffuseColor.rgb *= texture2D( specularMap, vUv ).rgb;");
  // The cache key is taken after the edits, from the same parameters whose fragment source was
  // changed.
  const auto program = programs->acquireProgram(parameters, programs->getProgramCacheKey(*parameters));
  ASSERT_NE(program, nullptr);
  // A non-null program is not enough: usable() must hold as well.
  EXPECT_TRUE(program->usable());
}

}  // namespace
}  // namespace terravox::engine
