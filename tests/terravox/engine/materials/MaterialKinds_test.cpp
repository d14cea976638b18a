/*
 * Checks each material kind against a table giving its expected type, defines, fog flag, clone
 * support and per-kind defaults, then covers parameters, ids, cloning, copying and a few rules
 * specific to a kind. kinds() builds fresh factories and checker lambdas. TypeDefinesAndDefaults
 * runs these on new materials and CloneOfEachKind runs them again on clones, so one table states
 * both what a new material holds and what a clone must keep. The remaining tests build materials
 * directly to check which objects a clone or copy shares with its source and which it gets new.
 */
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Console.h"
#include "platform/Value.h"
#include "terravox/engine/materials/LineBasicMaterial.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshDepthMaterial.h"
#include "terravox/engine/materials/MeshDistanceMaterial.h"
#include "terravox/engine/materials/MeshPhongMaterial.h"
#include "terravox/engine/materials/MeshPhysicalMaterial.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"
#include "terravox/engine/materials/PointsMaterial.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox/engine/materials/SpriteMaterial.h"
#include "terravox/engine/renderers/shaders/UniformRecord.h"
#include "terravox/engine/textures/DataTexture.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {
namespace {

using platform::Value;
using platform::ValueList;
using platform::ValueMap;

// defines tells no defines map (nullopt) apart from an empty one, which is what ShaderMaterial
// has; hasClone marks kinds whose clone must succeed, while the others must throw; defaults runs
// the kind's own checks.
struct KindCase {
  std::function<std::shared_ptr<Material>()> make;
  std::string type;
  std::optional<ValueMap> defines;
  bool fog;
  bool hasClone;
  std::function<void(const Material&)> defaults;
};

std::vector<KindCase> kinds() {
  return {
      {[] { return std::make_shared<MeshBasicMaterial>(); }, "MeshBasicMaterial", std::nullopt, true, true,
       [](const Material& m) {
         EXPECT_EQ(m.color->getHex(), 0xffffff);
         EXPECT_EQ(m.lightMapIntensity, 1.0);
         EXPECT_EQ(m.aoMapIntensity, 1.0);
         EXPECT_EQ(m.combine, 0);
         EXPECT_EQ(m.reflectivity(), 1.0);
         EXPECT_EQ(m.refractionRatio, 0.98);
         EXPECT_EQ(m.wireframeLinewidth, 1.0);
         EXPECT_EQ(m.wireframeLinecap, "round");
         EXPECT_EQ(m.wireframeLinejoin, "round");
         EXPECT_EQ(m.emissive, nullptr);
         EXPECT_EQ(m.specular(), nullptr);
       }},
      {[] { return std::make_shared<MeshStandardMaterial>(); }, "MeshStandardMaterial", ValueMap{{"STANDARD", ""}},
       true, true,
       [](const Material& m) {
         EXPECT_EQ(m.roughness, 1.0);
         EXPECT_EQ(m.metalness, 0.0);
         EXPECT_EQ(m.emissive->getHex(), 0);
         EXPECT_EQ(m.emissiveIntensity, 1.0);
         EXPECT_EQ(m.bumpScale, 1.0);
         EXPECT_EQ(m.normalMapType, 0);
         EXPECT_EQ(m.normalScale->x, 1);
         EXPECT_EQ(m.normalScale->y, 1);
         EXPECT_EQ(m.displacementScale, 1.0);
         EXPECT_EQ(m.displacementBias, 0);
         EXPECT_EQ(m.envMapIntensity, 1.0);
         EXPECT_EQ(m.aoMapIntensity, 1.0);
         EXPECT_EQ(m.clearcoatNormalScale, nullptr);
       }},
      {[] { return std::make_shared<MeshPhysicalMaterial>(); }, "MeshPhysicalMaterial",
       ValueMap{{"STANDARD", ""}, {"PHYSICAL", ""}}, true, true,
       [](const Material& m) {
         EXPECT_EQ(m.roughness, 1.0);
         EXPECT_EQ(m.clearcoat(), 0);
         EXPECT_EQ(m.clearcoatRoughness, 0.0);
         EXPECT_EQ(m.clearcoatNormalScale->x, 1);
         EXPECT_EQ(m.thickness, 0.0);
         EXPECT_EQ(m.attenuationColor->getHex(), 0xffffff);
         EXPECT_EQ(m.attenuationDistance, 0.0);
         EXPECT_EQ(m.specularIntensity, 1.0);
         EXPECT_EQ(m.specularColor->getHex(), 0xffffff);
         EXPECT_EQ(m.ior, 1.5);
         EXPECT_EQ(m.sheen, 0);
         EXPECT_EQ(m.sheenRoughness, 1.0);
         // sheenColor starts null and version starts at 0, the baseline that
         // PhysicalCopySwitchesFeaturesThroughTheirSetters counts from.
         EXPECT_EQ(m.sheenColor, nullptr);
         EXPECT_EQ(m.transmission(), 0);
         EXPECT_EQ(m.version, 0);
       }},
      {[] { return std::make_shared<MeshPhongMaterial>(); }, "MeshPhongMaterial", std::nullopt, true, true,
       [](const Material& m) {
         EXPECT_EQ(m.specular()->r, 0.067);
         EXPECT_EQ(m.specular()->b, 0.067);
         EXPECT_EQ(m.shininess, 30.0);
         EXPECT_EQ(m.emissive->getHex(), 0);
         EXPECT_EQ(m.normalScale->y, 1);
         EXPECT_EQ(m.combine, 0);
         EXPECT_EQ(m.reflectivity(), 1.0);
         EXPECT_EQ(m.refractionRatio, 0.98);
         EXPECT_EQ(m.lightMapIntensity, 1.0);
       }},
      {[] { return std::make_shared<MeshDepthMaterial>(); }, "MeshDepthMaterial", std::nullopt, false, true,
       [](const Material& m) {
         EXPECT_EQ(m.depthPacking, 3200);
         EXPECT_EQ(m.displacementScale, 1.0);
         EXPECT_EQ(m.wireframeLinewidth, 1.0);
       }},
      {[] { return std::make_shared<MeshDistanceMaterial>(); }, "MeshDistanceMaterial", std::nullopt, false, true,
       [](const Material& m) {
         // The distance fields exist only on MeshDistanceMaterial, so the checker casts; any other
         // kind would throw std::bad_cast.
         const auto& distance = dynamic_cast<const MeshDistanceMaterial&>(m);
         EXPECT_EQ(distance.referencePosition.x, 0);
         EXPECT_EQ(distance.nearDistance, 1);
         EXPECT_EQ(distance.farDistance, 1000);
         EXPECT_EQ(m.displacementScale, 1.0);
       }},
      {[] { return std::make_shared<LineBasicMaterial>(); }, "LineBasicMaterial", std::nullopt, true, true,
       [](const Material& m) {
         EXPECT_EQ(m.linewidth, 1.0);
         EXPECT_EQ(m.linecap, "round");
         EXPECT_EQ(m.linejoin, "round");
       }},
      {[] { return std::make_shared<PointsMaterial>(); }, "PointsMaterial", std::nullopt, true, false,
       [](const Material& m) {
         EXPECT_EQ(m.size, 1.0);
         EXPECT_TRUE(m.sizeAttenuation);
       }},
      {[] { return std::make_shared<SpriteMaterial>(); }, "SpriteMaterial", std::nullopt, true, false,
       [](const Material& m) {
         EXPECT_TRUE(m.transparent);
         EXPECT_FALSE(m.sizeAttenuation);
         EXPECT_EQ(m.rotation, 0);
       }},
      {[] { return std::make_shared<ShaderMaterial>(); }, "ShaderMaterial", ValueMap{}, false, true,
       [](const Material& m) {
         EXPECT_TRUE(m.uniforms->empty());
         EXPECT_EQ(m.lights, false);
         EXPECT_EQ(m.clipping, false);
         EXPECT_EQ(m.linewidth, 1.0);
         EXPECT_EQ(
             m.extensions,
             (ValueMap{
                 {"derivatives", false}, {"fragDepth", false}, {"drawBuffers", false}, {"shaderTextureLOD", false}}));
         EXPECT_EQ(m.defaultAttributeValues,
                   (ValueMap{{"color", ValueList{1, 1, 1}}, {"uv", ValueList{0, 0}}, {"uv2", ValueList{0, 0}}}));
         EXPECT_EQ(m.uniformsNeedUpdate, false);
         EXPECT_NE(m.vertexShader->find("projectionMatrix * modelViewMatrix"), std::string::npos);
         EXPECT_NE(m.fragmentShader->find("vec4( 1.0, 0.0, 0.0, 1.0 )"), std::string::npos);
       }},
  };
}

TEST(MaterialKinds, TypeDefinesAndDefaults) {
  for (const KindCase& kind : kinds()) {
    SCOPED_TRACE(kind.type);
    const auto material = kind.make();
    EXPECT_EQ(material->type, kind.type);
    // shaderID matches the type name for every kind in the table.
    EXPECT_EQ(material->shaderID(), kind.type);
    EXPECT_EQ(material->defines, kind.defines);
    EXPECT_EQ(material->fog, kind.fog);
    EXPECT_EQ(material->color->getHex(), 0xffffff);
    EXPECT_EQ(material->opacity, 1);
    EXPECT_EQ(material->blending, NormalBlending);
    EXPECT_EQ(material->side, FrontSide);
    // These numeric defaults are shared by every kind and are compared as raw numbers.
    EXPECT_EQ(material->depthFunc, 3);
    EXPECT_EQ(material->stencilFunc, 519);
    EXPECT_EQ(material->stencilFail, 7680);
    EXPECT_EQ(material->version, 0);
    kind.defaults(*material);
  }
}

TEST(MaterialKinds, ParametersWinOverDefaults) {
  // Parameters override the kind's defaults: an integer colour is read as hex, and the integer 3
  // for size is stored as 3.0.
  MeshPhysicalMaterial physical(ValueMap{{"roughness", 0.25}, {"color", 0x336699}});
  EXPECT_EQ(physical.roughness, 0.25);
  EXPECT_EQ(physical.color->getHex(), 0x336699);
  PointsMaterial points(ValueMap{{"sizeAttenuation", false}, {"size", 3}});
  EXPECT_FALSE(points.sizeAttenuation);
  EXPECT_EQ(points.size, 3.0);
}

TEST(MaterialKinds, IdsRiseByOne) {
  MeshBasicMaterial a;
  SpriteMaterial b;
  // Two different kinds made one after the other get consecutive ids, while their uuids still
  // differ.
  EXPECT_EQ(b.id, a.id + 1);
  EXPECT_NE(a.uuid, b.uuid);
}

TEST(MaterialKinds, CloneOfEachKind) {
  for (const KindCase& kind : kinds()) {
    SCOPED_TRACE(kind.type);
    const auto material = kind.make();
    material->name = "original";
    material->opacity = 0.5;
    material->side = DoubleSide;
    // Kinds without clone must throw std::runtime_error with text naming the type; reaching the
    // next line counts as a failure.
    if (!kind.hasClone) {
      try {
        material->clone();
        ADD_FAILURE() << "clone did not throw";
      } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Material.clone " + kind.type + " need implement.... ");
      }
      continue;
    }
    const auto clone = material->clone();
    const Material& cloned = *clone;
    const Material& original = *material;
    // typeid on the references compares dynamic types, so the clone must be the derived kind, not
    // a plain Material.
    EXPECT_EQ(typeid(cloned), typeid(original));
    EXPECT_EQ(clone->type, kind.type);
    EXPECT_NE(clone->uuid, material->uuid);
    EXPECT_NE(clone->id, material->id);
    EXPECT_EQ(clone->name, "original");
    EXPECT_EQ(clone->opacity, 0.5);
    EXPECT_EQ(clone->side, DoubleSide);
    EXPECT_EQ(clone->defines, kind.defines);
    // The clone must also pass the kind's default checks, so cloning leaves untouched fields at
    // their defaults.
    kind.defaults(*clone);
  }
}

TEST(MaterialKinds, StandardCloneHasItsOwnColoursAndSharesTextures) {
  auto map = std::make_shared<Texture>();
  auto environment = std::make_shared<Texture>();
  MeshStandardMaterial standard(ValueMap{{"color", 0x102030}, {"emissive", 0x040506}, {"map", map}});
  standard.normalScale->set(2, -2);
  standard.setEnvMap(environment);
  const auto clone = standard.clone();

  // Colours and the normal scale are new objects with equal values, while the textures are shared
  // by pointer; the envMap uniform entry is also a separate one.
  EXPECT_NE(clone->color, standard.color);
  EXPECT_EQ(clone->color->getHex(), 0x102030);
  EXPECT_NE(clone->emissive, standard.emissive);
  EXPECT_EQ(clone->emissive->getHex(), 0x040506);
  EXPECT_NE(clone->normalScale, standard.normalScale);
  EXPECT_EQ(clone->normalScale->y, -2);
  EXPECT_EQ(clone->map, map);
  EXPECT_EQ(clone->envMap(), environment);
  EXPECT_NE(clone->uniforms->get("envMap"), standard.uniforms->get("envMap"));

  // Writing to the clone's colour leaves the source unchanged, which shows the two objects are
  // separate.
  clone->color->setHex(0xffffff);
  EXPECT_EQ(standard.color->getHex(), 0x102030);
}

TEST(MaterialKinds, PhongCopyWritesIntoItsOwnColours) {
  MeshPhongMaterial source(ValueMap{{"specular", 0x202020}, {"emissive", 0x010203}, {"shininess", 5}});
  MeshPhongMaterial target;
  // Keeps the target's specular object so that the check below shows copy wrote into it rather
  // than replacing it.
  const auto targetSpecular = target.specular();
  target.copy(source);
  EXPECT_EQ(target.specular(), targetSpecular);
  EXPECT_EQ(target.specular()->getHex(), 0x202020);
  EXPECT_EQ(target.emissive->getHex(), 0x010203);
  EXPECT_EQ(target.shininess, 5.0);

  // A source of a kind without a specular colour cannot be copied into the Phong colours.
  MeshBasicMaterial basic;
  EXPECT_THROW(target.copy(basic), std::invalid_argument);
}

TEST(MaterialKinds, PhysicalReflectivityFollowsTheIndexOfRefraction) {
  // Reflectivity and ior are kept in step: reflectivity 0.5 gives ior 1.5, and reflectivity reads
  // back as 0.5.
  MeshPhysicalMaterial physical(ValueMap{{"reflectivity", 0.5}});
  EXPECT_NEAR(*physical.ior, 1.5, 1e-12);
  EXPECT_NEAR(*physical.reflectivity(), 0.5, 1e-12);

  // At ior 1 reflectivity is exactly 0, and a huge ior reads as exactly 1.
  physical.ior = 1.0;
  EXPECT_EQ(physical.reflectivity(), 0.0);
  physical.ior = 1e9;
  EXPECT_EQ(physical.reflectivity(), 1.0);

  // Going the other way, reflectivity 1 sets ior to 1.4 / 0.6, about 2.333.
  physical.setReflectivity(1);
  EXPECT_NEAR(*physical.ior, 1.4 / 0.6, 1e-12);
  EXPECT_NEAR(*physical.reflectivity(), 1.0, 1e-12);
}

TEST(MaterialKinds, PhysicalCopySwitchesFeaturesThroughTheirSetters) {
  MeshPhysicalMaterial source;
  // Clear-coat and transmission are switched on through their setters, the same path copy is
  // expected to take.
  source.setClearcoat(0.5);
  source.setTransmission(0.25);
  source.sheen = 1;
  source.sheenColor = std::make_shared<Color>(0.5, 0.25, 0.125);
  source.attenuationColor->setHex(0x123456);

  MeshPhysicalMaterial target;
  target.copy(source);
  EXPECT_EQ(target.version, 2);  // clear-coat and transmission both switched on
  EXPECT_EQ(target.clearcoat(), 0.5);
  EXPECT_EQ(target.transmission(), 0.25);
  ASSERT_TRUE(target.sheenColor);
  // The copied sheen colour is a new object holding the source's values.
  EXPECT_NE(target.sheenColor, source.sheenColor);
  EXPECT_EQ(target.sheenColor->g, 0.25);
  EXPECT_EQ(target.attenuationColor->getHex(), 0x123456);
  EXPECT_NE(target.attenuationColor, source.attenuationColor);

  MeshPhysicalMaterial plain;
  // Copying a plain material turns both features off again, which takes the version two more steps
  // to 4, and carries the null sheenColor over.
  target.copy(plain);
  EXPECT_EQ(target.sheenColor, nullptr);
  EXPECT_EQ(target.version, 4);
}

TEST(MaterialKinds, ShaderMaterialCloneSharesTexturesButNotValues) {
  auto map = std::make_shared<Texture>();
  auto data = std::make_shared<DataTexture>();
  auto uniforms = std::make_shared<UniformsMap>();
  // One DataTexture, one plain Texture and three value uniforms, to see which entries a clone
  // shares.
  uniforms->setNewEntry("tDiffuse", data);
  uniforms->setNewEntry("tPlain", map);
  uniforms->setNewEntry("color", Color(0.1, 0.2, 0.3));
  uniforms->setNewEntry("sunPosition", Vector3(0, 100, 0));
  uniforms->setNewEntry("textureMatrix", Matrix4());
  ShaderMaterial source(ValueMap{{"uniforms", uniforms}, {"defines", ValueMap{{"USE_FLOWMAP", ""}}}});
  // The constructor keeps the given uniform map itself rather than a copy.
  EXPECT_EQ(source.uniforms, uniforms);

  const auto clone = source.clone();
  EXPECT_NE(clone->uniforms, uniforms);
  // The clone gets its own map: the DataTexture entry is shared, the plain texture entry holds a
  // different texture, and the colour, vector and matrix values are separate objects.
  EXPECT_EQ(clone->uniforms->at("tDiffuse").value().texture(), data);
  EXPECT_NE(clone->uniforms->at("tPlain").value().texture(), map);
  EXPECT_NE(clone->uniforms->at("color").value().color(), uniforms->at("color").value().color());
  EXPECT_NE(clone->uniforms->at("sunPosition").value().vector3(), uniforms->at("sunPosition").value().vector3());
  EXPECT_NE(clone->uniforms->at("textureMatrix").value().matrix4(), uniforms->at("textureMatrix").value().matrix4());
  EXPECT_EQ(clone->defines, (ValueMap{{"USE_FLOWMAP", ""}}));
  EXPECT_EQ(clone->extensions, source.extensions);
}

TEST(MaterialKinds, ShaderMaterialRejectsAttributesAfterANote) {
  platform::Console::Capture capture;
  // The note is printed before the throw, so the capture holds it even though construction fails.
  EXPECT_THROW(ShaderMaterial(ValueMap{{"attributes", ValueMap{}}}), std::invalid_argument);
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{"ENGINE.ShaderMaterial: attributes should now be defined in ENGINE.BufferGeometry "
                                     "instead."});
}

TEST(MaterialKinds, DistanceCopyTakesItsOwnFields) {
  MeshDistanceMaterial source;
  source.referencePosition.set(1, 2, 3);
  source.nearDistance = 0.5;
  source.farDistance = 50;
  MeshDistanceMaterial target;
  target.copy(source);
  // The reference position and both distances are carried over by the distance kind's copy.
  EXPECT_EQ(target.referencePosition.z, 3);
  EXPECT_EQ(target.nearDistance, 0.5);
  EXPECT_EQ(target.farDistance, 50);
}

}  // namespace
}  // namespace terravox::engine
