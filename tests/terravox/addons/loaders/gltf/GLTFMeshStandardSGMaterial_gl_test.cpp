// The specular-glossiness material's patch applied to the physical shader the way the renderer applies a compile
// hook (after the parameters, before the program), then compiled and linked on the headless context, with and
// without its specular and glossiness maps.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "terravox/addons/loaders/gltf/GLTFMeshStandardSGMaterial.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Float32BufferAttribute.h"
#include "terravox/engine/objects/Mesh.h"
#include "ProgramsGLTest.h"
#include "terravox/engine/renderers/webgl/WebGLParameters.h"
#include "terravox/engine/renderers/webgl/WebGLProgram.h"
#include "terravox/engine/textures/Texture.h"
#include "terravox_gl/native_array/Float32Array.h"

namespace terravox::addons {
namespace {

std::shared_ptr<engine::Float32BufferAttribute> floats(const std::vector<double>& values, int itemSize) {
  return std::make_shared<engine::Float32BufferAttribute>(terravox_gl::Float32Array::from(values), itemSize);
}

class GLTFMeshStandardSGMaterialGLTest : public engine::webgl_test::ProgramsGLTest {};

TEST_F(GLTFMeshStandardSGMaterialGLTest, ThePatchedPhysicalShaderLinks) {
  struct Case {
    const char* name;
    bool specularMap;
    bool glossinessMap;
    bool map;
  };
  // The loader sets one specular-glossiness texture as both maps.
  for (const Case& c : {Case{"no maps", false, false, false}, Case{"specular map", true, false, false},
                        Case{"specular-glossiness texture", true, true, false}, Case{"all maps", true, true, true}}) {
    SCOPED_TRACE(c.name);
    auto material = std::make_shared<GLTFMeshStandardSGMaterial>();
    const auto texture = std::make_shared<engine::Texture>();
    if (c.specularMap) material->setSpecularMap(texture);
    if (c.glossinessMap) material->setGlossinessMap(texture);
    if (c.map) material->map = std::make_shared<engine::Texture>();
    auto geometry = std::make_shared<engine::BufferGeometry>();
    geometry->setAttribute("position", floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3));
    geometry->setAttribute("normal", floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, 3));
    geometry->setAttribute("uv", floats({0, 0, 1, 0, 0, 1}, 2));
    engine::Mesh mesh(geometry, material);
    auto parameters = programs->getParameters(*material, {1, 1, 1}, 0, nullptr, mesh);
    EXPECT_EQ(parameters->shaderID.value_or(""), "physical");
    parameters->uniforms = programs->getUniforms(*material);
    material->patchProgram(*parameters->uniforms, parameters->fragmentShader);
    EXPECT_EQ(parameters->fragmentShader.find("uniform float roughness;"), std::string::npos);
    EXPECT_EQ(parameters->fragmentShader.find("#define USE_GLOSSINESSMAP") != std::string::npos, c.glossinessMap);
    const auto program = programs->acquireProgram(parameters, programs->getProgramCacheKey(*parameters));
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->usable());
    EXPECT_EQ(program->fragmentShader.find("#define USE_GLOSSINESSMAP") != std::string::npos, c.glossinessMap)
        << "a program of its own";
  }
}

}  // namespace
}  // namespace terravox::addons
