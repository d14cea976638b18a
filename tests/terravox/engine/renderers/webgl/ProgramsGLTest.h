#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramTestSupport.h"
#include "platform/Value.h"
#include "support/GLTest.h"
#include "terravox/engine/renderers/Renderer.h"
#include "terravox/engine/renderers/webgl/WebGLCapabilities.h"
#include "terravox/engine/renderers/webgl/WebGLClipping.h"
#include "terravox/engine/renderers/webgl/WebGLCubeMaps.h"
#include "terravox/engine/renderers/webgl/WebGLCubeUVMaps.h"
#include "terravox/engine/renderers/webgl/WebGLExtensions.h"
#include "terravox/engine/renderers/webgl/WebGLProgram.h"
#include "terravox/engine/renderers/webgl/WebGLProgramExtra.h"
#include "terravox/engine/renderers/webgl/WebGLPrograms.h"
#include "terravox/engine/renderers/webgl/WebGLProperties.h"

namespace terravox::engine::webgl_test {

// A scene renderer that draws nothing: the cube-map managers only need one to exist.
class NullRenderer : public Renderer {
 public:
  std::shared_ptr<RenderTarget> getRenderTarget() const override { return nullptr; }
  void setRenderTarget(std::shared_ptr<RenderTarget>, int, int) override {}
  void render(const std::shared_ptr<Object3D>&, const std::shared_ptr<Camera>&) override {}
};

// The program manager and what it needs, on the headless GL context; programs are released before the context.
class ProgramsGLTest : public terravox_test::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    renderer = std::make_unique<TestProgramRenderer>(gl());
    extensions = std::make_unique<WebGLExtensions>(gl());
    capabilities = std::make_unique<WebGLCapabilities>(gl(), *extensions, platform::ValueMap{});
    clipping = std::make_unique<WebGLClipping>(properties);
    cubemaps = std::make_unique<WebGLCubeMaps>(sceneRenderer);
    cubeuvmaps = std::make_unique<WebGLCubeUVMaps>(sceneRenderer);
    programs = std::make_unique<WebGLPrograms>(*renderer, *cubemaps, *cubeuvmaps, *capabilities, nullptr, *clipping);
  }

  // Builds the program of `parameters` through the manager and checks that it links; its two assembled sources
  // join `files` for one glslangValidator run over a whole table.
  void acquireAndCollect(const std::shared_ptr<WebGLParameters>& parameters,
                         std::vector<std::pair<std::string, std::string>>& files) {
    const auto sources = WebGLProgramExtra::assemble(*parameters);
    const std::string stem = "case" + std::to_string(files.size() / 2);
    files.emplace_back(stem + ".vert", sources.vertex);
    files.emplace_back(stem + ".frag", sources.fragment);
    const auto program = programs->acquireProgram(parameters, programs->getProgramCacheKey(*parameters));
    ASSERT_NE(program, nullptr) << stem;
    EXPECT_TRUE(program->usable()) << stem;
  }

  void TearDown() override {
    programs.reset();
    GLTest::TearDown();
  }

  std::unique_ptr<TestProgramRenderer> renderer;
  NullRenderer sceneRenderer;
  WebGLProperties properties;
  std::unique_ptr<WebGLExtensions> extensions;
  std::unique_ptr<WebGLCapabilities> capabilities;
  std::unique_ptr<WebGLClipping> clipping;
  std::unique_ptr<WebGLCubeMaps> cubemaps;
  std::unique_ptr<WebGLCubeUVMaps> cubeuvmaps;
  std::unique_ptr<WebGLPrograms> programs;
};

}  // namespace terravox::engine::webgl_test
