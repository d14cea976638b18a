// A text sprite drawn by the renderer on the headless context: the text must stand upright on screen.
#include <cmath>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/EventLoop.h"
#include "support/GLTest.h"
#include "support/Image.h"
#include "support/RunLoop.h"
#include "terravox/Sprite.h"
#include "terravox/Texture.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/scenes/Scene.h"

namespace terravox {
namespace {

using terravox_test::Image;

class TextSpriteGLTest : public terravox_test::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    renderer = std::make_unique<engine::WebGLRenderer>(gl(), platform::ValueMap{{"width", kSize}, {"height", kSize}});
  }
  void TearDown() override {
    renderer.reset();
    Texture::fontfamily.clear();
    GLTest::TearDown();
  }

  static constexpr int kSize = 128;
  platform::EventLoop loop;
  std::unique_ptr<engine::WebGLRenderer> renderer;
};

TEST_F(TextSpriteGLTest, ATextSpriteOfTShowsItsBarInTheTopQuarterOfTheView) {
  Texture::fontfamily = "NanumMyeongjo";
  const auto drawing = Sprite::makeTextSprite("T", 0xFFFFFFFF, 0, 200);
  ASSERT_TRUE(terravox_test::runLoopUntil(loop, [&] { return drawing.isReady(); }));
  const auto sprite = drawing.get();

  // The camera looks down -z from a distance at which the view is exactly as high as the sprite.
  constexpr double fov = 50;
  const double height = sprite->scale.y;
  auto camera = std::make_shared<engine::PerspectiveCamera>(fov, 1, 0.1, 1000);
  camera->position.set(0, 0, height / 2 / std::tan(fov / 2 * std::numbers::pi / 180));
  auto scene = std::make_shared<engine::Scene>();
  scene->add(sprite);
  auto target = std::make_shared<engine::WebGLRenderTarget>(kSize, kSize);
  renderer->setRenderTarget(target);
  renderer->render(scene, camera);
  const auto framebuffer = renderer->properties.get(*target).find("__webglFramebuffer")->asInt();
  const Image image = terravox_test::readPixels(static_cast<uint32_t>(framebuffer), 0, 0, kSize, kSize);
  EXPECT_EQ(drainErrors(), 0u);

  // The bar is the row with the most ink; rows are read bottom-up, so the top quarter is the highest rows.
  int barRow = -1;
  int barInk = 0;
  for (int y = 0; y < kSize; ++y) {
    int ink = 0;
    for (int x = 0; x < kSize; ++x) ink += image.pixel(x, y)[0] > 128 ? 1 : 0;
    if (ink > barInk) {
      barInk = ink;
      barRow = y;
    }
  }
  EXPECT_GE(barRow, kSize * 3 / 4) << "the bar is " << kSize - 1 - barRow << " rows from the top";
  // The stem hangs below it in the middle columns, so what was found is a T and not a stray line.
  int stem = 0;
  for (int y = 0; y < kSize / 2; ++y) {
    for (int x = kSize / 4; x < kSize * 3 / 4; ++x) stem += image.pixel(x, y)[0] > 128 ? 1 : 0;
  }
  EXPECT_GT(stem, 0);
  EXPECT_GT(barInk, kSize / 8);
  terravox_test::writePngOnFailure(image, "T");
}

}  // namespace
}  // namespace terravox
