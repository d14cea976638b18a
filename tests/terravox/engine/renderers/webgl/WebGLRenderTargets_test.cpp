/*
 * Checks how WebGLTextures sets up, resolves, mipmaps and disposes render targets on a gl that
 * records every call as text. Most checks compare exact call strings or counts of call names.
 * setupRenderTarget creates the texture, framebuffers and renderbuffers and adds to
 * info.memory.textures, updateMultisampleRenderTarget blits from the multisampled framebuffer into
 * the texture's framebuffer, and dispose deletes those objects and their property entries. Handles
 * in the expected strings are the numbers the recorder gave out for each kind.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/WebGLManagers.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/renderers/WebGLCubeRenderTarget.h"
#include "terravox/engine/renderers/WebGLMultisampleRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/renderers/webgl/WebGLTextures.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {
namespace {

using Calls = std::vector<std::string>;
using Managers = terravox_test::WebGLManagers;

constexpr int kMaxSamples = 36183;

// The keys used across the tests are format, samples, encoding, depthBuffer, generateMipmaps,
// minFilter and type.
std::shared_ptr<WebGLRenderTargetOptions> optionsOf(platform::ValueMap map) {
  return std::make_shared<WebGLRenderTargetOptions>(std::move(map));
}

// For a multisample target this comes to 6: 1 texture, 2 framebuffers and 3 renderbuffers.
size_t objectsMade(const Managers& m) {
  return m.gl.count("createTexture") + m.gl.count("createFramebuffer") + m.gl.count("createRenderbuffer");
}

// After a full dispose this should equal what objectsMade counted for the same target.
size_t objectsDeleted(const Managers& m) {
  return m.gl.count("deleteTexture") + m.gl.count("deleteFramebuffer") + m.gl.count("deleteRenderbuffer");
}

TEST(WebGLRenderTargetsTest, TheGameTargetGetsFourSampleBuffersAndASingleSampleDepthBuffer) {
  Managers m({{kMaxSamples, 8}});
  WebGLMultisampleRenderTarget target(1440, 900, optionsOf({{"format", RGBAFormat}}));
  m.textures.setupRenderTarget(target);
  // Framebuffer 2 gets renderbuffers 1 and 2 with 4 samples each at 1440×900. Texture 3 then
  // receives its parameters and an empty image and is attached to framebuffer 1. Last,
  // renderbuffer 3, stored without samples, is attached to framebuffer 1 as the single-sample
  // depth buffer the test's name speaks of.
  const Calls expected = {
      "createTexture()",
      "createFramebuffer()",
      "createFramebuffer()",
      "createRenderbuffer()",
      "bindRenderbuffer(36161, 1)",
      "renderbufferStorageMultisample(36161, 4, 32856, 1440, 900)",
      "bindFramebuffer(36160, 2)",
      "framebufferRenderbuffer(36160, 36064, 36161, 1)",
      "bindRenderbuffer(36161, 0)",
      "createRenderbuffer()",
      "bindRenderbuffer(36161, 2)",
      "renderbufferStorageMultisample(36161, 4, 33190, 1440, 900)",
      "framebufferRenderbuffer(36160, 36096, 36161, 2)",
      "bindRenderbuffer(36161, 0)",
      "bindFramebuffer(36160, 0)",
      "activeTexture(34015)",
      "bindTexture(3553, 3)",
      "texParameteri(3553, 10242, 33071)",
      "texParameteri(3553, 10243, 33071)",
      "texParameteri(3553, 10240, 9729)",
      "texParameteri(3553, 10241, 9729)",
      "texImage2D(3553, 0, 32856, 1440, 900, 0, 6408, 5121, null)",
      "bindFramebuffer(36160, 1)",
      "framebufferTexture2D(36160, 36064, 3553, 3, 0)",
      "bindFramebuffer(36160, 0)",
      "bindTexture(3553, 1)",
      "bindFramebuffer(36160, 1)",
      "createRenderbuffer()",
      "bindRenderbuffer(36161, 3)",
      "renderbufferStorage(36161, 33190, 1440, 900)",
      "framebufferRenderbuffer(36160, 36096, 36161, 3)",
      "bindRenderbuffer(36161, 0)",
      "bindFramebuffer(36160, 0)",
  };
  EXPECT_EQ(m.gl.callTexts(), expected);
  // The count is 1 texture, 2 framebuffers and 3 renderbuffers.
  EXPECT_EQ(objectsMade(m), 6u);
  EXPECT_EQ(m.info.memory.textures, 1);
  // glTexture must return the handle attached to framebuffer 1 in the list above.
  EXPECT_EQ(m.textures.glTexture(*target.texture), 3u);
}

TEST(WebGLRenderTargetsTest, SamplesAreLimitedByTheGPU) {
  const struct {
    int maxSamples;
    int64_t samples;
    int expected;
  } cases[] = {{8, 4, 4}, {2, 4, 2}, {4, 16, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "MAX_SAMPLES " << c.maxSamples << ", samples " << c.samples);
    Managers m({{kMaxSamples, c.maxSamples}});
    WebGLRenderTarget target(64, 64, optionsOf({{"samples", c.samples}}));
    EXPECT_EQ(m.textures.getRenderTargetSamples(target), c.expected);
    m.textures.setupRenderTarget(target);
    const std::string samples = std::to_string(c.expected);
    // Both multisampled storage calls must use the clamped count.
    EXPECT_EQ(m.gl.callTexts("renderbufferStorageMultisample"),
              (Calls{"renderbufferStorageMultisample(36161, " + samples + ", 32856, 64, 64)",
                     "renderbufferStorageMultisample(36161, " + samples + ", 33190, 64, 64)"}));
  }
}

TEST(WebGLRenderTargetsTest, AnSRGBTargetGetsSRGBColourBuffers) {
  Managers m;
  // sRGB encoding turns the format argument from 32856 into 35907, both in the renderbuffer
  // storage and in texImage2D.
  WebGLMultisampleRenderTarget target(8, 8, optionsOf({{"encoding", sRGBEncoding}}));
  m.textures.setupRenderTarget(target);
  EXPECT_EQ(m.gl.callTexts("renderbufferStorageMultisample")[0],
            "renderbufferStorageMultisample(36161, 4, 35907, 8, 8)");
  EXPECT_EQ(m.gl.callTexts("texImage2D"), (Calls{"texImage2D(3553, 0, 35907, 8, 8, 0, 6408, 5121, null)"}));
}

TEST(WebGLRenderTargetsTest, APlainTargetWithoutDepthHasATextureAndAFramebufferOnly) {
  Managers m;
  // With depthBuffer false no renderbuffer is made at all.
  WebGLRenderTarget target(32, 16, optionsOf({{"depthBuffer", false}}));
  m.textures.setupRenderTarget(target);
  EXPECT_EQ(m.gl.count("createTexture"), 1u);
  EXPECT_EQ(m.gl.count("createFramebuffer"), 1u);
  EXPECT_EQ(m.gl.count("createRenderbuffer"), 0u);

  m.gl.clearCalls();
  // A target without samples has nothing to resolve, so no call is sent.
  m.textures.updateMultisampleRenderTarget(target);
  EXPECT_EQ(m.gl.callTexts(), Calls{});

  target.dispose();
  // The texture and its one framebuffer go, and the texture count drops back to 0.
  EXPECT_EQ(m.gl.callTexts(), (Calls{"deleteTexture(3)", "deleteFramebuffer(1)"}));
  EXPECT_EQ(m.info.memory.textures, 0);
}

TEST(WebGLRenderTargetsTest, TheResolveBlitsColourAndLeavesTheMultisampledFramebufferForDrawing) {
  Managers m;
  WebGLMultisampleRenderTarget target(1440, 900);
  m.textures.setupRenderTarget(target);
  m.gl.clearCalls();
  m.textures.updateMultisampleRenderTarget(target);
  // The resolve binds framebuffer 2 for reading and 1 for drawing, invalidates one attachment on
  // both, and blits. It then binds 0 and 2 so drawing continues into the multisampled framebuffer.
  // The next test shows that the invalidates and this blit mask depend on __ignoreDepthValues.
  const Calls expected = {
      "bindFramebuffer(36008, 2)",
      "bindFramebuffer(36009, 1)",
      "invalidateFramebuffer(36008, [36096])",
      "invalidateFramebuffer(36009, [36096])",
      "blitFramebuffer(0, 0, 1440, 900, 0, 0, 1440, 900, 16384, 9728)",
      "bindFramebuffer(36008, 0)",
      "bindFramebuffer(36009, 2)",
  };
  EXPECT_EQ(m.gl.callTexts(), expected);
}

TEST(WebGLRenderTargetsTest, ATargetThatKeepsDepthValuesResolvesDepthToo) {
  Managers m;
  WebGLMultisampleRenderTarget target(16, 16);
  m.textures.setupRenderTarget(target);
  // Once this property is false, the invalidates disappear and the blit mask grows from 16384 to
  // 16640.
  m.properties.get(target).set("__ignoreDepthValues", false);
  m.gl.clearCalls();
  m.textures.updateMultisampleRenderTarget(target);
  EXPECT_EQ(m.gl.count("invalidateFramebuffer"), 0u);
  EXPECT_EQ(m.gl.callTexts("blitFramebuffer"), (Calls{"blitFramebuffer(0, 0, 16, 16, 0, 0, 16, 16, 16640, 9728)"}));
}

TEST(WebGLRenderTargetsTest, DisposeDeletesEveryObjectOnceAndTheTargetCanBeSetUpAgain) {
  Managers m;
  WebGLMultisampleRenderTarget target(64, 64);
  m.textures.setupRenderTarget(target);
  m.gl.clearCalls();
  target.dispose();
  // The texture and framebuffer 1 go first, with the single-sample renderbuffer 3 between them and
  // framebuffer 2, then renderbuffers 1 and 2.
  EXPECT_EQ(m.gl.callTexts(), (Calls{"deleteTexture(3)", "deleteFramebuffer(1)", "deleteRenderbuffer(3)",
                                     "deleteFramebuffer(2)", "deleteRenderbuffer(1)", "deleteRenderbuffer(2)"}));
  EXPECT_EQ(m.info.memory.textures, 0);
  // Removing both entries is what lets a second setup start from nothing.
  EXPECT_FALSE(m.properties.has(target));
  EXPECT_FALSE(m.properties.has(*target.texture));

  // Disposing again finds nothing to free.
  m.gl.clearCalls();
  // Nothing is left in properties, so this dispose deletes nothing.
  target.dispose();
  EXPECT_EQ(objectsDeleted(m), 0u);

  m.textures.setupRenderTarget(target);
  EXPECT_EQ(objectsMade(m), 6u);
  EXPECT_EQ(m.info.memory.textures, 1);
  target.dispose();
  EXPECT_EQ(objectsDeleted(m), 6u);
  EXPECT_EQ(m.info.memory.textures, 0);
}

TEST(WebGLRenderTargetsTest, ACubeTargetHasThirteenObjectsAllDeletedOnDispose) {
  Managers m;
  // Even with samples set to 4, the cube target uses plain storage. It gets one framebuffer and
  // one renderbuffer per face plus one texture, 13 objects in all.
  WebGLCubeRenderTarget target(16);
  target.samples = 4;
  m.textures.setupRenderTarget(target);
  EXPECT_EQ(m.gl.count("createTexture"), 1u);
  EXPECT_EQ(m.gl.count("createFramebuffer"), 6u);
  EXPECT_EQ(m.gl.count("createRenderbuffer"), 6u);
  EXPECT_EQ(m.gl.count("renderbufferStorageMultisample"), 0u);
  const Calls faces = m.gl.callTexts("texImage2D");
  ASSERT_EQ(faces.size(), 6u);
  for (int face = 0; face < 6; ++face) {
    EXPECT_EQ(faces[static_cast<size_t>(face)],
              "texImage2D(" + std::to_string(34069 + face) + ", 0, 32856, 16, 16, 0, 6408, 5121, null)");
  }
  EXPECT_EQ(m.gl.callTexts("framebufferTexture2D")[5], "framebufferTexture2D(36160, 36064, 34074, 3, 0)");
  EXPECT_EQ(m.info.memory.textures, 1);

  m.gl.clearCalls();
  target.dispose();
  EXPECT_EQ(m.gl.count("deleteTexture"), 1u);
  EXPECT_EQ(m.gl.count("deleteFramebuffer"), 6u);
  EXPECT_EQ(m.gl.count("deleteRenderbuffer"), 6u);
  EXPECT_EQ(m.info.memory.textures, 0);
}

// Each target adds one to memory.textures whatever its kind, and so does the six-face cube.
TEST(WebGLRenderTargetsTest, EveryTargetCountsOneTexture) {
  Managers m;
  WebGLRenderTarget first(8, 8);
  WebGLMultisampleRenderTarget second(8, 8);
  WebGLCubeRenderTarget third(8);
  m.textures.setupRenderTarget(first);
  m.textures.setupRenderTarget(second);
  m.textures.setupRenderTarget(third);
  EXPECT_EQ(m.info.memory.textures, 3);
  second.dispose();
  EXPECT_EQ(m.info.memory.textures, 2);
  first.dispose();
  third.dispose();
  EXPECT_EQ(m.info.memory.textures, 0);
}

// With generateMipmaps and a mipmap filter, setup generates once. Then each
// updateRenderTargetMipmap binds handle 3, generates, and binds handle 1 again. A target with
// default options sends nothing.
TEST(WebGLRenderTargetsTest, MipmapsAreGeneratedAtSetUpAndAfterEveryRender) {
  Managers m;
  WebGLRenderTarget target(
      8, 8, optionsOf({{"generateMipmaps", true}, {"minFilter", LinearMipmapLinearFilter}, {"depthBuffer", false}}));
  m.textures.setupRenderTarget(target);
  EXPECT_EQ(m.gl.callTexts("generateMipmap"), (Calls{"generateMipmap(3553)"}));
  m.gl.clearCalls();
  m.textures.updateRenderTargetMipmap(target);
  m.textures.updateRenderTargetMipmap(target);
  EXPECT_EQ(m.gl.callTexts(), (Calls{"bindTexture(3553, 3)", "generateMipmap(3553)", "bindTexture(3553, 1)",
                                     "bindTexture(3553, 3)", "generateMipmap(3553)", "bindTexture(3553, 1)"}));

  WebGLRenderTarget plain(8, 8);
  m.textures.setupRenderTarget(plain);
  m.gl.clearCalls();
  m.textures.updateRenderTargetMipmap(plain);
  EXPECT_EQ(m.gl.callTexts(), Calls{});
}

TEST(WebGLRenderTargetsTest, TheTargetTextureIsBoundAsASamplerWithoutUpload) {
  Managers m;
  WebGLRenderTarget target(8, 8);
  m.textures.setupRenderTarget(target);
  m.gl.clearCalls();
  // The target's texture is bound to a unit with no image upload, since setup already sized it.
  m.textures.setTexture2D(*target.texture, 0);
  EXPECT_EQ(m.gl.callTexts(), (Calls{"activeTexture(33984)", "bindTexture(3553, 3)"}));
}

TEST(WebGLRenderTargetsTest, OnlyTheRenderbufferAndBlitPathIsTakenOnDesktop) {
  Managers m;
  // The extension is listed, yet useMultisampledRenderToTexture must still return false for both
  // kinds of target.
  m.gl.extensions = {"GL_EXT_multisampled_render_to_texture"};
  WebGLMultisampleRenderTarget target(8, 8);
  EXPECT_FALSE(m.textures.useMultisampledRenderToTexture(target));
  WebGLRenderTarget plain(8, 8);
  EXPECT_FALSE(m.textures.useMultisampledRenderToTexture(plain));
}

TEST(WebGLRenderTargetsTest, AResolveOfATargetNeverSetUpDoesNothing) {
  Managers m;
  WebGLMultisampleRenderTarget target(8, 8);
  // A target that was never set up has no property entry, so the resolve sends nothing.
  m.textures.updateMultisampleRenderTarget(target);
  EXPECT_EQ(m.gl.callTexts(), Calls{});
}

TEST(WebGLRenderTargetsTest, ARenderTargetOfAnUnconvertibleFormatIsRefusedBeforeAnythingIsMade) {
  Managers m;
  // This type makes setupRenderTarget throw invalid_argument before any GL object is made or
  // counted.
  WebGLRenderTarget target(8, 8, optionsOf({{"type", 1019}}));
  EXPECT_THROW(m.textures.setupRenderTarget(target), std::invalid_argument);
  EXPECT_EQ(objectsMade(m), 0u);
  EXPECT_EQ(m.info.memory.textures, 0);
}

}  // namespace
}  // namespace terravox::engine
