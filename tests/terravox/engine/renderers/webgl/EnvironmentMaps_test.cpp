// The environment-map conversions on the recording gl object: the cube conversion's target sizes and the
// prefiltered (cube-UV) chain's levels, rectangles, blur uniforms, renderer state and caching, read from the GL
// calls the renderer makes.
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/RecordingGl.h"
#include "terravox/engine/extras/PMREMGenerator.h"
#include "terravox/engine/renderers/WebGLCubeRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/textures/CubeTexture.h"
#include "terravox/engine/textures/ImageElement.h"
#include "terravox/engine/textures/Texture.h"
#include "terravox_gl/native_array/Uint8Array.h"

namespace terravox::engine {
namespace {

using GL = terravox_gl::OpenGLContextDesktop;
constexpr int kSampler2D = 35678;
constexpr int kBool = 35670;
constexpr int kFloatVec3 = 35665;

// An RGBA8 image of that size; the pixels only need to exist.
std::shared_ptr<ImageElement> image(int width, int height) {
  auto pixels = std::make_shared<terravox_gl::Uint8Array>(static_cast<size_t>(width) * height * 4);
  return std::make_shared<ImageElement>(pixels, width, height);
}

std::shared_ptr<Texture> equirect(int width, int height, int mapping = 303) {
  auto texture = std::make_shared<Texture>(image(width, height));
  texture->mapping = mapping;
  return texture;
}

// A renderer on the recording gl object whose programs report the blur material's uniforms as active, so that
// their values show up as uniform calls.
class EnvironmentMapsTest : public ::testing::Test {
 protected:
  EnvironmentMapsTest() {
    gl.reportActive({{"envMap", 1, kSampler2D},
                     {"samples", 1, GL::INT},
                     {"weights[0]", 20, GL::FLOAT},
                     {"latitudinal", 1, kBool},
                     {"dTheta", 1, GL::FLOAT},
                     {"mipInt", 1, GL::FLOAT},
                     {"poleAxis", 1, kFloatVec3}},
                    {{"position", 1, kFloatVec3}});
    renderer = std::make_unique<WebGLRenderer>(gl, platform::ValueMap{{"width", 64}, {"height", 64}});
    gl.clearCalls();
  }

  // What one draw was made with: the last value sent to each uniform before it, and the scissor box then.
  struct Draw {
    std::map<std::string, platform::ValueList> uniforms;
    std::string scissor;
    bool scissorTest = false;
    bool clearedBefore = false;
  };

  std::vector<Draw> draws() const {
    std::map<int64_t, std::string> names;
    for (const auto& [name, location] : gl.uniformLocations) names[location] = name;
    std::vector<Draw> result;
    Draw current;
    for (const terravox_test::GLCall& call : gl.calls()) {
      if (call.name.rfind("uniform", 0) == 0 && !call.args.empty() && call.args[0].isInt()) {
        const auto found = names.find(call.args[0].asInt());
        if (found != names.end()) {
          current.uniforms[found->second] = platform::ValueList(call.args.begin() + 1, call.args.end());
        }
      } else if (call.name == "scissor") {
        current.scissor = call.toString();
      } else if (call.name == "enable" && call.args[0].asInt() == GL::SCISSOR_TEST) {
        current.scissorTest = true;
      } else if (call.name == "disable" && call.args[0].asInt() == GL::SCISSOR_TEST) {
        current.scissorTest = false;
      } else if (call.name == "clear") {
        current.clearedBefore = true;
      } else if (call.name == "drawArrays" || call.name == "drawElements") {
        result.push_back(current);
        current.clearedBefore = false;
      }
    }
    return result;
  }

  terravox_test::RecordingGl gl;
  std::unique_ptr<WebGLRenderer> renderer;
};

TEST_F(EnvironmentMapsTest, CubeConversionMakesFacesOfHalfTheImageHeightAndKeepsTheSourceFilter) {
  struct Case {
    int width;
    int height;
    int mapping;
    int faceSize;
    int cubeMapping;
  };
  const Case cases[] = {{2048, 1024, 303, 512, 301}, {64, 1023, 304, 511, 302}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    auto texture = equirect(c.width, c.height, c.mapping);
    texture->minFilter = 1008;
    const auto cube = renderer->cubemaps.get(texture);
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(dynamic_cast<CubeTexture*>(cube.get()), nullptr);
    EXPECT_TRUE(cube->isRenderTargetTexture);
    EXPECT_EQ(cube->mapping, c.cubeMapping);
    const auto* face = std::get_if<ImageList>(&cube->image());
    ASSERT_TRUE(face && !face->empty());
    EXPECT_EQ(face->front()->width, c.faceSize);
    EXPECT_EQ(face->front()->height, c.faceSize);
    EXPECT_EQ(texture->minFilter, 1008);
    EXPECT_EQ(renderer->getRenderTarget(), nullptr);
    // Six faces drawn, then the cache answers.
    EXPECT_EQ(gl.count("drawElements") + gl.count("drawArrays"), 6u);
    gl.clearCalls();
    EXPECT_EQ(renderer->cubemaps.get(texture), cube);
    EXPECT_EQ(gl.count("drawElements") + gl.count("drawArrays"), 0u);
  }
}

TEST_F(EnvironmentMapsTest, CubeConversionPassesOtherTexturesAndWaitsForTheImage) {
  for (const int mapping : {300, 301, 306}) {
    SCOPED_TRACE(mapping);
    auto texture = equirect(64, 32, mapping);
    EXPECT_EQ(renderer->cubemaps.get(texture), texture);
    EXPECT_EQ(renderer->cubeuvmaps.get(texture), mapping == 301 ? nullptr : texture) << "a cube texture without images";
  }
  auto pending = std::make_shared<Texture>();
  pending->mapping = 303;
  EXPECT_EQ(renderer->cubemaps.get(pending), nullptr);
  EXPECT_EQ(renderer->cubeuvmaps.get(pending), nullptr);
  EXPECT_EQ(gl.count("drawElements") + gl.count("drawArrays"), 0u);
  // Once the image is there, the next call converts.
  pending->source()->data = image(64, 32);
  EXPECT_NE(renderer->cubemaps.get(pending), nullptr);
  EXPECT_NE(renderer->cubeuvmaps.get(pending), nullptr);
}

TEST_F(EnvironmentMapsTest, DisposingTheSourceDisposesItsTargetAndALaterGetConvertsAgain) {
  using Get = std::shared_ptr<Texture> (*)(WebGLRenderer&, const std::shared_ptr<Texture>&);
  const std::pair<const char*, Get> managers[] = {
      {"cube", [](WebGLRenderer& r, const std::shared_ptr<Texture>& t) { return r.cubemaps.get(t); }},
      {"cube-UV", [](WebGLRenderer& r, const std::shared_ptr<Texture>& t) { return r.cubeuvmaps.get(t); }},
  };
  for (const auto& [name, get] : managers) {
    SCOPED_TRACE(name);
    auto texture = equirect(64, 32);
    const auto first = get(*renderer, texture);
    ASSERT_NE(first, nullptr);
    int disposed = 0;
    first->addEventListener("dispose", [&](Event&) { ++disposed; });
    texture->dispose();
    EXPECT_EQ(disposed, 1);
    const auto second = get(*renderer, texture);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
  }
}

TEST_F(EnvironmentMapsTest, APrefilteredChainOfAThousandTwentyFourWideImageHasElevenLevels) {
  auto outer = std::make_shared<WebGLRenderTarget>(32, 32);
  renderer->setRenderTarget(outer);
  renderer->autoClearValue = true;
  gl.clearCalls();

  const auto result = renderer->cubeuvmaps.get(equirect(1024, 512));
  ASSERT_NE(result, nullptr);
  const PMREMGenerator* generator = renderer->cubeuvmaps.generator();
  ASSERT_NE(generator, nullptr);
  EXPECT_EQ(generator->lodMax(), 8);
  EXPECT_EQ(generator->cubeSize(), 256);
  EXPECT_EQ(result->mapping, 306);
  EXPECT_EQ(result->name, "PMREM.cubeUv");
  EXPECT_EQ(result->type, 1016);
  const auto* size = std::get_if<std::shared_ptr<ImageElement>>(&result->image());
  ASSERT_TRUE(size && *size);
  EXPECT_EQ((*size)->width, 768);
  EXPECT_EQ((*size)->height, 1024);
  EXPECT_EQ(generator->sizeLods(), (std::vector<int>{256, 128, 64, 32, 16, 16, 16, 16, 16, 16, 16}));
  const std::vector<double> sigmas = {0, 1.0 / 128, 1.0 / 64, 1.0 / 32, 1.0 / 16, 0.125, 0.215, 0.35, 0.446, 0.526, 0.582};
  ASSERT_EQ(generator->sigmas().size(), sigmas.size());
  for (size_t i = 0; i < sigmas.size(); ++i) EXPECT_DOUBLE_EQ(generator->sigmas()[i], sigmas[i]) << "level " << i;

  // The conversion material's "envMap" uniform is its environment map, so its program set-up first converts the
  // equirectangular texture to a cube as for any non-standard material (six faces). Then one draw for level 0, and
  // a latitudinal and a longitudinal half blur per further level.
  std::vector<Draw> drawn = draws();
  ASSERT_EQ(drawn.size(), 27u);
  drawn.erase(drawn.begin(), drawn.begin() + 6);
  EXPECT_EQ(drawn[0].scissor, "scissor(0, 0, 768, 512)");
  EXPECT_EQ(drawn[0].uniforms.count("mipInt"), 0u) << "level 0 is drawn by the conversion material";

  // Level 1 from level 0: sigma 1/128 at pi/510 radians per texel needs 4 samples.
  const Draw& level1 = drawn[1];
  EXPECT_EQ(level1.scissor, "scissor(0, 512, 384, 256)");
  EXPECT_EQ(level1.uniforms.at("samples"), platform::ValueList{4});
  EXPECT_NEAR(level1.uniforms.at("dTheta")[0].asDouble(), std::numbers::pi / 510, 1e-7);
  EXPECT_EQ(level1.uniforms.at("mipInt")[0].asDouble(), 8.0);
  const platform::ValueList weights = level1.uniforms.at("weights[0]")[0].asList();
  ASSERT_EQ(weights.size(), 20u);
  const double expected[] = {0.31602, 0.23159, 0.09114, 0.01926};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(weights[i].asDouble(), expected[i], 5e-6) << "weight " << i;
  EXPECT_EQ(level1.uniforms.at("latitudinal")[0].asInt(), 1);
  EXPECT_EQ(drawn[2].uniforms.at("latitudinal")[0].asInt(), 0);

  // Level 10, the last extra level: read level 9 (mip -1), then its own ping-pong copy (mip -2).
  EXPECT_EQ(drawn[19].scissor, "scissor(288, 960, 48, 32)");
  EXPECT_EQ(drawn[20].scissor, "scissor(288, 960, 48, 32)");
  EXPECT_EQ(drawn[19].uniforms.at("mipInt")[0].asDouble(), -1.0);
  EXPECT_EQ(drawn[20].uniforms.at("mipInt")[0].asDouble(), -2.0);

  // The blur material defines the texel sizes itself and the program prefix writes them again for its cube-UV map:
  // GL accepts the second definition only when its text is the same.
  bool sawBlurShader = false;
  for (const terravox_test::GLCall& call : gl.calls()) {
    if (call.name != "shaderSource" || call.args.size() < 2 || !call.args[1].isString()) continue;
    const std::string& source = call.args[1].asString();
    if (source.find("uniform float weights[ n ];") == std::string::npos) continue;
    sawBlurShader = true;
    for (const std::string line : {"#define CUBEUV_TEXEL_WIDTH 0.0013020833333333333\n",
                                   "#define CUBEUV_TEXEL_HEIGHT 0.0009765625\n"}) {
      size_t count = 0;
      for (size_t at = source.find(line); at != std::string::npos; at = source.find(line, at + 1)) ++count;
      EXPECT_EQ(count, 2u) << line;
    }
    EXPECT_NE(source.find("#define CUBEUV_MAX_MIP 8.0\n"), std::string::npos);
  }
  EXPECT_TRUE(sawBlurShader);

  for (size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_TRUE(drawn[i].scissorTest) << "draw " << i;
    if (i > 0) {
      EXPECT_FALSE(drawn[i].clearedBefore) << "draw " << i << ": blurs draw over what is there";
    }
  }
  EXPECT_TRUE(renderer->autoClearValue);
  EXPECT_EQ(renderer->getRenderTarget(), outer);
}

TEST_F(EnvironmentMapsTest, TheChainSizeFollowsTheImageWidthAndThePingPongTargetIsKeptPerWidth) {
  struct Case {
    int width;
    int lodMax;
    int cubeSize;
  };
  const Case cases[] = {{1000, 7, 128}, {1024, 8, 256}, {1024, 8, 256}, {64, 4, 16}};
  std::shared_ptr<WebGLRenderTarget> previousPingPong;
  int previousWidth = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    ASSERT_NE(renderer->cubeuvmaps.get(equirect(c.width, c.width / 2)), nullptr);
    const PMREMGenerator& generator = *renderer->cubeuvmaps.generator();
    EXPECT_EQ(generator.lodMax(), c.lodMax);
    EXPECT_EQ(generator.cubeSize(), c.cubeSize);
    EXPECT_EQ(generator.sizeLods().size(), static_cast<size_t>(c.lodMax - 3 + 6));
    if (c.width == previousWidth) {
      EXPECT_EQ(generator.pingPongRenderTarget(), previousPingPong);
    } else {
      EXPECT_NE(generator.pingPongRenderTarget(), previousPingPong);
    }
    previousPingPong = generator.pingPongRenderTarget();
    previousWidth = c.width;
  }
  // Below 112 texels per face the target keeps a width of 3 x 112, so that the row of extra levels fits.
  EXPECT_EQ(previousPingPong->width, 336);
  EXPECT_EQ(previousPingPong->height, 64);
}

// Faces of 16 and 32 texels make targets of the same width (3 x 112) but different heights; the levels and the
// ping-pong target follow each conversion's size, also when a rendered cube is prefiltered again into its target.
TEST_F(EnvironmentMapsTest, RenderedCubesArePrefilteredAgainIntoTheirTargetAtTheirOwnSize) {
  auto target = std::make_shared<WebGLCubeRenderTarget>(32);
  target->texture->mapping = 301;
  target->texture->needsPMREMUpdate = true;
  // A rendered cube is prefiltered from its flag although its image records carry no pixels.
  const auto first = renderer->cubeuvmaps.get(target->texture);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(target->texture->needsPMREMUpdate);
  const PMREMGenerator& generator = *renderer->cubeuvmaps.generator();
  EXPECT_EQ(generator.lodMax(), 5);

  struct Step {
    const char* name;
    std::function<std::shared_ptr<Texture>()> texture;
    int lodMax;
  };
  const Step steps[] = {
      {"a cube without images is sized as 16",
       [] {
         auto empty = std::make_shared<CubeTexture>(ImageList{}, 301);
         empty->isRenderTargetTexture = true;
         empty->needsPMREMUpdate = true;
         return empty;
       },
       4},
      {"the first cube again, into its own target",
       [&] {
         target->texture->needsPMREMUpdate = true;
         return target->texture;
       },
       5},
      {"a large equirectangular image", [] { return equirect(1024, 512); }, 8},
      {"the first cube once more", [&] {
         target->texture->needsPMREMUpdate = true;
         return target->texture;
       },
       5},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const auto texture = step.texture();
    const auto result = renderer->cubeuvmaps.get(texture);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(generator.lodMax(), step.lodMax);
    EXPECT_EQ(generator.sizeLods().size(), static_cast<size_t>(step.lodMax - 3 + 6));
    EXPECT_EQ(generator.sizeLods().front(), 1 << step.lodMax);
    const auto* size = std::get_if<std::shared_ptr<ImageElement>>(&result->image());
    ASSERT_TRUE(size && *size);
    EXPECT_EQ((*size)->height, 4 << step.lodMax);
    EXPECT_EQ(generator.pingPongRenderTarget()->height, 4 << step.lodMax);
    if (texture == target->texture) {
      EXPECT_EQ(result, first);
    }
  }
}

TEST(PMREMGeneratorWeights, NormaliseOverTheSamplesUsed) {
  // With sigma of 2 texels and 7 samples, the centre and both sides of samples 1..6 sum to 1.
  const auto weights = PMREMGenerator::blurWeights(2.0, 1.0, 7);
  double sum = weights[0];
  for (int i = 1; i < 7; ++i) sum += 2 * weights[i];
  EXPECT_NEAR(sum, 1.0, 1e-6);
  EXPECT_NEAR(weights[2] / weights[0], std::exp(-0.5), 1e-6);
}

}  // namespace
}  // namespace terravox::engine
