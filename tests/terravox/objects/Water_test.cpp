// The water's set-up and flow, without drawing: its options, its normal maps from the pack, and the flow clock.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Console.h"
#include "support/GameWorld.h"
#include "support/ImageFiles.h"
#include "support/LoaderTestSupport.h"
#include "terravox/engine/geometries/PlaneGeometry.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox/engine/math/Color.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/math/Vector4.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/shaders/UniformEntry.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"
#include "terravox/engine/textures/Texture.h"
#include "terravox/objects/Reflector.h"
#include "terravox/objects/Refractor.h"
#include "terravox/objects/Water.h"

namespace terravox {
namespace {

// Each channel must match to within a few units in the last place; any alpha the colour carries is
// not checked.
void expectColor(const engine::Color& color, double r, double g, double b) {
  EXPECT_DOUBLE_EQ(color.r, r);
  EXPECT_DOUBLE_EQ(color.g, g);
  EXPECT_DOUBLE_EQ(color.b, b);
}

void expectVector(const engine::Vector2& vector, double x, double y) {
  EXPECT_DOUBLE_EQ(vector.x, x);
  EXPECT_DOUBLE_EQ(vector.y, y);
}

// The cast gives null when the water's material is not a ShaderMaterial, so callers that
// dereference the result need the material to have been built first.
std::shared_ptr<engine::ShaderMaterial> materialOf(const Water& water) {
  return std::dynamic_pointer_cast<engine::ShaderMaterial>(water.material.single());
}

// Reads the named uniform's current value out of the water's shader material, so it is only usable
// once the material exists.
const engine::UniformValue& uniform(const Water& water, const std::string& name) {
  return materialOf(water)->uniforms->at(name).value();
}

// The sea as the world assembly makes it, with its normal maps handed in so nothing is loaded.
platform::ValueMap seaOptions() {
  // Both normal maps are given as textures, so the constructor has nothing to fetch and the
  // material is expected to exist at once. The tests below also expect these options to give no
  // reflector, a 256 by 256 refraction target with clip bias 3, and a scale of 80 in the config's
  // w.
  return platform::ValueMap{{"color", platform::Value(std::make_shared<engine::Color>(0.25, 0.3, 0.35))},
                            {"scale", 80},
                            {"flowDirection", platform::Value(std::make_shared<engine::Vector2>(0.1, 0.1))},
                            {"textureWidth", 256},
                            {"textureHeight", 256},
                            {"reflectivity", 0},
                            {"clipBias", 3},
                            {"normalMap0", platform::Value(std::make_shared<engine::Texture>())},
                            {"normalMap1", platform::Value(std::make_shared<engine::Texture>())}};
}

// LoaderFixture supplies the pack directory `root` and `runUntil`, which pumps loading until a
// condition holds.
class WaterLoadTest : public terravox_test::LoaderFixture {
 protected:
  // A small flat normal map at the pack's path.
  void writeNormalMap(const std::string& key) {
    terravox_test::JpegFile file;
    file.width = 8;
    file.height = 8;
    // 8 × 8 = 64 pixels, three samples each, matching the width and height set above.
    for (int i = 0; i < 64; ++i) file.samples.insert(file.samples.end(), {128, 128, 255});
    const std::vector<uint8_t> bytes = terravox_test::writeJpeg(file);
    const std::filesystem::path path = root.path() / key;
    // A key may name subdirectories, so they are made before the file is opened; without them the
    // write would fail silently.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::shared_ptr<engine::PlaneGeometry> geometry = std::make_shared<engine::PlaneGeometry>(20, 20);
};

TEST_F(WaterLoadTest, WithoutOptionsTheWaterIsWhiteReflectsALittleAndIsDrawnOnceBothMapsHaveLoaded) {
  writeNormalMap(Water::normalMap0Path);
  writeNormalMap(Water::normalMap1Path);
  // No options, so both normal maps must come from the pack files just written.
  auto water = std::make_shared<Water>(geometry);
  EXPECT_EQ(water->type, "Water");
  // Until both maps are there the water has no material, so the renderer skips it.
  EXPECT_TRUE(water->material.isNull());
  // ASSERT rather than EXPECT: every check below dereferences the material, which would be null if
  // loading never finished.
  ASSERT_TRUE(runUntil([&] { return !water->material.isNull(); }));

  expectColor(*uniform(*water, "color").color(), 1, 1, 1);
  EXPECT_DOUBLE_EQ(uniform(*water, "reflectivity").asDouble(), 0.02);
  ASSERT_NE(water->reflector, nullptr);
  ASSERT_NE(water->refractor, nullptr);
  for (const auto& target : {water->reflector->getRenderTarget(), water->refractor->getRenderTarget()}) {
    EXPECT_EQ(target->width, 512);
    EXPECT_EQ(target->height, 512);
  }
  EXPECT_EQ(uniform(*water, "tReflectionMap").texture(), water->reflector->getRenderTarget()->texture);
  EXPECT_EQ(uniform(*water, "tRefractionMap").texture(), water->refractor->getRenderTarget()->texture);
  expectVector(*uniform(*water, "flowDirection").vector2(), 1, 0);
  EXPECT_DOUBLE_EQ(water->flowSpeed, 0.03);
  // x and y are the two flow offsets, y starting half a cycle (0.075 of 0.15) ahead of x; w is the
  // scale, which is 80 for the sea below.
  const engine::Vector4 config = *uniform(*water, "config").vector4();
  EXPECT_DOUBLE_EQ(config.x.toDouble(), 0);
  EXPECT_DOUBLE_EQ(config.y.toDouble(), 0.075);
  EXPECT_DOUBLE_EQ(config.z.toDouble(), 0.075);
  EXPECT_DOUBLE_EQ(config.w.toDouble(), 1);
  EXPECT_EQ(uniform(*water, "textureMatrix").matrix4(), water->textureMatrix);
  EXPECT_EQ(uniform(*water, "tNormalMap0").texture()->wrapS, 1000);
  EXPECT_EQ(uniform(*water, "tNormalMap1").texture()->wrapT, 1000);
  EXPECT_TRUE(materialOf(*water)->transparent);
  EXPECT_TRUE(materialOf(*water)->fog);
  EXPECT_TRUE(materialOf(*water)->uniforms->contains("fogColor"));
}

TEST_F(WaterLoadTest, TheSeaHasNoReflectorAndAFlowMapTakesThePlaceOfTheFlowDirection) {
  auto sea = std::make_shared<Water>(geometry, seaOptions());
  // No runUntil here: with the maps handed in, the material must exist straight after
  // construction.
  ASSERT_FALSE(sea->material.isNull());
  EXPECT_EQ(sea->reflector, nullptr);
  // Without a reflector the reflection map uniform stays empty rather than pointing at some
  // target.
  EXPECT_TRUE(uniform(*sea, "tReflectionMap").isNull());
  EXPECT_EQ(sea->refractor->getRenderTarget()->width, 256);
  EXPECT_EQ(sea->refractor->getRenderTarget()->height, 256);
  EXPECT_DOUBLE_EQ(sea->refractor->clipBias, 3);
  expectColor(*uniform(*sea, "color").color(), 0.25, 0.3, 0.35);
  expectVector(*uniform(*sea, "flowDirection").vector2(), 0.1, 0.1);
  EXPECT_DOUBLE_EQ(uniform(*sea, "config").vector4()->w.toDouble(), 80);
  EXPECT_FALSE(materialOf(*sea)->defines->contains("USE_FLOWMAP"));

  // A copy of the sea's options with only a flow map added, so any difference in the material
  // comes from the flow map alone.
  platform::ValueMap withFlowMap = seaOptions();
  auto flowMap = std::make_shared<engine::Texture>();
  withFlowMap["flowMap"] = platform::Value(flowMap);
  auto flowing = std::make_shared<Water>(geometry, withFlowMap);
  const auto material = materialOf(*flowing);
  ASSERT_NE(material, nullptr);
  ASSERT_TRUE(material->defines->contains("USE_FLOWMAP"));
  EXPECT_EQ(*material->defines->find("USE_FLOWMAP"), platform::Value(""));
  // With a flow map the material carries the USE_FLOWMAP define and drops the flowDirection
  // uniform; tFlowMap must hold the very texture passed in, not a copy.
  EXPECT_FALSE(material->uniforms->contains("flowDirection"));
  EXPECT_EQ(material->uniforms->at("tFlowMap").value().texture(), flowMap);
}

TEST_F(WaterLoadTest, AMissingNormalMapIsPrintedAndTheWaterIsNeverDrawn) {
  // Only map 0 is written, so loading map 1 fails.
  writeNormalMap(Water::normalMap0Path);
  platform::Console::Capture capture;
  auto water = std::make_shared<Water>(geometry);
  // Waits for the failure message rather than for a material, which in this case never arrives.
  ASSERT_TRUE(runUntil([&] { return !capture.lines().empty(); }));
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_NE(capture.lines()[0].find(Water::normalMap1Path), std::string::npos) << capture.lines()[0];
  EXPECT_TRUE(water->material.isNull());
  // No render hook is set either, so nothing runs for this water before drawing.
  EXPECT_FALSE(water->onBeforeRender);
}

// Uses the fake clock directly; the sea's handed-in maps mean no loader is needed.
TEST(WaterFlowTest, TheOffsetsStayHalfACycleApartAndJumpBackWhereTheirMapWeighsNothing) {
  terravox_test::GameWorld world;
  auto water = std::make_shared<Water>(std::make_shared<engine::PlaneGeometry>(20, 20), seaOptions());
  water->flowSpeed = 0.03;
  // The vector is fetched once and read after each update, so the test expects updateFlow to
  // change this same vector in place.
  const auto config = uniform(*water, "config").vector4();
  // The first reading starts the flow clock.
  water->updateFlow();
  EXPECT_DOUBLE_EQ(config->x.toDouble(), 0);
  EXPECT_DOUBLE_EQ(config->y.toDouble(), 0.075);
  struct Step {
    int64_t milliseconds;
    double offset0;
    double offset1;
  };
  // At 0.03 a second offset0 passes half the cycle (0.075) after 2.5 s, and the whole cycle after 5 s.
  const Step steps[] = {
      {1000, 0.03, 0.105}, {1000, 0.06, 0.135}, {1000, 0.09, 0.015},  // offset1 wrapped: 0.09 + 0.075 - 0.15
      {1000, 0.12, 0.045}, {1000, 0.0, 0.075},                        // offset0 reached 0.15
      {500, 0.015, 0.09},
  };
  int64_t elapsed = 0;
  // Trace at 3000 ms: offset0 = 3 × 0.03 = 0.09, offset1 = 0.09 + 0.075 = 0.165, which is past the
  // 0.15 cycle and so becomes 0.015.
  for (const Step& step : steps) {
    elapsed += step.milliseconds;
    SCOPED_TRACE(std::to_string(elapsed) + " ms");
    world.advance(step.milliseconds);
    water->updateFlow();
    // The offsets are built by repeated floating-point sums, so they are compared with a small
    // tolerance rather than exactly.
    EXPECT_NEAR(config->x.toDouble(), step.offset0, 1e-12);
    EXPECT_NEAR(config->y.toDouble(), step.offset1, 1e-12);
  }
}

}  // namespace
}  // namespace terravox
