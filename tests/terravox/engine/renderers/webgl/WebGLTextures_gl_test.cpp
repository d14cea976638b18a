// The test's own GL calls (the reference) come straight from the system's libOpenGL.
#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "support/GLTest.h"
#include "support/Image.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/renderers/WebGLCubeRenderTarget.h"
#include "terravox/engine/renderers/WebGLMultisampleRenderTarget.h"
#include "terravox/engine/renderers/webgl/WebGLCapabilities.h"
#include "terravox/engine/renderers/webgl/WebGLExtensions.h"
#include "terravox/engine/renderers/webgl/WebGLInfo.h"
#include "terravox/engine/renderers/webgl/WebGLProperties.h"
#include "terravox/engine/renderers/webgl/WebGLState.h"
#include "terravox/engine/renderers/webgl/WebGLTextures.h"
#include "terravox/engine/renderers/webgl/WebGLUtils.h"
#include "terravox/engine/textures/ImageElement.h"
#include "terravox/engine/textures/Texture.h"
#include "terravox_gl/native_array/Uint8Array.h"

namespace terravox::engine {
namespace {

using terravox_test::Image;
using terravox_test::pixelNear;
using terravox_test::Rgba;
using terravox_test::writePngOnFailure;

// The renderer's managers on the headless context, made as the renderer makes them.
class WebGLManagersGLTest : public terravox_test::GLTest {
 protected:
  // Order matters: extensions are made before capabilities but initialised with them afterwards,
  // and WebGLTextures is built last because it takes every other manager.
  void SetUp() override {
    GLTest::SetUp();
    extensions = std::make_unique<WebGLExtensions>(gl());
    capabilities = std::make_unique<WebGLCapabilities>(gl(), *extensions, platform::ValueMap{});
    extensions->init(*capabilities);
    state = std::make_unique<WebGLState>(gl(), *capabilities);
    utils = std::make_unique<WebGLUtils>(gl(), *extensions, *capabilities);
    info = std::make_unique<WebGLInfo>(gl());
    textures = std::make_unique<WebGLTextures>(gl(), *extensions, *state, properties, *capabilities, *utils, *info);
  }

  // The two placeholders were made by the state's constructor on this context; they are deleted
  // here through the system GL before the base teardown.
  void TearDown() override {
    const uint32_t placeholders[] = {state->emptyTexture(GL_TEXTURE_2D), state->emptyTexture(GL_TEXTURE_CUBE_MAP)};
    glDeleteTextures(2, placeholders);
    GLTest::TearDown();
  }

  // The pixels of level 0 of a GL texture, read through a framebuffer of the test's own.
  static Image readTexture(uint32_t texture, int width, int height) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    Image image = terravox_test::readPixels(framebuffer, 0, 0, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return image;
  }

  // Binds the framebuffer only to check it, then binds 0 again.
  static GLenum framebufferStatus(uint32_t framebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return status;
  }

  // An image whose every byte differs from its neighbours: pixel i holds (4i + 1, 4i + 2, 4i + 3, 4i + 4) * 7.
  static std::shared_ptr<ImageElement> patternImage(int width, int height) {
    const auto count = static_cast<size_t>(width * height * 4);
    auto data = std::make_shared<terravox_gl::Uint8Array>(count);
    for (size_t i = 0; i < count; ++i) (*data)[i] = static_cast<uint8_t>((i + 1) * 7);
    return std::make_shared<ImageElement>(data, width, height);
  }

  // i is the index of the pixel's first byte, so the expected channels repeat the formula of
  // patternImage: pixel (1, 0) of a 2 x 2 image starts at byte 4, giving 35, 42, 49, 56.
  static void expectPattern(const Image& image) {
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const auto i = static_cast<size_t>((y * image.width + x) * 4);
        const Rgba expected = {static_cast<uint8_t>((i + 1) * 7), static_cast<uint8_t>((i + 2) * 7),
                               static_cast<uint8_t>((i + 3) * 7), static_cast<uint8_t>((i + 4) * 7)};
        // Uploaded bytes come back unchanged: no tolerance.
        EXPECT_TRUE(pixelNear(image, x, y, expected)) << "pixel " << x << ", " << y;
      }
    }
    // Only written if a check failed.
    writePngOnFailure(image, "texture");
  }

  // Destroyed in reverse order, so textures goes before everything it refers to; properties is a
  // plain member passed to it by reference.
  std::unique_ptr<WebGLExtensions> extensions;
  std::unique_ptr<WebGLCapabilities> capabilities;
  std::unique_ptr<WebGLState> state;
  WebGLProperties properties;
  std::unique_ptr<WebGLUtils> utils;
  std::unique_ptr<WebGLInfo> info;
  std::unique_ptr<WebGLTextures> textures;
};

// These values come from the state's constructor in SetUp; no GL error means every call it sent
// was accepted.
TEST_F(WebGLManagersGLTest, TheStateCacheStartsWithDepthTestAndCullingOnAndBlendingOff) {
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  GLint depthFunction = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
  EXPECT_EQ(depthFunction, GL_LEQUAL);
  EXPECT_EQ(gl().getError(), 0);
}

// Flagging the texture makes setTexture2D upload it on unit 0; glTexture then gives the GL name to
// read back.
TEST_F(WebGLManagersGLTest, AnUploadedTextureReadsBackByteForByteAndAReplacedImageToo) {
  const auto texture = std::make_shared<Texture>(patternImage(2, 2));
  texture->setNeedsUpdate(true);
  textures->setTexture2D(*texture, 0);
  EXPECT_EQ(gl().getError(), 0);
  const std::optional<uint32_t> first = textures->glTexture(*texture);
  ASSERT_TRUE(first);
  expectPattern(readTexture(*first, 2, 2));

  // A larger image needs new storage: the flagged texture moves to a new GL texture with the new pixels.
  texture->source()->data = patternImage(4, 4);
  texture->setNeedsUpdate(true);
  textures->setTexture2D(*texture, 0);
  EXPECT_EQ(gl().getError(), 0);
  const std::optional<uint32_t> second = textures->glTexture(*texture);
  ASSERT_TRUE(second);
  expectPattern(readTexture(*second, 4, 4));
  // Still one texture counted after the replacement, so the 2 x 2 one is no longer counted.
  EXPECT_EQ(info->memory.textures, 1);

  // Disposing deletes the GL texture.
  texture->dispose();
  EXPECT_FALSE(glIsTexture(*second));
  EXPECT_EQ(gl().getError(), 0);
}

// Setup makes a resolve framebuffer, a multisampled framebuffer and its colour renderbuffer, and
// stores their names in the target's properties under these keys.
TEST_F(WebGLManagersGLTest, AMultisampleTargetIsCompleteAndResolvesIntoItsTexture) {
  WebGLMultisampleRenderTarget target(64, 64);
  textures->setupRenderTarget(target);
  EXPECT_EQ(gl().getError(), 0);

  const RendererPropertyMap& objects = properties.get(target);
  const auto framebuffer = static_cast<uint32_t>(objects.at("__webglFramebuffer").asInt());
  const auto multisampled = static_cast<uint32_t>(objects.at("__webglMultisampledFramebuffer").asInt());
  const auto colorRenderbuffer = static_cast<uint32_t>(objects.at("__webglColorRenderbuffer").asInt());
  EXPECT_EQ(framebufferStatus(framebuffer), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  EXPECT_EQ(framebufferStatus(multisampled), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  GLint samples = 0;
  glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer);
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  // The driver caps the sample count: with a limit of 8 the renderbuffer has 4, with a limit of 2
  // it has 2.
  EXPECT_EQ(samples, std::min(4, maxSamples));

  // The clear goes through the state cache, which sets its colour and viewport, into the
  // multisampled framebuffer; the update then resolves it into the framebuffer read below.
  state->bindFramebuffer(GL_FRAMEBUFFER, multisampled);
  state->viewport(target.viewport);
  state->colorBuffer.setClear(1, 0, 0, 1);
  gl().clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  textures->updateMultisampleRenderTarget(target);
  EXPECT_EQ(gl().getError(), 0);

  const Image resolved = terravox_test::readPixels(framebuffer, 0, 0, 64, 64);
  // A uniform clear resolves to exactly the cleared colour.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{63, 63}, std::pair{31, 17}}) {
    EXPECT_TRUE(pixelNear(resolved, x, y, {255, 0, 0, 255})) << "pixel " << x << ", " << y;
  }
  writePngOnFailure(resolved, "resolved");

  // Disposing deletes all three GL objects and brings the texture count to zero.
  target.dispose();
  EXPECT_FALSE(glIsFramebuffer(framebuffer));
  EXPECT_FALSE(glIsFramebuffer(multisampled));
  EXPECT_FALSE(glIsRenderbuffer(colorRenderbuffer));
  EXPECT_EQ(info->memory.textures, 0);
  EXPECT_EQ(gl().getError(), 0);
}

// A cube target keeps a list of six framebuffer names, one per face, and each must be complete.
TEST_F(WebGLManagersGLTest, EveryFaceOfACubeTargetIsACompleteFramebuffer) {
  WebGLCubeRenderTarget target(16);
  textures->setupRenderTarget(target);
  EXPECT_EQ(gl().getError(), 0);
  const platform::ValueList& framebuffers = properties.get(target).at("__webglFramebuffer").asList();
  ASSERT_EQ(framebuffers.size(), 6u);
  for (const platform::Value& framebuffer : framebuffers) {
    EXPECT_EQ(framebufferStatus(static_cast<uint32_t>(framebuffer.asInt())),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  }
  target.dispose();
  EXPECT_EQ(gl().getError(), 0);
}

}  // namespace
}  // namespace terravox::engine
