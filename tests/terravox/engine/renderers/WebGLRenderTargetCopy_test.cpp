/*
 * Checks how render targets copy and clone. A plain target's copy or clone prints a one-line
 * reminder about setting samples. The copy takes the source's size, viewport and options and
 * builds a colour texture backed by a new source. A multisample target always ends with four
 * samples after construction, copy or clone, and prints nothing. Console output is captured around
 * each call to check the reminder.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/renderers/WebGLMultisampleRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderTarget.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {
namespace {

// The exact console line expected, trailing spaces included.
const std::string kSamplesReminder = "Important warn: make sure set samples before setRenderTarget  ";

TEST(WebGLMultisampleRenderTarget, HasFourSamplesWhateverItsOptionsSay) {
  const auto options = std::make_shared<WebGLRenderTargetOptions>(platform::ValueMap{{"format", RGBAFormat},
                                                                                     {"samples", 2}});
  // The options ask for 2 samples, yet the multisample target ends with 4.
  const WebGLMultisampleRenderTarget target(1440, 900, options);
  EXPECT_EQ(target.samples, 4);
  EXPECT_TRUE(target.depthBuffer);
  EXPECT_EQ(target.texture->format, RGBAFormat);
  EXPECT_EQ(target.texture->minFilter, LinearFilter);
  EXPECT_FALSE(target.texture->generateMipmaps);
}

TEST(WebGLMultisampleRenderTarget, CopyAndCloneKeepFourSamplesWithoutTheReminder) {
  WebGLRenderTarget plain(64, 32);
  WebGLMultisampleRenderTarget copied(8, 8);
  copied.samples = 8;
  platform::Console::Capture capture;
  // The copy takes the plain target's width but puts samples back to 4, both from the 8 set before
  // and from the plain source's default.
  copied.copy(plain);
  EXPECT_EQ(copied.samples, 4);
  EXPECT_EQ(copied.width, 64);

  copied.samples = 2;
  // The clone keeps the multisample type and shares the options record by pointer.
  const std::shared_ptr<WebGLRenderTarget> clone = copied.clone();
  ASSERT_NE(std::dynamic_pointer_cast<WebGLMultisampleRenderTarget>(clone), nullptr);
  EXPECT_EQ(clone->samples, 4);
  EXPECT_EQ(clone->options, copied.options);
  // Neither the copy nor the clone of a multisample target prints the reminder.
  EXPECT_TRUE(capture.lines().empty());
}

TEST(WebGLRenderTarget, CopyTakesTheSourcesSettingsAndAColourTextureOfItsOwn) {
  const auto options = std::make_shared<WebGLRenderTargetOptions>(platform::ValueMap{{"minFilter", NearestFilter},
                                                                                     {"depthBuffer", false},
                                                                                     {"samples", 2}});
  WebGLRenderTarget source(64, 32, options);
  source.viewport.set(1, 2, 30, 20);
  source.scissor.set(3, 4, 10, 10);
  source.scissorTest = true;
  // The source texture is marked for update. The copy's own source still starts at version 0.
  source.texture->setNeedsUpdate(true);

  WebGLRenderTarget target(8, 8);
  platform::Console::Capture capture;
  // copy returns the target itself, and the call prints the reminder exactly once.
  WebGLRenderTarget& result = target.copy(source);
  EXPECT_EQ(&result, &target);
  EXPECT_EQ(capture.lines(), std::vector<std::string>{kSamplesReminder});

  EXPECT_EQ(target.width, 64);
  EXPECT_EQ(target.height, 32);
  EXPECT_TRUE(target.viewport.equals(Vector4(1, 2, 30, 20)));
  EXPECT_TRUE(target.scissor.equals(Vector4(3, 4, 10, 10)));
  // The copy ends with scissorTest false even though the source's is true.
  EXPECT_FALSE(target.scissorTest);
  // depthBuffer and samples follow the source's options record (false and 2), not the target's
  // earlier defaults.
  EXPECT_FALSE(target.depthBuffer);
  EXPECT_EQ(target.samples, 2);

  const Texture& texture = *target.texture;
  EXPECT_NE(&texture, source.texture.get());
  EXPECT_TRUE(texture.isRenderTargetTexture);
  EXPECT_EQ(texture.minFilter, NearestFilter);
  EXPECT_FALSE(texture.flipY);
  // A new source of its own over an image record of the same size, so the renderer makes the copy its own GL
  // objects and a later resize of the source target leaves the copy's image alone.
  EXPECT_NE(texture.source(), source.texture->source());
  EXPECT_EQ(texture.source()->version, 0);
  ASSERT_NE(texture.source()->image(), nullptr);
  EXPECT_EQ(texture.source()->image()->width, 64);
  EXPECT_EQ(texture.source()->image()->height, 32);
  // The copy did not register as a user of the source texture's source.
  EXPECT_EQ(source.texture->source()->users(), 1);
  source.setSize(16, 16);
  EXPECT_EQ(texture.source()->image()->width, 64);
}

TEST(WebGLRenderTarget, CloneIsAPlainTargetWithTheSameOptionsRecord) {
  const auto options = std::make_shared<WebGLRenderTargetOptions>(platform::ValueMap{{"samples", 4}});
  const WebGLRenderTarget source(16, 16, options);
  platform::Console::Capture capture;
  const std::shared_ptr<WebGLRenderTarget> clone = source.clone();
  // Cloning a plain target gives a plain target even when its options ask for 4 samples.
  EXPECT_EQ(std::dynamic_pointer_cast<WebGLMultisampleRenderTarget>(clone), nullptr);
  EXPECT_EQ(clone->options, options);
  EXPECT_EQ(clone->samples, 4);
  EXPECT_EQ(clone->width, 16);
  EXPECT_EQ(capture.lines(), std::vector<std::string>{kSamplesReminder});
}

}  // namespace
}  // namespace terravox::engine
