/*
 * Tests the specular-glossiness material that the glTF loader builds. The first test covers its
 * defaults, its setters, construction from a parameter map and cloning, all checked through the
 * material's uniforms map. The second test covers how patchProgram rewrites a physical fragment
 * shader and shares the material's uniform entries with a program's map. The third test checks
 * that the program cache key depends on whether a glossiness map is present.
 */
#include "terravox/addons/loaders/gltf/GLTFMeshStandardSGMaterial.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "terravox/engine/textures/Texture.h"

namespace terravox::addons {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Checks the defaults first, then shows that each setter writes through to the uniforms map.
TEST(GLTFMeshStandardSGMaterialTest, KeepsItsValuesInItsUniforms) {
  GLTFMeshStandardSGMaterial material;
  EXPECT_EQ(material.type, "MeshStandardMaterial");
  // Only the red and blue channels of the default specular colour are checked here.
  EXPECT_EQ(material.specular()->r, 1);
  EXPECT_EQ(material.specular()->b, 1);
  EXPECT_EQ(material.glossiness(), 1);
  EXPECT_FALSE(material.specularMap());
  EXPECT_FALSE(material.glossinessMap());
  // Metalness and roughness are plain fields of the standard material, unlike the specular and
  // glossiness values that live in uniforms.
  EXPECT_EQ(material.metalness, 0);
  EXPECT_EQ(material.roughness, 1);

  auto red = std::make_shared<engine::Color>(1.0, 0.0, 0.0);
  material.setSpecular(red);
  EXPECT_EQ(material.specular(), red);
  // The uniform entry holds the very Color pointer that was passed in, so the accessor and the
  // uniform always agree.
  EXPECT_EQ(material.uniforms->at("specular").value().color(), red);

  auto texture = std::make_shared<engine::Texture>();
  // Specular and glossiness keys mix with base-material keys such as opacity, and the constructor
  // routes each key to its own place.
  GLTFMeshStandardSGMaterial fromParameters(
      {{"specular", red}, {"glossiness", 0.25}, {"specularMap", texture}, {"opacity", 0.5}});
  EXPECT_EQ(fromParameters.specular(), red);
  EXPECT_EQ(fromParameters.glossiness(), 0.25);
  EXPECT_EQ(fromParameters.specularMap(), texture);
  EXPECT_EQ(fromParameters.opacity, 0.5);
  // An unrecognised key makes the constructor throw instead of being skipped.
  EXPECT_THROW(GLTFMeshStandardSGMaterial({{"unknown", 1}}), std::invalid_argument);

  // clone() returns a base material pointer, so the cast checks that the copy keeps its concrete
  // type.
  const auto copy = std::dynamic_pointer_cast<GLTFMeshStandardSGMaterial>(fromParameters.clone());
  ASSERT_TRUE(copy);
  // The specular colour is copied into a new Color object, while the texture pointer stays the
  // same object.
  EXPECT_NE(copy->specular(), red);
  EXPECT_EQ(copy->specular()->r, 1);
  EXPECT_EQ(copy->glossiness(), 0.25);
  EXPECT_EQ(copy->specularMap(), texture);
}

TEST(GLTFMeshStandardSGMaterialTest, PatchesThePhysicalFragmentShader) {
  GLTFMeshStandardSGMaterial material;
  // Setting a glossiness map before patching is what makes the patch emit the USE_GLOSSINESSMAP
  // define.
  material.setGlossinessMap(std::make_shared<engine::Texture>());
  engine::UniformsMap programUniforms;
  programUniforms.setNewEntry("roughness", 1.0);
  // The shader carries the roughness and metalness uniforms and includes that the patch must
  // replace.
  std::string shader =
      "uniform float roughness;\nuniform float metalness;\n#include <roughnessmap_pars_fragment>\n"
      "#include <metalnessmap_pars_fragment>\nvoid main() {\n#include <roughnessmap_fragment>\n"
      "#include <metalnessmap_fragment>\n#include <lights_physical_fragment>\n}\n";
  // patchProgram edits both the program's uniforms map and the shader string in place.
  material.patchProgram(programUniforms, shader);

  for (const char* name : {"specular", "glossiness", "specularMap", "glossinessMap"}) {
    SCOPED_TRACE(name);
    // Each of the four entries must be the material's own entry, which is what lets a later setter
    // reach the program.
    EXPECT_EQ(programUniforms.get(name), material.uniforms->get(name));
  }
  EXPECT_THAT(shader, HasSubstr("#define USE_GLOSSINESSMAP\n"));
  EXPECT_THAT(shader, HasSubstr("uniform vec3 specular;"));
  EXPECT_THAT(shader, HasSubstr("uniform float glossiness;"));
  EXPECT_THAT(shader, HasSubstr("uniform sampler2D specularMap;"));
  EXPECT_THAT(shader, HasSubstr("uniform sampler2D glossinessMap;"));
  EXPECT_THAT(shader, HasSubstr("vec3 specularFactor = specular;"));
  EXPECT_THAT(shader, HasSubstr("float glossinessFactor = glossiness;"));
  // Roughness comes from glossiness with a lower bound; glossiness 1 gives max(0.0, 0.0525) =
  // 0.0525, and glossiness 0.25 gives 0.75.
  EXPECT_THAT(shader, HasSubstr("material.roughness = max( 1.0 - glossinessFactor, 0.0525 );"));
  EXPECT_THAT(shader, Not(HasSubstr("specularRoughness")));
  // Every include must have been expanded or replaced, and none may be left for a later stage.
  EXPECT_THAT(shader, Not(HasSubstr("#include")));
  EXPECT_THAT(shader, Not(HasSubstr("uniform float roughness;")));

  // A later change of the material reaches the program's shared entry.
  material.setGlossiness(0.5);
  // The value is read back through the program's map after the setter, which confirms the entry is
  // shared and not copied.
  EXPECT_EQ(programUniforms.at("glossiness").value().asDouble(), 0.5);
}

// The patch defines the glossiness map only when there is one, so programs with and without it must not share a
// cache key.
TEST(GLTFMeshStandardSGMaterialTest, AGlossinessMapGivesTheProgramKeyOfItsOwn) {
  GLTFMeshStandardSGMaterial plain;
  GLTFMeshStandardSGMaterial mapped;
  mapped.setGlossinessMap(std::make_shared<engine::Texture>());
  ASSERT_TRUE(plain.customProgramCacheKey());
  ASSERT_TRUE(mapped.customProgramCacheKey());
  EXPECT_NE(*plain.customProgramCacheKey(), *mapped.customProgramCacheKey());
  mapped.setGlossinessMap(nullptr);
  // Clearing the map brings back the plain key, so the key depends only on whether a map is
  // present and not on which texture it is.
  EXPECT_EQ(plain.customProgramCacheKey(), mapped.customProgramCacheKey());
}

}  // namespace
}  // namespace terravox::addons
