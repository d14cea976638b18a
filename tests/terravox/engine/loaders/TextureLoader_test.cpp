/*
 * Tests TextureLoader on a fixture asset root holding an RGBA 2 x 1 PNG, an RGB 1 x 2 PNG and a
 * file that is not an image. Each test loads a file, waits for the future through the fixture
 * helpers, and reads the pixels back from the texture source's image as a Uint8Array. The loader
 * uses its own LoadingManager, which must count no items. A failed load must leave the loader able
 * to load again.
 */
#include "terravox/engine/loaders/TextureLoader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/ImageFiles.h"
#include "support/LoaderTestSupport.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/extra/Blob.h"
#include "terravox_gl/native_array/Uint8Array.h"

namespace terravox::engine {
namespace {

using Bytes = std::vector<uint8_t>;

// A 2 x 1 RGBA PNG: opaque red, then half-transparent blue.
Bytes twoByOnePng() {
  terravox_test::PngFile file;
  file.width = 2;
  file.height = 1;
  file.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  // Alpha 128 on the second pixel shows that RGBA channels are kept as stored rather than forced
  // opaque.
  file.rows = {255, 0, 0, 255, 0, 0, 255, 128};
  return terravox_test::writePng(file);
}

// A 1 x 2 RGB PNG: black on top, white below.
Bytes oneByTwoPng() {
  terravox_test::PngFile file;
  file.width = 1;
  file.height = 2;
  file.rows = {0, 0, 0, 255, 255, 255};
  return terravox_test::writePng(file);
}

Bytes pixelsOf(const Texture& texture) {
  const auto image = texture.source()->image();
  // An image without data yields no bytes instead of failing; the reference dynamic_cast throws
  // std::bad_cast if the data is another kind of array.
  if (!image || !image->data) return {};
  const auto& array = dynamic_cast<const terravox_gl::Uint8Array&>(*image->data);
  return Bytes(array.span().begin(), array.span().end());
}

class TextureLoaderTest : public terravox_test::LoaderFixture {
 protected:
  TextureLoaderTest() {
    root.write("assets/textures/pair.png", twoByOnePng());
    root.write("assets/textures/column.png", oneByTwoPng());
    root.write("assets/textures/broken.png", "not an image");
  }

  std::shared_ptr<LoadingManager> manager = std::make_shared<LoadingManager>();
  TextureLoader loader{manager};
};

TEST_F(TextureLoaderTest, FillsATextureWithTheDecodedRgbaBytes) {
  loader.setPath("assets/textures/");
  std::vector<std::string> order;
  std::shared_ptr<Texture> delivered;
  auto result = loader.load(std::string("pair.png"), [&](const std::shared_ptr<Texture>& texture) {
    order.push_back("onLoad");
    delivered = texture;
  });
  result.onComplete([&](const auto&) { order.push_back("future"); });
  ASSERT_TRUE(runUntil([&] { return order.size() == 2; }));

  EXPECT_EQ(order, (std::vector<std::string>{"onLoad", "future"}));
  ASSERT_TRUE(delivered);
  // The future and onLoad hand out the very same Texture object.
  EXPECT_EQ(result.get(), delivered);
  const auto image = delivered->source()->image();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(image->height, 1);
  EXPECT_EQ(image->depth, 1);
  EXPECT_TRUE(image->complete);
  EXPECT_EQ(pixelsOf(*delivered), (Bytes{255, 0, 0, 255, 0, 0, 255, 128}));
  EXPECT_EQ(delivered->version, 1);
  EXPECT_EQ(delivered->source()->version, 1);
  // The texture keeps every default of a plain texture.
  EXPECT_EQ(delivered->format, RGBAFormat);
  EXPECT_EQ(delivered->type, UnsignedByteType);
  EXPECT_EQ(delivered->minFilter, LinearMipmapLinearFilter);
  EXPECT_TRUE(delivered->flipY);
  // Texture loads are not counted by the manager.
  EXPECT_EQ(manager->itemsTotal, 0);
}

TEST_F(TextureLoaderTest, FlipYPutsTheBottomRowFirstAndRgbGetsFullAlpha) {
  const struct {
    bool flipY;
    Bytes pixels;
  } cases[] = {
      {false, {0, 0, 0, 255, 255, 255, 255, 255}},
      {true, {255, 255, 255, 255, 0, 0, 0, 255}},
  };
  for (const auto& c : cases) {
    loader.flipY = c.flipY;
    auto result = settled(loader.loadAsync(std::string("assets/textures/column.png")));
    ASSERT_FALSE(result.hasError()) << c.flipY;
    EXPECT_EQ(pixelsOf(*result.get()), c.pixels) << c.flipY;
  }
}

TEST_F(TextureLoaderTest, ABlobNeedsNoFileAccess) {
  // The path points at no folder, so success shows that the Blob's own bytes were decoded.
  loader.setPath("assets/nowhere/");
  const Blob blob(std::make_shared<const Bytes>(twoByOnePng()), {{"type", "image/png"}});
  auto result = settled(loader.loadAsync(blob));
  ASSERT_FALSE(result.hasError());
  EXPECT_EQ(result.get()->source()->image()->width, 2);
}

TEST_F(TextureLoaderTest, AFailedLoadDeliversNoTextureAndLeavesTheLoaderUsable) {
  // One file that fails to decode and one that does not exist; neither may call onLoad.
  for (const std::string address : {"assets/textures/broken.png", "assets/textures/missing.png"}) {
    bool called = false;
    auto result = settled(loader.load(address, [&](const std::shared_ptr<Texture>&) { called = true; }));
    EXPECT_TRUE(result.hasError()) << address;
    EXPECT_FALSE(called) << address;
  }
  // A good load after both failures must still succeed.
  auto result = settled(loader.loadAsync(std::string("assets/textures/pair.png")));
  EXPECT_FALSE(result.hasError());
}

}  // namespace
}  // namespace terravox::engine
