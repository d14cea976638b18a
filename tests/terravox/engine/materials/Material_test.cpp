/*
 * Tests the behaviour the Material base gives every kind: copying the common settings between
 * kinds, keeping the environment map in the uniforms, reading and writing properties by name, the
 * dispose event and program cache key, and toJSON output with its texture collection. Each test
 * builds its own materials, and the serialisation tests compare exact keys and values, including
 * key order.
 */
#include "terravox/engine/materials/Material.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Value.h"
#include "terravox/engine/core/Event.h"
#include "terravox/engine/core/Object3dMeta.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"
#include "terravox/engine/materials/SpriteMaterial.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {
namespace {

using platform::Value;
using platform::ValueList;
using platform::ValueMap;

// copy takes the base settings from a MeshBasicMaterial into a SpriteMaterial while the target
// keeps its own type, its own uuid and its kind's fields.
TEST(Material, CopyDeepCopiesTheCommonSettings) {
  MeshBasicMaterial source;
  source.name = "source";
  source.blending = AdditiveBlending;
  source.side = BackSide;
  source.transparent = true;
  source.opacity = 0.25;
  source.blendSrcAlpha = 201;
  source.stencilWrite = true;
  source.stencilRef = 3;
  source.shadowSide = 1;
  source.polygonOffset = true;
  source.polygonOffsetUnits = 2;
  // Set through the setter, so the source's version rises; the check at the end then shows the
  // target's own version rising during copy.
  source.setAlphaTest(0.5);
  source.toneMapped = false;
  source.userData = ValueMap{{"nested", ValueMap{{"list", ValueList{1, 2.5, "three"}}}}};
  source.roughness = 0.125;  // a kind's field, not the base copy's

  SpriteMaterial target;
  target.copy(source);
  EXPECT_EQ(target.name, "source");
  EXPECT_EQ(target.type, "SpriteMaterial");
  EXPECT_EQ(target.blending, AdditiveBlending);
  EXPECT_EQ(target.side, BackSide);
  EXPECT_TRUE(target.transparent);
  EXPECT_EQ(target.opacity, 0.25);
  EXPECT_EQ(target.blendSrcAlpha, 201);
  EXPECT_TRUE(target.stencilWrite);
  EXPECT_EQ(target.stencilRef, 3);
  EXPECT_EQ(target.shadowSide, 1);
  EXPECT_TRUE(target.polygonOffset);
  EXPECT_EQ(target.polygonOffsetUnits, 2);
  EXPECT_EQ(target.alphaTest(), 0.5);
  EXPECT_EQ(target.version, 1);  // alpha testing switched on through the setter
  EXPECT_FALSE(target.toneMapped);
  // roughness is left at the target's default of 1.0 because copy moves only the common settings.
  EXPECT_EQ(target.roughness, 1.0);
  EXPECT_NE(target.uuid, source.uuid);

  // The source had no clipping planes, so the target ends with none.
  EXPECT_FALSE(target.clippingPlanes.has_value());
  EXPECT_EQ(Value(target.userData), Value(source.userData));
  // Changing the source's nested list after the copy leaves the target's list untouched, which
  // shows userData was copied deeply.
  source.userData["nested"]["list"][size_t{0}] = 99;
  EXPECT_EQ(target.userData.at("nested").at("list")[size_t{0}], Value(1));

  // userData without a JSON form is refused before anything changes.
  MeshBasicMaterial holder;
  holder.name = "holder";
  holder.userData = ValueMap{{"texture", Value(std::make_shared<Texture>())}};
  MeshBasicMaterial untouched;
  EXPECT_THROW(untouched.copy(holder), std::invalid_argument);
  // The name is still empty, so no setting was copied before the throw.
  EXPECT_EQ(untouched.name, "");
}

// Clipping planes are copied as new Plane objects rather than shared.
TEST(Material, CopyMakesNewClippingPlanes) {
  MeshBasicMaterial source;
  source.clippingPlanes = std::vector<Plane>(2);
  (*source.clippingPlanes)[0].setComponents(0, 1, 0, -2);
  (*source.clippingPlanes)[1].setComponents(1, 0, 0, 3);
  MeshBasicMaterial target;
  target.copy(source);
  ASSERT_TRUE(target.clippingPlanes.has_value());
  ASSERT_EQ(target.clippingPlanes->size(), 2u);
  EXPECT_EQ((*target.clippingPlanes)[0].constant, -2);
  EXPECT_EQ((*target.clippingPlanes)[1].normal.x, 1);

  (*source.clippingPlanes)[0].constant = 10;
  EXPECT_EQ((*target.clippingPlanes)[0].constant, -2);

  // Copying from a material without planes takes that none.
  target.copy(MeshBasicMaterial());
  EXPECT_FALSE(target.clippingPlanes.has_value());
  // setValues logs and skips null entries, but a direct setValue with null clears the planes.
  source.setValue("clippingPlanes", nullptr);
  EXPECT_FALSE(source.clippingPlanes.has_value());
}

// The environment map has no field of its own: setEnvMap writes it into the uniforms under
// "envMap" and envMap() reads it back from there. A fresh material has none.
TEST(Material, EnvMapLivesInTheUniforms) {
  MeshBasicMaterial material;
  EXPECT_EQ(material.envMap(), nullptr);
  auto environment = std::make_shared<Texture>();
  material.setEnvMap(environment);
  EXPECT_EQ(material.envMap(), environment);
  EXPECT_EQ(material.uniforms->at("envMap").value().texture(), environment);

  // The setter makes a new entry each time, so an old entry shared elsewhere keeps its value.
  const auto oldEntry = material.uniforms->get("envMap");
  material.setEnvMap(nullptr);
  EXPECT_EQ(material.envMap(), nullptr);
  // The entry captured before the reset still holds the old texture, so setEnvMap with null
  // replaced the entry instead of writing into it.
  EXPECT_EQ(oldEntry->value().texture(), environment);
}

// getProperty returns the material's own objects: the colour it gives back is the material's
// colour, so writing to it changes the material. "vertexParameters" resolves to that same colour
// object.
TEST(Material, PropertiesByName) {
  MeshStandardMaterial material;
  const auto color = material.getProperty("color").asObject<Color>();
  EXPECT_EQ(color, material.color);
  EXPECT_EQ(material.getProperty("vertexParameters").asObject<Color>(), material.color);
  color->setRGB(0, 1, 0);  // the binding writes into the material's own colour
  EXPECT_EQ(material.color->getHex(), 0x00ff00);

  material.setProperty("opacity", 0.5);
  // setProperty takes an integer for roughness, and getProperty then returns it as the double 1.0.
  material.setProperty("roughness", 1);
  material.setProperty("side", 2);
  material.setProperty("visible", false);
  // emissive may be cleared with null, and getProperty then reports null.
  material.setProperty("emissive", nullptr);
  EXPECT_EQ(material.getProperty("opacity"), Value(0.5));
  EXPECT_EQ(material.getProperty("roughness"), Value(1.0));
  EXPECT_EQ(material.getProperty("side"), Value(2));
  EXPECT_EQ(material.getProperty("visible"), Value(false));
  EXPECT_TRUE(material.getProperty("emissive").isNull());
  // Untouched defaults: blending 1 and depthWrite true.
  EXPECT_EQ(material.getProperty("blending"), Value(1));
  EXPECT_EQ(material.getProperty("depthWrite"), Value(true));

  try {
    // An unknown property name throws a message with the material's type and a trailing space, for
    // reads and writes alike.
    material.getProperty("size");
    FAIL() << "no exception";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Material.getProperty type: MeshStandardMaterial propertyName: size is not support ");
  }
  try {
    material.setProperty("size", 1);
    FAIL() << "no exception";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Material.setProperty type: MeshStandardMaterial propertyName: size is not support ");
  }
  // Unlike setValues, setProperty refuses an integer colour, and like setValues it refuses a
  // fractional side.
  EXPECT_THROW(material.setProperty("side", 1.5), std::invalid_argument);
  EXPECT_THROW(material.setProperty("color", 0xff0000), std::invalid_argument);
}

// dispose sends one "dispose" event whose target is the material itself.
TEST(Material, DisposeDispatchesAndTheHookNamesTheProgramKey) {
  MeshBasicMaterial material;
  int disposed = 0;
  material.addEventListener("dispose", [&](Event& event) {
    EXPECT_EQ(event.target, &material);
    ++disposed;
  });
  material.dispose();
  EXPECT_EQ(disposed, 1);

  // customProgramCacheKey stays empty until an onBeforeCompile hook is set, and then returns the
  // hook's name.
  EXPECT_EQ(material.customProgramCacheKey(), std::nullopt);
  material.onBeforeCompile = Material::CompileHook{"specularGlossiness", [](WebGLParameters&, WebGLRenderer&) {}};
  EXPECT_EQ(material.customProgramCacheKey(), "specularGlossiness");
}

// A fresh standard material writes exactly these keys in this order. keys() is compared as a
// vector, so any change in order fails.
TEST(Material, ToJsonOfAFreshStandardMaterial) {
  MeshStandardMaterial material;
  const ValueMap data = material.toJSON();
  const std::vector<std::string> keys{"metadata",    "uuid",           "type",
                                      "color",       "roughness",      "metalness",
                                      "sheen",       "sheenRoughness", "emissive",
                                      "clearcoat",   "transmission",   "sizeAttenuation",
                                      "depthFunc",   "depthTest",      "depthWrite",
                                      "colorWrite",  "stencilWrite",   "stencilWriteMask",
                                      "stencilFunc", "stencilRef",     "stencilFuncMask",
                                      "stencilFail", "stencilZFail",   "stencilZPass"};
  EXPECT_EQ(data.keys(), keys);
  EXPECT_EQ(data.at("metadata"),
            Value(ValueMap{{"version", 4.5}, {"type", "Material"}, {"generator", "Material.toJSON"}}));
  EXPECT_EQ(data.at("uuid"), Value(material.uuid));
  EXPECT_EQ(data.at("type"), Value("MeshStandardMaterial"));
  // Colours are written as integers: the default white as 0xffffff, emissive as 0.
  EXPECT_EQ(data.at("color"), Value(0xffffff));
  EXPECT_EQ(data.at("roughness"), Value(1.0));
  EXPECT_EQ(data.at("emissive"), Value(0));
  EXPECT_EQ(data.at("depthFunc"), Value(3));
  EXPECT_EQ(data.at("stencilWriteMask"), Value(255));
  EXPECT_EQ(data.at("stencilFail"), Value(7680));
}

TEST(Material, ToJsonWritesSetValuesAndCollectsTextures) {
  auto map = std::make_shared<Texture>();
  auto environment = std::make_shared<Texture>();
  MeshBasicMaterial material(ValueMap{{"name", "sign"},
                                      {"map", map},
                                      {"aoMap", map},
                                      {"opacity", 0.5},
                                      {"transparent", true},
                                      {"side", 2},
                                      {"blending", 2},
                                      {"alphaTest", 0.1},
                                      {"fog", false},
                                      {"wireframe", true}});
  material.setEnvMap(environment);
  material.userData = ValueMap{{"shop", "smith"}};
  const ValueMap data = material.toJSON();

  EXPECT_EQ(data.at("name"), Value("sign"));
  // Textures are written as their uuid. The same texture used for map and aoMap appears under both
  // keys.
  EXPECT_EQ(data.at("map"), Value(map->uuid));
  EXPECT_EQ(data.at("aoMap"), Value(map->uuid));
  EXPECT_EQ(data.at("aoMapIntensity"), Value(1.0));
  // An environment map set through setEnvMap is written, together with refractionRatio and
  // combine. envMapIntensity is left out for this kind.
  EXPECT_EQ(data.at("envMap"), Value(environment->uuid));
  EXPECT_EQ(data.at("refractionRatio"), Value(0.98));
  EXPECT_EQ(data.at("combine"), Value(0));
  EXPECT_FALSE(data.contains("envMapIntensity"));
  EXPECT_EQ(data.at("opacity"), Value(0.5));
  EXPECT_EQ(data.at("transparent"), Value(true));
  EXPECT_EQ(data.at("side"), Value(2));
  EXPECT_EQ(data.at("blending"), Value(2));
  EXPECT_EQ(data.at("alphaTest"), Value(0.1));
  EXPECT_EQ(data.at("fog"), Value(false));
  EXPECT_EQ(data.at("wireframe"), Value(true));
  EXPECT_FALSE(data.contains("wireframeLinecap"));  // "round"
  EXPECT_EQ(data.at("userData"), Value(ValueMap{{"shop", "smith"}}));

  // As the root, the material lists each texture and image once, without metadata.
  const ValueList& textures = data.at("textures").asList();
  // map serves two slots but is listed once, so the two entries are map and then the environment
  // texture, in order of first use.
  ASSERT_EQ(textures.size(), 2u);
  EXPECT_EQ(textures[0].at("uuid"), Value(map->uuid));
  EXPECT_FALSE(textures[0].contains("metadata"));
  EXPECT_EQ(textures[1].at("uuid"), Value(environment->uuid));
  EXPECT_EQ(data.at("images").asList().size(), 2u);
  // images is the last key, written after every other field.
  EXPECT_EQ(data.keys().back(), "images");

  // With a meta the descriptions go there instead.
  Object3dMeta meta;
  // With a meta, the texture descriptions go into meta.textures keyed by uuid and keep their
  // metadata, and the material's own output has no textures list.
  const ValueMap nested = material.toJSON(&meta);
  EXPECT_FALSE(nested.contains("textures"));
  EXPECT_TRUE(meta.textures.contains(map->uuid));
  EXPECT_TRUE(meta.textures.at(map->uuid).contains("metadata"));
  EXPECT_EQ(meta.images.size(), 2u);
}

}  // namespace
}  // namespace terravox::engine
