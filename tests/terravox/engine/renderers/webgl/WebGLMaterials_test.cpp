/*
 * Tests how WebGLMaterials copies material, fog and render-target values into a shader's uniform
 * map. Each test clones the uniforms of a named shader, refreshes them from a material with a
 * pixel ratio, a height and an optional transmission target, and reads them back. Values go into
 * objects the map already holds; an optional lookup cache carries entries from one refresh to the
 * next, and the converted environment map is read from the material's entry in WebGLProperties.
 */
#include "terravox/engine/renderers/webgl/WebGLMaterials.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshPhongMaterial.h"
#include "terravox/engine/materials/MeshPhysicalMaterial.h"
#include "terravox/engine/materials/PointsMaterial.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/shaders/ShaderLib.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"
#include "terravox/engine/renderers/shaders/UniformsUtils.h"
#include "terravox/engine/renderers/webgl/TextureProperty.h"
#include "terravox/engine/renderers/webgl/WebGLProperties.h"
#include "terravox/engine/scenes/Fog.h"
#include "terravox/engine/textures/CubeTexture.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {
namespace {

// Exact match, for values copied without arithmetic.
void expectVector(const Vector2& actual, double x, double y) {
  EXPECT_EQ(actual.x, x);
  EXPECT_EQ(actual.y, y);
}
// Colours are compared within double rounding.
void expectColor(const Color& actual, double r, double g, double b) {
  EXPECT_DOUBLE_EQ(actual.r, r);
  EXPECT_DOUBLE_EQ(actual.g, g);
  EXPECT_DOUBLE_EQ(actual.b, b);
}

class MaterialRefreshTest : public ::testing::Test {
 protected:
  // Clones the library uniforms so a test never writes into the copy ShaderLib holds.
  static std::shared_ptr<UniformsMap> uniformsOf(const std::string& shader) {
    return cloneUniforms(*ShaderLib::get(shader)->uniforms);
  }
  double number(const std::string& name) const { return uniforms->at(name).value().asDouble(); }

  WebGLProperties properties;
  // materials reads from properties, which tests fill directly.
  WebGLMaterials materials{properties};
  std::shared_ptr<UniformsMap> uniforms;
};

// One call order for both the points scaling and the transmission target: (pixel ratio, height, target).
TEST_F(MaterialRefreshTest, PointsScaleWithRatioAndHeightAndTransmissionTakesTheTarget) {
  uniforms = uniformsOf("points");
  PointsMaterial points;
  points.size = 4;
  auto target = std::make_shared<WebGLRenderTarget>(256, 128);
  // size 4 × pixel ratio 2 = 8, and scale is height / 2 = 900 / 2 = 450.
  materials.refreshMaterialUniforms(*uniforms, points, 2, 900, target);
  EXPECT_EQ(number("size"), 8);
  EXPECT_EQ(number("scale"), 450);

  uniforms = uniformsOf("physical");
  MeshPhysicalMaterial glass;
  glass.setTransmission(0.5);
  // The transmission target supplies its texture and its 256 × 128 size.
  materials.refreshMaterialUniforms(*uniforms, glass, 2, 900, target);
  EXPECT_EQ(number("transmission"), 0.5);
  EXPECT_EQ(uniforms->at("transmissionSamplerMap").value().texture(), target->texture);
  expectVector(*uniforms->at("transmissionSamplerSize").value().vector2(), 256, 128);
}

TEST_F(MaterialRefreshTest, CommonValuesAreCopiedIntoTheHeldObjects) {
  uniforms = uniformsOf("basic");
  // Keeps the colour object held by the uniform, to show that refresh writes into it.
  const auto heldDiffuse = uniforms->at("diffuse").value().color();
  MeshBasicMaterial basic;
  basic.color->setRGB(0.25, 0.5, 0.75);
  basic.opacity = 0.5;
  basic.setAlphaTest(0.3);
  materials.refreshMaterialUniforms(*uniforms, basic, 1, 100, nullptr);
  EXPECT_EQ(uniforms->at("diffuse").value().color(), heldDiffuse);
  expectColor(*heldDiffuse, 0.25, 0.5, 0.75);
  // The uniform keeps its own colour, distinct from the material's.
  EXPECT_NE(heldDiffuse, basic.color);
  EXPECT_EQ(number("opacity"), 0.5);
  EXPECT_DOUBLE_EQ(number("alphaTest"), 0.3);
  // An alpha test of 0 leaves the last value.
  basic.setAlphaTest(0);
  materials.refreshMaterialUniforms(*uniforms, basic, 1, 100, nullptr);
  EXPECT_DOUBLE_EQ(number("alphaTest"), 0.3);
}

// map outranks alphaMap, so map's offset (0.5, 0) becomes the translation in elements 6 and 7.
TEST_F(MaterialRefreshTest, UvTransformComesFromTheFirstMapInPriorityOrder) {
  uniforms = uniformsOf("basic");
  MeshBasicMaterial basic;
  basic.map = std::make_shared<Texture>();
  basic.map->offset.set(0.5, 0);
  basic.alphaMap = std::make_shared<Texture>();
  basic.alphaMap->offset.set(0, 0.25);
  materials.refreshMaterialUniforms(*uniforms, basic, 1, 100, nullptr);
  const Matrix3& transform = *uniforms->at("uvTransform").value().matrix3();
  EXPECT_FLOAT_EQ(transform.elements[6], 0.5);
  EXPECT_FLOAT_EQ(transform.elements[7], 0);
}

// On the back side the uniform gets (−1, −2) while the material keeps (1, 2).
TEST_F(MaterialRefreshTest, BackSideNegatesTheUploadedNormalScaleOnly) {
  uniforms = uniformsOf("physical");
  MeshPhysicalMaterial material;
  material.normalMap = std::make_shared<Texture>();
  material.normalScale = std::make_shared<Vector2>(1, 2);
  material.side = BackSide;
  materials.refreshMaterialUniforms(*uniforms, material, 1, 100, nullptr);
  expectVector(*uniforms->at("normalScale").value().vector2(), -1, -2);
  expectVector(*material.normalScale, 1, 2);
}

// A shininess of 0 is raised to the floor 0.0001.
TEST_F(MaterialRefreshTest, PhongShininessHasAFloor) {
  uniforms = uniformsOf("phong");
  MeshPhongMaterial phong;
  phong.shininess = 0;
  materials.refreshMaterialUniforms(*uniforms, phong, 1, 100, nullptr);
  EXPECT_DOUBLE_EQ(number("shininess"), 0.0001);
}

TEST_F(MaterialRefreshTest, FogWritesColourNearAndFar) {
  uniforms = uniformsOf("basic");
  // Fog with a hex colour, near 2 and far 50.
  Fog fog(0x336699, 2, 50);
  materials.refreshFogUniforms(*uniforms, fog);
  const Color expected = Color::fromHex(0x336699);
  expectColor(*uniforms->at("fogColor").value().color(), expected.r, expected.g, expected.b);
  EXPECT_EQ(number("fogNear"), 2);
  EXPECT_EQ(number("fogFar"), 50);
}

TEST_F(MaterialRefreshTest, ACachedRefreshWritesTheEntriesTheMapHoldsNow) {
  // The entries kept from one refresh serve the next only for the same map at the same version: an entry replaced
  // under its name, or another map, is looked up again.
  WebGLMaterials::LookupCache cache;
  MeshBasicMaterial material;
  uniforms = uniformsOf("basic");
  material.opacity = 0.5;
  // The first refresh fills the cache for this map.
  materials.refreshMaterialUniforms(*uniforms, material, 1, 450, nullptr, &cache);
  EXPECT_EQ(number("opacity"), 0.5);

  const auto replaced = uniforms->get("opacity");
  // setNewEntry replaces the opacity entry, so refresh writes 0.25 into the new one while the
  // replaced one keeps 0.5.
  uniforms->setNewEntry("opacity", UniformValue(1.0));
  material.opacity = 0.25;
  materials.refreshMaterialUniforms(*uniforms, material, 1, 450, nullptr, &cache);
  EXPECT_EQ(number("opacity"), 0.25);
  EXPECT_EQ(replaced->value().asDouble(), 0.5);

  auto other = uniformsOf("basic");
  material.color->setRGB(0, 1, 0);
  // A different map is looked up anew and gets both colour and opacity.
  materials.refreshMaterialUniforms(*other, material, 1, 450, nullptr, &cache);
  expectColor(*other->at("diffuse").value().color(), 0, 1, 0);
  EXPECT_EQ(other->at("opacity").value().asDouble(), 0.25);
}

TEST_F(MaterialRefreshTest, TheConvertedEnvironmentMapIsTakenWhenTheMaterialHasOne) {
  // The renderer stores the converted map as the material's property; a plain cube map flips, another map does
  // not. A material without a map of its own takes none, whatever a stale property holds.
  struct Case {
    const char* name;
    bool ownMap;
    bool cube;
    double flip;
  };
  const Case cases[] = {{"cube map", true, true, -1}, {"other map", true, false, 1}, {"no own map", false, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uniforms = uniformsOf("basic");
    // Preset to 0, so a case that writes nothing reads 0.
    uniforms->at("flipEnvMap").setValue(0);
    MeshBasicMaterial material;
    material.setReflectivity(0.25);
    const std::shared_ptr<Texture> converted =
        c.cube ? std::shared_ptr<Texture>(std::make_shared<CubeTexture>()) : std::make_shared<Texture>();
    if (c.ownMap) material.setEnvMap(std::make_shared<Texture>());
    // The converted texture is stored as the material's envMap property, as the renderer stores
    // it.
    properties.get(material).set("envMap", platform::Value(std::make_shared<TextureProperty>(converted)));
    materials.refreshMaterialUniforms(*uniforms, material, 1, 450, nullptr);
    // −1 for a cube map, 1 for another texture, 0 when the material has no map of its own.
    EXPECT_EQ(number("flipEnvMap"), c.flip);
    if (c.ownMap) {
      EXPECT_EQ(uniforms->at("envMap").value().texture(), converted);
      EXPECT_EQ(number("reflectivity"), 0.25);
    } else {
      EXPECT_EQ(uniforms->at("envMap").value().texture(), nullptr);
    }
  }
}

}  // namespace
}  // namespace terravox::engine
