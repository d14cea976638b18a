// A volumetric fire drawn by the renderer on the headless context: the flame lights pixels inside the screen
// rectangle of its box and nothing outside it.
#include "terravox/objects/VolumetricFire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/EventLoop.h"
#include "support/GLTest.h"
#include "support/Image.h"
#include "support/RunLoop.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/scenes/Scene.h"

namespace terravox {
namespace {

using terravox_test::Image;

class VolumetricFireGLTest : public terravox_test::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    VolumetricFire::reset();
    renderer = std::make_unique<engine::WebGLRenderer>(gl(), platform::ValueMap{{"width", kSize}, {"height", kSize}});
  }
  void TearDown() override {
    renderer.reset();
    VolumetricFire::reset();
    GLTest::TearDown();
  }

  static constexpr int kSize = 64;
  platform::EventLoop loop;
  std::unique_ptr<engine::WebGLRenderer> renderer;
};

TEST_F(VolumetricFireGLTest, AFireLightsPixelsWhereItStandsAndLeavesTheRestBlack) {
  auto camera = std::make_shared<engine::PerspectiveCamera>(50, 1, 0.1, 100);
  camera->position.set(0, 1, 8);
  camera->lookAt(engine::Vector3(0, 0, 0));
  auto fire = std::make_shared<VolumetricFire>(camera);
  const auto ready = fire->init();
  ASSERT_TRUE(terravox_test::runLoopUntil(loop, [&] { return ready.isReady(); }));
  ASSERT_FALSE(ready.hasError());

  auto scene = std::make_shared<engine::Scene>();
  const auto mesh = fire->mesh();
  mesh->position.set(-1.5, 0, 0);
  mesh->scale.set(0.8, 0.8, 0.8);
  scene->add(mesh);
  scene->updateMatrixWorld();
  camera->updateMatrixWorld();
  fire->update(0.04, 1.0);

  auto target = std::make_shared<engine::WebGLRenderTarget>(kSize, kSize);
  renderer->setRenderTarget(target);
  renderer->render(scene, camera);
  const auto framebuffer = renderer->properties.get(*target).find("__webglFramebuffer")->asInt();
  const Image image = terravox_test::readPixels(static_cast<uint32_t>(framebuffer), 0, 0, kSize, kSize);
  EXPECT_EQ(drainErrors(), 0u);

  // The screen rectangle of the box, from its eight corners projected by the camera.
  double left = std::numeric_limits<double>::infinity();
  double right = -left;
  double bottom = left;
  double top = -left;
  for (const auto& corner : VolumetricFire::posCorners) {
    engine::Vector3 point(corner);
    point.applyMatrix4(mesh->matrixWorld)
        .applyMatrix4(camera->matrixWorldInverse)
        .applyMatrix4(camera->projectionMatrix);
    left = std::min(left, (point.x * 0.5 + 0.5) * kSize);
    right = std::max(right, (point.x * 0.5 + 0.5) * kSize);
    bottom = std::min(bottom, (point.y * 0.5 + 0.5) * kSize);
    top = std::max(top, (point.y * 0.5 + 0.5) * kSize);
  }
  ASSERT_GT(left, 1);
  ASSERT_LT(right, kSize / 2) << "the fire stands in the left half";

  int lit = 0;
  int litOutside = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const auto pixel = image.pixel(x, y);
      const bool dark = pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0;
      // A pixel counts as outside when its whole square lies a pixel beyond the rectangle, so edge pixels that
      // the rasteriser may cover are never judged. Outside, nothing is drawn over the black clear, so exactly
      // black is expected.
      const bool outside = x + 1 < left - 1 || x > right + 1 || y + 1 < bottom - 1 || y > top + 1;
      if (outside && !dark) ++litOutside;
      if (!outside && !dark) ++lit;
    }
  }
  EXPECT_EQ(litOutside, 0);
  // The flame fills only part of its box (the profile fades out at its top and sides), but a good share of it.
  EXPECT_GT(lit, 20);
  terravox_test::writePngOnFailure(image, "fire");
}

}  // namespace
}  // namespace terravox
