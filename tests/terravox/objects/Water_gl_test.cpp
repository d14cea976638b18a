// A frame of the sea on the headless context: the floor below shows through the water with the water's colour
// added on top, and the water never shows in its own refraction image.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/Console.h"
#include "platform/EventLoop.h"
#include "support/GLTest.h"
#include "support/Image.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/geometries/PlaneGeometry.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/math/Color.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/scenes/Fog.h"
#include "terravox/engine/scenes/Scene.h"
#include "terravox/engine/textures/DataTexture.h"
#include "terravox/objects/Reflector.h"
#include "terravox/objects/Refractor.h"
#include "terravox/objects/Water.h"
#include "terravox_gl/native_array/Uint8Array.h"

namespace terravox {
namespace {

using terravox_test::Image;
using terravox_test::Rgba;

constexpr int kSize = 64;

// A flat normal map: every texel is the up normal, so the lookups are not bent.
std::shared_ptr<engine::DataTexture> flatNormalMap() {
  auto bytes = std::make_shared<terravox_gl::Uint8Array>(16);
  for (size_t i = 0; i < 16; i += 4) bytes->set({uint8_t{128}, uint8_t{128}, uint8_t{255}, uint8_t{255}}, i);
  auto texture = std::make_shared<engine::DataTexture>(bytes, 2, 2);
  texture->setNeedsUpdate(true);
  return texture;
}

// Whether the pixels within 2 of (x, y) are all plain white or all plain black: away from the squares' edges, which
// the multisampling softens and the linear filtering of the refraction image spreads by a pixel.
bool uniformAround(const Image& image, int x, int y) {
  const uint8_t shade = image.pixel(x, y)[0];
  if (shade != 0 && shade != 255) return false;
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      const int px = x + dx;
      const int py = y + dy;
      if (px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
      if (image.pixel(px, py)[0] != shade) return false;
    }
  }
  return true;
}

class WaterGLTest : public terravox_test::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    renderer = std::make_shared<engine::WebGLRenderer>(gl(), platform::ValueMap{{"width", kSize}, {"height", kSize}});
  }
  void TearDown() override {
    renderer.reset();
    GLTest::TearDown();
  }

  Image read(const engine::WebGLRenderTarget& target) {
    const auto framebuffer = renderer->properties.get(target).find("__webglFramebuffer")->asInt();
    return terravox_test::readPixels(static_cast<uint32_t>(framebuffer), 0, 0, target.width, target.height);
  }

  // A camera at x, y, z looking at the origin, where the water lies.
  static std::shared_ptr<engine::PerspectiveCamera> lookingDownFrom(double x, double y, double z) {
    auto camera = std::make_shared<engine::PerspectiveCamera>(50, 1, 0.1, 100);
    camera->position.set(x, y, z);
    camera->lookAt(engine::Vector3(0, 0, 0));
    camera->updateMatrixWorld();
    return camera;
  }

  // A level water of 20 x 20 at height 0, added to `scene`.
  static std::shared_ptr<Water> addWater(engine::Scene& scene, const platform::ValueMap& options) {
    auto water = std::make_shared<Water>(std::make_shared<engine::PlaneGeometry>(20, 20), options);
    water->rotation.setX(-std::numbers::pi / 2);
    scene.add(water);
    return water;
  }

  platform::EventLoop loop;
  std::shared_ptr<engine::WebGLRenderer> renderer;
};

TEST_F(WaterGLTest, TheSeaShowsTheChequeredFloorWithItsColourAddedOnTop) {
  auto scene = std::make_shared<engine::Scene>();
  int sceneRenders = 0;
  scene->onBeforeRender = [&](const platform::ValueMap&) { ++sceneRenders; };
  // A chequer of four white and black squares one unit below the water.
  for (int i = 0; i < 4; ++i) {
    auto material = std::make_shared<engine::MeshBasicMaterial>();
    const double shade = (i == 0 || i == 3) ? 1.0 : 0.0;
    material->color->setRGB(shade, shade, shade);
    auto square = std::make_shared<engine::Mesh>(std::make_shared<engine::PlaneGeometry>(10, 10), material);
    square->rotation.setX(-std::numbers::pi / 2);
    square->position.set(i % 2 == 0 ? -5 : 5, -1, i < 2 ? -5 : 5);
    scene->add(square);
  }
  auto camera = lookingDownFrom(0, 6, 1);

  auto page = std::make_shared<engine::WebGLRenderTarget>(kSize, kSize);
  renderer->setRenderTarget(page);
  renderer->render(scene, camera);
  const Image floor = read(*page);

  // The sea's options, but for the clip bias: the world's bias of 3 moves the refraction camera's near plane two
  // depth units past the far plane at the surface, which leaves nothing beyond the surface in the image.
  platform::ValueMap options{{"color", platform::Value(std::make_shared<engine::Color>(0.25, 0.3, 0.35))},
                             {"scale", 80},
                             {"flowDirection", platform::Value(std::make_shared<engine::Vector2>(0.1, 0.1))},
                             {"textureWidth", kSize},
                             {"textureHeight", kSize},
                             {"reflectivity", 0},
                             {"normalMap0", platform::Value(flatNormalMap())},
                             {"normalMap1", platform::Value(flatNormalMap())}};
  auto sea = addWater(*scene, options);
  sceneRenders = 0;
  renderer->setRenderTarget(page);
  renderer->render(scene, camera);
  const Image frame = read(*page);
  // The frame and the refraction pass only: the sea has no mirror.
  EXPECT_EQ(sceneRenders, 2);
  EXPECT_EQ(renderer->getRenderTarget(), page);

  // Where the floor is plainly white or black, the sea shows
  // colour + colour x floor. The refraction target is of the frame's size and seen from the same camera, so a
  // frame pixel reads the floor at the same pixel; half-float storage and 8-bit reading round by up to 2 levels.
  const double colour[3] = {0.25, 0.3, 0.35};
  int checked[2] = {0, 0};
  for (int y = 0; y < kSize; y += 3) {
    for (int x = 0; x < kSize; x += 3) {
      const Rgba under = floor.pixel(x, y);
      if (!uniformAround(floor, x, y)) continue;
      const double shade = under[0] / 255.0;
      Rgba expected{};
      for (int c = 0; c < 3; ++c)
        expected[c] = static_cast<uint8_t>(std::lround((colour[c] + colour[c] * shade) * 255));
      expected[3] = 255;
      EXPECT_TRUE(terravox_test::pixelNear(frame, x, y, expected, 3)) << "at " << x << ", " << y;
      ++checked[shade > 0 ? 1 : 0];
    }
  }
  EXPECT_GT(checked[0], 20);
  EXPECT_GT(checked[1], 20);
  terravox_test::writePngOnFailure(frame, "sea");

  // The refraction image is the floor alone: grey levels only, never the water's blue-green tint.
  const Image refraction = read(*sea->refractor->getRenderTarget());
  int tinted = 0;
  for (int y = 0; y < refraction.height; ++y) {
    for (int x = 0; x < refraction.width; ++x) {
      const Rgba texel = refraction.pixel(x, y);
      if (std::abs(texel[0] - texel[2]) > 3 || std::abs(texel[1] - texel[2]) > 3) ++tinted;
    }
  }
  EXPECT_EQ(tinted, 0);
  terravox_test::writePngOnFailure(refraction, "sea-refraction");
  EXPECT_EQ(drainErrors(), 0u);
}

TEST_F(WaterGLTest, AReflectingWaterWithAFlowMapInFogBuildsItsShaderAndRunsBothPasses) {
  auto scene = std::make_shared<engine::Scene>();
  scene->fog = std::make_shared<engine::Fog>(0x808080, 1, 1000);
  int sceneRenders = 0;
  scene->onBeforeRender = [&](const platform::ValueMap&) { ++sceneRenders; };
  auto camera = lookingDownFrom(0, 6, 1);
  platform::ValueMap options{{"color", 0x336699},
                             {"reflectivity", 0.5},
                             {"textureWidth", 32},
                             {"textureHeight", 32},
                             {"flowMap", platform::Value(flatNormalMap())},
                             {"normalMap0", platform::Value(flatNormalMap())},
                             {"normalMap1", platform::Value(flatNormalMap())}};
  auto water = addWater(*scene, options);
  auto page = std::make_shared<engine::WebGLRenderTarget>(kSize, kSize);
  renderer->setRenderTarget(page);
  platform::Console::Capture capture;
  renderer->render(scene, camera);
  // The frame, the mirror pass and the refraction pass; a shader that failed to build would have been reported.
  EXPECT_EQ(sceneRenders, 3);
  EXPECT_EQ(capture.text(), "");
  EXPECT_TRUE(water->visible);
  EXPECT_EQ(drainErrors(), 0u);
}

// A warm-up pass draws the water's mirror and refraction passes into the renderer's small stand-ins: it readies
// their combinations, so the shown frames draw nothing new, while the water's own images keep what the last shown
// frame drew, at their own size.
TEST_F(WaterGLTest, AWarmUpPassReadiesTheWaterPassesAndLeavesTheirImagesToTheShownFrames) {
  constexpr int kImageSize = 32;
  auto scene = std::make_shared<engine::Scene>();
  const auto square = [&](double shade, const engine::Vector3& at, double size) {
    auto material = std::make_shared<engine::MeshBasicMaterial>();
    material->color->setRGB(shade, shade, shade);
    material->side = engine::DoubleSide;
    auto mesh = std::make_shared<engine::Mesh>(std::make_shared<engine::PlaneGeometry>(size, size), material);
    mesh->rotation.setX(-std::numbers::pi / 2);
    mesh->position.copy(at);
    scene->add(mesh);
  };
  // A floor of a white and a black half below the water, seen through it, and a grey square above, seen in it.
  square(1, engine::Vector3(-5, -1, 0), 10);
  square(0, engine::Vector3(5, -1, 0), 10);
  square(0.5, engine::Vector3(1, 2, -1), 2);
  auto camera = lookingDownFrom(0, 6, 4);
  platform::ValueMap options{{"reflectivity", 0.5},
                             {"textureWidth", kImageSize},
                             {"textureHeight", kImageSize},
                             {"normalMap0", platform::Value(flatNormalMap())},
                             {"normalMap1", platform::Value(flatNormalMap())}};
  auto water = addWater(*scene, options);
  auto page = std::make_shared<engine::WebGLRenderTarget>(kSize, kSize);
  renderer->setRenderTarget(page);
  const std::shared_ptr<engine::WebGLRenderTarget> images[] = {water->reflector->getRenderTarget(),
                                                               water->refractor->getRenderTarget()};

  // The page, the mirror and the refraction formats: everything the frame draws is readied.
  const engine::WebGLRenderer::WarmUp first = renderer->warmUp(scene, camera, 60000);
  EXPECT_EQ(first.pending, 0);
  EXPECT_GT(first.drawn, 0);
  renderer->render(scene, camera);
  EXPECT_EQ(renderer->firstDraws(), 0);
  const Image mirror = read(*images[0]);
  const Image refraction = read(*images[1]);

  // A new material below the water: new in the frame's draws and in the refraction's.
  square(0.25, engine::Vector3(0, -0.5, 2), 1);
  const engine::WebGLRenderer::WarmUp second = renderer->warmUp(scene, camera, 60000);
  EXPECT_EQ(second.drawn, 2);
  EXPECT_EQ(second.pending, 0);
  EXPECT_EQ(renderer->getRenderTarget(), page);
  for (const auto& image : images) {
    EXPECT_EQ(image->width, kImageSize);
    EXPECT_EQ(image->height, kImageSize);
  }
  EXPECT_TRUE(read(*images[0]).rgba == mirror.rgba) << "the mirror image changed";
  EXPECT_TRUE(read(*images[1]).rgba == refraction.rgba) << "the refraction image changed";

  renderer->render(scene, camera);
  EXPECT_EQ(renderer->firstDraws(), 0);
  const Image shown = read(*page);
  EXPECT_TRUE(read(*images[1]).rgba != refraction.rgba) << "the shown frame draws the new square into the refraction";
  renderer->render(scene, camera);
  EXPECT_TRUE(read(*page).rgba == shown.rgba) << "the next frame differs";
  terravox_test::writePngOnFailure(shown, "sea-after-warm-up");
  EXPECT_EQ(drainErrors(), 0u);
}

}  // namespace
}  // namespace terravox
