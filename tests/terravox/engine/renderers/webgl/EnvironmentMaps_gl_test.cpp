// The environment-map conversions drawing real pixels on the headless context: an equirectangular image painted
// onto cube faces, a prefiltered chain of a constant environment, materials reflecting it, and conversions that
// start in the middle of another frame.
// The test's own GL calls (reading cube faces and the chain through a scratch framebuffer) come straight from
// the system's libOpenGL.
#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/GLTest.h"
#include "support/Image.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/extras/PMREMGenerator.h"
#include "terravox/engine/geometries/PlaneGeometry.h"
#include "terravox/engine/geometries/SphereGeometry.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/scenes/Scene.h"
#include "terravox/engine/textures/ImageElement.h"
#include "terravox/engine/textures/Texture.h"
#include "terravox_gl/native_array/Uint8Array.h"

namespace terravox::engine {
namespace {

using terravox_test::Image;
using terravox_test::pixelNear;
using terravox_test::Rgba;

// An equirectangular texture (mapping 303) whose rows below the middle (v < 0.5) have one colour and the rest
// another; rows are uploaded in memory order, so row 0 is v = 0.
std::shared_ptr<Texture> equirect(int width, int height, Rgba below, Rgba above) {
  auto pixels = std::make_shared<terravox_gl::Uint8Array>(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const Rgba& colour = 2 * y < height ? below : above;
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 4; ++c) (*pixels)[(static_cast<size_t>(y) * width + x) * 4 + c] = colour[c];
    }
  }
  auto texture = std::make_shared<Texture>(std::make_shared<ImageElement>(pixels, width, height));
  texture->mapping = 303;
  texture->generateMipmaps = false;
  texture->minFilter = 1006;
  texture->setNeedsUpdate(true);
  return texture;
}

// A framebuffer of the test's own over one image of a GL texture, for reading what the renderer drew into it.
class ScratchFramebuffer {
 public:
  ScratchFramebuffer(uint32_t texture, GLenum target) {
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture, 0);
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  ~ScratchFramebuffer() { glDeleteFramebuffers(1, &framebuffer_); }
  ScratchFramebuffer(const ScratchFramebuffer&) = delete;
  ScratchFramebuffer& operator=(const ScratchFramebuffer&) = delete;

  bool complete() const { return complete_; }
  Image read(int width, int height) const { return terravox_test::readPixels(framebuffer_, 0, 0, width, height); }

 private:
  GLuint framebuffer_ = 0;
  bool complete_ = false;
};

class EnvironmentMapsGLTest : public terravox_test::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    renderer = std::make_unique<WebGLRenderer>(gl(), platform::ValueMap{{"width", 64}, {"height", 64}});
    camera->position.set(0, 0, 3);
  }
  void TearDown() override {
    renderer.reset();
    GLTest::TearDown();
  }

  uint32_t glTexture(const Texture& texture) {
    return static_cast<uint32_t>(renderer->properties.get(texture).find("__webglTexture")->asInt());
  }
  Image read(const RenderTarget& target) {
    const auto framebuffer = renderer->properties.get(target).find("__webglFramebuffer")->asInt();
    return terravox_test::readPixels(static_cast<uint32_t>(framebuffer), 0, 0, target.width, target.height);
  }

  std::unique_ptr<WebGLRenderer> renderer;
  std::shared_ptr<Scene> scene = std::make_shared<Scene>();
  std::shared_ptr<PerspectiveCamera> camera = std::make_shared<PerspectiveCamera>(50, 1, 0.1, 100);
};

TEST_F(EnvironmentMapsGLTest, TheUpperHalfOfAnEquirectangularImageFillsTheUpFaceAndTheLowerHalfTheDownFace) {
  const Rgba red = {255, 0, 0, 255};
  const Rgba blue = {0, 0, 255, 255};
  auto source = equirect(64, 32, blue, red);
  const auto cube = renderer->cubemaps.get(source);
  ASSERT_NE(cube, nullptr);
  ASSERT_EQ(drainErrors(), 0u);

  struct Face {
    const char* name;
    GLenum target;
    Rgba colour;
  };
  // Sideways faces see the horizon, where the two halves meet; only their upper and lower edges are certain.
  const Face faces[] = {{"+Y", GL_TEXTURE_CUBE_MAP_POSITIVE_Y, red}, {"-Y", GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, blue}};
  for (const Face& face : faces) {
    SCOPED_TRACE(face.name);
    ScratchFramebuffer framebuffer(glTexture(*cube), face.target);
    ASSERT_TRUE(framebuffer.complete());
    const Image image = framebuffer.read(16, 16);
    // Linear filtering at the image's edge rows mixes in at most a little of the other half.
    for (const auto& [x, y] : {std::pair{8, 8}, {1, 1}, {14, 1}, {1, 14}, {14, 14}}) {
      EXPECT_TRUE(pixelNear(image, x, y, face.colour, 8));
    }
    terravox_test::writePngOnFailure(image, face.name);
  }
  EXPECT_EQ(drainErrors(), 0u);
}

TEST_F(EnvironmentMapsGLTest, AConstantEnvironmentStaysThatColourInEveryLevelOfThePrefilteredChain) {
  const Rgba colour = {51, 153, 102, 255};
  auto source = equirect(256, 128, colour, colour);
  const auto chain = renderer->cubeuvmaps.get(source);
  ASSERT_NE(chain, nullptr);
  ASSERT_EQ(drainErrors(), 0u);
  const PMREMGenerator& generator = *renderer->cubeuvmaps.generator();
  ASSERT_EQ(generator.lodMax(), 6);
  const int cubeSize = generator.cubeSize();

  ScratchFramebuffer framebuffer(glTexture(*chain), GL_TEXTURE_2D);
  ASSERT_TRUE(framebuffer.complete());
  const Image image = framebuffer.read(3 * 112, 4 * cubeSize);
  const int levels = static_cast<int>(generator.sizeLods().size());
  for (int level = 0; level < levels; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const int s = generator.sizeLods()[static_cast<size_t>(level)];
    const int k = level > generator.lodMax() - 4 ? level - generator.lodMax() + 4 : 0;
    const int x0 = 3 * s * k;
    const int y0 = 4 * (cubeSize - s);
    // Every texel of the level's rectangle, face borders included: a blur of a constant is that constant, and a
    // read from the wrong place of the layout would bring in the black around the levels. Half floats carry the
    // colour to well within 2/255.
    int wrong = 0;
    for (int y = y0; y < y0 + 2 * s; ++y) {
      for (int x = x0; x < x0 + 3 * s; ++x) wrong += pixelNear(image, x, y, colour, 2) ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(pixelNear(image, x0 + s / 2, y0 + s / 2, colour, 2));
  }
  terravox_test::writePngOnFailure(image, "chain");
  EXPECT_EQ(drainErrors(), 0u);
}

TEST_F(EnvironmentMapsGLTest, ConversionsStartedInsideAFrameLeaveTheOuterFrameRight) {
  scene->background = std::make_shared<Color>(0, 0, 1);
  auto red = std::make_shared<MeshBasicMaterial>();
  red->color->setRGB(1, 0, 0);
  auto left = std::make_shared<Mesh>(std::make_shared<PlaneGeometry>(1, 1), red);
  left->position.x = -0.7;
  scene->add(left);

  // Drawing these two converts their maps: to a cube for the basic material, to a prefiltered chain for the
  // standard one, each as render calls nested in this frame's draw.
  auto reflective = std::make_shared<MeshBasicMaterial>();
  reflective->setEnvMap(equirect(64, 32, {0, 255, 0, 255}, {0, 255, 0, 255}));
  auto standard = std::make_shared<MeshStandardMaterial>();
  standard->setEnvMap(equirect(64, 32, {0, 255, 0, 255}, {0, 255, 0, 255}));
  for (const auto& [material, y] : {std::pair<std::shared_ptr<Material>, double>{reflective, 0.6}, {standard, -0.6}}) {
    auto mesh = std::make_shared<Mesh>(std::make_shared<PlaneGeometry>(0.5, 0.5), material);
    mesh->position.set(0.7, y, 0);
    scene->add(mesh);
  }

  auto target = std::make_shared<WebGLRenderTarget>(64, 64);
  renderer->setRenderTarget(target);
  renderer->render(scene, camera);
  ASSERT_NE(renderer->cubeuvmaps.generator(), nullptr) << "the standard material's map was prefiltered";
  EXPECT_EQ(renderer->getRenderTarget(), target);
  const Image image = read(*target);
  EXPECT_TRUE(pixelNear(image, 19, 32, {255, 0, 0, 255}, 1));
  for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {32, 32}}) {
    EXPECT_TRUE(pixelNear(image, x, y, {0, 0, 255, 255}, 1));
  }
  terravox_test::writePngOnFailure(image, "outer");

  // The next frame draws the same without converting again.
  renderer->render(scene, camera);
  const Image again = read(*target);
  EXPECT_EQ(again.rgba, image.rgba);
  EXPECT_EQ(drainErrors(), 0u);
}

TEST_F(EnvironmentMapsGLTest, AWhiteMetalSphereReflectsTheHueOfAConstantEnvironment) {
  const Rgba colour = {51, 153, 102, 255};
  const auto environment = equirect(256, 128, colour, colour);
  auto target = std::make_shared<WebGLRenderTarget>(64, 64);
  struct Case {
    double roughness;
    int tolerance;
  };
  // A perfect mirror returns the environment as it is; a rough metal returns a blur of it, the same hue at a
  // brightness the lighting model decides.
  for (const Case& c : {Case{0.0, 10}, Case{1.0, -1}}) {
    SCOPED_TRACE(c.roughness);
    auto sphereScene = std::make_shared<Scene>();
    auto material = std::make_shared<MeshStandardMaterial>();
    material->metalness = 1;
    material->roughness = c.roughness;
    material->setEnvMap(environment);
    sphereScene->add(std::make_shared<Mesh>(std::make_shared<SphereGeometry>(1, 32, 16), material));
    renderer->setRenderTarget(target);
    renderer->render(sphereScene, camera);
    const Image image = read(*target);
    const Rgba centre = image.pixel(32, 32);
    if (c.tolerance >= 0) {
      EXPECT_TRUE(pixelNear(image, 32, 32, colour, c.tolerance));
    } else {
      // Same hue: green brightest, then blue, then red, in about the source's ratios.
      EXPECT_GT(centre[1], centre[2]);
      EXPECT_GT(centre[2], centre[0]);
      EXPECT_GT(centre[1], 30);
      EXPECT_NEAR(double(centre[0]) / centre[1], 51.0 / 153, 0.1);
      EXPECT_NEAR(double(centre[2]) / centre[1], 102.0 / 153, 0.1);
    }
    terravox_test::writePngOnFailure(image, "roughness " + std::to_string(c.roughness));
  }
  EXPECT_EQ(drainErrors(), 0u);
}

}  // namespace
}  // namespace terravox::engine
