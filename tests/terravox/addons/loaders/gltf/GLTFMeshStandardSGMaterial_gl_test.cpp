// The specular-glossiness material's patch applied to the physical shader the way the renderer applies a compile
// hook (after the parameters, before the program), then compiled and linked on the headless context, with and
// without its specular and glossiness maps; and drawn by the renderer itself.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "terravox/addons/loaders/gltf/GLTFMeshStandardSGMaterial.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Float32BufferAttribute.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/geometries/SphereGeometry.h"
#include "terravox/engine/lights/DirectionalLight.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/scenes/Scene.h"
#include "support/GLTest.h"
#include "support/Image.h"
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

class GLTFMeshStandardSGMaterialDrawGLTest : public terravox_test::GLTest {};

// Drawn by the renderer, which runs the compile hook: a red sphere under a light along the view axis shows its
// diffuse red at the centre while the specular colour is black, and loses it to the specular colour when white
// (the diffuse part keeps 1 minus the largest specular component).
TEST_F(GLTFMeshStandardSGMaterialDrawGLTest, TheRendererDrawsThePatchedMaterial) {
  engine::WebGLRenderer renderer(gl(), platform::ValueMap{{"width", 64}, {"height", 64}});
  auto scene = std::make_shared<engine::Scene>();
  auto camera = std::make_shared<engine::PerspectiveCamera>(50, 1, 0.1, 100);
  camera->position.set(0, 0, 3);
  auto light = std::make_shared<engine::DirectionalLight>(0xffffff);
  light->position.set(0, 0, 10);
  scene->add(light);
  auto material = std::make_shared<GLTFMeshStandardSGMaterial>();
  material->color->setRGB(1, 0, 0);
  material->setGlossiness(0);
  scene->add(std::make_shared<engine::Mesh>(std::make_shared<engine::SphereGeometry>(1, 32, 16), material));
  for (const double specular : {0.0, 1.0}) {
    SCOPED_TRACE(specular);
    material->specular()->setRGB(specular, specular, specular);
    auto target = std::make_shared<engine::WebGLRenderTarget>(64, 64);
    renderer.setRenderTarget(target);
    renderer.render(scene, camera);
    const auto framebuffer = renderer.properties.get(*target).find("__webglFramebuffer")->asInt();
    const auto image = terravox_test::readPixels(static_cast<uint32_t>(framebuffer), 0, 0, 64, 64);
    const auto centre = image.pixel(32, 32);
    if (specular == 0) {
      EXPECT_GE(centre[0], 230);
      EXPECT_LE(centre[1], 10);
    } else {
      EXPECT_NEAR(centre[0], centre[1], 2) << "no diffuse red left";
      EXPECT_GT(centre[1], 20) << "white specular reflection";
    }
  }
  EXPECT_EQ(drainErrors(), 0u);
}

}  // namespace
}  // namespace terravox::addons
