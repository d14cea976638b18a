/*
 * Checks WebGLRenderTarget and WebGLCubeRenderTarget. A target owns a texture flagged as a
 * render-target texture, whose image record carries the size but no pixels. An options record
 * chooses the texture settings, the buffers and the sample count, and rejects values of the wrong
 * type. Disposing raises the target's dispose event and then the texture's. Resizing to a new size
 * disposes the target and resizes the image. A cube target's texture holds six references to one
 * image record.
 */
#include "terravox/engine/renderers/WebGLRenderTarget.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "terravox/engine/constants.h"
#include "terravox/engine/core/Event.h"
#include "terravox/engine/renderers/WebGLCubeRenderTarget.h"
#include "terravox/engine/textures/CubeTexture.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {
namespace {

TEST(WebGLRenderTarget, Defaults) {
  const WebGLRenderTarget target(640, 480);
  EXPECT_EQ(target.width, 640);
  EXPECT_EQ(target.height, 480);
  EXPECT_EQ(target.depth, 1);
  EXPECT_FALSE(target.isWebGLCubeRenderTarget);
  // By default the viewport and scissor cover the whole target.
  EXPECT_TRUE(target.viewport.equals(Vector4(0, 0, 640, 480)));
  EXPECT_TRUE(target.scissor.equals(Vector4(0, 0, 640, 480)));
  EXPECT_FALSE(target.scissorTest);
  EXPECT_TRUE(target.depthBuffer);
  EXPECT_FALSE(target.stencilBuffer);
  EXPECT_EQ(target.samples, 0);
  ASSERT_NE(target.options, nullptr);
  const Texture& texture = *target.texture;
  EXPECT_EQ(texture.className(), "Texture");
  EXPECT_TRUE(texture.isRenderTargetTexture);
  EXPECT_FALSE(texture.flipY);
  EXPECT_FALSE(texture.generateMipmaps);
  EXPECT_EQ(texture.minFilter, LinearFilter);
  // The image record carries the size only, with no pixel data.
  const auto image = texture.source()->image();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 640);
  EXPECT_EQ(image->height, 480);
  EXPECT_EQ(image->depth, 1);
  EXPECT_EQ(image->data, nullptr);
}

TEST(WebGLRenderTarget, OptionsChooseTheTextureAndBuffers) {
  // The string given for stencilBuffer is accepted without a throw, unlike the wrongly typed
  // values below.
  const auto options = std::make_shared<WebGLRenderTargetOptions>(platform::ValueMap{{"format", RGBAFormat},
                                                                                     {"type", FloatType},
                                                                                     {"minFilter", NearestFilter},
                                                                                     {"magFilter", NearestFilter},
                                                                                     {"wrapS", RepeatWrapping},
                                                                                     {"generateMipmaps", true},
                                                                                     {"depthBuffer", false},
                                                                                     {"samples", 4},
                                                                                     {"encoding", sRGBEncoding},
                                                                                     {"stencilBuffer", "ignored"}});
  const WebGLRenderTarget target(32, 16, options);
  EXPECT_EQ(target.options, options);
  EXPECT_EQ(target.samples, 4);
  EXPECT_FALSE(target.depthBuffer);
  EXPECT_EQ(target.texture->type, FloatType);
  EXPECT_EQ(target.texture->minFilter, NearestFilter);
  EXPECT_EQ(target.texture->magFilter, NearestFilter);
  EXPECT_EQ(target.texture->wrapS, RepeatWrapping);
  // Only wrapS was given, so wrapT stays at clamp-to-edge.
  EXPECT_EQ(target.texture->wrapT, ClampToEdgeWrapping);
  EXPECT_EQ(target.texture->encoding, sRGBEncoding);
  EXPECT_TRUE(target.texture->generateMipmaps);

  // A string format, an integer generateMipmaps and an integer depthTexture each throw
  // invalid_argument.
  EXPECT_THROW(WebGLRenderTargetOptions(platform::ValueMap{{"format", "rgba"}}), std::invalid_argument);
  EXPECT_THROW(WebGLRenderTargetOptions(platform::ValueMap{{"generateMipmaps", 1}}), std::invalid_argument);
  EXPECT_THROW(WebGLRenderTargetOptions(platform::ValueMap{{"depthTexture", 1}}), std::invalid_argument);

  const platform::ValueMap json = WebGLRenderTargetOptions().toJSON();
  // Default options serialise to these keys, in this order.
  EXPECT_EQ(json.keys(), (std::vector<std::string>{
                             "wrapS", "wrapT", "magFilter", "minFilter", "format", "type", "anisotropy", "depthBuffer",
                             "mapping", "stencilBuffer", "generateMipmaps", "depthTexture", "encoding",
                             "useMultisampleRenderToTexture", "ignoreDepth", "useRenderToTexture", "samples"}));
  EXPECT_EQ(json.at("stencilBuffer"), platform::Value(false));
  // With no sample count set, samples serialises as null rather than 0.
  EXPECT_TRUE(json.at("samples").isNull());
}

TEST(WebGLRenderTarget, DisposeRaisesThenDisposesTheTexture) {
  WebGLRenderTarget target(8, 8);
  std::vector<std::string> seen;
  // The event's target is the render target itself, not its texture.
  target.addEventListener("dispose", [&](Event& event) {
    EXPECT_EQ(event.target, &target);
    seen.push_back("target");
  });
  target.texture->addEventListener("dispose", [&](Event&) { seen.push_back("texture"); });
  target.dispose();
  // A second dispose raises both events again. In each round the target's listener runs before the
  // texture's.
  target.dispose();
  EXPECT_EQ(seen, (std::vector<std::string>{"target", "texture", "target", "texture"}));
}

TEST(WebGLRenderTarget, SetSize) {
  WebGLRenderTarget target(8, 8);
  int disposals = 0;
  target.addEventListener("dispose", [&](Event&) { ++disposals; });
  target.viewport.set(1, 1, 2, 2);
  // Resizing to the current size disposes nothing, but it still resets the viewport from (1,1,2,2)
  // to the full 8 by 8.
  target.setSize(8, 8);
  EXPECT_EQ(disposals, 0);
  EXPECT_TRUE(target.viewport.equals(Vector4(0, 0, 8, 8)));
  // A real size change disposes once, then resizes the texture's image and resets the scissor to
  // the new size.
  target.setSize(16, 4);
  EXPECT_EQ(disposals, 1);
  EXPECT_EQ(target.width, 16);
  EXPECT_EQ(target.texture->source()->image()->width, 16);
  EXPECT_EQ(target.texture->source()->image()->height, 4);
  EXPECT_TRUE(target.scissor.equals(Vector4(0, 0, 16, 4)));
}

TEST(WebGLCubeRenderTarget, SixFacesOfOneImage) {
  const WebGLCubeRenderTarget target(64);
  EXPECT_TRUE(target.isWebGLCubeRenderTarget);
  EXPECT_EQ(target.width, 64);
  EXPECT_EQ(target.height, 64);
  const std::shared_ptr<CubeTexture> cube = target.cubeTexture();
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(target.texture->className(), "CubeTexture");
  // All six faces reference the same image record, checked by pointer equality with face 0.
  ASSERT_EQ(cube->images().size(), 6u);
  for (const auto& image : cube->images()) {
    EXPECT_EQ(image, cube->images()[0]);
    EXPECT_EQ(image->width, 64);
    EXPECT_EQ(image->height, 64);
    EXPECT_EQ(image->data, nullptr);
  }
  EXPECT_TRUE(cube->isRenderTargetTexture);
  EXPECT_FALSE(cube->generateMipmaps);
  EXPECT_EQ(cube->minFilter, LinearFilter);
  EXPECT_FALSE(cube->flipY);

  // The generateMipmaps option overrides the default of no mipmaps for cube textures too.
  const WebGLCubeRenderTarget mipmapped(
      8, std::make_shared<WebGLRenderTargetOptions>(platform::ValueMap{{"generateMipmaps", true}}));
  EXPECT_TRUE(mipmapped.texture->generateMipmaps);
}

}  // namespace
}  // namespace terravox::engine
