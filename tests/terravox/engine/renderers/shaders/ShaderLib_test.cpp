/*
 * Checks the uniform groups in UniformsLib and the shader entries in ShaderLib. It covers their
 * names and order, default values and kinds, and the difference between an entry with no value and
 * one holding null. Entries are built by merging groups into new copies; the physical entry is
 * standard's keys followed by its own. Cloning gives each consumer colour objects of its own.
 */
#include "terravox/engine/renderers/shaders/ShaderLib.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "terravox/engine/renderers/shaders/UniformsLib.h"
#include "terravox/engine/renderers/shaders/UniformsUtils.h"

namespace terravox::engine {
namespace {

using Kind = UniformValue::Kind;

// keys() returns names in insertion order, so these comparisons also check order.
std::vector<std::string> namesOf(const UniformsMap& map) {
  return map.keys();
}

TEST(UniformsLib, GroupsAndDefaults) {
  const std::vector<std::string> groups{"common",       "specularmap", "envmap",    "aomap",           "lightmap",
                                        "emissivemap",  "bumpmap",     "normalmap", "displacementmap", "roughnessmap",
                                        "metalnessmap", "gradientmap", "fog",       "lights",          "points",
                                        "sprite"};
  EXPECT_EQ(UniformsLib::groupNames(), groups);
  // An unknown group name gives nullptr rather than throwing.
  EXPECT_EQ(UniformsLib::get("nothing"), nullptr);

  const UniformsMap& common = *UniformsLib::get("common");
  EXPECT_EQ(namesOf(common), (std::vector<std::string>{"diffuse", "opacity", "map", "uvTransform", "uv2Transform",
                                                       "alphaMap", "alphaTest"}));
  const auto diffuse = common.at("diffuse").value().color();
  ASSERT_TRUE(diffuse);
  EXPECT_EQ(diffuse->getHex(), 0xffffff);
  EXPECT_EQ(common.at("opacity").value().kind(), Kind::Double);
  // "map" is an entry with no value at all.
  EXPECT_FALSE(common.at("map").hasValue());
  EXPECT_EQ(common.at("uvTransform").value().kind(), Kind::Matrix3);

  const UniformsMap& envmap = *UniformsLib::get("envmap");
  EXPECT_EQ(envmap.at("flipEnvMap").value().kind(), Kind::Int);
  EXPECT_EQ(envmap.at("flipEnvMap").value().asInt(), -1);
  EXPECT_EQ(envmap.at("ior").value().asDouble(), 1.5);
  // A whole-number default is stored as Int, not Double.
  EXPECT_EQ(UniformsLib::get("aomap")->at("aoMapIntensity").value().kind(), Kind::Int);
  EXPECT_EQ(UniformsLib::get("normalmap")->at("normalScale").value().vector2()->x, 1.0);

  const UniformsMap& fog = *UniformsLib::get("fog");
  EXPECT_EQ(fog.at("fogDensity").value().asDouble(), 0.00025);
  EXPECT_EQ(fog.at("fogFar").value().asInt(), 2000);
  EXPECT_EQ(fog.at("fogColor").value().color()->getHex(), 0);

  const UniformsMap& lights = *UniformsLib::get("lights");
  EXPECT_EQ(lights.size(), 18u);
  EXPECT_TRUE(lights.at("directionalLights").value().list()->empty());
  // pointLightShadows carries a list of per-element property names; ambientLightColor carries
  // none.
  EXPECT_EQ(*lights.at("pointLightShadows").properties,
            (std::vector<std::string>{"shadowBias", "shadowNormalBias", "shadowRadius", "shadowMapSize",
                                      "shadowCameraNear", "shadowCameraFar"}));
  EXPECT_FALSE(lights.at("ambientLightColor").properties.has_value());
  // The ltc_1 entry has no value.
  EXPECT_FALSE(lights.at("ltc_1").hasValue());

  EXPECT_EQ(UniformsLib::get("sprite")->at("center").value().vector2()->x, 0.5);
}

TEST(ShaderLib, EntriesAndShaderNames) {
  const std::vector<std::string> ids{"basic",  "lambert",  "phong",        "standard", "toon",    "matcap",
                                     "points", "dashed",   "depth",        "normal",   "sprite",  "background",
                                     "cube",   "equirect", "distanceRGBA", "shadow",   "physical"};
  EXPECT_EQ(ShaderLib::ids(), ids);
  for (const auto& id : ids) EXPECT_NE(ShaderLib::get(id), nullptr) << id;
  // Material type names are not shader ids, so lookup by one finds nothing.
  EXPECT_EQ(ShaderLib::get("MeshBasicMaterial"), nullptr);

  // standard() and a lookup by id reach the same entry object.
  EXPECT_EQ(ShaderLib::get("standard"), &ShaderLib::standard());
  EXPECT_EQ(ShaderLib::get("physical")->vertexShaderName, "meshphysical_vert");
  EXPECT_EQ(ShaderLib::get("distanceRGBA")->fragmentShaderName, "distanceRGBA_frag");
  EXPECT_EQ(ShaderLib::get("dashed")->vertexShaderName, "linedashed_vert");

  const UniformsMap& basic = *ShaderLib::get("basic")->uniforms;
  EXPECT_TRUE(basic.contains("specularMap"));
  EXPECT_TRUE(basic.contains("fogColor"));
  EXPECT_FALSE(basic.contains("emissive"));
  const UniformsMap& phong = *ShaderLib::get("phong")->uniforms;
  EXPECT_EQ(phong.at("specular").value().color()->getHex(), 0x111111);
  EXPECT_EQ(phong.at("shininess").value().asInt(), 30);
  EXPECT_TRUE(phong.contains("pointLights"));
  const UniformsMap& matcap = *ShaderLib::get("matcap")->uniforms;
  // matcap has a value, and that value is null. This differs from "map" in "common", which has no
  // value.
  EXPECT_TRUE(matcap.at("matcap").hasValue());
  EXPECT_TRUE(matcap.at("matcap").value().isNull());
  EXPECT_EQ(namesOf(*ShaderLib::get("equirect")->uniforms), std::vector<std::string>{"tEquirect"});
  EXPECT_EQ(ShaderLib::get("distanceRGBA")->uniforms->at("farDistance").value().asInt(), 1000);
}

TEST(ShaderLib, PhysicalExtendsStandardWithItsOwnEntries) {
  const UniformsMap& standard = *ShaderLib::standard().uniforms;
  // The test works on a clone so that reading keys never touches the library's own map.
  const auto physical = cloneUniforms(*ShaderLib::get("physical")->uniforms);
  const std::vector<std::string> own{"clearcoat",
                                     "clearcoatMap",
                                     "clearcoatRoughness",
                                     "clearcoatRoughnessMap",
                                     "clearcoatNormalScale",
                                     "clearcoatNormalMap",
                                     "sheenColor",
                                     "sheenColorMap",
                                     "sheenRoughness",
                                     "sheenRoughnessMap",
                                     "transmission",
                                     "transmissionMap",
                                     "transmissionSamplerSize",
                                     "transmissionSamplerMap",
                                     "thickness",
                                     "thicknessMap",
                                     "attenuationDistance",
                                     "attenuationColor",
                                     "specularIntensity",
                                     "specularIntensityMap",
                                     "specularColor",
                                     "specularColorMap"};
  // The expected order is every standard key first, then the physical keys, each only once.
  std::vector<std::string> expected = standard.keys();
  expected.insert(expected.end(), own.begin(), own.end());
  EXPECT_EQ(physical->keys(), expected);

  EXPECT_EQ(physical->at("emissive").value().color()->getHex(), 0x000000);
  EXPECT_EQ(physical->at("specularColor").value().color()->getHex(), 0xffffff);
  EXPECT_EQ(physical->at("envMapIntensity").value().asInt(), 1);
  // sheenColorMap has no value, yet reading it still gives null, the same as clearcoatMap's stored
  // null.
  EXPECT_FALSE(physical->at("sheenColorMap").hasValue());
  EXPECT_TRUE(physical->at("sheenColorMap").value().isNull());
  EXPECT_TRUE(physical->at("clearcoatMap").hasValue());
  EXPECT_EQ(physical->at("transmissionSamplerSize").value().vector2()->x, 0);
  // "physical" holds its own merged copy, not the standard entries.
  EXPECT_NE(ShaderLib::get("physical")->uniforms->get("diffuse"), standard.get("diffuse"));
}

TEST(ShaderLib, EveryConsumerGetsItsOwnColours) {
  const UniformsMap& library = *ShaderLib::get("basic")->uniforms;
  // Each clone owns its colour objects, so changing the first leaves the second and the library at
  // white.
  const auto first = cloneUniforms(library);
  const auto second = cloneUniforms(library);
  first->at("diffuse").value().color()->setRGB(1, 0, 0);
  EXPECT_EQ(second->at("diffuse").value().color()->getHex(), 0xffffff);
  EXPECT_EQ(library.at("diffuse").value().color()->getHex(), 0xffffff);
}

}  // namespace
}  // namespace terravox::engine
