/*
 * Tests the material parameter setter. setValues walks a ValueMap and hands each entry to
 * setValue, and these tests fix which keys it accepts, how it converts or rejects each value,
 * which console lines it writes and where it stops on failure. A fixture supplies one shared
 * texture, vector and uniforms map, so the checks can compare pointers and show that the given
 * object itself is stored. Nearly every case builds a fresh material, so one key's effect cannot
 * leak into the next. The version tests call the feature setters directly and count how often the
 * material's version rises.
 */
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Console.h"
#include "platform/Value.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshPhysicalMaterial.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {
namespace {

using platform::Value;
using platform::ValueMap;

// The parameter keys in the order the setter compares them.
const std::vector<std::string> kAllKeys{"alphaTest",
                                        "bumpScale",
                                        "alphaMap",
                                        "aoMap",
                                        "blendDst",
                                        "blendDstAlpha",
                                        "blendSrcAlpha",
                                        "blendEquation",
                                        "blending",
                                        "blendSrc",
                                        "clearcoat",
                                        "clearcoatRoughness",
                                        "clipIntersection",
                                        "clipping",
                                        "clippingPlanes",
                                        "clipShadows",
                                        "color",
                                        "colorWrite",
                                        "defines",
                                        "depthPacking",
                                        "depthTest",
                                        "depthWrite",
                                        "dithering",
                                        "emissive",
                                        "emissiveMap",
                                        "flatShading",
                                        "fog",
                                        "fragmentShader",
                                        "instanced",
                                        "lights",
                                        "linecap",
                                        "linejoin",
                                        "linewidth",
                                        "matcap",
                                        "map",
                                        "metalness",
                                        "metalnessMap",
                                        "name",
                                        "normalMap",
                                        "normalScale",
                                        "opacity",
                                        "polygonOffset",
                                        "polygonOffsetFactor",
                                        "polygonOffsetUnits",
                                        "premultipliedAlpha",
                                        "reflectivity",
                                        "roughness",
                                        "refractionRatio",
                                        "roughnessMap",
                                        "shading",
                                        "shininess",
                                        "side",
                                        "size",
                                        "dashSize",
                                        "gapSize",
                                        "scale",
                                        "sizeAttenuation",
                                        "stencilZFail",
                                        "stencilZPass",
                                        "stencilFail",
                                        "stencilFunc",
                                        "stencilRef",
                                        "stencilWrite",
                                        "toneMapped",
                                        "transparent",
                                        "uniforms",
                                        "vertexShader",
                                        "visible",
                                        "vertexColors",
                                        "wireframe",
                                        "wireframeLinewidth",
                                        "shadowSide",
                                        "specular"};

// One row of the key table: the key, the value handed to setValues, and a check run against the
// material afterwards. A check that compares by identity captures the shared object it expects.
struct Case {
  std::string key;
  Value value;
  std::function<void(const Material&)> check;
};

// Members are rebuilt for each test. The checks compare these shared pointers with EXPECT_EQ,
// which tests pointer equality, so a pass shows the material holds this very object.
class MaterialSetValues : public ::testing::Test {
 protected:
  std::shared_ptr<Texture> texture = std::make_shared<Texture>();
  std::shared_ptr<Vector2> scale = std::make_shared<Vector2>(2, 3);
  std::shared_ptr<UniformsMap> uniforms = std::make_shared<UniformsMap>();
};

// Each case sets exactly one key on a fresh MeshBasicMaterial. Integers given to floating fields,
// such as bumpScale 2, are checked against doubles, so whole numbers must be accepted there.
// Integer colours are checked back through getHex.
TEST_F(MaterialSetValues, EveryKeySetsItsField) {
  const auto tex = texture;
  // Some fields are read through accessors (alphaTest(), clearcoat(), reflectivity(), specular())
  // rather than as plain members, because the setter routes those keys through methods.
  const std::vector<Case> cases{
      {"alphaTest", 0.5, [](const Material& m) { EXPECT_EQ(m.alphaTest(), 0.5); }},
      {"bumpScale", 2, [](const Material& m) { EXPECT_EQ(m.bumpScale, 2.0); }},
      {"alphaMap", tex, [tex](const Material& m) { EXPECT_EQ(m.alphaMap, tex); }},
      {"aoMap", tex, [tex](const Material& m) { EXPECT_EQ(m.aoMap, tex); }},
      {"blendDst", 201, [](const Material& m) { EXPECT_EQ(m.blendDst, 201); }},
      {"blendDstAlpha", 202, [](const Material& m) { EXPECT_EQ(m.blendDstAlpha, 202); }},
      {"blendSrcAlpha", 203, [](const Material& m) { EXPECT_EQ(m.blendSrcAlpha, 203); }},
      {"blendEquation", 101, [](const Material& m) { EXPECT_EQ(m.blendEquation, 101); }},
      {"blending", 2, [](const Material& m) { EXPECT_EQ(m.blending, 2); }},
      {"blendSrc", 206, [](const Material& m) { EXPECT_EQ(m.blendSrc, 206); }},
      {"clearcoat", 0.5, [](const Material& m) { EXPECT_EQ(m.clearcoat(), 0.5); }},
      {"clearcoatRoughness", 0.25, [](const Material& m) { EXPECT_EQ(m.clearcoatRoughness, 0.25); }},
      {"clipIntersection", true, [](const Material& m) { EXPECT_TRUE(m.clipIntersection); }},
      {"clipping", true, [](const Material& m) { EXPECT_EQ(m.clipping, true); }},
      {"clipShadows", true, [](const Material& m) { EXPECT_TRUE(m.clipShadows); }},
      {"color", 0x00ff00, [](const Material& m) { EXPECT_EQ(m.color->getHex(), 0x00ff00); }},
      {"colorWrite", false, [](const Material& m) { EXPECT_FALSE(m.colorWrite); }},
      {"defines", ValueMap{{"USE_X", 1}},
       [](const Material& m) {
         // The parentheses keep the comma inside the braced ValueMap from splitting the macro's
         // arguments.
         EXPECT_EQ(m.defines, (ValueMap{{"USE_X", 1}}));
       }},
      {"depthPacking", 3201, [](const Material& m) { EXPECT_EQ(m.depthPacking, 3201); }},
      {"depthTest", false, [](const Material& m) { EXPECT_FALSE(m.depthTest); }},
      {"depthWrite", false, [](const Material& m) { EXPECT_FALSE(m.depthWrite); }},
      {"dithering", true, [](const Material& m) { EXPECT_TRUE(m.dithering); }},
      {"emissive", 0x0000ff, [](const Material& m) { EXPECT_EQ(m.emissive->getHex(), 0x0000ff); }},
      {"emissiveMap", tex, [tex](const Material& m) { EXPECT_EQ(m.emissiveMap, tex); }},
      {"flatShading", true, [](const Material& m) { EXPECT_TRUE(m.flatShading); }},
      {"fog", false, [](const Material& m) { EXPECT_FALSE(m.fog); }},
      {"fragmentShader", "frag", [](const Material& m) { EXPECT_EQ(m.fragmentShader, "frag"); }},
      {"lights", true, [](const Material& m) { EXPECT_EQ(m.lights, true); }},
      {"linecap", "butt", [](const Material& m) { EXPECT_EQ(m.linecap, "butt"); }},
      {"linejoin", "miter", [](const Material& m) { EXPECT_EQ(m.linejoin, "miter"); }},
      {"linewidth", 3, [](const Material& m) { EXPECT_EQ(m.linewidth, 3.0); }},
      {"matcap", tex, [tex](const Material& m) { EXPECT_EQ(m.matcap, tex); }},
      {"map", tex, [tex](const Material& m) { EXPECT_EQ(m.map, tex); }},
      {"metalness", 0.75, [](const Material& m) { EXPECT_EQ(m.metalness, 0.75); }},
      {"metalnessMap", tex, [tex](const Material& m) { EXPECT_EQ(m.metalnessMap, tex); }},
      {"name", "stone", [](const Material& m) { EXPECT_EQ(m.name, "stone"); }},
      {"normalMap", tex, [tex](const Material& m) { EXPECT_EQ(m.normalMap, tex); }},
      {"normalScale", scale, [s = scale](const Material& m) { EXPECT_EQ(m.normalScale, s); }},
      {"opacity", 0.5, [](const Material& m) { EXPECT_EQ(m.opacity, 0.5); }},
      {"polygonOffset", true, [](const Material& m) { EXPECT_TRUE(m.polygonOffset); }},
      {"polygonOffsetFactor", 2, [](const Material& m) { EXPECT_EQ(m.polygonOffsetFactor, 2.0); }},
      {"polygonOffsetUnits", 3.5, [](const Material& m) { EXPECT_EQ(m.polygonOffsetUnits, 3.5); }},
      {"premultipliedAlpha", true, [](const Material& m) { EXPECT_TRUE(m.premultipliedAlpha); }},
      {"reflectivity", 0.25, [](const Material& m) { EXPECT_EQ(m.reflectivity(), 0.25); }},
      {"roughness", 0.5, [](const Material& m) { EXPECT_EQ(m.roughness, 0.5); }},
      {"refractionRatio", 0.5, [](const Material& m) { EXPECT_EQ(m.refractionRatio, 0.5); }},
      {"roughnessMap", tex, [tex](const Material& m) { EXPECT_EQ(m.roughnessMap, tex); }},
      {"shininess", 10, [](const Material& m) { EXPECT_EQ(m.shininess, 10.0); }},
      {"side", 2, [](const Material& m) { EXPECT_EQ(m.side, 2); }},
      {"size", 4, [](const Material& m) { EXPECT_EQ(m.size, 4.0); }},
      {"dashSize", 5, [](const Material& m) { EXPECT_EQ(m.dashSize, 5.0); }},
      {"gapSize", 6, [](const Material& m) { EXPECT_EQ(m.gapSize, 6.0); }},
      {"scale", 7, [](const Material& m) { EXPECT_EQ(m.scale, 7.0); }},
      {"sizeAttenuation", true, [](const Material& m) { EXPECT_TRUE(m.sizeAttenuation); }},
      {"stencilZFail", 7681, [](const Material& m) { EXPECT_EQ(m.stencilZFail, 7681); }},
      {"stencilZPass", 7682, [](const Material& m) { EXPECT_EQ(m.stencilZPass, 7682); }},
      {"stencilFail", 7683, [](const Material& m) { EXPECT_EQ(m.stencilFail, 7683); }},
      {"stencilFunc", 514, [](const Material& m) { EXPECT_EQ(m.stencilFunc, 514); }},
      {"stencilRef", 1, [](const Material& m) { EXPECT_EQ(m.stencilRef, 1); }},
      {"stencilWrite", true, [](const Material& m) { EXPECT_TRUE(m.stencilWrite); }},
      {"toneMapped", false, [](const Material& m) { EXPECT_FALSE(m.toneMapped); }},
      {"transparent", true, [](const Material& m) { EXPECT_TRUE(m.transparent); }},
      {"uniforms", uniforms, [u = uniforms](const Material& m) { EXPECT_EQ(m.uniforms, u); }},
      {"vertexShader", "vert", [](const Material& m) { EXPECT_EQ(m.vertexShader, "vert"); }},
      {"visible", false, [](const Material& m) { EXPECT_FALSE(m.visible); }},
      {"vertexColors", true, [](const Material& m) { EXPECT_TRUE(m.vertexColors); }},
      {"wireframe", true, [](const Material& m) { EXPECT_TRUE(m.wireframe); }},
      {"wireframeLinewidth", 2, [](const Material& m) { EXPECT_EQ(m.wireframeLinewidth, 2.0); }},
      {"shadowSide", 1, [](const Material& m) { EXPECT_EQ(m.shadowSide, 1); }},
      {"specular", 0x112233, [](const Material& m) { EXPECT_EQ(m.specular()->getHex(), 0x112233); }},
  };
  // Every key but the three without a field of their own: clippingPlanes, instanced and shading.
  EXPECT_EQ(cases.size() + 3, kAllKeys.size());
  // The loop stops at nothing. A failing check is reported and the next case still runs.
  for (const Case& c : cases) {
    // Tags every failure inside this iteration with the key being tested.
    SCOPED_TRACE(c.key);
    MeshBasicMaterial material;
    // A one-entry map, so the check sees only this key's effect on top of the defaults.
    material.setValues(ValueMap{{c.key, c.value}});
    c.check(material);
  }
}

// Gives every listed key a string. A key may reject the type with invalid_argument, but the
// message must never carry the unknown-key text "is not support", which proves the key is
// recognised. Keys that take strings, such as name or linecap, simply store it and throw nothing.
TEST_F(MaterialSetValues, EveryListedKeyIsKnown) {
  for (const std::string& key : kAllKeys) {
    MeshBasicMaterial material;
    try {
      // The Value is built explicitly so the string is passed as a string, not converted to some
      // other overload.
      material.setValue(key, Value("not a fitting value"));
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()).find("is not support"), std::string::npos) << key;
    }
  }
}

// A null entry is skipped with a single console line naming the key, and the rest of the map is
// still applied: opacity keeps its default of 1 while name becomes "after".
TEST_F(MaterialSetValues, ANullValueIsSkippedWithALine) {
  MeshBasicMaterial material;
  // The capture's lines() returns the console lines written after it was made, so only setValues
  // output is compared.
  platform::Console::Capture capture;
  material.setValues(ValueMap{{"opacity", nullptr}, {"name", "after"}});
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"ENGINE.Material setValues: opacity parameter is null."});
  EXPECT_EQ(material.opacity, 1);
  EXPECT_EQ(material.name, "after");

  // A missing map does nothing.
  material.setValues(Value());
  // A default-constructed Value counts as no parameters at all: nothing is logged and the single
  // line from before remains.
  EXPECT_EQ(capture.lines().size(), 1u);
  // A Value that is neither null nor a map, here the integer 3, is refused as a whole.
  EXPECT_THROW(material.setValues(Value(3)), std::invalid_argument);
}

// An integer colour is split into channels on a 0 to 1 scale: 0xFF0000 gives r 1, g 0, b 0.
TEST_F(MaterialSetValues, ColoursComeFromIntegersOrAreStoredAsGiven) {
  MeshBasicMaterial material(ValueMap{{"color", 0xFF0000}});
  EXPECT_EQ(material.color->r, 1);
  EXPECT_EQ(material.color->g, 0);
  EXPECT_EQ(material.color->b, 0);

  // A Color object given for color, emissive or specular is stored as is, and the pointer checks
  // below show one object is now shared by all three fields.
  auto mine = std::make_shared<Color>(0.25, 0.5, 0.75);
  material.setValues(ValueMap{{"color", mine}, {"emissive", mine}, {"specular", mine}});
  EXPECT_EQ(material.color, mine);
  EXPECT_EQ(material.emissive, mine);
  EXPECT_EQ(material.specular(), mine);

  // Colour keys accept only integers or Color objects: a string or a fractional number throws.
  EXPECT_THROW(material.setValue("color", "red"), std::invalid_argument);
  EXPECT_THROW(material.setValue("emissive", 1.5), std::invalid_argument);
}

// setValues applies entries in map order and stops at the first unknown key, throwing a message
// built from the key and its value as text.
TEST_F(MaterialSetValues, UnknownAndRemovedKeysThrowTheirMessages) {
  MeshStandardMaterial material;
  try {
    material.setValues(ValueMap{{"name", "first"}, {"foo", 1}, {"opacity", 0.5}});
    FAIL() << "no exception";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Material.setValues key: foo newValue: 1 is not support");
  }
  // Keys before the failing one stay set, keys after it are never reached.
  EXPECT_EQ(material.name, "first");
  // opacity follows foo, so it is never applied and keeps its default of 1.
  EXPECT_EQ(material.opacity, 1);

  try {
    // shading is a known key that always throws, with a message naming the material's type and
    // pointing to flatShading.
    material.setValue("shading", 1);
    FAIL() << "no exception";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(),
                 "ENGINE.MeshStandardMaterial: .shading has been removed. Use the boolean .flatShading instead.");
  }

  // A constructor fails the same way.
  try {
    // The constructor passes its map to setValues, so an unsupported key throws out of
    // construction. The value is printed as "1.0", while the integer in the foo message printed as
    // "1", so the message shows the value's type.
    MeshPhysicalMaterial physical(ValueMap{{"sheen", 1.0}});
    FAIL() << "no exception";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Material.setValues key: sheen newValue: 1.0 is not support");
  }
}

// Every value here has the wrong type for its key, including an empty map for clippingPlanes. Each
// must be rejected with the common setValues message, not accepted and not reported as an unknown
// key.
TEST_F(MaterialSetValues, WrongTypesAreRejectedByKey) {
  const std::vector<std::pair<std::string, Value>> cases{{"opacity", "x"},
                                                         {"side", 1.5},
                                                         {"transparent", 1},
                                                         {"map", 3},
                                                         {"name", 1},
                                                         {"uniforms", ValueMap{}},
                                                         {"normalScale", std::make_shared<Color>()},
                                                         {"defines", "USE_X"},
                                                         {"alphaMap", std::make_shared<Color>()},
                                                         {"clippingPlanes", ValueMap{}}};
  for (const auto& [key, value] : cases) {
    MeshBasicMaterial material;
    try {
      material.setValue(key, value);
      // ADD_FAILURE records the failure but lets the loop go on to the remaining keys, which FAIL
      // would not.
      ADD_FAILURE() << key << " accepted " << value.toString();
    } catch (const std::invalid_argument& error) {
      // rfind from position 0 only matches at the start, so this checks that the message begins
      // with the key and newValue prefix.
      EXPECT_EQ(std::string(error.what()).rfind("Material.setValues key: " + key + " newValue: ", 0), 0u)
          << error.what();
    }
  }
}

// Keys with extra handling. vertexColors is stored and also logs a line with a trailing space.
// instanced accepts true silently but refuses an integer. A null clippingPlanes gets the usual
// null line.
TEST_F(MaterialSetValues, SpecialKeys) {
  MeshBasicMaterial material;
  platform::Console::Capture capture;
  material.setValues(ValueMap{{"vertexColors", true}, {"instanced", true}, {"clippingPlanes", nullptr}});
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{"set vertexColors: true ",
                                      "ENGINE.Material setValues: clippingPlanes parameter is null."}));
  EXPECT_TRUE(material.vertexColors);
  EXPECT_THROW(material.setValue("instanced", 1), std::invalid_argument);

  // "reflectivity" goes to the kind's setter: a physical material turns it into an index of refraction.
  MeshPhysicalMaterial physical(ValueMap{{"reflectivity", 0.5}});
  // The physical material's reflectivity setter stores the value as an index of refraction:
  // reflectivity 0.5 yields ior 1.5.
  EXPECT_DOUBLE_EQ(*physical.ior, 1.5);
}

// Each feature setter raises version only when the value moves across the line between zero or
// less and above zero. Traced: 0 to 0.5 gives 1, 0.5 to 0.3 stays 1, 0.3 to 0 gives 2, 0 to -1
// stays 2 because both are off, -1 to 2 gives 3.
TEST(MaterialVersion, FeatureSwitchesRaiseTheVersionWhenCrossingZero) {
  const std::vector<std::pair<const char*, void (Material::*)(double)>> switches{
      {"alphaTest", &Material::setAlphaTest},
      {"clearcoat", &Material::setClearcoat},
      {"transmission", &Material::setTransmission},
  };
  // Pointers to member functions let one sequence of calls drive all three setters.
  for (const auto& [name, set] : switches) {
    SCOPED_TRACE(name);
    MeshStandardMaterial material;
    EXPECT_EQ(material.version, 0);
    (material.*set)(0.5);
    EXPECT_EQ(material.version, 1);
    (material.*set)(0.3);
    EXPECT_EQ(material.version, 1);
    (material.*set)(0);
    EXPECT_EQ(material.version, 2);
    (material.*set)(-1);
    EXPECT_EQ(material.version, 2);
    (material.*set)(2);
    EXPECT_EQ(material.version, 3);
  }

  // setNeedsUpdate(true) raises version on every call, even when repeated, while false leaves it
  // alone: two trues end at 2.
  MeshStandardMaterial material;
  material.setNeedsUpdate(true);
  material.setNeedsUpdate(true);
  material.setNeedsUpdate(false);
  EXPECT_EQ(material.version, 2);
}

TEST(MaterialVersion, PhysicalClearcoatParameterEndsAtVersionOne) {
  // The standard construction switches clear-coat on, the second application finds it on already.
  MeshPhysicalMaterial material(ValueMap{{"clearcoat", 1.0}});
  // Only one crossing of zero is counted, so the version is 1 and not 2.
  EXPECT_EQ(material.version, 1);
  EXPECT_EQ(material.clearcoat(), 1.0);
}

}  // namespace
}  // namespace terravox::engine
