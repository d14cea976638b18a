// Every pair of the shader library that the materials select is assembled, compiled and linked on the headless
// context over a table of features, and the same sources are checked by glslangValidator as GLSL 4.10 core (Mesa
// accepts newer GLSL than the project may rely on).
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GeometryManagers.h"
#include "ProgramsGLTest.h"
#include "support/GLTest.h"
#include "support/TempFolder.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshDepthMaterial.h"
#include "terravox/engine/materials/MeshDistanceMaterial.h"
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
#include "terravox/engine/renderers/webgl/WebGLProgramExtra.h"
#include "terravox/engine/renderers/webgl/WebGLPrograms.h"
#include "terravox/engine/renderers/webgl/WebGLProperties.h"
#include "terravox/engine/scenes/Fog.h"
#include "terravox/engine/scenes/Scene.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {
namespace {

// Writes the sources to files and runs glslangValidator once over all of them (each file is checked on its own);
// returns its exit status and reports its output as failures.
int validate(const terravox_test::TempFolder& folder, const std::vector<std::pair<std::string, std::string>>& files) {
  std::string command = "glslangValidator";
  for (const auto& [name, source] : files) {
    const std::string path = (folder.path() / name).string();
    std::ofstream(path) << source;
    command += " " + path;
  }
  const std::string logPath = (folder.path() / "validator.log").string();
  command += " > " + logPath + " 2>&1";
  const int status = std::system(command.c_str());
  if (status != 0) {
    std::ifstream log(logPath);
    std::string line;
    while (std::getline(log, line)) ADD_FAILURE() << line;
  }
  return status;
}

class ShaderLibraryGLTest : public webgl_test::ProgramsGLTest {};

TEST_F(ShaderLibraryGLTest, EverySelectedPairLinksOverItsFeatures) {
  ASSERT_EQ(std::system("command -v glslangValidator > /dev/null"), 0) << "glslangValidator is missing";
  terravox_test::TempFolder folder;

  using MaterialMaker = std::function<std::shared_ptr<Material>()>;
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
  struct Feature {
    const char* name;
    std::function<void(Material&)> material;
    int colorItemSize = 0;
    bool fog = false;
    int clippingPlanes = 0;
  };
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
         m.map = std::make_shared<Texture>();
         m.alphaMap = std::make_shared<Texture>();
         m.setAlphaTest(0.5);
         m.vertexColors = true;
         m.fog = true;
         m.side = DoubleSide;
       },
       4, true, 2},
  };

  int count = 0;
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& [kindName, make] : kinds) {
    for (const Feature& feature : features) {
      SCOPED_TRACE(kindName + ", " + feature.name);
      auto material = make();
      feature.material(*material);
      auto geometry = std::make_shared<BufferGeometry>();
      geometry->setAttribute("position", webgl_test::floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3));
      geometry->setAttribute("uv", webgl_test::floats({0, 0, 1, 0, 0, 1}, 2));
      if (feature.colorItemSize > 0) {
        geometry->setAttribute(
            "color", webgl_test::floats(std::vector<double>(3 * feature.colorItemSize, 1.0), feature.colorItemSize));
      }
      Mesh mesh(geometry, material);
      Scene scene;
      if (feature.fog) scene.fog = std::make_shared<Fog>(0x808080, 1, 10);
      auto parameters = programs->getParameters(*material, {}, 0, &scene, mesh);
      parameters->numClippingPlanes = feature.clippingPlanes;
      const auto sources = WebGLProgramExtra::assemble(*parameters);
      const std::string stem = "case" + std::to_string(count++);
      files.emplace_back(stem + ".vert", sources.vertex);
      files.emplace_back(stem + ".frag", sources.fragment);
      const auto program = programs->acquireProgram(parameters, programs->getProgramCacheKey(*parameters));
      ASSERT_NE(program, nullptr);
      EXPECT_TRUE(program->usable());
    }
  }
  EXPECT_EQ(validate(folder, files), 0);
}

}  // namespace
}  // namespace terravox::engine
